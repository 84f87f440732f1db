// Bitmap fonts and text: strike records, strike choice and scaling, styles, and drawString on
// the screen and on 1-bit bitmaps. The fonts are tiny hand-made strikes built below, so every
// expected pixel can be worked out by eye from the glyph pictures.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Draw/FontStrike.h"
#include "Draw/Fonts.h"
#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"

namespace {

// ---- fixtures -------------------------------------------------------------------------------

// A glyph as rows of '#' (ink) and '.', all rows as wide as the glyph. `advance` < 0 means
// "glyph width + 1"; `missing` marks the character absent (offset/width -1, no columns).
struct Glyph {
    std::vector<std::string> rows;
    int64_t advance = -1;
    int64_t offset = 0;
    bool missing = false;
};

void put16(std::vector<uint8_t>& out, int64_t value) {
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

// A FONT record: glyphs[0] is firstChar, ..., and the last glyph is the missing-character
// glyph. `trimOffsetWidth` drops that many entries off the end of the offset/width table.
std::vector<uint8_t> makeFont(int64_t firstChar, const std::vector<Glyph>& glyphs, int64_t ascent,
                              int64_t descent, int64_t kernMax = 0, int64_t trimOffsetWidth = 0) {
    const int64_t height = ascent + descent;
    const int64_t lastChar = firstChar + static_cast<int64_t>(glyphs.size()) - 2;
    std::vector<int64_t> loc{0};
    for (const Glyph& g : glyphs)
        loc.push_back(loc.back() + (g.missing ? 0 : static_cast<int64_t>(g.rows[0].size())));
    const int64_t rowWords = (loc.back() + 15) / 16;
    std::vector<uint8_t> strike(static_cast<size_t>(rowWords * 2 * height), 0);
    int64_t widMax = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i].missing) continue;
        EXPECT_EQ(static_cast<int64_t>(glyphs[i].rows.size()), height) << "fixture glyph " << i;
        for (int64_t r = 0; r < height; ++r)
            for (size_t c = 0; c < glyphs[i].rows[static_cast<size_t>(r)].size(); ++c)
                if (glyphs[i].rows[static_cast<size_t>(r)][c] == '#') {
                    const int64_t bit = loc[i] + static_cast<int64_t>(c);
                    strike[static_cast<size_t>(r * rowWords * 2 + bit / 8)] |=
                        static_cast<uint8_t>(0x80 >> (bit % 8));
                }
    }
    std::vector<int64_t> ow;
    for (const Glyph& g : glyphs) {
        const int64_t advance =
            g.advance >= 0 ? g.advance
                           : static_cast<int64_t>(g.rows.empty() ? 0 : g.rows[0].size()) + 1;
        widMax = std::max(widMax, advance);
        ow.push_back(g.missing ? -1 : (g.offset << 8) | advance);
    }
    ow.push_back(-1);
    ow.resize(ow.size() - static_cast<size_t>(trimOffsetWidth));

    std::vector<uint8_t> out;
    const int64_t owAt =
        26 + static_cast<int64_t>(strike.size()) + 2 * static_cast<int64_t>(loc.size());
    put16(out, 0x9000);
    put16(out, firstChar);
    put16(out, lastChar);
    put16(out, widMax);
    put16(out, kernMax);
    put16(out, -descent);
    put16(out, widMax);
    put16(out, height);
    put16(out, (owAt - 16) / 2);
    put16(out, ascent);
    put16(out, descent);
    put16(out, 1);  // leading
    put16(out, rowWords);
    out.insert(out.end(), strike.begin(), strike.end());
    for (int64_t l : loc) put16(out, l);
    for (int64_t e : ow) put16(out, e);
    return out;
}

// "A" (65), "B" (66, a descender) and a box as the missing-character glyph; ascent 4, descent 2.
const std::vector<Glyph> kGlyphs = {
    {{".#.", "#.#", "###", "#.#", "...", "..."}},  // A, advance 4
    {{".#", "..", ".#", ".#", ".#", "#."}},        // B, advance 3
    {{"###", "#.#", "#.#", "###", "...", "..."}},  // missing glyph, advance 4
};
std::vector<uint8_t> testFont() { return makeFont(65, kGlyphs, 4, 2); }

// A manager holding only the test font: as font `font` at the given sizes.
std::shared_ptr<FontManager> managerWith(int64_t font, std::initializer_list<int64_t> sizes) {
    auto m = std::make_shared<FontManager>(FontManager::Install::none);
    const std::vector<uint8_t> data = testFont();
    for (int64_t size : sizes) EXPECT_TRUE(m->add(font, size, data).ok());
    return m;
}

// The ink of a rendering inside `area` as rows of '#' and '.'.
std::vector<std::string> art(const RenderedText& text, const Rect& area) {
    std::vector<std::string> rows(static_cast<size_t>(area.height()),
                                  std::string(static_cast<size_t>(area.width()), '.'));
    for (const Point& p : text.ink) {
        EXPECT_TRUE(area.contains(p))
            << "ink at (" << p.h << ", " << p.v << ") outside the expected area";
        if (area.contains(p))
            rows[static_cast<size_t>(p.v - area.top)][static_cast<size_t>(p.h - area.left)] = '#';
    }
    return rows;
}

// The screen's pixels inside `area`, as one character per index (0-9, then a-f).
std::vector<std::string> pixels(Screen& screen, const Rect& area) {
    std::vector<std::string> rows;
    for (int64_t v = area.top; v < area.bottom; ++v) {
        std::string row;
        for (int64_t h = area.left; h < area.right; ++h)
            row += "0123456789abcdef"[screen.value(h, v) & 15];
        rows.push_back(row);
    }
    return rows;
}

using Rows = std::vector<std::string>;

// ---- FontStrike -----------------------------------------------------------------------------

TEST(FontStrike, ParsesTheRecordAndTrimmedOffsetWidthEntriesReadAsMissing) {
    const std::vector<uint8_t> data = makeFont(65, kGlyphs, 4, 2, -1, 2);
    auto parsed = FontStrike::parse(data, 12);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const FontStrike& f = *parsed.value();
    EXPECT_EQ(f.size, 12);
    EXPECT_EQ(f.firstChar, 65);
    EXPECT_EQ(f.lastChar, 66);
    EXPECT_EQ(f.kernMax, -1);
    EXPECT_EQ(f.fRectHeight, 6);
    EXPECT_EQ(f.ascent, 4);
    EXPECT_EQ(f.descent, 2);
    EXPECT_EQ(f.leading, 1);
    EXPECT_EQ(f.rowBytes, 2);
    EXPECT_EQ(f.loc, (std::vector<int64_t>{0, 3, 5, 8}));
    // The last two entries (missing glyph, closing entry) were cut off the record.
    EXPECT_EQ(f.offsetWidth, (std::vector<int64_t>{4, 3, -1, -1}));
    EXPECT_EQ(f.bit(0, 1), 1);  // A's apex
    EXPECT_EQ(f.bit(0, 0), 0);
    EXPECT_EQ(f.bit(0, 16), 0);  // past the row: not the next row's first bit
    EXPECT_EQ(f.bit(6, 1), 0);   // below the strike
}

TEST(FontStrike, GlyphIndexFallsBackToTheMissingGlyph) {
    std::vector<Glyph> glyphs = kGlyphs;
    glyphs[0].missing = true;  // "A" marked missing
    auto parsed = FontStrike::parse(makeFont(65, glyphs, 4, 2), 9);
    ASSERT_TRUE(parsed.ok());
    const FontStrike& f = *parsed.value();
    EXPECT_EQ(f.glyphIndex('B'), 1);
    EXPECT_EQ(f.glyphIndex('A'), 2);  // marked missing
    EXPECT_EQ(f.glyphIndex('@'), 2);  // below firstChar
    EXPECT_EQ(f.glyphIndex('C'), 2);  // above lastChar
}

TEST(FontStrike, MalformedRecordsAreRefusedWithAReason) {
    const std::vector<uint8_t> good = testFont();
    auto withWord = [&](size_t at, int64_t value) {
        std::vector<uint8_t> d = good;
        d[at] = static_cast<uint8_t>((value >> 8) & 0xFF);
        d[at + 1] = static_cast<uint8_t>(value & 0xFF);
        return d;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "font record shorter than its 26-byte header"},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 25),
         "font record shorter than its 26-byte header"},
        {"strike cut", std::vector<uint8_t>(good.begin(), good.begin() + 26 + 11),
         "font record shorter than its strike bitmap"},
        {"location table cut", std::vector<uint8_t>(good.begin(), good.begin() + 26 + 12 + 7),
         "font's location table runs past the end of the record"},
        {"last before first", withWord(4, 64), "font's last character comes before its first"},
        {"negative row width", withWord(24, -1), "font's strike row width is negative"},
        {"negative height", withWord(14, -6), "font's rectangle height is negative"},
        {"height past the data", withWord(14, 0x7FFF),
         "font record shorter than its strike bitmap"},
    };
    for (const Case& c : cases) {
        auto parsed = FontStrike::parse(c.data, 12);
        ASSERT_FALSE(parsed.ok()) << c.name;
        EXPECT_EQ(parsed.error(), c.error) << c.name;
    }
    // The good record itself parses, so each case above fails for its own fault.
    EXPECT_TRUE(FontStrike::parse(good, 12).ok());
}

// ---- strike choice --------------------------------------------------------------------------

TEST(FontManager, StrikeChoiceAndScale) {
    auto m = managerWith(2, {12, 18, 24});
    m->add(0, 9, testFont());
    struct Case {
        int64_t font, size, strikeSize, num, den;
    };
    const std::vector<Case> cases = {
        {2, 12, 12, 1, 1},    // exact
        {2, 0, 12, 1, 1},     // 0 means 12
        {2, 6, 12, 6, 12},    // twice the size installed: half scale
        {2, 9, 18, 9, 18},    // twice the size wins over the nearest (9 is nearer 12)
        {2, 36, 18, 36, 18},  // half the size installed: doubled
        {2, 13, 12, 13, 12},  // nearest
        {2, 15, 12, 15, 12},  // 12 and 18 equally near: the smaller
        {2, 21, 18, 21, 18},  // 18 and 24 equally near: the smaller
        {2, 100, 24, 100, 24}, {7, 12, 9, 12, 9},  // font 7 is not installed: font 0
    };
    for (const Case& c : cases) {
        const FontManager::Choice choice = m->strike(c.font, c.size);
        ASSERT_TRUE(choice.strike) << c.font << "/" << c.size;
        EXPECT_EQ(choice.strike->size, c.strikeSize) << c.font << "/" << c.size;
        EXPECT_EQ(choice.num * c.den, c.num * choice.den) << c.font << "/" << c.size;
    }
}

TEST(FontManager, WithoutFontZeroTheLowestInstalledFontStandsInAndWithNothingNothingDraws) {
    auto m = managerWith(5, {12});
    m->add(3, 9, testFont());
    EXPECT_EQ(m->strike(7, 12).strike->size, 9);  // font 3, the lowest installed

    FontManager empty(FontManager::Install::none);
    EXPECT_FALSE(empty.strike(0, 12).strike);
    EXPECT_EQ(empty.width("AB", 0, 12, Style()), 0);
    const RenderedText t = empty.render("AB", 0, 12, Style(), Point(10, 20));
    EXPECT_TRUE(t.ink.empty());
    EXPECT_EQ(t.width, 0);
    EXPECT_EQ(empty.info(0, 12, Style::bold).ascent, 0);
}

TEST(FontManager, RefusesStrikesThatDoNotParseOrHaveNoSize) {
    FontManager m(FontManager::Install::none);
    EXPECT_FALSE(m.add(0, 12, std::vector<uint8_t>(10, 0)).ok());
    EXPECT_FALSE(m.add(0, 0, testFont()).ok());  // size 0 would divide every scale by zero
    EXPECT_FALSE(m.add(0, -3, testFont()).ok());
    EXPECT_TRUE(m.strikes.empty());
}

TEST(FontManager, FontNumbers) {
    EXPECT_EQ(FontManager::fontNumber("Chicago"), 0);
    EXPECT_EQ(FontManager::fontNumber("New York"), 2);
    EXPECT_EQ(FontManager::fontNumber("Geneva"), 3);
    EXPECT_EQ(FontManager::fontNumber("Mos Eisley"), 152);
    EXPECT_EQ(QuickDraw::fontNumber("Monaco"), 152);
}

// ---- metrics --------------------------------------------------------------------------------

TEST(FontManager, WidthAndInfoScaleAndCarryTheStyleExtra) {
    auto m = managerWith(0, {12});
    // A 4, B 3, "?" and "C" draw the missing glyph, 4 each.
    EXPECT_EQ(m->width("AB?C", 0, 12, Style()), 15);
    EXPECT_EQ(m->width("", 0, 12, Style::bold), 0);
    EXPECT_EQ(m->width("AB", 0, 12, Style::bold), 9);
    EXPECT_EQ(m->width("AB", 0, 12, Style{Style::bold, Style::outline, Style::shadow}),
              15);  // +4 each
    EXPECT_EQ(m->width("AB", 0, 12,
                       Style{Style::italic, Style::underline, Style::condense, Style::extend}),
              7);
    EXPECT_EQ(m->width("AB", 0, 24, Style()), 14);  // doubled
    EXPECT_EQ(m->width("AB", 0, 6, Style()), 3);    // halved: 2 + 1

    const FontInfo plain = m->info(0, 12, Style());
    EXPECT_EQ(plain.ascent, 4);
    EXPECT_EQ(plain.descent, 2);
    EXPECT_EQ(plain.widMax, 4);
    EXPECT_EQ(plain.leading, 1);
    const FontInfo doubled = m->info(0, 24, Style::bold);
    EXPECT_EQ(doubled.ascent, 8);
    EXPECT_EQ(doubled.descent, 4);
    EXPECT_EQ(doubled.widMax, 9);
    EXPECT_EQ(doubled.leading, 2);
}

TEST(FontManager, AFontWithoutAMissingGlyphDrawsNothingForUnknownCharactersButAdvances) {
    // The missing-character glyph's entry is -1 too: an unknown character advances by the low
    // byte of that entry (255), scaled, plus the style's extra, like any other character.
    std::vector<Glyph> glyphs = kGlyphs;
    glyphs[2].missing = true;
    FontManager m(FontManager::Install::none);
    ASSERT_TRUE(m.add(0, 12, makeFont(65, glyphs, 4, 2)).ok());
    struct Case {
        int64_t size;
        Style face;
        int64_t width;  // of "A?B": A advances 4, B 3
    } cases[] = {
        {12, Style(), 4 + 255 + 3},
        {12, Style::bold, 5 + 256 + 4},
        {24, Style(), 8 + 510 + 6},
        {6, Style(), 2 + 127 + 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.width("A?B", 0, c.size, c.face), c.width) << c.size;
        EXPECT_EQ(m.render("A?B", 0, c.size, c.face, Point(0, 4)).width, c.width) << c.size;
    }
    const RenderedText unknown = m.render("?", 0, 12, Style(), Point(0, 4));
    EXPECT_EQ(unknown.ink.size(), 0u);
    EXPECT_EQ(unknown.width, 255);
    // What follows is drawn after the advance, not on top of what came before.
    const RenderedText after = m.render("?A", 0, 12, Style(), Point(0, 4));
    ASSERT_FALSE(after.ink.empty());
    for (const Point& p : after.ink) EXPECT_GE(p.h, 255);
}

// ---- rendering ------------------------------------------------------------------------------

TEST(FontManager, RendersGlyphsAtTheirLocationsWithAdvanceBoxAndMissingGlyph) {
    auto m = managerWith(0, {12});
    const RenderedText t = m->render("AB?", 0, 12, Style(), Point(10, 20));
    EXPECT_EQ(t.width, 11);
    EXPECT_EQ(t.box, Rect(10, 16, 21, 22));
    EXPECT_EQ(art(t, Rect(10, 16, 21, 22)), (Rows{
                                                ".#...#.###.",
                                                "#.#....#.#.",
                                                "###..#.#.#.",
                                                "#.#..#.###.",
                                                ".....#.....",
                                                "....#......",
                                            }));
}

TEST(FontManager, ScalesByNearestNeighbourHalfAndDouble) {
    auto m = managerWith(0, {12});
    // Doubled: every strike pixel becomes a 2 x 2 block.
    const RenderedText big = m->render("A", 0, 24, Style(), Point(0, 8));
    EXPECT_EQ(big.box, Rect(0, 0, 8, 12));
    EXPECT_EQ(art(big, Rect(0, 0, 6, 8)), (Rows{
                                              "..##..",
                                              "..##..",
                                              "##..##",
                                              "##..##",
                                              "######",
                                              "######",
                                              "##..##",
                                              "##..##",
                                          }));
    // Halved: rows 0, 2, 4 and column 0 of the 3 columns (sw = 1) survive.
    const RenderedText small = m->render("A", 0, 6, Style(), Point(0, 2));
    EXPECT_EQ(small.box, Rect(0, 0, 2, 3));
    EXPECT_EQ(art(small, Rect(0, 0, 1, 3)), (Rows{".", "#", "."}));
}

TEST(FontManager, KernAndGlyphOffsetMoveTheInkNotThePen) {
    std::vector<Glyph> glyphs = kGlyphs;
    glyphs[0].offset = 3;
    FontManager m(FontManager::Install::none);
    ASSERT_TRUE(m.add(0, 12, makeFont(65, glyphs, 4, 2, -2)).ok());
    const RenderedText t = m.render("A", 0, 12, Style(), Point(10, 4));
    EXPECT_EQ(t.width, 4);
    EXPECT_EQ(art(t, Rect(11, 0, 14, 4)), (Rows{".#.", "#.#", "###", "#.#"}));  // 10 + 3 - 2
}

TEST(FontManager, BoldIsOnePixelWiderPerCharacterAndThickensToTheRight) {
    auto m = managerWith(0, {12});
    const RenderedText plain = m->render("AA", 0, 12, Style(), Point(0, 4));
    const RenderedText bold = m->render("AA", 0, 12, Style::bold, Point(0, 4));
    EXPECT_EQ(bold.width, plain.width + 2);
    EXPECT_EQ(art(bold, Rect(0, 0, 10, 4)), (Rows{
                                                ".##...##..",
                                                "####.####.",
                                                "####.####.",
                                                "####.####.",
                                            }));
}

TEST(FontManager, ItalicLeansRowsAboveTheBaselineRightAndBelowLeft) {
    auto m = managerWith(0, {12});
    // Shift = (baseline - row) >> 1: rows 0..5 at v 0..5 with the baseline at 4 shift 2, 1, 1,
    // 0, 0, -1.
    const RenderedText t = m->render("B", 0, 12, Style::italic, Point(1, 4));
    EXPECT_EQ(art(t, Rect(0, 0, 5, 6)), (Rows{
                                            "....#",
                                            ".....",
                                            "...#.",
                                            "..#..",
                                            "..#..",
                                            "#....",
                                        }));
}

TEST(FontManager, OutlineIsHollowWithAOnePixelContour) {
    FontManager m(FontManager::Install::none);
    ASSERT_TRUE(m.add(0, 12, makeFont(65, {{{"##", "##", ".."}}, {{"#", "#", "."}}}, 2, 1)).ok());
    const RenderedText t = m.render("A", 0, 12, Style::outline, Point(5, 5));
    EXPECT_EQ(t.width, 4);  // 3 + the outline's 1
    EXPECT_EQ(art(t, Rect(4, 2, 8, 6)), (Rows{
                                            "####",
                                            "#..#",
                                            "#..#",
                                            "####",
                                        }));
}

TEST(FontManager, ShadowIsTheOutlineThickenedDownAndRight) {
    FontManager m(FontManager::Install::none);
    ASSERT_TRUE(m.add(0, 12, makeFont(65, {{{"##", "##", ".."}}, {{"#", "#", "."}}}, 2, 1)).ok());
    const RenderedText t = m.render("A", 0, 12, Style::shadow, Point(5, 5));
    EXPECT_EQ(t.width, 5);  // 3 + the shadow's 2
    EXPECT_EQ(art(t, Rect(4, 2, 9, 7)), (Rows{
                                            "####.",
                                            "#..##",
                                            "#..##",
                                            "#####",
                                            ".####",
                                        }));
}

TEST(FontManager, UnderlineBreaksAroundDescenders) {
    auto m = managerWith(0, {12});
    // "AB" from h 0, baseline 4: the underline runs on row 5 (descent 2) across the 7-pixel
    // advance, except beside B's descender, whose last ink lies on that row at h 4.
    const RenderedText t = m->render("AB", 0, 12, Style::underline, Point(0, 4));
    EXPECT_EQ(art(t, Rect(0, 0, 7, 6)), (Rows{
                                            ".#...#.",
                                            "#.#....",
                                            "###..#.",
                                            "#.#..#.",
                                            ".....#.",
                                            "###.#.#",
                                        }));
    // With a descent under 2 the line sits on the baseline row itself.
    FontManager shallow(FontManager::Install::none);
    ASSERT_TRUE(
        shallow.add(0, 12, makeFont(65, {{{"#", "#", "."}}, {{"#", "#", "."}}}, 2, 1)).ok());
    const RenderedText s = shallow.render("A", 0, 12, Style::underline, Point(0, 2));
    EXPECT_EQ(art(s, Rect(0, 0, 2, 3)), (Rows{"#.", "#.", "##"}));
}

// ---- drawString -----------------------------------------------------------------------------

class DrawString : public ::testing::Test {
protected:
    std::shared_ptr<Screen> screen = std::make_shared<Screen>(true);
    QuickDraw qd{screen};
    void SetUp() override { qd.fonts = managerWith(0, {12}); }
};

TEST_F(DrawString, OrModeDrawsOnlyInkInOneStepAndAdvancesThePen) {
    qd.fillRect(Rect(0, 0, 20, 10), Pattern::gray);
    qd.thePort->fgColor = RGBColor(0x0000, 0x0000, 0xD400);  // blue, index 6
    qd.thePort->pnLoc = Point(2, 5);
    const int64_t before = screen->generation;
    qd.drawString("A");
    EXPECT_EQ(screen->generation, before + 1);
    EXPECT_EQ(qd.thePort->pnLoc, Point(6, 5));
    // Gray is f (black, 15) on 0 (white); the ink turns blue and nothing else changes.
    EXPECT_EQ(pixels(*screen, Rect(0, 0, 8, 6)), (Rows{
                                                     "f0f0f0f0",
                                                     "0f060f0f",
                                                     "f06060f0",
                                                     "0f666f0f",
                                                     "f06060f0",
                                                     "0f0f0f0f",
                                                 }));
}

TEST_F(DrawString, CopyModePaintsTheWholeCellWithTheBackground) {
    qd.fillRect(Rect(0, 0, 8, 8), Pattern::black);
    qd.thePort->txMode = Mode::srcCopy;
    qd.thePort->bkColor = RGBColor(0xFC00, 0xF37D, 0x052F);  // yellow, index 1
    qd.thePort->pnLoc = Point(1, 5);
    qd.drawString("A");
    // The cell is rows 1..6 (ascent 4, descent 2), columns 1..4 (advance 4).
    EXPECT_EQ(pixels(*screen, Rect(0, 0, 6, 8)), (Rows{
                                                     "ffffff",
                                                     "f1f11f",
                                                     "ff1f1f",
                                                     "ffff1f",
                                                     "ff1f1f",
                                                     "f1111f",
                                                     "f1111f",
                                                     "ffffff",
                                                 }));
}

TEST_F(DrawString, XorAndBicModesAndTheInvertedVariants) {
    struct Case {
        int64_t mode;
        char inkPixel;  // on a field of index 7 (cyan)
        char paperPixel;
    };
    // Cyan 7 XOR 15 is 8. Bic gives bk (0). An inverted mode makes the ink bit 0: copy gives bk
    // on the ink, or/xor/bic leave it.
    const std::vector<Case> cases = {{Mode::srcXor, '8', '7'},
                                     {Mode::srcBic, '0', '7'},
                                     {Mode::srcCopy + 4, '0', '0'},
                                     {Mode::srcOr + 4, '7', '7'},
                                     {Mode::srcXor + 4, '7', '7'}};
    for (const Case& c : cases) {
        qd.thePort->fgColor = RGBColor(0x0241, 0xAB54, 0xEAFF);
        qd.fillRect(Rect(0, 0, 10, 10), Pattern::black);
        qd.thePort->fgColor = RGBColor::black;
        qd.thePort->txMode = c.mode;
        qd.thePort->pnLoc = Point(0, 4);
        qd.drawString("A");
        EXPECT_EQ(screen->value(1, 0), c.inkPixel - '0') << "mode " << c.mode;
        EXPECT_EQ(screen->value(0, 0), c.paperPixel - '0') << "mode " << c.mode;
    }
}

TEST_F(DrawString, EmptyStringDrawsNothingAndClipHolds) {
    qd.thePort->txMode = Mode::srcCopy;
    qd.thePort->pnLoc = Point(3, 5);
    qd.drawString("");
    EXPECT_EQ(screen->generation, 0);
    EXPECT_EQ(qd.thePort->pnLoc, Point(3, 5));

    qd.thePort->txMode = Mode::srcOr;
    qd.thePort->clipRgn->rect = Rect(0, 0, 2, 10);  // "A" at h 0 keeps its first two columns
    qd.thePort->pnLoc = Point(0, 4);
    qd.drawString("A");
    EXPECT_EQ(pixels(*screen, Rect(0, 0, 3, 4)), (Rows{
                                                     "0f0",
                                                     "f00",
                                                     "ff0",
                                                     "f00",
                                                 }));
    EXPECT_EQ(qd.thePort->pnLoc, Point(4, 4));  // the pen still moves by the whole advance
}

TEST_F(DrawString, BicOnABitmapLeavesZeroBitsOnAFieldOfOnes) {
    // The game-over banner is drawn this way: letters as 0 bits on black.
    auto bits = std::make_shared<BitMap>(std::vector<uint8_t>(6, 0xFF), 0, 1, Rect(0, 0, 8, 6));
    qd.setPortBits(bits);
    qd.thePort->portRect = bits->bounds;
    qd.thePort->txMode = Mode::srcBic;
    qd.thePort->pnLoc = Point(1, 4);
    const int64_t before = screen->generation;
    qd.drawString("A");
    EXPECT_EQ(screen->generation, before);  // a bitmap is not the screen
    EXPECT_EQ(bits->bytes,
              (std::vector<uint8_t>{0b11011111, 0b10101111, 0b10001111, 0b10101111, 0xFF, 0xFF}));
}

TEST_F(DrawString, WidthAndFontInfoFollowThePort) {
    qd.thePort->txSize = 24;
    qd.thePort->txFace = Style::bold;
    EXPECT_EQ(qd.stringWidth("AB"), 16);
    EXPECT_EQ(qd.getFontInfo().ascent, 8);
    EXPECT_EQ(qd.getFontInfo().widMax, 9);
}

TEST(EmbeddedFonts, TheDefaultManagerDrawsWhateverItHasAndAdvancesByItsWidth) {
    // The embedded fonts may not be authored yet; either way drawing must hold together.
    auto screen = std::make_shared<Screen>(false);
    QuickDraw qd(screen);
    for (const auto& [font, sizes] : qd.fonts->strikes)
        for (const auto& [size, strike] : sizes) {
            EXPECT_GE(size, 1) << "font " << font;
            EXPECT_EQ(strike->size, size) << "font " << font;
        }
    qd.thePort->pnLoc = Point(10, 100);
    const int64_t width = qd.stringWidth("Vorlan");
    qd.drawString("Vorlan");
    EXPECT_EQ(qd.thePort->pnLoc, Point(10 + width, 100));
}

}  // namespace
