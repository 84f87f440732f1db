#include "WindowLayout.h"

#include <algorithm>
#include <cmath>

#include "Draw/Screen.h"
#include "MenuBar.h"

namespace {

constexpr int64_t contentHeight = MenuBar::height + Screen::height;

}  // namespace

WindowLayout::Area WindowLayout::windowContent(int64_t zoom) {
    return Area{Screen::width * zoom, contentHeight * zoom};
}

int64_t WindowLayout::largestWindowZoom(std::optional<Area> usable) {
    if (!usable) return 2;
    // The usable area leaves out the desktop's panels but not the window's own title bar, which
    // the window manager adds above the content.
    int64_t zoom = 1;
    for (int64_t z = 2; z <= maxZoom; ++z) {
        const Area a = windowContent(z);
        if (a.width <= usable->width && a.height + titleBarAllowance <= usable->height) zoom = z;
    }
    return zoom;
}

WindowLayout::Choice WindowLayout::choose(std::optional<int64_t> storedNumber,
                                          std::optional<std::string> storedText,
                                          std::optional<Area> usable) {
    if (storedNumber && *storedNumber >= 1 && *storedNumber <= maxZoom)
        return Choice{*storedNumber, false};
    const int64_t fitting = largestWindowZoom(usable);
    return Choice{fitting, storedText && *storedText == fullScreenSetting};
}

int64_t WindowLayout::menuZooms(std::optional<Area> usable) {
    return std::max<int64_t>(2, largestWindowZoom(usable));
}

int64_t WindowLayout::nearestZoom(Area content, int64_t highest) {
    // The mean of the two axes' scales, so that a resize along one edge counts as much as one
    // along the other.
    const double across = double(content.width) / double(Screen::width);
    const double down = double(content.height) / double(contentHeight);
    const int64_t z = int64_t(std::lround((across + down) / 2));
    return std::clamp<int64_t>(z, 1, std::max<int64_t>(1, highest));
}

int64_t WindowLayout::fullScreenZoom(Area display) {
    const int64_t z = std::min(display.width / Screen::width, display.height / Screen::height);
    return std::max<int64_t>(1, z);
}

WindowLayout::Box WindowLayout::fullScreenGame(Area display) {
    const int64_t z = fullScreenZoom(display);
    const int64_t w = Screen::width * z, h = Screen::height * z;
    return Box{(display.width - w) / 2, (display.height - h) / 2, w, h};
}
