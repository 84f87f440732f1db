#pragma once
// Screen: the one frame buffer, 512 x 342 colour indexes with their colour lookup table.
//
// QuickDraw writes it on the game thread; the desktop view and the PNG writer read it, possibly
// from other threads. Every writer takes `lock`, writes, adds exactly 1 to `generation` and
// releases `lock`, once per drawing operation or colour-table change; nothing else changes
// `generation`. Readers that only want to know whether to redraw may read `generation` without
// the lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "Draw/Graphics.h"

class Screen {
    static constexpr int64_t rowCount = 342;
    static constexpr std::array<bool, rowCount> allRows() {
        std::array<bool, rowCount> all{};
        for (bool& b : all) b = true;
        return all;
    }

public:
    static constexpr int64_t width = 512, height = 342;
    static const Rect bounds;  // (top 0, left 0, bottom 342, right 512)

    // The standard 16-entry 4-bit system palette, white at 0 and black at 15.
    static const std::array<RGBColor, 16> standard16;

    // Colour: depth 4 and standard16. Black and white: depth 1 and the table (white, black).
    // Every pixel starts at 0, white in both tables.
    explicit Screen(bool color);

    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    std::mutex lock;                     // guards pixels, clut, generation
    const int64_t depth;                 // 4 colour, 1 black and white
    std::vector<uint8_t> pixels;         // 175,104 colour indexes, row-major
    std::vector<RGBColor> clut;          // entries replaceable under lock, never its length
    std::atomic<int64_t> generation{0};  // count of completed drawing operations
    // The rows written since the view last took them, one flag a row: writers set them under
    // the lock, and the desktop view, the one reader that copies changes only, takes and clears
    // them there, so that it compares only those rows with its copy.
    std::array<bool, height> rowWritten = allRows();

    // Flags rows first ... last - 1 as written. The caller holds the lock.
    void markWritten(int64_t first, int64_t last) {
        for (int64_t v = first < 0 ? 0 : first; v < last && v < height; ++v)
            rowWritten[static_cast<size_t>(v)] = true;
    }

    bool isColor() const { return depth >= 2; }

    // An RGBA snapshot of the whole screen, one value per pixel, 0xFF000000 | B << 16 | G << 8 |
    // R from the high byte of each component (R, G, B, A in memory on a little-endian machine).
    std::vector<uint32_t> rgba();
    // The same into a caller's buffer of exactly width * height values, so a view can reuse one.
    void rgba(std::span<uint32_t> out);

    // The colour and the index of pixel (h, v), read under the lock. (h, v) must be on screen.
    RGBColor color(int64_t h, int64_t v);
    int64_t value(int64_t h, int64_t v);
};
inline constexpr Rect Screen::bounds{0, 0, Screen::width, Screen::height};
