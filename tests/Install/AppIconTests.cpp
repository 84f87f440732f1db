// The desktop icon: a hand-made sprite shows how it is scaled, centred, coloured and cut out;
// the program's own ship at every installed size is the sprite the game loads, in the colour
// the game paints it.

#include <gtest/gtest.h>

#include "AppIcon.h"
#include "Game/GameIds.h"
#include "GameFixture.h"

namespace {

// Resources that hold only a ship sprite, its ShCl entry and one CENT colour.
struct FakeShip {
    ResourceManager resources;

    // `rows` as the sprite ('#' ink), coloured by CENT `entry` unless `entry` is negative (no
    // ShCl entry).
    FakeShip(const std::vector<std::string>& rows, int64_t entry) {
        resources.files.clear();  // nothing of the program's own image shows through
        const int64_t width = static_cast<int64_t>(rows[0].size());
        const int64_t height = static_cast<int64_t>(rows.size());
        const int64_t rowBytes = ((width + 15) >> 3) & ~int64_t{1};
        std::vector<uint8_t> data = {uint8_t(width), uint8_t(height)};
        data.resize(static_cast<size_t>(2 + rowBytes * height), 0);
        for (int64_t v = 0; v < height; ++v)
            for (int64_t h = 0; h < width; ++h)
                if (rows[size_t(v)][size_t(h)] == '#')
                    data[size_t(2 + v * rowBytes + h / 8)] |= uint8_t(0x80 >> (h % 8));
        auto file = std::make_shared<ResourceFile>();
        auto add = [&](const char* type, int64_t id, std::vector<uint8_t> bytes) {
            file->resources[type][id] = std::make_shared<Resource>(type, id, std::nullopt, bytes);
        };
        add("SHPE", ShapeId::ship, data);
        if (entry >= 0) add("ShCl", ShapeId::ship, {0, uint8_t(entry)});
        add("CENT", entry < 0 ? 0 : entry, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
        resources.files.push_back(file);
    }
};

// The icon as text: '.' transparent, '#' the ink, '?' anything else.
std::vector<std::string> picture(const AppIcon& icon, uint32_t ink) {
    std::vector<std::string> rows;
    for (int64_t y = 0; y < icon.size; ++y) {
        std::string row;
        for (int64_t x = 0; x < icon.size; ++x) {
            const uint32_t p = icon.pixels[size_t(y * icon.size + x)];
            row += p == 0 ? '.' : p == ink ? '#' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// R 0x12, G 0x56, B 0x9A: the high bytes of the fake CENT colour, opaque.
constexpr uint32_t kFakeInk = 0xFF9A5612;

}  // namespace

TEST(AppIcon, ScalesBySomeWholeFactorAndCentresOnTransparency) {
    const std::vector<std::string> sprite = {"#.#", ".##"};
    struct Case {
        int64_t size;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // 4 / 3 = 1 across: at 1x the spare column goes to the right, the spare rows split
        // above and below.
        {4, {"....", "#.#.", ".##.", "...."}},
        // 7 / 3 = 2 across, 7 / 2 = 3 down: the smaller factor wins, so the sprite keeps its
        // proportions.
        {7, {".......", "##..##.", "##..##.", "..####.", "..####.", ".......", "......."}},
        {8,
         {"........", "........", ".##..##.", ".##..##.", "...####.", "...####.", "........",
          "........"}},
        // 3x fills the width exactly; the odd spare row goes below.
        {9,
         {".........", "###...###", "###...###", "###...###", "...######", "...######", "...######",
          ".........", "........."}},
    };
    const FakeShip ship(sprite, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const auto icon = AppIcon::draw(ship.resources, c.size);
        ASSERT_TRUE(icon.ok()) << icon.error();
        EXPECT_EQ(icon.value().size, c.size);
        ASSERT_EQ(icon.value().pixels.size(), size_t(c.size * c.size));
        EXPECT_EQ(picture(icon.value(), kFakeInk), c.expected);
    }
}

TEST(AppIcon, TakesTheShipsColourEntryAsTheGameDoes) {
    // With a ShCl entry the ink is that CENT colour; without one the game uses entry 0.
    for (const int64_t entry : {int64_t{3}, int64_t{-1}}) {
        SCOPED_TRACE(entry);
        const FakeShip ship({"#"}, entry);
        const auto icon = AppIcon::draw(ship.resources, 1);
        ASSERT_TRUE(icon.ok()) << icon.error();
        EXPECT_EQ(icon.value().pixels, std::vector<uint32_t>{kFakeInk});
    }
}

TEST(AppIcon, RefusesAMissingOrOversizedSprite) {
    const FakeShip wide({"#####"}, 1);
    const auto tooSmall = AppIcon::draw(wide.resources, 4);
    ASSERT_FALSE(tooSmall.ok());
    EXPECT_EQ(tooSmall.error(), "ship sprite (5 x 1) larger than a 4-pixel icon");

    ResourceManager truncated;
    auto file = std::make_shared<ResourceFile>();
    // 16 x 16 needs 2 + 32 bytes.
    file->resources["SHPE"][ShapeId::ship] = std::make_shared<Resource>(
        "SHPE", ShapeId::ship, std::nullopt, std::vector<uint8_t>{16, 16, 0xFF});
    truncated.files.push_back(file);
    const auto shortData = AppIcon::draw(truncated, 16);
    ASSERT_FALSE(shortData.ok());
    EXPECT_EQ(shortData.error(), "ship sprite shorter than its size says");

    ResourceManager none;
    none.files.clear();
    const auto missing = AppIcon::draw(none, 16);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "no ship sprite");
}

TEST(AppIcon, TheProgramsIconIsTheShipTheGameFlies) {
    // The game's own loading of the ship and its colour, in colour play.
    const StartedGame game(true);
    const BitMap& ship = *game.g.gShapes[ShapeId::ship];
    const RGBColor colour = game.g.gShapeColors[ShapeId::ship];
    const uint32_t ink = 0xFF000000 | uint32_t(colour.blue >> 8) << 16 |
                         uint32_t(colour.green >> 8) << 8 | uint32_t(colour.red >> 8);
    const int64_t width = ship.bounds.width(), height = ship.bounds.height();

    const ResourceManager resources;
    for (const int64_t size : AppIcon::installedSizes) {
        SCOPED_TRACE(size);
        const auto icon = AppIcon::draw(resources, size);
        ASSERT_TRUE(icon.ok()) << icon.error();
        const int64_t scale = std::min(size / width, size / height);
        const int64_t left = (size - width * scale) / 2, top = (size - height * scale) / 2;
        int64_t wrong = 0;
        for (int64_t y = 0; y < size; ++y) {
            for (int64_t x = 0; x < size; ++x) {
                const int64_t h = x - left, v = y - top;
                const bool inside = h >= 0 && v >= 0 && h < width * scale && v < height * scale;
                const uint32_t expected =
                    inside && ship.bit(ship.bounds.left + h / scale, ship.bounds.top + v / scale)
                        ? ink
                        : 0;
                wrong += icon.value().pixels[size_t(y * size + x)] != expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
