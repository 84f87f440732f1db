// The browser's keyboard as the game sees it: positions to key codes, the fixed characters,
// text keys, Ctrl as Command, Escape, and keys the browser keeps.

#include <string>

#include <gtest/gtest.h>

#include "Toolbox/HostEvent.h"
#include "Toolbox/Toolbox.h"
#include "WebKeys.h"

using Kind = WebKeys::Press::Kind;

// Lets test failures show the press; found by argument-dependent lookup.
namespace WebKeys {

std::ostream& operator<<(std::ostream& out, const WebKeys::Press& p) {
    return out << "Press{kind " << int(p.kind) << ", chr " << int(p.chr) << ", code " << p.code
               << "}";
}

}  // namespace WebKeys

TEST(WebKeys, KeyPressesBecomeTheGamesCharactersAndCodes) {
    struct Case {
        std::string code, key;
        int64_t flags;
        WebKeys::Press expected;
    };
    const Case cases[] = {
        // Text keys pass what they type, with their position's code.
        {"KeyA", "a", 0, {Kind::toGame, 'a', 0}},
        {"KeyA", "A", WebKeys::shift, {Kind::toGame, 'A', 0}},
        {"Digit7", "7", 0, {Kind::toGame, '7', 26}},
        {"Space", " ", 0, {Kind::toGame, CharCode::space, 49}},
        {"KeyE", "\xC3\xA9", 0, {Kind::toGame, 0x8E, 14}},  // e acute in Mac OS Roman
        // Keys with fixed characters, whatever they type.
        {"Enter", "Enter", 0, {Kind::toGame, CharCode::returnKey, 36}},
        {"NumpadEnter", "Enter", 0, {Kind::toGame, CharCode::enter, 76}},
        {"Tab", "Tab", 0, {Kind::toGame, CharCode::tab, 48}},
        {"Backspace", "Backspace", 0, {Kind::toGame, CharCode::backspace, 51}},
        {"Delete", "Delete", 0, {Kind::toGame, CharCode::backspace, 117}},
        {"ArrowLeft", "ArrowLeft", 0, {Kind::toGame, CharCode::leftArrow, 123}},
        {"ArrowUp", "ArrowUp", 0, {Kind::toGame, CharCode::upArrow, 126}},
        // Escape only lets go of the mouse.
        {"Escape", "Escape", 0, {Kind::releaseMouse, 0, 0}},
        {"Escape", "Escape", WebKeys::ctrl, {Kind::releaseMouse, 0, 0}},
        // With Ctrl, the key's own unshifted character, by layout for letters.
        {"KeyZ", "Z", WebKeys::ctrl | WebKeys::shift, {Kind::toGame, 'z', 6}},
        {"KeyQ", "q", WebKeys::ctrl, {Kind::toGame, 'q', 12}},
        {"Slash", "?", WebKeys::ctrl | WebKeys::shift, {Kind::toGame, '/', 44}},
        {"BracketLeft", "\x1B", WebKeys::ctrl, {Kind::toGame, '[', 33}},
        {"Digit1", "1", WebKeys::ctrl, {Kind::toGame, '1', 18}},
        // Keys that type nothing, or more than one Mac OS Roman character, stay with the browser.
        {"ShiftLeft", "Shift", WebKeys::shift, {}},
        {"F5", "F5", 0, {}},
        {"Quote", "Dead", 0, {}},
        {"KeyA", "\xE4\xB8\xAD", 0, {}},  // a character Mac OS Roman does not have
        {"KeyA", "ab", 0, {}},
        {"", "", 0, {}},
        {"F5", "F5", WebKeys::ctrl, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebKeys::translate(c.code, c.key, c.flags), c.expected)
            << c.code << " / " << c.key << " / flags " << c.flags;
    }
}

TEST(WebKeys, PageFlagsBecomeToolboxModifiers) {
    EXPECT_EQ(WebKeys::toolboxModifiers(0), 0);
    EXPECT_EQ(WebKeys::toolboxModifiers(WebKeys::ctrl), Toolbox::cmdKey);
    EXPECT_EQ(WebKeys::toolboxModifiers(WebKeys::ctrl | WebKeys::shift),
              Toolbox::cmdKey | Toolbox::shiftKey);
    EXPECT_EQ(WebKeys::toolboxModifiers(WebKeys::alt | WebKeys::capsLock),
              Toolbox::optionKey | Toolbox::alphaLock);
}

TEST(WebKeys, EveryPositionHasItsOwnCode) {
    EXPECT_EQ(WebKeys::macKeyCode("KeyQ"), 12);
    EXPECT_EQ(WebKeys::macKeyCode("ArrowDown"), 125);
    EXPECT_EQ(WebKeys::macKeyCode("Lang1"), WebKeys::unknownKeyCode);
    EXPECT_EQ(WebKeys::macKeyCode("keya"), WebKeys::unknownKeyCode);
}
