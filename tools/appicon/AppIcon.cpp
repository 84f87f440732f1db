#include "AppIcon.h"

#include <algorithm>

#include "Draw/Graphics.h"
#include "Game/GameIds.h"

const std::vector<int64_t> AppIcon::installedSizes = {16, 32, 48, 64, 128, 256};

Result<AppIcon> AppIcon::draw(const ResourceManager& resources, int64_t size) {
    // The sprite's layout as the game loads it: width and height bytes, then rows of bits padded
    // to whole 16-bit words.
    const auto shape = resources.get("SHPE", ShapeId::ship);
    if (!shape || shape->data.size() < 2) return Result<AppIcon>::failure("no ship sprite");
    const int64_t width = shape->data[0], height = shape->data[1];
    const int64_t rowBytes = ((width + 15) >> 3) & ~int64_t{1};
    if (width < 1 || height < 1 || static_cast<int64_t>(shape->data.size()) < 2 + rowBytes * height)
        return Result<AppIcon>::failure("ship sprite shorter than its size says");
    if (width > size || height > size) {
        return Result<AppIcon>::failure("ship sprite (" + std::to_string(width) + " x " +
                                        std::to_string(height) + ") larger than a " +
                                        std::to_string(size) + "-pixel icon");
    }
    const BitMap bits(shape->data, 2, rowBytes, Rect(0, 0, width, height));

    // Colour 0 when the sprite has no ShCl entry, as the game reads it.
    int64_t entry = 0;
    if (const auto c = resources.get("ShCl", ShapeId::ship); c && c->data.size() >= 2)
        entry = c->data[1] & 15;
    uint32_t ink = 0xFF000000;  // opaque black when the colour is missing, as the game has it
    if (const auto c = resources.get("CENT", entry); c && c->data.size() >= 6) {
        const auto& d = c->data;
        ink = 0xFF000000 | uint32_t(d[4]) << 16 | uint32_t(d[2]) << 8 | d[0];
    }

    AppIcon icon;
    icon.size = size;
    icon.pixels.assign(static_cast<size_t>(size * size), 0);  // transparent black
    const int64_t scale = std::min(size / width, size / height);
    const int64_t left = (size - width * scale) / 2, top = (size - height * scale) / 2;
    for (int64_t y = 0; y < height * scale; ++y) {
        for (int64_t x = 0; x < width * scale; ++x) {
            if (bits.bit(x / scale, y / scale))
                icon.pixels[static_cast<size_t>((top + y) * size + left + x)] = ink;
        }
    }
    return icon;
}
