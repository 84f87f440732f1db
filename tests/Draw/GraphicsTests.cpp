// The graphics value types: rectangle arithmetic, colour truncation, style sets, patterns,
// bitmap addressing, fresh ports and port-state snapshots.

#include <unordered_set>

#include <gtest/gtest.h>

#include "Draw/Graphics.h"

// Rect takes its arguments as left, top, right, bottom, so width is 30 - 10 and height is 40 - 20,
// both 20.
TEST(Rect, ConstructorTakesLeftTopRightBottom) {
    const Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 40);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.width(), 20);
    EXPECT_EQ(r.height(), 20);
    // Rect(5, 5, 2, 1) has top 5 and bottom 1, so height is bottom - top = 1 - 5 = -4.
    EXPECT_EQ(Rect(5, 5, 2, 1).height(), -4);  // inverted rectangles keep their sign
    EXPECT_EQ(r.topLeft(), Point(10, 20));
}

TEST(Rect, IsEmpty) {
    struct Case {
        Rect r;
        bool empty;
    };
    // A rectangle counts as empty when its width or its height is zero or negative, so inverted
    // rectangles are empty as well.
    const Case cases[] = {
        {Rect(0, 0, 1, 1), false}, {Rect(0, 0, 0, 1), true},  // no width
        {Rect(0, 0, 1, 0), true},                             // no height
        {Rect(5, 5, 2, 9), true},                             // inverted horizontally
        {Rect::zero, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.r.isEmpty(), c.empty) << c.r.left << "," << c.r.top;
}

// Each case insets a fresh (0, 0, 10, 10), moving left and right in by dh and top and bottom in by
// dv, so negative amounts grow it.
TEST(Rect, InsetShrinksGrowsAndCollapsesToZero) {
    struct Case {
        int64_t dh, dv;
        Rect want;
    };
    // Inset by (5, 0) leaves left = right = 5, and (0, 7) gives top 7 above bottom 3; both snap to
    // Rect::zero instead of keeping their coordinates.
    const Case cases[] = {
        {4, 4, Rect(4, 4, 6, 6)},
        {5, 0, Rect::zero},  // no width left
        {0, 7, Rect::zero},  // past inverted
        {-2, -1, Rect(-2, -1, 12, 11)},
    };
    for (const Case& c : cases) {
        Rect r(0, 0, 10, 10);
        r.inset(c.dh, c.dv);
        EXPECT_EQ(r, c.want) << c.dh << "," << c.dv;
    }
}

// A point is inside when left <= h < right and top <= v < bottom, so the right and bottom edges
// are outside.
TEST(Rect, ContainsIsHalfOpen) {
    const Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.contains(Point(0, 0)));
    EXPECT_TRUE(r.contains(Point(9, 4)));
    EXPECT_FALSE(r.contains(Point(10, 0)));  // right edge
    EXPECT_FALSE(r.contains(Point(0, 5)));   // bottom edge
    EXPECT_FALSE(r.contains(Point(-1, 2)));
}

// The intersection takes the larger left and top and the smaller right and bottom. Unlike inset,
// it does not snap an empty result to zero.
TEST(Rect, IntersectionOfDisjointIsEmptyButNotZero) {
    const Rect a(0, 0, 10, 10), b(20, 30, 25, 35);
    const Rect x = a.intersection(b);
    EXPECT_TRUE(x.isEmpty());
    EXPECT_NE(x, Rect::zero);
    // max(0, 20) = 20, max(0, 30) = 30, min(10, 25) = 10 and min(10, 35) = 10 give the inverted
    // (20, 30, 10, 10).
    EXPECT_EQ(x, Rect(20, 30, 10, 10));
    // Left max(0, 5) = 5, top max(0, -3) = 0, right min(10, 15) = 10 and bottom min(10, 4) = 4.
    EXPECT_EQ(a.intersection(Rect(5, -3, 15, 4)), Rect(5, 0, 10, 4));
}

TEST(Rect, OffsetMovesHorizontalFirst) {
    Rect r(1, 2, 3, 4);
    // offset takes the horizontal amount first: 10 goes to left and right, 100 to top and bottom.
    r.offset(10, 100);
    EXPECT_EQ(r, Rect(11, 102, 13, 104));
    EXPECT_EQ(r.offsetBy(-11, -102), Rect(0, 0, 2, 2));
    EXPECT_EQ(r, Rect(11, 102, 13, 104));  // offsetBy leaves the original
    // setTopLeft moves only the top-left corner, so bottom and right stay where they were and the
    // size changes.
    r.setTopLeft(Point(7, 8));
    EXPECT_EQ(r.top, 8);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.bottom, 104);
}

// Each component is cut to 16 bits: 70000 - 65536 = 4464, -1 wraps to 65535, and 65536 wraps to 0.
TEST(RGBColor, KeepsLow16BitsOfEachComponent) {
    const RGBColor c(70000, -1, 65536);
    EXPECT_EQ(c.red, 4464);
    EXPECT_EQ(c.green, 65535);
    EXPECT_EQ(c.blue, 0);
    EXPECT_EQ(RGBColor::white, RGBColor(65535, 65535, 65535));
    EXPECT_EQ(RGBColor::black, RGBColor());
}

// Style is a bit set: bold is 1, italic 2, shadow 16 (19 - 3) and extend 64.
TEST(Style, SetAlgebra) {
    const Style bi{Style::bold, Style::italic};
    EXPECT_EQ(bi.rawValue, 3);
    EXPECT_TRUE(Style().isEmpty());
    EXPECT_TRUE(bi.contains(Style::bold));
    EXPECT_FALSE(bi.contains(Style::shadow));
    EXPECT_EQ(bi.united(Style::shadow).rawValue, 19);
    EXPECT_EQ(bi.intersection(Style{Style::italic, Style::outline}), Style::italic);
    EXPECT_EQ(bi.subtracting(Style::bold), Style::italic);
    // {bold, italic} and {italic, extend} share only italic, so bold and extend remain: 1 + 64.
    EXPECT_EQ(bi.symmetricDifference(Style{Style::italic, Style::extend}).rawValue, 1 + 64);
    EXPECT_TRUE(Style::bold.isSubset(bi));
    EXPECT_FALSE(bi.isSubset(Style::bold));
    EXPECT_TRUE(bi.isDisjoint(Style::condense));
    EXPECT_FALSE(bi.isDisjoint(Style::italic));
    Style s;
    s.insert(Style::underline);
    s.insert(Style::outline);
    s.remove(Style::underline);
    EXPECT_EQ(s, Style::outline);
    // The | and - operators give the same results as united and subtracting.
    EXPECT_EQ((Style::bold | Style::shadow) - Style::bold, Style::shadow);
}

// The 64-bit constant is split big-endian, so the highest byte, 0x88, becomes row 0 and the lowest
// becomes row 7.
TEST(Pattern, HexPutsMostSignificantByteInRowZero) {
    const Pattern p(0x8822882288228822ULL);
    EXPECT_EQ(p, Pattern::ltGray);
    EXPECT_EQ(p.rows[0], 0x88);
    EXPECT_EQ(p.rows[1], 0x22);
    EXPECT_EQ(Pattern(0x0102030405060708ULL).rows[7], 0x08);
    EXPECT_EQ(Pattern(), Pattern::white);
    EXPECT_NE(Pattern::gray, Pattern::dkGray);
    for (uint8_t row : Pattern::black.rows) EXPECT_EQ(row, 0xFF);
}

// bit(h, v) reads column h mod 8 of row v mod 8, with column 0 as the row's most significant bit.
// Negative coordinates wrap to 0–7, so (8, 8) reads the same bit as (0, 0).
TEST(Pattern, BitTilesThePlane) {
    // gray: row 0 is 0xAA (1 at even columns), row 1 is 0x55.
    EXPECT_EQ(Pattern::gray.bit(0, 0), 1);
    EXPECT_EQ(Pattern::gray.bit(1, 0), 0);
    EXPECT_EQ(Pattern::gray.bit(0, 1), 0);
    EXPECT_EQ(Pattern::gray.bit(8, 8), 1);
    EXPECT_EQ(Pattern::gray.bit(-1, 0), 0);   // -1 is column 7 of the tile
    EXPECT_EQ(Pattern::gray.bit(-2, -1), 0);  // row 7 (0x55), column 6
    EXPECT_EQ(Pattern::gray.bit(-1, -1), 1);
}

// The arguments are the bytes, then 2 bytes to skip, then 2 bytes per row, then the bounds. Bit
// (h, v) is in byte 2 + (v - 20) * 2 + (h - 10) / 8, most significant bit first.
TEST(BitMap, AddressesBitsThroughOffsetRowBytesAndBounds) {
    // Two leading bytes that are not part of the image, then 2 rows of 2 bytes, with the image's
    // coordinate system starting at (h 10, v 20).
    const BitMap bm({0xFF, 0xFF, 0x80, 0x01, 0x00, 0x40}, 2, 2, Rect(10, 20, 26, 22));
    EXPECT_EQ(bm.bit(10, 20), 1);
    EXPECT_EQ(bm.bit(11, 20), 0);
    // Column 25 - 10 = 15 is bit 7 of byte 3, whose value 0x01 sets it.
    EXPECT_EQ(bm.bit(25, 20), 1);
    EXPECT_EQ(bm.bit(25, 21), 0);
    // Row 1, column 9 is bit 1 of byte 2 + 2 + 1 = 5, and 0x40 sets it.
    EXPECT_EQ(bm.bit(19, 21), 1);
    EXPECT_EQ(bm.bit(9, 20), 0);   // left of the bitmap
    // Without the bounds check, row -1 would give index 0, which is 0xFF.
    EXPECT_EQ(bm.bit(10, 19), 0);  // above it: not the offset bytes
    EXPECT_EQ(bm.bit(10, 22), 0);  // past the end of the bytes
    // Index 2 + 2 * 2 = 6 is past the six bytes, so byteIndex answers -1.
    EXPECT_EQ(bm.byteIndex(10, 22), -1);
    const BitMap empty;
    EXPECT_EQ(empty.bit(0, 0), 0);
    EXPECT_EQ(empty.bounds, Rect::zero);
}

TEST(GrafPort, FreshPortValues) {
    const GrafPort port(true);
    EXPECT_TRUE(port.isColor);
    EXPECT_EQ(port.bitMap, nullptr);
    // A fresh port starts with bounds and portRect both (0, 0, 512, 342), whether it is colour or
    // not.
    EXPECT_EQ(port.bounds, Rect(0, 0, 512, 342));
    EXPECT_EQ(port.portRect, Rect(0, 0, 512, 342));
    ASSERT_NE(port.clipRgn, nullptr);
    // The fresh clip region is the wide-open rectangle that reset also uses.
    EXPECT_EQ(port.clipRgn->rect, Rect(-32767, -32767, 32767, 32767));
    EXPECT_EQ(port.pnLoc, Point::zero);
    EXPECT_EQ(port.pnSize, Point(1, 1));
    EXPECT_EQ(port.pnMode, Mode::patCopy);
    EXPECT_EQ(port.pnPat, Pattern::black);
    EXPECT_EQ(port.pnPixPat, nullptr);
    EXPECT_EQ(port.pnVis, 0);
    EXPECT_EQ(port.bkPat, Pattern::white);
    EXPECT_EQ(port.txFont, 0);
    EXPECT_TRUE(port.txFace.isEmpty());
    EXPECT_EQ(port.txMode, Mode::srcOr);
    EXPECT_EQ(port.txSize, 0);
    EXPECT_EQ(port.fgColor, RGBColor::black);
    EXPECT_EQ(port.bkColor, RGBColor::white);
    EXPECT_FALSE(GrafPort(false).isColor);
}

// reset swaps in a new region object instead of changing the old one, so anyone still holding the
// old pointer keeps its rectangle. isColor survives the reset.
TEST(GrafPort, ResetGivesANewWideOpenRegion) {
    GrafPort port(false);
    const auto oldRegion = port.clipRgn;
    oldRegion->rect = Rect(1, 2, 3, 4);
    port.pnSize = Point(3, 3);
    port.bitMap = std::make_shared<BitMap>();
    port.txFace = Style::bold;
    port.reset();
    EXPECT_NE(port.clipRgn, oldRegion);
    EXPECT_EQ(port.clipRgn->rect, Region::wideOpen);
    EXPECT_EQ(oldRegion->rect, Rect(1, 2, 3, 4));
    EXPECT_EQ(port.pnSize, Point(1, 1));
    EXPECT_EQ(port.bitMap, nullptr);
    EXPECT_TRUE(port.txFace.isEmpty());
    EXPECT_FALSE(port.isColor);
}

// PortState copies the pen, the text face, the colours and the clip rectangle. restore writes the
// rectangle back into the port's current region object rather than replacing the pointer.
TEST(PortState, RestoresIntoTheExistingRegionAndLeavesOtherFields) {
    GrafPort port(true);
    port.pnLoc = Point(5, 6);
    port.pnMode = Mode::patXor;
    port.txFace = Style::underline;
    port.fgColor = RGBColor(1, 2, 3);
    port.clipRgn->rect = Rect(0, 0, 100, 100);
    const PortState saved(port);

    const auto region = port.clipRgn;
    port.pnLoc = Point(50, 60);
    port.pnMode = Mode::srcCopy;
    port.txFace = Style::bold;
    port.fgColor = RGBColor::white;
    port.clipRgn->rect = Rect(10, 10, 20, 20);
    port.pnVis = -1;
    port.portRect = Rect(0, 0, 8, 8);

    saved.restore(port);
    EXPECT_EQ(port.clipRgn, region);
    EXPECT_EQ(region->rect, Rect(0, 0, 100, 100));
    EXPECT_EQ(port.pnLoc, Point(5, 6));
    EXPECT_EQ(port.pnMode, Mode::patXor);
    EXPECT_EQ(port.txFace, Style::underline);
    EXPECT_EQ(port.fgColor, RGBColor(1, 2, 3));
    EXPECT_EQ(port.pnVis, -1);                   // not part of the state
    EXPECT_EQ(port.portRect, Rect(0, 0, 8, 8));  // not part of the state
}

// When the port has no clip region, restore creates one to hold the saved rectangle.
TEST(PortState, RestoreGivesARegionToAPortThatLostIt) {
    GrafPort port(false);
    port.clipRgn->rect = Rect(0, 0, 30, 40);
    const PortState saved(port);
    port.clipRgn = nullptr;
    saved.restore(port);
    ASSERT_NE(port.clipRgn, nullptr);
    EXPECT_EQ(port.clipRgn->rect, Rect(0, 0, 30, 40));
}

// The unordered sets need hash support for Point and Rect. Point(1, 2) and Point(2, 1) are
// different keys, while the repeated Point(1, 2) collapses into one entry.
TEST(Hashing, EqualValuesShareASetSlot) {
    std::unordered_set<Point> points{Point(1, 2), Point(2, 1), Point(1, 2)};
    EXPECT_EQ(points.size(), 2u);
    std::unordered_set<Rect> rects{Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), Rect::zero};
    EXPECT_EQ(rects.size(), 2u);
}
