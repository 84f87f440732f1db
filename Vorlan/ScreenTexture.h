#pragma once
// ScreenTexture: an SDL streaming texture that mirrors a Screen at a whole-number scale. The
// game view and the menu bar each keep one.
//
// Costs, as measured with bench/desktop-cpu.sh under a software renderer: copying whole frames
// around dominates. So the texture is made at the window's size and in the window's own pixel
// format, and the scaling (each screen pixel becomes a scale x scale block) and the colour
// lookup are done here, for the rows that changed only; the renderer then copies pixels without
// stretching or converting them, and a poll that finds no changed pixel draws nothing at all.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "Draw/Graphics.h"

class Screen;

class ScreenTexture {
public:
    ScreenTexture() = default;
    ~ScreenTexture();
    ScreenTexture(const ScreenTexture&) = delete;
    ScreenTexture& operator=(const ScreenTexture&) = delete;

    // Rows first ... last - 1 of the screen.
    struct Rows {
        int64_t first = 0;
        int64_t last = 0;
        bool operator==(const Rows&) const = default;
    };

    // Brings the texture for `renderer` (drawing into `window`), 512 x scale by 342 x scale, up
    // to date with the screen. Returns the runs of screen rows it rewrote, top to bottom; none
    // when no pixel changed, all rows after the texture was made anew. Only rows whose colour
    // indexes differ from the last copy are rewritten (a colour-table change rewrites them all).
    std::vector<Rows> update(Screen& screen, SDL_Renderer* renderer, SDL_Window* window,
                             int64_t scale);

    // The runs of rows in which two screens' colour indexes differ, top to bottom, looking only
    // at the rows flagged in `only` when it is given (those written since the last copy). Runs
    // less than `gap` rows apart are joined: each run costs a texture lock and a copy of its
    // own.
    static std::vector<Rows> changedRows(const std::vector<uint8_t>& before,
                                         const std::vector<uint8_t>& after, int64_t gap,
                                         const std::array<bool, 342>* only = nullptr);
    // The texture, or null before the first update or when SDL could not make one.
    SDL_Texture* texture() const { return texture_; }

    // 32-bit pixels for the colour table: red in bits 16-23, green 8-15 and blue 0-7 (SDL's
    // ARGB8888 and RGB888) when `redHigh`, else red in bits 0-7 and blue in 16-23 (ABGR8888 and
    // BGR888); alpha 0xFF. Indexes past the table are opaque black.
    static std::array<uint32_t, 256> palette(const std::vector<RGBColor>& clut, bool redHigh);
    // Writes the screen rows first ... last - 1 of `indexes` (512 x 342 colour indexes) through
    // `palette`, scaled by `scale`, to `out`, which points at the first of their output rows,
    // `pitch` bytes apart.
    static void expand(const uint8_t* indexes, const std::array<uint32_t, 256>& palette,
                       int64_t first, int64_t last, uint8_t* out, int64_t pitch, int64_t scale);

private:
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int64_t scale_ = 0;
    bool redHigh_ = true;
    int64_t copiedGeneration_ = -1;
    // The screen as last copied into the texture.
    std::vector<uint8_t> pixels_;
    std::vector<RGBColor> clut_;
};
