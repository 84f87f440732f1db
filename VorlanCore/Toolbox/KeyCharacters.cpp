/*
 * Works out the byte a key press hands the game. Keys that type nothing printable are looked up by
 * virtual key code in a fixed table. Any other key is encoded as Mac OS Roman text.
 */
#include "Toolbox/KeyCharacters.h"

#include "Bytes.h"
#include "Toolbox/HostEvent.h"

namespace KeyCharacters {

std::optional<uint8_t> special(int64_t macCode) {
    switch (macCode) {
        case 36: return CharCode::returnKey;
        case 48: return CharCode::tab;
        case 51: return CharCode::backspace;   // Delete (Backspace)
        case 117: return CharCode::backspace;  // Forward Delete
        case 76: return CharCode::enter;
        case 123: return CharCode::leftArrow;
        case 124: return CharCode::rightArrow;
        case 125: return CharCode::downArrow;
        case 126: return CharCode::upArrow;
        default: return std::nullopt;
    }
}

std::optional<uint8_t> macRoman(std::string_view utf8) {
    const auto bytes = Bytes::encodeMacRoman(utf8);
    // Text that encodes to several bytes, or to none, gives nothing rather than just its first
    // byte.
    if (!bytes || bytes->size() != 1) return std::nullopt;
    return (*bytes)[0];
}

}  // namespace KeyCharacters
