#pragma once
// AppIcon: the program's icon for the desktop, drawn from the game's own ship sprite so that the
// menu entry shows what the player flies. The build's `appicon` tool writes it at every size the
// icon theme asks for; nothing of it is kept in the sources.
//
// The picture: the ship sprite (SHPE ShapeId::ship) in the colour it has in colour play (its
// ShCl entry picks one of the game's CENT colours), scaled by the largest whole factor that fits
// the square, pixel for pixel (nearest neighbour, so the sprite keeps its hard edges), centred,
// on a transparent background.

#include <cstdint>
#include <vector>

#include "Resources/ResourceManager.h"
#include "Result.h"

struct AppIcon {
    int64_t size = 0;              // width and height in pixels
    std::vector<uint32_t> pixels;  // size x size, rows from the top, as PNG::encodeRGBA takes

    // The icon `size` pixels square from the resources in `resources` (the program's own, or a
    // test's). Fails when the ship sprite is missing or malformed, or larger than `size`.
    static Result<AppIcon> draw(const ResourceManager& resources, int64_t size);

    // The sizes the build installs, in pixels: the icon theme's usual 16 to 256.
    static const std::vector<int64_t> installedSizes;
};
