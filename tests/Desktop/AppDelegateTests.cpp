// The delegate without a window: the first zoom, the colour choice with its restart alert, the
// gate-sound option, restoring saved high scores at start-up, the quit handshake and the
// periodic captures.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "AppDelegate.h"
#include "AppHost.h"
#include "DesktopEvents.h"
#include "Draw/Screen.h"
#include "Resources/ResourceManager.h"
#include "ScreenView.h"
#include "Settings.h"
#include "TestFiles.h"
#include "Toolbox/Toolbox.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
    TempDir folder;
    const fs::path dir = folder.path;
    std::shared_ptr<Settings> settings;
    std::shared_ptr<AppDelegate> delegate;
    std::vector<std::string> asked;
    AppDelegate::RestartChoice answer = AppDelegate::RestartChoice::later;
    int relaunches = 0;
    std::vector<std::string> clearAsked;
    bool clearAnswer = true;

    Fixture() { settings = std::make_shared<Settings>(dir / "settings.json"); }
    ~Fixture() { unsetenv("VR_CAPTURE"); }
    AppDelegate& make() {
        delegate = std::make_shared<AppDelegate>(settings, dir / "High Scores.plist",
                                                 std::vector<std::string>{"vorlan"});
        delegate->askRestart = [this](const std::string& message) {
            asked.push_back(message);
            return answer;
        };
        delegate->relaunch = [this] { ++relaunches; };
        delegate->askClearScores = [this](const std::string& message) {
            clearAsked.push_back(message);
            return clearAnswer;
        };
        return *delegate;
    }
    bool checked(MenuBar::Command c) const { return delegate->menuBar->isChecked(c); }
};

SDL_Event textEvent(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    return e;
}

SDL_Event buttonEvent(uint32_t type, int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

std::chrono::steady_clock::time_point in(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(seconds));
}

}  // namespace

TEST(AppDelegate, FirstZoomFollowsTheDisplaysUsableArea) {
    struct Case {
        std::optional<SDL_Rect> usable;
        int64_t zoom;
    };
    // The double-size window is 1024 x 724 (the menu bar and the game), and its title bar
    // needs room above it.
    const Case cases[] = {
        {SDL_Rect{0, 0, 1440, 877}, 2}, {SDL_Rect{0, 0, 1024, 764}, 2},
        {SDL_Rect{0, 0, 1024, 763}, 1}, {SDL_Rect{0, 0, 1024, 724}, 1},
        {SDL_Rect{0, 0, 1366, 768}, 2}, {SDL_Rect{0, 0, 1366, 741}, 1},  // a laptop, a panel
        {SDL_Rect{0, 0, 1024, 700}, 1}, {SDL_Rect{0, 0, 1023, 900}, 1},
        {SDL_Rect{0, 0, 800, 600}, 1},  {std::nullopt, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppDelegate::defaultZoom(c.usable), c.zoom);
    }
    const SDL_Rect small{0, 0, 1024, 700};
    EXPECT_EQ(AppDelegate::chooseZoom(2, small), 2);
    EXPECT_EQ(AppDelegate::chooseZoom(1, SDL_Rect{0, 0, 2000, 2000}), 1);
    // Every size up to eight is kept, whether the display holds it or not; others are not.
    for (int64_t stored : {3, 8}) EXPECT_EQ(AppDelegate::chooseZoom(stored, small), stored);
    for (int64_t stored : {9, 0, -1}) EXPECT_EQ(AppDelegate::chooseZoom(stored, small), 1);
    EXPECT_EQ(AppDelegate::chooseZoom(std::nullopt, std::nullopt), 2);
}

TEST(AppDelegate, SetZoomChecksItsItemAndIsStored) {
    Fixture f;
    AppDelegate& d = f.make();
    d.buildMenus();
    d.setZoom(1);
    EXPECT_TRUE(f.checked(MenuBar::Command::actualSize));
    EXPECT_FALSE(f.checked(MenuBar::Command::doubleSize));
    d.perform(MenuBar::Command::doubleSize);
    EXPECT_FALSE(f.checked(MenuBar::Command::actualSize));
    EXPECT_TRUE(f.checked(MenuBar::Command::doubleSize));
    f.settings->flush();
    EXPECT_EQ(Settings(f.settings->file).integer("Zoom"), 2);
}

TEST(AppDelegate, EverySizeAndFullScreenAreCheckedAndStored) {
    Fixture f;
    AppDelegate& d = f.make();
    d.buildMenus();
    d.setZoom(2);
    d.setFullScreen(true);
    EXPECT_TRUE(d.fullScreen());
    EXPECT_TRUE(f.checked(MenuBar::Command::fullScreen));
    EXPECT_FALSE(f.checked(MenuBar::Command::doubleSize));
    f.settings->flush();
    EXPECT_EQ(Settings(f.settings->file).text("Zoom"), "fullscreen");

    // Leaving full screen goes back to the window's size, and so does choosing a size.
    d.perform(MenuBar::Command::fullScreen);
    EXPECT_FALSE(d.fullScreen());
    EXPECT_TRUE(f.checked(MenuBar::Command::doubleSize));
    EXPECT_EQ(f.settings->integer("Zoom"), 2);
    d.setFullScreen(true);
    d.setZoom(5);
    EXPECT_FALSE(d.fullScreen());
    EXPECT_EQ(f.settings->integer("Zoom"), 5);
    EXPECT_EQ(d.drawZoom(), 5);
    EXPECT_FALSE(f.checked(MenuBar::Command::fullScreen));
}

// The player turning away during a wave asks the game for its pause; here the toolbox is told
// that a wave is in play, as the game tells it.
TEST(AppDelegate, TurningAwayAsksForThePauseWhichTheStripShows) {
    Fixture f;
    AppDelegate& d = f.make();
    d.buildGame();
    d.buildMenus();
    d.view = std::make_unique<ScreenView>(d.toolbox->screen, d.host);
    d.setZoom(1);
    Toolbox& t = *d.toolbox;

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_Event minimised = focus;
    minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
    struct Case {
        const char* name;
        std::function<void()> act;
        bool asks;
    };
    const Rect viewMenu = d.menuBar->menus[1].titleFrame;
    const Case cases[] = {
        {"focus lost", [&] { d.handle(focus); }, true},
        {"minimised", [&] { d.handle(minimised); }, true},
        {"Escape with the mouse captured",
         [&] {
             d.handle(buttonEvent(SDL_MOUSEBUTTONDOWN, 200, 200));
             drain(*d.host);
             d.handle(keyEvent(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE));
         },
         true},
        {"a menu opened",
         [&] {
             d.handle(buttonEvent(SDL_MOUSEBUTTONDOWN, int32_t(viewMenu.left + 4), 5));
             d.menuBar->close();
         },
         true},
        {"the clear-scores question",
         [&] {
             d.handle(keyEvent(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT));
             drain(*d.host);
         },
         true},
        {"a size chosen", [&] { d.perform(MenuBar::Command::doubleSize); }, false},
        {"a key for the game",
         [&] {
             d.handle(keyEvent(SDL_SCANCODE_1, SDLK_1, KMOD_NONE));
             drain(*d.host);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.setAwayPausable(true);
        c.act();
        EXPECT_EQ(t.takeAwayPause(), c.asks);
        EXPECT_FALSE(d.view->captured);
        t.setAwayPausable(false);
    }

    EXPECT_EQ(d.statusLine(), "");
    t.setPaused(true);
    EXPECT_EQ(d.statusLine(), "Paused \u2014 click to go on");
    d.menuBar->setStatus(d.statusLine());
    EXPECT_EQ(d.menuBar->status(), "Paused \u2014 click to go on");
    t.setPaused(false);
    EXPECT_EQ(d.statusLine(), "");
}

TEST(AppDelegate, ClearingTheScoresAsksFirstAndPassesTheKeyOnlyAfterClear) {
    Fixture f;
    AppDelegate& d = f.make();
    d.buildGame();
    d.buildMenus();
    d.view = std::make_unique<ScreenView>(d.toolbox->screen, d.host);
    d.setZoom(1);
    const SDL_Event chord = keyEvent(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT);

    f.clearAnswer = false;
    d.handle(chord);
    d.handle(textEvent("Z"));
    EXPECT_EQ(f.clearAsked, std::vector<std::string>{"Clear both high-score tables?"});
    EXPECT_TRUE(drain(*d.host).empty()) << "Cancel: the game never sees the key";

    f.clearAnswer = true;
    d.handle(chord);
    d.handle(textEvent("Z"));
    EXPECT_EQ(f.clearAsked.size(), 2u);
    EXPECT_EQ(drain(*d.host), std::vector<HostEvent>{HostEvent::keyDown(
                                  'z', 6, Toolbox::cmdKey | Toolbox::shiftKey, false)});

    // Its auto-repeat asks nothing and passes nothing; Ctrl+Z alone is no question.
    d.handle(keyEvent(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, true));
    d.handle(keyEvent(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL));
    EXPECT_EQ(f.clearAsked.size(), 2u);
    EXPECT_EQ(drain(*d.host),
              std::vector<HostEvent>{HostEvent::keyDown('z', 6, Toolbox::cmdKey, false)});
}

TEST(AppDelegate, ColourChoiceIsStoredFirstAndRestartsOnlyWhenAsked) {
    Fixture f;
    AppDelegate& d = f.make();
    d.buildMenus();
    EXPECT_TRUE(d.colorMode());
    EXPECT_TRUE(f.checked(MenuBar::Command::colour));

    // The mode already stored: no alert, nothing changes.
    d.perform(MenuBar::Command::colour);
    EXPECT_TRUE(f.asked.empty());

    // "Black and White", then "Later": stored, checked, this process keeps running.
    d.perform(MenuBar::Command::blackAndWhite);
    EXPECT_EQ(f.asked, std::vector<std::string>{"Vorlan will start again in black and white."});
    EXPECT_EQ(f.settings->boolean("Color"), false);
    EXPECT_TRUE(f.checked(MenuBar::Command::blackAndWhite));
    EXPECT_FALSE(f.checked(MenuBar::Command::colour));
    EXPECT_EQ(f.relaunches, 0);
    EXPECT_FALSE(d.terminated());

    // After the deferred switch, "Colour" asks again although the process still runs in colour;
    // "Start Again" relaunches and ends this instance.
    f.answer = AppDelegate::RestartChoice::startAgain;
    d.perform(MenuBar::Command::colour);
    ASSERT_EQ(f.asked.size(), 2u);
    EXPECT_EQ(f.asked[1], "Vorlan will start again in colour.");
    EXPECT_EQ(f.settings->boolean("Color"), true);
    EXPECT_EQ(f.relaunches, 1);
    EXPECT_TRUE(d.terminated());
}

TEST(AppDelegate, StartUpRestoresSavedScoresAndTheGateSoundOption) {
    Fixture f;
    f.settings->setBoolean("OriginalGateSound", true);
    f.settings->setBoolean("Color", false);
    // A saved all-time table of the right length, and entries that match nothing or have the
    // wrong length, which are ignored.
    std::vector<uint8_t> defaults;
    {
        auto probe = Toolbox::create(
            std::make_shared<AppHost>(f.settings, f.dir / "none.plist", nullptr), true);
        defaults = probe->resources->get("HIGH", 1)->data;
    }
    ASSERT_FALSE(defaults.empty());
    std::vector<uint8_t> saved(defaults.size(), 0);
    saved[0] = 0x7F;
    AppHost writer(f.settings, f.dir / "High Scores.plist", nullptr);
    writer.saveResources({{"HIGH", 1, saved}, {"HIGH", 9999, {1, 2}}, {"DATE", 1, {1}}});

    AppDelegate& d = f.make();
    d.buildGame();
    d.buildMenus();
    EXPECT_EQ(d.toolbox->resources->get("HIGH", 1)->data, saved);
    EXPECT_FALSE(d.toolbox->screen->isColor());
    EXPECT_FALSE(d.toolbox->replaceThruSound);
    EXPECT_TRUE(f.checked(MenuBar::Command::originalGateSound));
    EXPECT_TRUE(f.checked(MenuBar::Command::blackAndWhite));

    d.perform(MenuBar::Command::originalGateSound);
    EXPECT_TRUE(d.toolbox->replaceThruSound);
    EXPECT_FALSE(f.checked(MenuBar::Command::originalGateSound));
    f.settings->flush();
    EXPECT_EQ(Settings(f.settings->file).boolean("OriginalGateSound"), false);
    d.perform(MenuBar::Command::originalGateSound);
    EXPECT_FALSE(d.toolbox->replaceThruSound);
}

TEST(AppDelegate, QuitAsksTheGameFirstAndEndsWithinTwoSeconds) {
    Fixture f;
    AppDelegate& d = f.make();
    d.buildMenus();
    d.perform(MenuBar::Command::quit);
    EXPECT_EQ(d.host->takeEvent(), HostEvent::keyDown('q', 12, Toolbox::cmdKey, false));
    EXPECT_FALSE(d.terminated());
    d.timers.run(in(1.5));
    EXPECT_FALSE(d.terminated());
    d.timers.run(in(2.1));
    EXPECT_TRUE(d.terminated());
}

TEST(AppDelegate, TheGameQuittingEndsTheApplicationAtOnce) {
    Fixture f;
    AppDelegate& d = f.make();
    d.buildGame();
    d.host->onQuit();
    EXPECT_TRUE(d.quitting);
    EXPECT_TRUE(d.terminated());
}

TEST(AppDelegate, EveryWayOutLeavesTheLastSettingsOnTheDisk) {
    // Quit from the menu (the game does not answer within its two seconds), the game quitting
    // by itself (Ctrl+Q, Ctrl+R), and the window closed: each ends the event loop, and the
    // entry then calls finish before the process ends.
    struct Case {
        const char* name;
        std::function<void(AppDelegate&)> end;
    };
    const Case cases[] = {
        {"the menu's Quit",
         [](AppDelegate& d) {
             d.perform(MenuBar::Command::quit);
             d.timers.run(in(2.1));
         }},
        {"the game quit", [](AppDelegate& d) { d.host->onQuit(); }},
        {"the window closed",
         [](AppDelegate& d) {
             SDL_Event e{};
             e.type = SDL_QUIT;
             d.handle(e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        AppDelegate& d = f.make();
        d.buildGame();
        d.buildMenus();
        for (int64_t volume = 0; volume <= 5; ++volume) d.host->setSoundVolume(volume);
        d.perform(MenuBar::Command::actualSize);
        c.end(d);
        ASSERT_TRUE(d.terminated());
        d.finish();
        const std::string text = readFile(f.settings->file);
        EXPECT_NE(text.find("\"SpeakerVolume\": 5"), std::string::npos) << text;
        EXPECT_NE(text.find("\"Zoom\": 1"), std::string::npos) << text;
    }
}

TEST(AppDelegate, StartUpRemovesATemporaryFileLeftBesideTheHighScores) {
    Fixture f;
    writeFile(f.dir / "High Scores.plist.k3Jd9Q", "<?xml");
    AppDelegate& d = f.make();
    d.buildGame();
    EXPECT_FALSE(fs::exists(f.dir / "High Scores.plist.k3Jd9Q"));
}

TEST(AppDelegate, CapturesAreWrittenEveryThreeSecondsWhenAsked) {
    Fixture f;
    AppDelegate& d = f.make();
    d.buildGame();
    d.startCaptures();  // VR_CAPTURE unset: nothing is scheduled
    EXPECT_EQ(d.timers.run(in(100)), std::chrono::steady_clock::time_point::max());

    const fs::path captures = f.dir / "captures";
    fs::create_directory(captures);
    setenv("VR_CAPTURE", captures.c_str(), 1);
    d.startCaptures();
    d.timers.run(in(2.5));
    EXPECT_FALSE(fs::exists(captures / "app01.png"));
    d.timers.run(in(3.2));
    d.timers.run(in(6.4));
    for (const char* name : {"app01.png", "app02.png"}) {
        SCOPED_TRACE(name);
        std::ifstream in(captures / name, std::ios::binary);
        std::vector<uint8_t> head(24);
        in.read(reinterpret_cast<char*>(head.data()), 24);
        ASSERT_TRUE(in);
        EXPECT_EQ(head[1], 'P');
        EXPECT_EQ((head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]), 512);  // IHDR width
        EXPECT_EQ((head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]), 342);  // and height
    }
    EXPECT_FALSE(fs::exists(captures / "app03.png"));
}

TEST(AppDelegate, AboutTextHasTheNameAndThePlayInstructions) {
    Fixture f;
    AppDelegate& d = f.make();
    d.buildGame();
    const std::string text = d.aboutText();
    EXPECT_EQ(text.rfind("Vorlan 1.0", 0), 0u);
    for (const char* line :
         {"Move the mouse to steer, click to fire, space for a smart bomb.",
          "Collect the crystals, then leave through the gate at the bottom.",
          "Tab pauses; 0 turns the sound off, 1-9 set the volume (9 the loudest).",
          "Hold Alt (Option) as you start a game for turbo mode.",
          "Escape lets go of the mouse; a click in the game takes it back."}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // The box is drawn by the desktop's own dialog, whose font may lack anything past ASCII
    // (an en dash came out as a gap): plain ASCII only.
    for (size_t i = 0; i < text.size(); ++i)
        EXPECT_LT(static_cast<unsigned char>(text[i]), 0x80) << "byte " << i << " of: " << text;
}

// The delegate's routing of SDL events, with a view but no window (zoom 2: the menu bar is the
// window's top 40 pixels).
TEST(AppDelegate, KeysAndClicksGoToTheMenusOrTheGame) {
    Fixture f;
    AppDelegate& d = f.make();
    d.buildGame();
    d.buildMenus();
    d.view = std::make_unique<ScreenView>(d.toolbox->screen, d.host);
    d.setZoom(2);

    // A menu key works once per press; its repeats and its text reach nobody.
    d.handle(keyEvent(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL));
    d.handle(textEvent("1"));
    d.handle(keyEvent(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, true));
    d.handle(textEvent("1"));
    EXPECT_EQ(f.settings->integer("Zoom"), 1);
    EXPECT_TRUE(drain(*d.host).empty());

    // The game's command keys and plain typing go to the game.
    d.handle(keyEvent(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT));
    d.handle(keyEvent(SDL_SCANCODE_D, SDLK_d, KMOD_NONE));
    d.handle(textEvent("d"));
    EXPECT_EQ(drain(*d.host), (std::vector<HostEvent>{HostEvent::keyDown('z', 6, 768, false),
                                                      HostEvent::keyDown('d', 2, 0, false)}));

    // At zoom 1 now: a click on "View" in the bar opens it and does not reach the game; keys
    // then go to the menu, and Ctrl+Q still quits, asking the game first.
    const Rect view = d.menuBar->menus[1].titleFrame;
    d.handle(buttonEvent(SDL_MOUSEBUTTONDOWN, int32_t(view.left + 4), 5));
    d.handle(buttonEvent(SDL_MOUSEBUTTONUP, int32_t(view.left + 4), 5));
    EXPECT_EQ(d.menuBar->openMenu, 1);
    d.handle(keyEvent(SDL_SCANCODE_D, SDLK_d, KMOD_NONE));
    d.handle(textEvent("d"));
    EXPECT_TRUE(drain(*d.host).empty());
    d.handle(keyEvent(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL));
    EXPECT_FALSE(d.menuBar->isOpen());
    EXPECT_EQ(drain(*d.host),
              std::vector<HostEvent>{HostEvent::keyDown('q', 12, Toolbox::cmdKey, false)});

    // A click in the game area captures the mouse and is the game's.
    d.handle(buttonEvent(SDL_MOUSEBUTTONDOWN, 200, 200));
    EXPECT_TRUE(d.view->captured);
    EXPECT_EQ(drain(*d.host), std::vector<HostEvent>{HostEvent::mouseDown(0)});
    // Losing the focus lets the mouse go.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    d.handle(focus);
    EXPECT_FALSE(d.view->captured);
}
