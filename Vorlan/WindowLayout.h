#pragma once
// WindowLayout: the sizes of the window and where the game and the menu strip go in it, as pure
// functions of the display's numbers, so that the choices can be checked without a display.
//
// The game is shown at a whole-number zoom (each of its 512 x 342 pixels a zoom x zoom block),
// 1 to maxZoom. In a window the menu strip lies above it at the same zoom, so the window's
// content is 512 x 362 pixels times the zoom. In full screen the game is scaled by the largest
// zoom that fits the display, centred on black, and the strip lies over the top of the display
// when it is shown. All sizes here are in the window's drawable pixels: on a HiDPI display
// those are more than its logical units, and the drawable size decides the zoom.
//
// The "Zoom" setting holds the choice: a whole number 1 to maxZoom, or "fullscreen".

#include <cstdint>
#include <optional>
#include <string>

class WindowLayout {
public:
    static constexpr int64_t maxZoom = 8;
    // Rows a window manager's title bar is allowed above the window's content when the first
    // size is chosen (title bars of common desktops are 24 to 40 rows high).
    static constexpr int64_t titleBarAllowance = 40;
    // The "Zoom" setting's value for full screen.
    static constexpr const char* fullScreenSetting = "fullscreen";

    struct Area {
        int64_t width = 0;
        int64_t height = 0;
    };
    struct Box {
        int64_t x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Box&) const = default;
    };

    // The zoom choice as read from the settings.
    struct Choice {
        int64_t zoom = 1;         // the window's zoom (also the one full screen goes back to)
        bool fullScreen = false;  // start in full screen
        bool operator==(const Choice&) const = default;
    };

    // The window's content at `zoom`: 512 x 362 times the zoom.
    static Area windowContent(int64_t zoom);
    // The largest zoom whose window and title bar fit in `usable` (the display less its
    // panels, in drawable pixels); 1 when none does, 2 when there is no display to ask.
    static int64_t largestWindowZoom(std::optional<Area> usable);
    // The choice from the stored "Zoom": a whole number 1 to maxZoom is kept; "fullscreen" is
    // full screen over the largest window zoom; anything else, or nothing, is the largest
    // window zoom.
    static Choice choose(std::optional<int64_t> storedNumber, std::optional<std::string> storedText,
                         std::optional<Area> usable);
    // How many zoom items the View menu lists: the sizes whose window fits `usable`, and never
    // fewer than the first two.
    static int64_t menuZooms(std::optional<Area> usable);
    // The whole-number zoom nearest to a window resized by hand to `content`, 1 to `highest`.
    static int64_t nearestZoom(Area content, int64_t highest);

    // The largest zoom at which the game alone fits `display` (full screen); at least 1.
    static int64_t fullScreenZoom(Area display);
    // Where the game goes in full screen: at fullScreenZoom, centred.
    static Box fullScreenGame(Area display);
};
