#pragma once
// HostEvent: one piece of input that a host hands to the Toolbox. A host (the desktop window,
// the scripted host, the lockstep clock) turns its clicks and key presses into these; the
// Toolbox turns them into event records for the game. Mouse motion is not an event: hosts
// accumulate it and the Toolbox takes it as a delta.

#include <cstdint>
#include <ostream>

// The character codes that key-down events carry for the keys that type no printable character
// (and for the space bar, which the game treats as a command).
struct CharCode {
    static constexpr uint8_t enter = 3;  // the keypad's Enter
    static constexpr uint8_t backspace = 8;
    static constexpr uint8_t tab = 9;
    static constexpr uint8_t returnKey = 13;
    static constexpr uint8_t leftArrow = 28;
    static constexpr uint8_t rightArrow = 29;
    static constexpr uint8_t upArrow = 30;
    static constexpr uint8_t downArrow = 31;
    static constexpr uint8_t space = 32;
};

struct HostEvent {
    enum class Kind { mouseDown, keyDown };

    Kind kind = Kind::mouseDown;
    // The modifier bits held when the input happened (the Toolbox's cmdKey ... controlKey),
    // never the button bit.
    int64_t modifiers = 0;
    // keyDown only: the character as one byte, the platform's virtual key code and whether the
    // press is an auto-repeat. They stay 0 / false for a click and are not compared for one.
    uint8_t chr = 0;
    int64_t code = 0;
    bool isRepeat = false;

    static HostEvent mouseDown(int64_t modifiers) {
        HostEvent event;
        event.kind = Kind::mouseDown;
        event.modifiers = modifiers;
        return event;
    }

    static HostEvent keyDown(uint8_t chr, int64_t code, int64_t modifiers, bool isRepeat) {
        HostEvent event;
        event.kind = Kind::keyDown;
        event.modifiers = modifiers;
        event.chr = chr;
        event.code = code;
        event.isRepeat = isRepeat;
        return event;
    }

    // Equal when the case is the same and so is that case's payload.
    bool operator==(const HostEvent& other) const {
        if (kind != other.kind || modifiers != other.modifiers) return false;
        if (kind == Kind::mouseDown) return true;
        return chr == other.chr && code == other.code && isRepeat == other.isRepeat;
    }
};

// Lets test failures show the event instead of its bytes.
inline std::ostream& operator<<(std::ostream& out, const HostEvent& event) {
    if (event.kind == HostEvent::Kind::mouseDown)
        return out << "mouseDown(modifiers " << event.modifiers << ")";
    return out << "keyDown(chr " << int(event.chr) << ", code " << event.code << ", modifiers "
               << event.modifiers << (event.isRepeat ? ", repeat)" : ")");
}
