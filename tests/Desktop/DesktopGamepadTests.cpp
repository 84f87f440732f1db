// The gamepad: the stick's curve to the mouse joystick, and a virtual controller (SDL's virtual
// joystick, no display needed) plugged in, played and unplugged, with what reaches the host.

#include <cmath>
#include <filesystem>

#include <SDL.h>
#include <gtest/gtest.h>

#include "AppHost.h"
#include "DesktopEvents.h"
#include "Gamepad.h"
#include "MainQueue.h"
#include "Settings.h"
#include "TestFiles.h"
#include "Toolbox/Toolbox.h"

TEST(DesktopGamepad, TheStickCurveHasADeadZoneGrowsSlowlyAndReachesTheCornersAtFullDeflection) {
    struct Case {
        int32_t x, y;
        double h, v;
    };
    // Beyond the dead zone (0.15 of the travel) the distance is rescaled to 0 ... 1 and squared:
    // half way out is ((0.5 - 0.15) / 0.85)^2 = 0.1696 of full speed.
    const Case cases[] = {
        {0, 0, 0, 0},
        {4000, 0, 0, 0},      // inside the dead zone
        {-3000, 3000, 0, 0},  // inside it diagonally too (distance 0.13)
        {32767, 0, 1, 0},     // full deflection on one axis
        {-32768, 0, -1, 0},   // SDL's far end is one step longer
        {0, 32767, 0, 1},
        {0, -32768, 0, -1},
        {16384, 0, 0.1696, 0},    // half way
        {0, -24576, 0, -0.4983},  // three quarters
        {32767, 32767, 1, 1},     // full deflection diagonally reaches the corner
        {23170, -23170, 1, -1},   // a round stick's diagonal at full travel (distance 1.0)
        {11585, 11585, 0.1696, 0.1696},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        const auto [h, v] = Gamepad::deflection(c.x, c.y);
        EXPECT_NEAR(h, c.h, 0.001);
        EXPECT_NEAR(v, c.v, 0.001);
    }
    // Farther out is never slower.
    double last = 0;
    for (int32_t x = 0; x <= 32767; x += 1024) {
        const double h = Gamepad::deflection(x, 0).first;
        EXPECT_GE(h, last);
        last = h;
    }
}

namespace {

// SDL's controller support without a display, with one virtual controller plugged in; the
// gamepad under test gets every event SDL reports.
struct VirtualPad {
    TempDir folder;
    std::shared_ptr<AppHost> host;
    std::unique_ptr<Gamepad> pad;
    SDL_Joystick* joystick = nullptr;
    int unplugged = 0;

    VirtualPad() {
        EXPECT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        host = std::make_shared<AppHost>(std::make_shared<Settings>(folder.path / "s.json"),
                                         folder.path / "s.plist", std::make_shared<MainQueue>());
        pad = std::make_unique<Gamepad>(host);
        pad->onUnplugged = [this] { ++unplugged; };
        const int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(index);
        pump();
    }
    ~VirtualPad() {
        pad.reset();
        if (joystick) SDL_JoystickClose(joystick);
        SDL_Quit();
    }
    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) pad->handle(e);
    }
    void press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(joystick, button, 1);
        pump();
        SDL_JoystickSetVirtualButton(joystick, button, 0);
        pump();
    }
    void axis(SDL_GameControllerAxis a, int16_t value) {
        SDL_JoystickSetVirtualAxis(joystick, a, value);
        pump();
    }
};

}  // namespace

TEST(DesktopGamepad, AVirtualControllerClicksPressesKeysAndSteers) {
    VirtualPad p;
    ASSERT_EQ(p.pad->count(), 1) << "the controller plugged in is opened";

    // A clicks, B and X are Space, Start is Tab, Back is Ctrl+A; other buttons do nothing.
    p.press(SDL_CONTROLLER_BUTTON_A);
    p.press(SDL_CONTROLLER_BUTTON_B);
    p.press(SDL_CONTROLLER_BUTTON_X);
    p.press(SDL_CONTROLLER_BUTTON_START);
    p.press(SDL_CONTROLLER_BUTTON_BACK);
    p.press(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(drain(*p.host),
              (std::vector<HostEvent>{
                  HostEvent::mouseDown(0), HostEvent::keyDown(' ', 49, 0, false),
                  HostEvent::keyDown(' ', 49, 0, false), HostEvent::keyDown(9, 48, 0, false),
                  HostEvent::keyDown('a', 0, 256, false)}));

    // The right trigger fires once past half way, and again only after it was let go. (A
    // trigger's travel 0 ... 32767 is its joystick axis's -32768 ... 32767.)
    for (int32_t travel : {5000, 20000, 30000, 12000, 20000, 2000, 20000})
        p.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, int16_t(travel * 2 - 32768));
    EXPECT_EQ(drain(*p.host),
              (std::vector<HostEvent>{HostEvent::mouseDown(0), HostEvent::mouseDown(0)}));

    // The stick reports its curved deflection once per change.
    p.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    const auto right = p.host->takeStick();
    ASSERT_TRUE(right);
    EXPECT_NEAR(right->first, 1.0, 1e-9);
    EXPECT_NEAR(right->second, 0.0, 1e-9);
    EXPECT_FALSE(p.host->takeStick()) << "nothing new until the stick moves";

    // Unplugged with the stick held over: the stick is back at rest, and a pause is asked for.
    SDL_JoystickDetachVirtual(0);
    p.pump();
    EXPECT_EQ(p.unplugged, 1);
    EXPECT_EQ(p.pad->count(), 0);
    const auto rest = p.host->takeStick();
    ASSERT_TRUE(rest);
    EXPECT_EQ(*rest, std::make_pair(0.0, 0.0));
}
