#include "Draw/Screen.h"

#include <cassert>

const std::array<RGBColor, 16> Screen::standard16 = {
    RGBColor(0xFFFF, 0xFFFF, 0xFFFF),  // white
    RGBColor(0xFC00, 0xF37D, 0x052F),  // yellow
    RGBColor(0xFFFF, 0x648A, 0x028C),  // orange
    RGBColor(0xDD6B, 0x08C2, 0x06A2),  // red
    RGBColor(0xF2D7, 0x0856, 0x84EC),  // magenta
    RGBColor(0x46E3, 0x0000, 0xA53E),  // purple
    RGBColor(0x0000, 0x0000, 0xD400),  // blue
    RGBColor(0x0241, 0xAB54, 0xEAFF),  // cyan
    RGBColor(0x1F21, 0xB793, 0x1431),  // green
    RGBColor(0x0000, 0x64AF, 0x11B0),  // dark green
    RGBColor(0x5600, 0x2C9D, 0x0524),  // brown
    RGBColor(0x90D7, 0x7160, 0x3A34),  // tan
    RGBColor(0xC000, 0xC000, 0xC000),  // light grey
    RGBColor(0x8000, 0x8000, 0x8000),  // medium grey
    RGBColor(0x4000, 0x4000, 0x4000),  // dark grey
    RGBColor(0x0000, 0x0000, 0x0000),  // black
};

Screen::Screen(bool color)
    : depth(color ? 4 : 1),
      pixels(static_cast<size_t>(width * height), 0),
      clut(color ? std::vector<RGBColor>(standard16.begin(), standard16.end())
                 : std::vector<RGBColor>{RGBColor::white, RGBColor::black}) {}

std::vector<uint32_t> Screen::rgba() {
    std::vector<uint32_t> out(static_cast<size_t>(width * height));
    rgba(out);
    return out;
}

void Screen::rgba(std::span<uint32_t> out) {
    assert(out.size() == static_cast<size_t>(width * height) &&
           "Screen::rgba: the buffer must hold exactly width * height values");
    // Indexes are bytes, so a 256-entry table maps any pixel without a bounds test; entries past
    // the colour table (never written by the drawing code) come out opaque black.
    std::array<uint32_t, 256> table;
    table.fill(0xFF000000u);
    std::lock_guard<std::mutex> hold(lock);
    for (size_t i = 0; i < clut.size() && i < table.size(); ++i) {
        const RGBColor& c = clut[i];
        table[i] = 0xFF000000u | static_cast<uint32_t>(c.blue >> 8) << 16 |
                   static_cast<uint32_t>(c.green >> 8) << 8 | static_cast<uint32_t>(c.red >> 8);
    }
    const uint8_t* src = pixels.data();
    uint32_t* dst = out.data();
    const size_t n = pixels.size();
    for (size_t i = 0; i < n; ++i) dst[i] = table[src[i]];
}

RGBColor Screen::color(int64_t h, int64_t v) {
    assert(bounds.contains(Point(h, v)) &&
           "Screen::color: the pixel asked for lies off the screen");
    std::lock_guard<std::mutex> hold(lock);
    const uint8_t index = pixels[static_cast<size_t>(v * width + h)];
    // The drawing code keeps every pixel a valid index; an invalid one reads as black.
    return index < clut.size() ? clut[index] : RGBColor::black;
}

int64_t Screen::value(int64_t h, int64_t v) {
    assert(bounds.contains(Point(h, v)) &&
           "Screen::value: the pixel asked for lies off the screen");
    std::lock_guard<std::mutex> hold(lock);
    return pixels[static_cast<size_t>(v * width + h)];
}
