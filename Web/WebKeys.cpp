/*
 * Translates DOM keyboard input into Toolbox terms: modifier flags bit by bit, key positions
 * through a linear table of virtual key codes, and each press into ignore, release-the-mouse or a
 * character for the game. translate looks up the position first, so Escape and the fixed-character
 * keys are decided before `key` is read. Only after that does it read `key`: by letter when Ctrl
 * is held, otherwise as text. positionCharacter serves only the Ctrl branch.
 */
#include "WebKeys.h"

#include <cctype>
#include <string>

#include "Toolbox/HostEvent.h"
#include "Toolbox/KeyCharacters.h"
#include "Toolbox/Toolbox.h"

namespace WebKeys {

// Each flag maps on its own, so flags 3 (ctrl | shift) give cmdKey | shiftKey.
int64_t toolboxModifiers(int64_t flags) {
    int64_t bits = 0;
    if (flags & ctrl) bits |= Toolbox::cmdKey;
    if (flags & shift) bits |= Toolbox::shiftKey;
    if (flags & capsLock) bits |= Toolbox::alphaLock;
    if (flags & alt) bits |= Toolbox::optionKey;
    return bits;
}

int64_t macKeyCode(std::string_view code) {
    struct Entry {
        std::string_view code;
        int64_t mac;
    };
    // The toolbox's virtual key codes of an extended keyboard, by key position; the same table
    // as the desktop's, keyed by the DOM's names of the positions.
    static constexpr Entry table[] = {
        {"KeyA", 0},
        {"KeyS", 1},
        {"KeyD", 2},
        {"KeyF", 3},
        {"KeyH", 4},
        {"KeyG", 5},
        {"KeyZ", 6},
        {"KeyX", 7},
        {"KeyC", 8},
        {"KeyV", 9},
        {"IntlBackslash", 10},
        {"KeyB", 11},
        {"KeyQ", 12},
        {"KeyW", 13},
        {"KeyE", 14},
        {"KeyR", 15},
        {"KeyY", 16},
        {"KeyT", 17},
        {"Digit1", 18},
        {"Digit2", 19},
        {"Digit3", 20},
        {"Digit4", 21},
        {"Digit6", 22},
        {"Digit5", 23},
        {"Equal", 24},
        {"Digit9", 25},
        {"Digit7", 26},
        {"Minus", 27},
        {"Digit8", 28},
        {"Digit0", 29},
        {"BracketRight", 30},
        {"KeyO", 31},
        {"KeyU", 32},
        {"BracketLeft", 33},
        {"KeyI", 34},
        {"KeyP", 35},
        {"Enter", 36},
        {"KeyL", 37},
        {"KeyJ", 38},
        {"Quote", 39},
        {"KeyK", 40},
        {"Semicolon", 41},
        {"Backslash", 42},
        {"Comma", 43},
        {"Slash", 44},
        {"KeyN", 45},
        {"KeyM", 46},
        {"Period", 47},
        {"Tab", 48},
        {"Space", 49},
        {"Backquote", 50},
        {"Backspace", 51},
        {"Escape", 53},
        {"MetaLeft", 55},
        {"ShiftLeft", 56},
        {"CapsLock", 57},
        {"AltLeft", 58},
        {"ControlLeft", 59},
        {"ShiftRight", 60},
        {"AltRight", 61},
        {"ControlRight", 62},
        {"F17", 64},
        {"NumpadDecimal", 65},
        {"NumpadMultiply", 67},
        {"NumpadAdd", 69},
        {"NumLock", 71},
        {"NumpadDivide", 75},
        {"NumpadEnter", 76},
        {"NumpadSubtract", 78},
        {"F18", 79},
        {"F19", 80},
        {"NumpadEqual", 81},
        {"Numpad0", 82},
        {"Numpad1", 83},
        {"Numpad2", 84},
        {"Numpad3", 85},
        {"Numpad4", 86},
        {"Numpad5", 87},
        {"Numpad6", 88},
        {"Numpad7", 89},
        {"F20", 90},
        {"Numpad8", 91},
        {"Numpad9", 92},
        {"F5", 96},
        {"F6", 97},
        {"F7", 98},
        {"F3", 99},
        {"F8", 100},
        {"F9", 101},
        {"F11", 103},
        {"F13", 105},
        {"F16", 106},
        {"F14", 107},
        {"F10", 109},
        {"F12", 111},
        {"F15", 113},
        {"Insert", 114},
        {"Home", 115},
        {"PageUp", 116},
        {"Delete", 117},
        {"F4", 118},
        {"End", 119},
        {"F2", 120},
        {"PageDown", 121},
        {"F1", 122},
        {"ArrowLeft", 123},
        {"ArrowRight", 124},
        {"ArrowDown", 125},
        {"ArrowUp", 126},
    };
    // An exact, case-sensitive comparison: "keya" does not match "KeyA", and a position the table
    // lacks, such as "MetaRight", falls through.
    for (const Entry& e : table) {
        if (e.code == code) return e.mac;
    }
    return unknownKeyCode;
}

namespace {

// The unshifted character of a key position that types one on a US keyboard, for keys pressed
// with Ctrl (where the DOM's `key` may be a control character or the shifted symbol).
std::optional<uint8_t> positionCharacter(std::string_view code) {
    // The size test comes first so that substr and the index stay in range; "KeyQ" gives 'Q' - 'A'
    // + 'a' = 'q'.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<uint8_t>(code[3] - 'A' + 'a');
    // "Digit5" gives '5' itself, the same character with or without Shift.
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return static_cast<uint8_t>(code[5]);
    struct Entry {
        std::string_view code;
        char c;
    };
    static constexpr Entry table[] = {
        {"Slash", '/'},  {"BracketLeft", '['}, {"BracketRight", ']'}, {"Minus", '-'},
        {"Equal", '='},  {"Comma", ','},       {"Period", '.'},       {"Semicolon", ';'},
        {"Quote", '\''}, {"Backquote", '`'},   {"Backslash", '\\'},
    };
    for (const Entry& e : table) {
        if (e.code == code) return static_cast<uint8_t>(e.c);
    }
    // Positions outside all three cases, such as "Space", have no character, so under Ctrl they
    // are ignored.
    return std::nullopt;
}

}  // namespace

Press translate(std::string_view code, std::string_view key, int64_t flags) {
    const int64_t mac = macKeyCode(code);
    // Checked before anything else, so Escape never reaches the game, not even with Ctrl held.
    if (mac == escapeKeyCode) return {Press::Kind::releaseMouse, 0, 0};
    // Keys with a fixed character win over both Ctrl and `key`, so Ctrl with such a key still
    // reaches the game with that character.
    if (const auto c = KeyCharacters::special(mac)) return {Press::Kind::toGame, *c, mac};
    if (flags & ctrl) {
        // A letter follows the keyboard's layout, as on the desktop; the other keys are taken by
        // position, since the browser's `key` under Ctrl may be a control character.
        std::optional<uint8_t> c;
        // The cast to unsigned char keeps bytes above 127 out of undefined behaviour. With Ctrl
        // and Shift held, `key` "A" becomes 'a' through tolower.
        if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])))
            c = static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(key[0])));
        else
            c = positionCharacter(code);
        // A default Press has kind ignore, so the glue leaves the shortcut to the browser.
        if (!c) return {};
        return {Press::Kind::toGame, *c, mac};
    }
    // The position's code travels with the character even when it is unknownKeyCode, so the game
    // still receives text typed on unlisted positions.
    const auto c = KeyCharacters::macRoman(key);
    if (!c) return {};
    return {Press::Kind::toGame, *c, mac};
}

}  // namespace WebKeys
