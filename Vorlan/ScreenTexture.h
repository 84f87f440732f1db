#pragma once
// ScreenTexture: an SDL streaming texture that mirrors a Screen. The game view and the menu bar
// each keep one; `update` copies the screen's RGBA image into it only when the screen's
// generation has moved since the last copy. Main thread only.

#include <SDL.h>

#include <cstdint>
#include <vector>

class Screen;

class ScreenTexture {
public:
    ScreenTexture() = default;
    ~ScreenTexture();
    ScreenTexture(const ScreenTexture&) = delete;
    ScreenTexture& operator=(const ScreenTexture&) = delete;

    // The texture for `renderer`, holding the screen as it is now (made on first use; nearest-
    // neighbour scaling). Null when SDL cannot make one.
    SDL_Texture* update(Screen& screen, SDL_Renderer* renderer);

private:
    SDL_Texture* texture_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int64_t uploadedGeneration_ = -1;
    std::vector<uint32_t> pixels_;
};
