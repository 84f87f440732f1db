#pragma once
// KeyCharacters: the character a key press carries to the game, as the desktop window and the
// browser page both work it out. Keys that type nothing printable have a fixed character by
// their virtual key code; other keys carry the one Mac OS Roman byte of the text they type.

#include <cstdint>
#include <optional>
#include <string_view>

namespace KeyCharacters {

// The fixed character of Return 13, Tab 9, Delete and Forward Delete 8, keypad Enter 3 and the
// arrows (left 28, right 29, up 30, down 31), by virtual key code; nothing for other keys.
std::optional<uint8_t> special(int64_t macCode);

// The one Mac OS Roman byte of `utf8`; nothing when it is empty, longer than one character or
// has no Mac OS Roman equivalent.
std::optional<uint8_t> macRoman(std::string_view utf8);

}  // namespace KeyCharacters
