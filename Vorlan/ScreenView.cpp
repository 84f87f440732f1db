/*
 * Connects a shared Screen and an AppHost to SDL. On the drawing side, update has the texture
 * wrapper refresh from the screen at the view's scale, and draw copies a band of that texture to a
 * renderer. On the input side, every mouse and key call first pushes the SDL modifiers to the host
 * and then routes the event. A key press spans two calls: keyDown sets textState_ and may store a
 * pending code and repeat flag, and the next textInput sends the character with them, drops it, or
 * sends it with unknownKeyCode.
 */
#include "ScreenView.h"

#include <array>

#include "AppHost.h"
#include "Draw/Screen.h"
#include "Toolbox/HostEvent.h"
#include "Toolbox/KeyCharacters.h"

ScreenView::ScreenView(std::shared_ptr<Screen> screen, std::shared_ptr<AppHost> host)
    : screen(std::move(screen)), host(std::move(host)) {}

// ---- drawing ----------------------------------------------------------------------------------

bool ScreenView::generationMoved() {
    // Only the latest generation is kept, so several changes between two polls are reported as
    // one.
    const int64_t generation = screen->generation.load();
    if (generation == lastGeneration) return false;
    lastGeneration = generation;
    return true;
}

std::vector<ScreenTexture::Rows> ScreenView::update(SDL_Renderer* renderer) {
    // All the work, including finding which rows changed, is done by the texture wrapper; the view
    // only supplies its window and scale.
    return texture_.update(*screen, renderer, window, scale);
}

void ScreenView::draw(SDL_Renderer* renderer, SDL_Point origin,
                      std::optional<ScreenTexture::Rows> rows) {
    SDL_Texture* texture = texture_.texture();
    // Without a texture there is nothing to copy, and the call does nothing.
    if (!texture) return;
    // Rows are screen rows with last exclusive; they are scaled to texture pixels, e.g. rows 10 to
    // 20 at scale 2 give a band 20 pixels high starting at texture row 20, the full scaled width.
    const ScreenTexture::Rows r = rows.value_or(ScreenTexture::Rows{0, Screen::height});
    const int s = int(scale);
    const SDL_Rect source{0, int(r.first) * s, int(Screen::width) * s, int(r.last - r.first) * s};
    // The band keeps its vertical offset below origin, so a partial draw lands exactly where a
    // full draw would put those rows.
    const SDL_Rect dest{origin.x, origin.y + source.y, source.w, source.h};
    SDL_RenderCopy(renderer, texture, &source, &dest);
}

// ---- input ------------------------------------------------------------------------------------

void ScreenView::capture() {
    // The flag is set before the window check, so motion reaches the host after a click even
    // without a window.
    captured = true;
    if (!window) return;
    // A nonzero result means relative mode could not be turned on.
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
        // Without relative mode the pointer is at least kept inside the window and hidden.
        SDL_SetWindowGrab(window, SDL_TRUE);
        SDL_ShowCursor(SDL_DISABLE);
    }
}

void ScreenView::releaseCapture() {
    // With nothing captured, Escape leaves the pointer settings alone.
    if (!captured) return;
    captured = false;
    if (!window) return;
    // All three settings are undone whichever path capture took, since the fallback grabs and
    // hides instead of using relative mode.
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_SetWindowGrab(window, SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
}

void ScreenView::mouseDown(uint16_t sdlModifiers) {
    // Modifiers go to the host before the click, so it sees them together with it.
    host->setModifiers(sdlModifiers);
    if (!captured) capture();
    host->mouseDown();
}

void ScreenView::mouseMoved(uint16_t sdlModifiers, double dx, double dy) {
    host->setModifiers(sdlModifiers);
    // Motion while the pointer is free is dropped; only the modifiers are updated.
    if (captured) host->addMovement(dx, dy);
}

void ScreenView::flagsChanged(uint16_t sdlModifiers) { host->setModifiers(sdlModifiers); }

void ScreenView::keyDown(const SDL_KeyboardEvent& event) {
    const uint16_t mod = event.keysym.mod;
    host->setModifiers(mod);
    const int64_t code = macKeyCode(event.keysym.scancode);
    const bool isRepeat = event.repeat != 0;
    // Suppressed is the default here: every early return below leaves the following text event
    // ignored, so a key already passed is not passed again by its text.
    textState_ = TextState::suppressed;

    // Escape gives the game nothing; its text stays suppressed.
    if (code == escapeKeyCode) {
        releaseCapture();
        return;
    }
    // Keys with fixed characters are passed from the press itself, whatever modifiers are held.
    if (const auto c = KeyCharacters::special(code)) {
        host->keyDown(*c, code, isRepeat);
        return;
    }
    // KMOD_CTRL matches either Ctrl key. keyText gives the unshifted lowercase character; when
    // macRoman cannot turn it into one character, nothing is passed.
    if (mod & KMOD_CTRL) {
        // With Command held the key stands for its own character, whatever Shift or Alt add.
        if (const auto c = KeyCharacters::macRoman(keyText(event.keysym.sym)))
            host->keyDown(*c, code, isRepeat);
        return;
    }
    // Only plain keys get here; their code and repeat flag wait for textInput to pair them with
    // the typed character.
    textState_ = TextState::awaited;
    pendingCode_ = code;
    pendingRepeat_ = isRepeat;
}

void ScreenView::textInput(std::string_view utf8) {
    // Reading and then resetting the state pairs each key press with at most one text event; a
    // second text event after it counts as unannounced.
    const TextState state = textState_;
    textState_ = TextState::free;
    if (state == TextState::suppressed) return;
    // Text that is not exactly one Mac OS Roman character is dropped, and it still uses up the
    // pending key.
    const auto c = KeyCharacters::macRoman(utf8);
    if (!c) return;
    if (state == TextState::awaited) {
        host->keyDown(*c, pendingCode_, pendingRepeat_);
    } else {
        // Text that no key press announced, as an input method commits it.
        host->keyDown(*c, unknownKeyCode, false);
    }
}

bool ScreenView::performKeyEquivalent(const SDL_KeyboardEvent& event) {
    // Only Ctrl with one of the game's command keys is claimed; any other key press is left for
    // the menus.
    if (!(event.keysym.mod & KMOD_CTRL) || !isGameCommandKey(keyText(event.keysym.sym)))
        return false;
    // On this path keyDown leaves textState_ suppressed, so the text that follows is not passed a
    // second time.
    keyDown(event);
    return true;
}

// The next text event is dropped, and textInput then resets the state to free.
void ScreenView::keyHandledElsewhere() { textState_ = TextState::suppressed; }

// ---- tables -----------------------------------------------------------------------------------

int64_t ScreenView::macKeyCode(SDL_Scancode scancode) {
    struct Entry {
        SDL_Scancode scancode;
        int64_t code;
    };
    // The toolbox's virtual key codes of an extended keyboard, by key position.
    static constexpr Entry table[] = {
        {SDL_SCANCODE_A, 0},
        {SDL_SCANCODE_S, 1},
        {SDL_SCANCODE_D, 2},
        {SDL_SCANCODE_F, 3},
        {SDL_SCANCODE_H, 4},
        {SDL_SCANCODE_G, 5},
        {SDL_SCANCODE_Z, 6},
        {SDL_SCANCODE_X, 7},
        {SDL_SCANCODE_C, 8},
        {SDL_SCANCODE_V, 9},
        {SDL_SCANCODE_NONUSBACKSLASH, 10},
        {SDL_SCANCODE_B, 11},
        {SDL_SCANCODE_Q, 12},
        {SDL_SCANCODE_W, 13},
        {SDL_SCANCODE_E, 14},
        {SDL_SCANCODE_R, 15},
        {SDL_SCANCODE_Y, 16},
        {SDL_SCANCODE_T, 17},
        {SDL_SCANCODE_1, 18},
        {SDL_SCANCODE_2, 19},
        {SDL_SCANCODE_3, 20},
        {SDL_SCANCODE_4, 21},
        {SDL_SCANCODE_6, 22},
        {SDL_SCANCODE_5, 23},
        {SDL_SCANCODE_EQUALS, 24},
        {SDL_SCANCODE_9, 25},
        {SDL_SCANCODE_7, 26},
        {SDL_SCANCODE_MINUS, 27},
        {SDL_SCANCODE_8, 28},
        {SDL_SCANCODE_0, 29},
        {SDL_SCANCODE_RIGHTBRACKET, 30},
        {SDL_SCANCODE_O, 31},
        {SDL_SCANCODE_U, 32},
        {SDL_SCANCODE_LEFTBRACKET, 33},
        {SDL_SCANCODE_I, 34},
        {SDL_SCANCODE_P, 35},
        {SDL_SCANCODE_RETURN, 36},
        {SDL_SCANCODE_L, 37},
        {SDL_SCANCODE_J, 38},
        {SDL_SCANCODE_APOSTROPHE, 39},
        {SDL_SCANCODE_K, 40},
        {SDL_SCANCODE_SEMICOLON, 41},
        {SDL_SCANCODE_BACKSLASH, 42},
        {SDL_SCANCODE_COMMA, 43},
        {SDL_SCANCODE_SLASH, 44},
        {SDL_SCANCODE_N, 45},
        {SDL_SCANCODE_M, 46},
        {SDL_SCANCODE_PERIOD, 47},
        {SDL_SCANCODE_TAB, 48},
        {SDL_SCANCODE_SPACE, 49},
        {SDL_SCANCODE_GRAVE, 50},
        {SDL_SCANCODE_BACKSPACE, 51},
        {SDL_SCANCODE_ESCAPE, 53},
        {SDL_SCANCODE_LGUI, 55},
        {SDL_SCANCODE_LSHIFT, 56},
        {SDL_SCANCODE_CAPSLOCK, 57},
        {SDL_SCANCODE_LALT, 58},
        {SDL_SCANCODE_LCTRL, 59},
        {SDL_SCANCODE_RSHIFT, 60},
        {SDL_SCANCODE_RALT, 61},
        {SDL_SCANCODE_RCTRL, 62},
        {SDL_SCANCODE_F17, 64},
        {SDL_SCANCODE_KP_PERIOD, 65},
        {SDL_SCANCODE_KP_MULTIPLY, 67},
        {SDL_SCANCODE_KP_PLUS, 69},
        {SDL_SCANCODE_NUMLOCKCLEAR, 71},
        {SDL_SCANCODE_KP_DIVIDE, 75},
        {SDL_SCANCODE_KP_ENTER, 76},
        {SDL_SCANCODE_KP_MINUS, 78},
        {SDL_SCANCODE_F18, 79},
        {SDL_SCANCODE_F19, 80},
        {SDL_SCANCODE_KP_EQUALS, 81},
        {SDL_SCANCODE_KP_0, 82},
        {SDL_SCANCODE_KP_1, 83},
        {SDL_SCANCODE_KP_2, 84},
        {SDL_SCANCODE_KP_3, 85},
        {SDL_SCANCODE_KP_4, 86},
        {SDL_SCANCODE_KP_5, 87},
        {SDL_SCANCODE_KP_6, 88},
        {SDL_SCANCODE_KP_7, 89},
        {SDL_SCANCODE_F20, 90},
        {SDL_SCANCODE_KP_8, 91},
        {SDL_SCANCODE_KP_9, 92},
        {SDL_SCANCODE_F5, 96},
        {SDL_SCANCODE_F6, 97},
        {SDL_SCANCODE_F7, 98},
        {SDL_SCANCODE_F3, 99},
        {SDL_SCANCODE_F8, 100},
        {SDL_SCANCODE_F9, 101},
        {SDL_SCANCODE_F11, 103},
        {SDL_SCANCODE_F13, 105},
        {SDL_SCANCODE_F16, 106},
        {SDL_SCANCODE_F14, 107},
        {SDL_SCANCODE_F10, 109},
        {SDL_SCANCODE_F12, 111},
        {SDL_SCANCODE_F15, 113},
        {SDL_SCANCODE_INSERT, 114},
        {SDL_SCANCODE_HOME, 115},
        {SDL_SCANCODE_PAGEUP, 116},
        {SDL_SCANCODE_DELETE, 117},
        {SDL_SCANCODE_F4, 118},
        {SDL_SCANCODE_END, 119},
        {SDL_SCANCODE_F2, 120},
        {SDL_SCANCODE_PAGEDOWN, 121},
        {SDL_SCANCODE_F1, 122},
        {SDL_SCANCODE_LEFT, 123},
        {SDL_SCANCODE_RIGHT, 124},
        {SDL_SCANCODE_DOWN, 125},
        {SDL_SCANCODE_UP, 126},
    };
    // A linear search; any scancode without an entry yields unknownKeyCode.
    for (const Entry& e : table) {
        if (e.scancode == scancode) return e.code;
    }
    return unknownKeyCode;
}

std::string ScreenView::keyText(SDL_Keycode keycode) {
    // Keys that type a character have that character (unshifted) as their keycode; the others
    // carry SDLK_SCANCODE_MASK or are control characters.
    if (keycode < 0x20 || keycode == 0x7F || (keycode & SDLK_SCANCODE_MASK) || keycode > 0x10FFFF)
        return {};
    uint32_t c = static_cast<uint32_t>(keycode);
    // Only ASCII capitals are lowered, e.g. 'Q' (81) becomes 'q' (113).
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    std::string out;
    // UTF-8 by code point range, e.g. 0xE9 is below 0x800 and gives the two bytes 0xC3 0xA9.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        // Four bytes cover 0x10000 up to 0x10FFFF, the upper bound checked above.
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

bool ScreenView::isGameCommandKey(std::string_view text) {
    // These are compared with keyText's lowercase output, so Ctrl+Shift+A still matches "a".
    static constexpr std::array<std::string_view, 7> keys = {"a", "z", "s", "r", "/", "[", "]"};
    for (std::string_view k : keys) {
        if (text == k) return true;
    }
    return false;
}
