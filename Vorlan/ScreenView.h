#pragma once
// ScreenView: the game's part of the window. It shows the Screen scaled by 1 or 2 with hard
// pixel edges, redrawn only when the screen's generation has moved, and turns the user's input
// into host input: it captures the mouse on the first click (hidden pointer, relative motion
// only), lets it go on Escape, translates keys into the character codes the game expects and
// keeps the host's modifiers current.
//
// Keys. SDL reports a key press (SDL_KEYDOWN, with its scancode and the auto-repeat flag) and,
// separately, the text it typed (SDL_TEXTINPUT, right after it). Return, Tab, Backspace, Delete,
// keypad Enter and the arrows are passed from the key press with the fixed characters of
// specialKeyCharacter; Escape only releases the mouse. With Ctrl (the Command key here) held, the
// key's own unshifted character is passed at once. Any other key waits for its text, which is
// passed when it is exactly one Mac OS Roman character and ignored otherwise. Key codes are the
// toolbox's virtual key codes (A = 0, Return = 36, ...), translated from the scancode.
//
// Main thread only. The game thread writes the screen under its lock, and `update` finds and
// copies the changed rows in one hold of that lock, so a frame is never torn.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "ScreenTexture.h"

class AppHost;
class Screen;

class ScreenView {
public:
    // The key code passed for a key that has none of its own (text from an input method).
    static constexpr int64_t unknownKeyCode = 0xFF;
    static constexpr int64_t escapeKeyCode = 53;

    ScreenView(std::shared_ptr<Screen> screen, std::shared_ptr<AppHost> host);
    ScreenView(const ScreenView&) = delete;
    ScreenView& operator=(const ScreenView&) = delete;

    const std::shared_ptr<Screen> screen;
    const std::shared_ptr<AppHost> host;
    // 1 or 2: the delegate's zoom.
    int64_t scale = 2;
    // The screen generation last seen by the redraw poll.
    int64_t lastGeneration = -1;
    // Whether the mouse is captured.
    bool captured = false;
    // The window whose pointer is captured. Without one (in tests) capturing changes the flag
    // only.
    SDL_Window* window = nullptr;

    // ---- drawing -------------------------------------------------------------------------------

    // The 60 Hz redraw poll: true, once, each time the screen's generation has moved.
    bool generationMoved();
    // Brings the view's texture up to date with the screen at `scale`; the runs of screen rows
    // whose pixels changed (the window then needs them drawn).
    std::vector<ScreenTexture::Rows> update(SDL_Renderer* renderer);
    // Draws the texture's rows `rows` (all of them when absent), as the latest update left them,
    // into `renderer` with the view's top left corner at `origin`. It does not update the texture
    // itself: rows that an update here rewrote would never reach the window when only `rows` are
    // drawn.
    void draw(SDL_Renderer* renderer, SDL_Point origin,
              std::optional<ScreenTexture::Rows> rows = std::nullopt);

    // ---- input -------------------------------------------------------------------------------

    // A click in the view: captures the mouse if it is free, then passes the click to the game
    // (the capturing click included).
    void mouseDown(uint16_t sdlModifiers);
    // Motion by (dx, dy) screen pixels; reaches the game only while the mouse is captured.
    void mouseMoved(uint16_t sdlModifiers, double dx, double dy);
    void flagsChanged(uint16_t sdlModifiers);
    // A key press (see the header comment).
    void keyDown(const SDL_KeyboardEvent& event);
    // The text typed by the latest key press.
    void textInput(std::string_view utf8);
    // A key press with Ctrl held, offered before the menus see it: the game's own command keys
    // (Ctrl with a, z, s, r, /, [ or ]) are passed to the game and reported handled; any other
    // is left to the menus.
    bool performKeyEquivalent(const SDL_KeyboardEvent& event);
    // A key press the menus handled: its text, if any comes, must not reach the game.
    void keyHandledElsewhere();
    // Gives the pointer back (shown, moving freely) if it is captured.
    void releaseCapture();

    // ---- tables ------------------------------------------------------------------------------

    // The toolbox's virtual key code of a key, unknownKeyCode for keys without one.
    static int64_t macKeyCode(SDL_Scancode scancode);
    // The key's own character as UTF-8, lower case (no Shift, no other modifier), or empty for
    // keys that type nothing.
    static std::string keyText(SDL_Keycode keycode);
    // Whether the key's text with Ctrl held is one of the game's command keys.
    static bool isGameCommandKey(std::string_view text);

private:
    void capture();

    // What to do with the next text event: it belongs to the latest key press.
    enum class TextState { free, awaited, suppressed };
    TextState textState_ = TextState::free;
    int64_t pendingCode_ = unknownKeyCode;
    bool pendingRepeat_ = false;

    ScreenTexture texture_;
};
