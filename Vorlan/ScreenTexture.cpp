#include "ScreenTexture.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <mutex>

#include "Draw/Screen.h"

ScreenTexture::~ScreenTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
}

namespace {

// The format the texture is made in: the window's own, when the renderer takes it and it is one
// of the 32-bit formats `expand` writes, so that drawing the texture is a plain copy; else the
// renderer's first such format; else ARGB8888.
Uint32 textureFormat(SDL_Renderer* renderer, SDL_Window* window) {
    const auto writable = [](Uint32 f) {
        return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888 ||
               f == SDL_PIXELFORMAT_ABGR8888 || f == SDL_PIXELFORMAT_BGR888;
    };
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return SDL_PIXELFORMAT_ARGB8888;
    const Uint32 own = window ? SDL_GetWindowPixelFormat(window) : Uint32(SDL_PIXELFORMAT_UNKNOWN);
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        if (info.texture_formats[i] == own && writable(own)) return own;
    }
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        if (writable(info.texture_formats[i])) return info.texture_formats[i];
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

std::vector<ScreenTexture::Rows> ScreenTexture::update(Screen& screen, SDL_Renderer* renderer,
                                                       SDL_Window* window, int64_t scale) {
    if (texture_ && (renderer_ != renderer || scale_ != scale)) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    if (!texture_) {
        const Uint32 format = textureFormat(renderer, window);
        texture_ = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING,
                                     int(Screen::width * scale), int(Screen::height * scale));
        if (!texture_) return {};
        // Every pixel is opaque: copying is enough, and blending would cost a multiply a pixel.
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        redHigh_ = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
        renderer_ = renderer;
        scale_ = scale;
        copiedGeneration_ = -1;
        pixels_.clear();
    }
    // The generation is read before the copy: a change made during the copy shows as a newer
    // generation at the next poll and is copied then.
    const int64_t generation = screen.generation.load();
    if (generation == copiedGeneration_) return {};
    // Under the screen's lock, as long as an RGBA copy would hold it: find the changed rows
    // against the last copy and take just those.
    std::vector<Rows> runs;
    {
        std::lock_guard<std::mutex> hold(screen.lock);
        // Only the rows written since the last look can differ from the copy.
        const std::array<bool, Screen::height> written = screen.rowWritten;
        screen.rowWritten.fill(false);
        if (pixels_.size() == screen.pixels.size() && clut_ == screen.clut) {
            runs = changedRows(pixels_, screen.pixels, 8, &written);
            for (const Rows& run : runs) {
                const size_t from = size_t(run.first * Screen::width),
                             to = size_t(run.last * Screen::width);
                std::copy(screen.pixels.begin() + long(from), screen.pixels.begin() + long(to),
                          pixels_.begin() + long(from));
            }
        } else {
            pixels_ = screen.pixels;
            clut_ = screen.clut;
            runs.push_back(Rows{0, Screen::height});
        }
    }
    copiedGeneration_ = generation;
    if (runs.empty()) return runs;

    const std::array<uint32_t, 256> colors = palette(clut_, redHigh_);
    for (const Rows& run : runs) {
        const SDL_Rect band{0, int(run.first * scale), int(Screen::width * scale),
                            int((run.last - run.first) * scale)};
        void* out = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, &band, &out, &pitch) != 0) continue;
        expand(pixels_.data(), colors, run.first, run.last, static_cast<uint8_t*>(out), pitch,
               scale);
        SDL_UnlockTexture(texture_);
    }
    return runs;
}

std::vector<ScreenTexture::Rows> ScreenTexture::changedRows(const std::vector<uint8_t>& before,
                                                            const std::vector<uint8_t>& after,
                                                            int64_t gap,
                                                            const std::array<bool, 342>* only) {
    assert(before.size() == size_t(Screen::width * Screen::height) &&
           after.size() == before.size() &&
           "ScreenTexture::changedRows: both screens must hold 512 x 342 indexes");
    std::vector<Rows> runs;
    for (int64_t v = 0; v < Screen::height; ++v) {
        if (only && !(*only)[size_t(v)]) continue;
        const size_t at = size_t(v * Screen::width);
        if (std::memcmp(&before[at], &after[at], size_t(Screen::width)) == 0) continue;
        if (!runs.empty() && v - runs.back().last < gap) {
            runs.back().last = v + 1;
        } else {
            runs.push_back(Rows{v, v + 1});
        }
    }
    return runs;
}

std::array<uint32_t, 256> ScreenTexture::palette(const std::vector<RGBColor>& clut, bool redHigh) {
    std::array<uint32_t, 256> table;
    table.fill(0xFF000000u);
    for (size_t i = 0; i < clut.size() && i < table.size(); ++i) {
        const uint32_t r = uint32_t(clut[i].red >> 8) & 0xFF,
                       g = uint32_t(clut[i].green >> 8) & 0xFF,
                       b = uint32_t(clut[i].blue >> 8) & 0xFF;
        table[i] = 0xFF000000u | (redHigh ? (r << 16 | g << 8 | b) : (b << 16 | g << 8 | r));
    }
    return table;
}

void ScreenTexture::expand(const uint8_t* indexes, const std::array<uint32_t, 256>& palette,
                           int64_t first, int64_t last, uint8_t* out, int64_t pitch,
                           int64_t scale) {
    for (int64_t v = first; v < last; ++v) {
        const uint8_t* src = indexes + v * Screen::width;
        uint8_t* firstRow = out + (v - first) * scale * pitch;
        uint32_t* dst = reinterpret_cast<uint32_t*>(firstRow);
        if (scale == 2) {
            for (int64_t h = 0; h < Screen::width; ++h, dst += 2) dst[0] = dst[1] = palette[src[h]];
        } else {
            for (int64_t h = 0; h < Screen::width; ++h) {
                const uint32_t c = palette[src[h]];
                for (int64_t k = 0; k < scale; ++k) *dst++ = c;
            }
        }
        // The other rows of the block are copies of the first.
        for (int64_t k = 1; k < scale; ++k) {
            std::memcpy(firstRow + k * pitch, firstRow, size_t(Screen::width * scale * 4));
        }
    }
}
