// The game's shapes and shape colours as the embedded application image carries them: every id
// the game draws is there, in the layout its loader reads, at the sizes the game logic assumes
// (the ship's 16 x 16 box, the gate opening, the portals' deadly areas, the fragment's 8 x 8
// hit box, the score-bar icon spacing, one size per nasty kind, the splitter's 5-pixel shrink),
// and every colour is an entry of the 16-colour table that shows on the black field.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Resources/ResourceManager.h"

namespace {

struct ShapeInfo {
    int64_t width = 0, height = 0, rowBytes = 0;
    std::vector<uint8_t> data;

    bool ink(int64_t h, int64_t v) const {
        return (data[static_cast<size_t>(2 + v * rowBytes + h / 8)] >> (7 - h % 8)) & 1;
    }
};

class ShapesContent : public testing::Test {
protected:
    ResourceManager resources;

    ShapeInfo shape(int64_t id) const {
        const auto r = resources.get("SHPE", id);
        EXPECT_TRUE(r) << "SHPE " << id << " is missing";
        if (!r || r->data.size() < 2) return {};
        ShapeInfo s;
        s.width = r->data[0];
        s.height = r->data[1];
        s.rowBytes = ((s.width + 15) >> 3) & ~int64_t{1};
        s.data = r->data;
        return s;
    }

    // Shape ids of a nasty kind's frames, as NAST 1 lists them.
    std::vector<int64_t> frames(int64_t kind) const {
        const auto nast = resources.get("NAST", 1);
        EXPECT_TRUE(nast);
        std::vector<int64_t> ids;
        if (!nast || nast->data.size() < static_cast<size_t>(kind * 10 + 10)) return ids;
        for (int64_t f = 0; f < nast->data[kind * 10 + 3] && f < 6; ++f)
            ids.push_back(nast->data[kind * 10 + 4 + f]);
        return ids;
    }
};

TEST_F(ShapesContent, EveryShapeIsThereInTheLoadersLayout) {
    // The loader takes ids 1 up to the number of SHPE resources, so the count must be exactly 59.
    EXPECT_EQ(resources.count("SHPE"), 59);
    for (int64_t id = 1; id <= 59; ++id) {
        const ShapeInfo s = shape(id);
        SCOPED_TRACE("SHPE " + std::to_string(id));
        EXPECT_GE(s.width, 1);
        EXPECT_GE(s.height, 1);
        // Rows are 2 bytes per started 16 pixels; the data must hold every row.
        EXPECT_EQ(s.rowBytes, (s.width + 15) / 16 * 2);
        ASSERT_GE(static_cast<int64_t>(s.data.size()), 2 + s.height * s.rowBytes);
        bool anyInk = false;
        for (int64_t v = 0; v < s.height; ++v)
            for (int64_t h = 0; h < s.width; ++h) anyInk = anyInk || s.ink(h, v);
        EXPECT_TRUE(anyInk) << "a blank shape would be invisible";
    }
}

TEST_F(ShapesContent, ColoursAreTableEntriesThatShowOnTheField) {
    EXPECT_EQ(resources.get("ShCl", 3), nullptr) << "shape 3 is the spare and has no colour";
    for (int64_t id = 1; id <= 59; ++id) {
        if (id == 3) continue;
        const auto r = resources.get("ShCl", id);
        ASSERT_TRUE(r) << "ShCl " << id << " is missing";
        ASSERT_GE(r->data.size(), 2u) << "ShCl " << id;
        EXPECT_LE(r->data[1], 15) << "ShCl " << id << " is not a colour-table index";
        EXPECT_NE(r->data[1], 15) << "ShCl " << id << " is black, invisible on the black field";
    }
}

TEST_F(ShapesContent, SizesTheGameLogicAssumes) {
    struct Exact {
        int64_t id, width, height;
        const char* why;
    };
    const Exact exact[] = {
        {1, 16, 16, "the ship's box gShip is 16 x 16"},
        {6, 32, 9, "the gate bar fills the 32 x 9 opening"},
        {7, 16, 9, "left post, deadly rectangle 16 x 9"},
        {8, 16, 9, "right post, deadly rectangle 16 x 9"},
        {9, 32, 32, "left portal, drawn at h 0 over the 32-row deadly area"},
        {10, 32, 32, "right portal, drawn at h 480 to the screen's edge"},
        {54, 8, 8, "a fragment hits with an 8 x 8 box"},
        {22, 16, 16, "the laser leaves the box at offset 7 of a 16 x 16 eye"},
        {51, 16, 16, "the laser leaves the box at offset 7 of a 16 x 16 eye"},
    };
    for (const Exact& e : exact) {
        const ShapeInfo s = shape(e.id);
        EXPECT_EQ(s.width, e.width) << "SHPE " << e.id << ": " << e.why;
        EXPECT_EQ(s.height, e.height) << "SHPE " << e.id << ": " << e.why;
    }

    const ShapeInfo crystal = shape(4);
    for (const int64_t mine : {5, 20}) {
        const ShapeInfo s = shape(mine);
        EXPECT_LE(s.width, crystal.width) << "mine " << mine << " must fit the item box of shape 4";
        EXPECT_LE(s.height, crystal.height)
            << "mine " << mine << " must fit the item box of shape 4";
    }
    const ShapeInfo bomb = shape(55);
    EXPECT_LE(bomb.width, 16) << "bomb icons stand 16 pixels apart";
    EXPECT_LE(bomb.height, 16) << "the score bar is 17 rows high";
    const ShapeInfo shot = shape(2);
    EXPECT_LE(std::max(shot.width, shot.height), 4)
        << "a shot hits by its top-left point; a big one would mislead";
    for (const int64_t bullet : {17, 18, 23, 32}) {
        const ShapeInfo s = shape(bullet);
        EXPECT_GE(std::min(s.width, s.height), 4) << "bullet " << bullet;
        EXPECT_LE(std::max(s.width, s.height), 8) << "bullet " << bullet;
    }
    int64_t previous = 0;
    for (const int64_t step : {12, 13, 14}) {
        const ShapeInfo s = shape(step);
        EXPECT_GT(s.width, previous) << "explosion step " << step << " must grow";
        EXPECT_GE(s.width, 16);
        EXPECT_LE(s.width, 24);
        previous = s.width;
    }
}

TEST_F(ShapesContent, PortalInkStaysInsideTheDeadlyAreas) {
    // Deadly areas (130, 0, 162, 22) and (130, 490, 162, 512); portal 9 is drawn at h 0 and
    // portal 10 at h 480, so what the player sees is exactly what kills.
    struct Portal {
        int64_t id, firstColumn, lastColumn;
    };
    for (const Portal p : {Portal{9, 0, 21}, Portal{10, 10, 31}}) {
        const ShapeInfo s = shape(p.id);
        for (int64_t v = 0; v < s.height; ++v)
            for (int64_t h = 0; h < s.width; ++h)
                if (s.ink(h, v)) {
                    EXPECT_GE(h, p.firstColumn) << "portal " << p.id << " row " << v;
                    EXPECT_LE(h, p.lastColumn) << "portal " << p.id << " row " << v;
                }
    }
}

TEST_F(ShapesContent, EachNastyKindKeepsOneSizeAndTheSplitterShrinksByFive) {
    // A nasty's box is taken from its current frame, so frames of one kind must agree.
    for (const int64_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 16}) {
        const std::vector<int64_t> ids = frames(kind);
        ASSERT_FALSE(ids.empty()) << "kind " << kind;
        const ShapeInfo first = shape(ids.front());
        for (const int64_t id : ids) {
            const ShapeInfo s = shape(id);
            EXPECT_EQ(s.width, first.width) << "kind " << kind << " frame shape " << id;
            EXPECT_EQ(s.height, first.height) << "kind " << kind << " frame shape " << id;
        }
    }
    // Kind 9 insets its box by 5 on every side when hit and grows it back: frames 4-6 (the
    // shrunken form) must be exactly 10 smaller than frames 1-3.
    const std::vector<int64_t> ids = frames(9);
    ASSERT_EQ(ids.size(), 6u);
    const ShapeInfo large = shape(ids[0]);
    for (size_t f = 0; f < 6; ++f) {
        const ShapeInfo s = shape(ids[f]);
        const int64_t less = f < 3 ? 0 : 10;
        EXPECT_EQ(s.width, large.width - less) << "kind 9 frame " << f + 1;
        EXPECT_EQ(s.height, large.height - less) << "kind 9 frame " << f + 1;
    }
}

}  // namespace
