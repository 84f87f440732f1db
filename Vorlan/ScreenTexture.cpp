#include "ScreenTexture.h"

#include <cstring>
#include <span>

#include "Screen.h"

ScreenTexture::~ScreenTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
}

SDL_Texture* ScreenTexture::update(Screen& screen, SDL_Renderer* renderer) {
    if (texture_ && renderer_ != renderer) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    if (!texture_) {
        // Screen::rgba gives R, G, B, A in memory order, which SDL names RGBA32.
        texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                     int(Screen::width), int(Screen::height));
        if (!texture_) return nullptr;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        renderer_ = renderer;
        uploadedGeneration_ = -1;
    }
    // The generation is read before the copy: a change made during the copy shows as a newer
    // generation at the next poll and is copied then.
    const int64_t generation = screen.generation.load();
    if (generation == uploadedGeneration_) return texture_;
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &out, &pitch) != 0) return texture_;
    constexpr int64_t rowBytes = Screen::width * 4;
    if (pitch == rowBytes) {
        screen.rgba(std::span<uint32_t>(static_cast<uint32_t*>(out), size_t(Screen::width * Screen::height)));
    } else {
        pixels_.resize(size_t(Screen::width * Screen::height));
        screen.rgba(pixels_);
        for (int64_t v = 0; v < Screen::height; ++v) {
            std::memcpy(static_cast<uint8_t*>(out) + v * pitch, pixels_.data() + v * Screen::width, size_t(rowBytes));
        }
    }
    SDL_UnlockTexture(texture_);
    uploadedGeneration_ = generation;
    return texture_;
}
