#pragma once
// WebKeys: the browser's keyboard in the game's terms. The page hands every key press over as
// the DOM's KeyboardEvent fields (`code`, the key's position, and `key`, what it types) and the
// modifier flags; these functions decide what the game receives, with the same rules as the
// desktop: Ctrl plays the part of Command, Return, Tab, the Delete keys, keypad Enter and the
// arrows carry fixed characters, Escape only lets go of the mouse, and any other key passes its
// text when that is exactly one Mac OS Roman character. Key codes are the toolbox's virtual key
// codes (A = 0, Return = 36, ...), by key position.
//
// No state and no platform headers: the page's glue calls these on the browser's main thread,
// and the tests call them natively.

#include <cstdint>
#include <optional>
#include <string_view>

namespace WebKeys {

// The page's modifier flags, one bit each, as WebMain's exported functions receive them.
enum Flag : int64_t { ctrl = 1, shift = 2, alt = 4, capsLock = 8 };

// The key code passed for a key that has none of its own.
constexpr int64_t unknownKeyCode = 0xFF;
constexpr int64_t escapeKeyCode = 53;

// What a key press comes to.
struct Press {
    enum class Kind { ignore, releaseMouse, toGame };
    Kind kind = Kind::ignore;
    uint8_t chr = 0;   // toGame: the character
    int64_t code = 0;  // toGame: the virtual key code
    bool operator==(const Press&) const = default;
};

// The Toolbox's modifier bits for the page's flags: Ctrl is Command, Alt is Option.
int64_t toolboxModifiers(int64_t flags);

// The virtual key code of a DOM key position ("KeyA", "Enter", "ArrowLeft"), unknownKeyCode
// for positions without one.
int64_t macKeyCode(std::string_view code);

// A key press: `code` and `key` as the DOM reports them, `flags` the modifiers held. With Ctrl
// held only letters, digits and the punctuation of the game's command keys reach the game (as
// their own unshifted character), so the browser keeps its other shortcuts.
Press translate(std::string_view code, std::string_view key, int64_t flags);

}  // namespace WebKeys
