// The screen view's input: key codes and the fixed characters, typed text in Mac OS Roman, the
// Ctrl (Command) keys, auto-repeat, mouse capture and release, motion only while captured, and
// the redraw poll.

#include <filesystem>

#include <SDL.h>
#include <gtest/gtest.h>

#include "AppHost.h"
#include "DesktopEvents.h"
#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"
#include "MainQueue.h"
#include "ScreenView.h"
#include "Settings.h"
#include "TestFiles.h"
#include "Toolbox/KeyCharacters.h"
#include "Toolbox/Toolbox.h"

namespace {

// Each test case builds its own Fixture, so every case starts with an empty event queue, an
// uncaptured mouse and a fresh temporary folder for the settings files.
struct Fixture {
    TempDir folder;
    const std::filesystem::path dir = folder.path;
    std::shared_ptr<AppHost> host;
    std::shared_ptr<Screen> screen = std::make_shared<Screen>(true);
    std::unique_ptr<ScreenView> view;

    Fixture() {
        host = std::make_shared<AppHost>(std::make_shared<Settings>(dir / "settings.json"),
                                         dir / "s.plist", std::make_shared<MainQueue>());
        view = std::make_unique<ScreenView>(screen, host);
    }
    // The qualified name reaches the helper at namespace scope; an unqualified call inside this
    // member would find the member itself.
    std::vector<HostEvent> drain() { return ::drain(*host); }
};

}  // namespace

// Two keys can share a character and differ only by key code: Backspace and forward Delete both
// pass 8 (codes 51 and 117). Keypad Enter passes 3, not Return's 13.
TEST(DesktopInput, FixedKeysPassTheirCharacterWithTheMacKeyCode) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        uint8_t chr;
        int64_t code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 13, 36},      {SDL_SCANCODE_TAB, SDLK_TAB, 9, 48},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8, 51}, {SDL_SCANCODE_DELETE, SDLK_DELETE, 8, 117},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 3, 76},   {SDL_SCANCODE_LEFT, SDLK_LEFT, 28, 123},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 29, 124},       {SDL_SCANCODE_UP, SDLK_UP, 30, 126},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 31, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Fixture f;
        f.view->keyDown(keyPress(c.scancode, c.sym));
        f.view->textInput("\r");  // whatever text follows belongs to the key already passed
        // Exactly one event is expected, so the key press alone produced it and the "\r" text
        // added nothing.
        EXPECT_EQ(f.drain(), std::vector<HostEvent>{HostEvent::keyDown(c.chr, c.code, 0, false)});
    }
}

// Codes follow the key's position (scancode), not its letter. A scancode with no classic
// counterpart, such as Application, maps to unknownKeyCode.
TEST(DesktopInput, KeyCodesAreTheClassicOnes) {
    const std::pair<SDL_Scancode, int64_t> cases[] = {
        {SDL_SCANCODE_A, 0},
        {SDL_SCANCODE_Q, 12},
        {SDL_SCANCODE_Z, 6},
        {SDL_SCANCODE_SPACE, 49},
        {SDL_SCANCODE_1, 18},
        {SDL_SCANCODE_0, 29},
        {SDL_SCANCODE_SLASH, 44},
        {SDL_SCANCODE_ESCAPE, 53},
        {SDL_SCANCODE_KP_5, 87},
        {SDL_SCANCODE_F1, 122},
        {SDL_SCANCODE_APPLICATION, ScreenView::unknownKeyCode},
    };
    for (const auto& [scancode, code] : cases) {
        SCOPED_TRACE(scancode);
        EXPECT_EQ(ScreenView::macKeyCode(scancode), code);
    }
}

TEST(DesktopInput, TypedTextIsOneMacRomanByteOrIgnored) {
    struct Case {
        const char* text;
        std::optional<uint8_t> chr;
    };
    const Case cases[] = {
        {"a", 'a'},
        {"A", 'A'},
        {" ", 32},
        {"\xC3\xA9", 0x8E} /* é */,
        {"\xE2\x80\xA0", 0xA0} /* † */,
        {"\xF0\x9F\x98\x80", std::nullopt} /* an emoji */,
        {"ab", std::nullopt},
        {"", std::nullopt},
        {"\xE2\x82\xAC", 0xDB} /* € */,
        {"\xC3", std::nullopt} /* not UTF-8 */,
    };
    // Each case is checked twice: directly through macRoman, and through the view after a shifted,
    // auto-repeating E press. Accepted text keeps that press's code 14, Shift and repeat flag, so
    // "é" becomes keyDown(0x8E, 14, shiftKey, true). Rejected text (several characters, empty, an
    // emoji, broken UTF-8) queues nothing, so the letter press by itself queues nothing either.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KeyCharacters::macRoman(c.text), c.chr);
        Fixture f;
        f.view->keyDown(keyPress(SDL_SCANCODE_E, SDLK_e, KMOD_LSHIFT, true));
        f.view->textInput(c.text);
        std::vector<HostEvent> expected;
        if (c.chr) expected.push_back(HostEvent::keyDown(*c.chr, 14, Toolbox::shiftKey, true));
        EXPECT_EQ(f.drain(), expected);
    }
}

// With no key press before it, the text still arrives, with unknownKeyCode and no modifiers.
TEST(DesktopInput, TextWithoutAKeyPressStillReachesTheGame) {
    Fixture f;
    f.view->textInput("\xC3\xA9");
    EXPECT_EQ(f.drain(), std::vector<HostEvent>{
                             HostEvent::keyDown(0x8E, ScreenView::unknownKeyCode, 0, false)});
}

// Ctrl is passed on as Command (256). Ctrl-Shift-Z gives 768, which is Command plus Shift, while
// the character stays the unshifted "z" with its key code 6.
TEST(DesktopInput, CtrlKeysPassTheKeysOwnCharacterAsCommand) {
    Fixture f;
    // Ctrl-A: "a" with Command; Ctrl-Shift-Z: still "z", with Command and Shift.
    f.view->keyDown(keyPress(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL));
    f.view->textInput("a");  // a stray text event after a Ctrl key is not a second key
    f.view->keyDown(keyPress(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT));
    EXPECT_EQ(f.drain(), (std::vector<HostEvent>{HostEvent::keyDown('a', 0, 256, false),
                                                 HostEvent::keyDown('z', 6, 768, false)}));
}

// performKeyEquivalent returns true and queues one Command key for the game's own command keys.
// For any other key it returns false and queues nothing, leaving the key to the menus. Either Ctrl
// key counts: right Ctrl is used for game keys, left Ctrl for menu keys.
TEST(DesktopInput, TheGamesCommandKeysGoToTheGameAndTheRestToTheMenus) {
    const std::pair<SDL_Keycode, SDL_Scancode> gameKeys[] = {
        {SDLK_a, SDL_SCANCODE_A},
        {SDLK_z, SDL_SCANCODE_Z},
        {SDLK_s, SDL_SCANCODE_S},
        {SDLK_r, SDL_SCANCODE_R},
        {SDLK_SLASH, SDL_SCANCODE_SLASH},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET},
        {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET},
    };
    for (const auto& [sym, scancode] : gameKeys) {
        SCOPED_TRACE(sym);
        Fixture f;
        EXPECT_TRUE(f.view->performKeyEquivalent(keyPress(scancode, sym, KMOD_RCTRL)));
        const auto events = f.drain();
        ASSERT_EQ(events.size(), 1u);
        // For these printable keys, SDL's keycode is the key's ASCII character, so the byte of the
        // keycode is the character expected.
        EXPECT_EQ(events[0].chr, uint8_t(sym));
        EXPECT_EQ(events[0].modifiers, Toolbox::cmdKey);
    }
    const std::pair<SDL_Keycode, SDL_Scancode> menuKeys[] = {{SDLK_q, SDL_SCANCODE_Q},
                                                             {SDLK_h, SDL_SCANCODE_H},
                                                             {SDLK_m, SDL_SCANCODE_M},
                                                             {SDLK_1, SDL_SCANCODE_1}};
    for (const auto& [sym, scancode] : menuKeys) {
        SCOPED_TRACE(sym);
        Fixture f;
        EXPECT_FALSE(f.view->performKeyEquivalent(keyPress(scancode, sym, KMOD_LCTRL)));
        // Without Ctrl even a game command letter is plain typing.
        EXPECT_FALSE(f.view->performKeyEquivalent(keyPress(SDL_SCANCODE_A, SDLK_a)));
        EXPECT_TRUE(f.drain().empty());
    }
}

TEST(DesktopInput, AKeyTheMenusTookTypesNothing) {
    Fixture f;
    // After this call the next text event is dropped, so the "1" that chose the menu item is not
    // also typed.
    f.view->keyHandledElsewhere();  // Ctrl+1 chose "Actual Size"
    f.view->textInput("1");
    EXPECT_TRUE(f.drain().empty());
}

// Motion is ignored until a click captures the pointer. Every click queues a mouseDown carrying
// the modifiers held at that moment, including the click that caused the capture.
TEST(DesktopInput, ClicksCaptureTheMouseAndMotionCountsOnlyWhileCaptured) {
    Fixture f;
    f.view->mouseMoved(KMOD_NONE, 5, 7);
    // With nothing counted, takeMouseMovement gives (0, 0) rather than an empty result.
    EXPECT_EQ(f.host->takeMouseMovement(), std::make_pair(int64_t(0), int64_t(0)));

    f.view->mouseDown(KMOD_LSHIFT);
    EXPECT_TRUE(f.view->captured);
    f.view->mouseDown(KMOD_NONE);
    EXPECT_EQ(f.drain(), (std::vector<HostEvent>{HostEvent::mouseDown(Toolbox::shiftKey),
                                                 HostEvent::mouseDown(0)}));
    f.view->mouseMoved(KMOD_NONE, 3, -2);
    f.view->mouseMoved(KMOD_NONE, 1, -1);
    // Motion accumulates between takes: 3 + 1 = 4 across and -2 + -1 = -3 down.
    EXPECT_EQ(f.host->takeMouseMovement(), std::make_pair(int64_t(4), int64_t(-3)));

    // Escape gives the pointer back and never reaches the game; motion stops counting.
    f.view->keyDown(keyPress(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    // The text that follows Escape is dropped as well, so no ESC character reaches the game.
    f.view->textInput("\x1b");
    EXPECT_FALSE(f.view->captured);
    f.view->mouseMoved(KMOD_NONE, 9, 9);
    EXPECT_EQ(f.host->takeMouseMovement(), std::make_pair(int64_t(0), int64_t(0)));
    // Escape while free does nothing at all.
    f.view->keyDown(keyPress(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    EXPECT_FALSE(f.view->captured);
    EXPECT_TRUE(f.drain().empty());
}

// flagsChanged only updates the state that modifiers() reads. Alt becomes Option and Caps Lock
// becomes alphaLock, and no event is queued.
TEST(DesktopInput, ModifierChangesReachTheHostWithoutAnEvent) {
    Fixture f;
    f.view->flagsChanged(KMOD_LALT | KMOD_CAPS);
    EXPECT_EQ(f.host->modifiers(), Toolbox::optionKey | Toolbox::alphaLock);
    f.view->flagsChanged(KMOD_NONE);
    EXPECT_EQ(f.host->modifiers(), 0);
    EXPECT_TRUE(f.drain().empty());
}

// generationMoved reports true only when the screen changed since the previous poll. The first
// poll always counts as changed.
TEST(DesktopInput, TheRedrawPollFiresOncePerScreenChange) {
    Fixture f;
    EXPECT_TRUE(f.view->generationMoved());  // the first poll always draws
    EXPECT_FALSE(f.view->generationMoved());
    EXPECT_FALSE(f.view->generationMoved());
    QuickDraw qd(f.screen);
    // Drawing through QuickDraw on the same screen counts as a change, so the next poll is true
    // once and then false again.
    qd.fillRect(Rect(0, 0, 10, 10), Pattern::black);
    EXPECT_TRUE(f.view->generationMoved());
    EXPECT_FALSE(f.view->generationMoved());
}
