// The game's fonts as the embedded images carry them: the FONT resources with their ids, names
// and sizes, the two raw records, each laid out exactly as the text code's FontStrike reads it,
// the strikes the game's font and size requests land on, and the texts fitting the places the
// game draws them (the 17-row score bar, the 180 x 40 "GAME OVER" bit map, the 11-row pop-up
// frame, prompts centred on the 512-pixel screen).

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Draw/FontStrike.h"
#include "Draw/Fonts.h"
#include "Resources/OriginalResources.h"
#include "Resources/ResourceManager.h"

namespace {

// The rows and columns a rendering inks, as a rectangle; empty when it inks nothing.
Rect inkBounds(const RenderedText& r) {
    if (r.ink.empty()) return Rect();
    Rect b(r.ink.front().h, r.ink.front().v, r.ink.front().h + 1, r.ink.front().v + 1);
    for (const Point& p : r.ink) {
        b.left = std::min(b.left, p.h);
        b.top = std::min(b.top, p.v);
        b.right = std::max(b.right, p.h + 1);
        b.bottom = std::max(b.bottom, p.v + 1);
    }
    return b;
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string printableAscii() {
    std::string s;
    for (int c = 32; c < 127; ++c) s.push_back(static_cast<char>(c));
    return s;
}

std::string pascalString(const ResourceManager& resources, int64_t id) {
    const auto r = resources.get("STR ", id);
    if (!r || r->data.empty()) return {};
    return std::string(r->data.begin() + 1,
                       r->data.begin() + 1 +
                           std::min<int64_t>(r->data[0], static_cast<int64_t>(r->data.size()) - 1));
}

uint16_t word(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint16_t>(d[at] << 8 | d[at + 1]);
}

TEST(FontsContent, FontResourcesWithTheirIdsNamesAndSizes) {
    const ResourceManager resources;
    EXPECT_EQ(resources.count("FONT"), 6);
    struct Expected {
        int64_t id;
        const char* name;  // null: no name
        bool strike;       // false: an empty family entry
    };
    const Expected fonts[] = {{256, "New York", false},     {268, nullptr, true},
                              {274, nullptr, true},         {280, nullptr, true},
                              {19456, "Mos Eisley", false}, {19480, nullptr, true}};
    for (const Expected& e : fonts) {
        const auto r = resources.get("FONT", e.id);
        ASSERT_TRUE(r) << "FONT " << e.id;
        if (e.name) {
            EXPECT_EQ(r->name, std::optional<std::string>(e.name)) << "FONT " << e.id;
        } else {
            EXPECT_FALSE(r->name.has_value()) << "FONT " << e.id;
        }
        if (e.strike) {
            EXPECT_GT(r->data.size(), 26u) << "FONT " << e.id;
        } else {
            EXPECT_TRUE(r->data.empty()) << "FONT " << e.id;
        }
    }
}

// Every strike record: it parses, its tables fill the record exactly (nothing trimmed, nothing
// past the end), every location lies inside the strike and rises monotonically, a missing
// character takes no strike columns, the missing-character glyph is drawn, and the game's
// printable characters all have glyphs of their own.
TEST(FontsContent, EveryRecordParsesWithItsStrikeInsideTheRecord) {
    const ResourceManager resources;
    struct Record {
        std::string what;
        std::vector<uint8_t> data;
        int64_t size;
    };
    std::vector<Record> records = {{"chicago12", OriginalResources::chicago12(), 12},
                                   {"geneva9", OriginalResources::geneva9(), 9}};
    for (int64_t id : {268, 274, 280, 19480}) {
        if (const auto r = resources.get("FONT", id))
            records.push_back({"FONT " + std::to_string(id), r->data, id % 128});
    }
    ASSERT_EQ(records.size(), 6u);
    for (const Record& rec : records) {
        SCOPED_TRACE(rec.what);
        const auto parsed = FontStrike::parse(rec.data, rec.size);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        const FontStrike& f = *parsed.value();
        const int64_t n = f.lastChar - f.firstChar + 3;
        const int64_t locAt = 26 + f.rowBytes * f.fRectHeight;
        EXPECT_EQ(16 + 2 * word(rec.data, 16),
                  locAt + 2 * n);  // the offset/width table follows the locations
        EXPECT_EQ(static_cast<int64_t>(rec.data.size()), locAt + 4 * n);  // and ends the record
        EXPECT_EQ(f.fRectHeight, f.ascent + f.descent);
        EXPECT_EQ(f.offsetWidth.back(), -1);
        for (int64_t i = 0; i + 1 < n; ++i) {
            const int64_t w0 = f.loc[static_cast<size_t>(i + 1)] - f.loc[static_cast<size_t>(i)];
            ASSERT_GE(w0, 0) << "glyph " << i;
            const int64_t ow = f.offsetWidth[static_cast<size_t>(i)];
            if (ow == -1) {
                EXPECT_EQ(w0, 0) << "missing character " << i << " takes strike columns";
                continue;
            }
        }
        EXPECT_LE(f.loc.back(), f.rowBytes * 8);
        const int64_t missing = f.lastChar - f.firstChar + 1;
        EXPECT_NE(f.offsetWidth[static_cast<size_t>(missing)], -1);
        EXPECT_GT(f.loc[static_cast<size_t>(missing + 1)] - f.loc[static_cast<size_t>(missing)], 0)
            << "the missing glyph is blank";
        for (char c : printableAscii())
            EXPECT_NE(f.glyphIndex(static_cast<uint8_t>(c)), missing)
                << "no glyph for '" << c << "'";
        EXPECT_NE(f.glyphIndex(0xCA), missing) << "no non-breaking space";
    }
}

TEST(FontsContent, TheGamesRequestsLandOnTheirOwnStrikesUnscaled) {
    const FontManager fonts;
    struct Request {
        int64_t font, size, ascent, descent;
    };
    // The faces' cells: bold sans 12 (11/3), plain sans 10 drawn as 9 point (10/2), serif 12,
    // 18, 24 (11/3, 15/4, 20/6), bold sans 24 (22/5).
    const Request requests[] = {{0, 12, 11, 3}, {2, 12, 11, 3}, {2, 18, 15, 4},
                                {2, 24, 20, 6}, {3, 9, 10, 2},  {152, 24, 22, 5}};
    for (const Request& r : requests) {
        const FontManager::Choice c = fonts.strike(r.font, r.size);
        ASSERT_TRUE(c.strike) << r.font << "/" << r.size;
        EXPECT_EQ(c.strike->size, r.size) << r.font << "/" << r.size;
        EXPECT_EQ(c.num, c.den) << r.font << "/" << r.size;
        EXPECT_EQ(c.strike->ascent, r.ascent) << r.font << "/" << r.size;
        EXPECT_EQ(c.strike->descent, r.descent) << r.font << "/" << r.size;
        EXPECT_EQ(fonts.strikes.at(r.font).at(r.size), c.strike);
    }
    // The raw records are fonts 0 and 3: font 0 is the bold system face, not font 2's serif.
    EXPECT_NE(fonts.strike(0, 12).strike, fonts.strike(2, 12).strike);
    EXPECT_EQ(fonts.strike(0, 12).strike->loc,
              FontStrike::parse(OriginalResources::chicago12(), 12).value()->loc);
    EXPECT_EQ(fonts.strike(3, 9).strike->loc,
              FontStrike::parse(OriginalResources::geneva9(), 9).value()->loc);
    EXPECT_EQ(FontManager::fontNumber("Mos Eisley"), 152);
    EXPECT_EQ(fonts.strikes.size(), 4u);  // fonts 0, 2, 3 and 152
}

TEST(FontsContent, GameOverFitsItsBitMap) {
    const FontManager fonts;
    const RenderedText r = fonts.render("GAME OVER", 152, 24, Style(), Point(10, 30));
    ASSERT_FALSE(r.ink.empty());
    const Rect ink = inkBounds(r);
    EXPECT_TRUE(inside(ink, Rect(0, 0, 180, 40)))
        << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
    EXPECT_TRUE(inside(r.box, Rect(0, 0, 180, 40)));
    // Filling most of the bit map: the zoom doubles it to the screen's middle.
    EXPECT_GE(ink.width(), 120);
    EXPECT_GE(ink.height(), 16);
}

TEST(FontsContent, PopUpDigitsFitTheirFrame) {
    // A pop-up's text is drawn at (v + 9, h + 3) inside a frame from v to v + 11: the digits
    // and "Lost !" keep off the frame's rows, digits at most 7 rows high.
    const FontManager fonts;
    const int64_t v = 100, h = 50;
    for (const std::string text : {"0123456789", "Lost !", "4900"}) {
        const RenderedText r = fonts.render(text, 3, 9, Style(), Point(h + 3, v + 9));
        const Rect ink = inkBounds(r);
        ASSERT_FALSE(r.ink.empty()) << text;
        EXPECT_GT(ink.top, v) << text;
        EXPECT_LT(ink.bottom, v + 10) << text;
        EXPECT_TRUE(inside(ink, Rect(h + 1, v + 1, h + r.width + 5, v + 10))) << text;
    }
    for (char d = '0'; d <= '9'; ++d) {
        const Rect ink = inkBounds(fonts.render(std::string(1, d), 3, 9, Style(), Point(0, 20)));
        EXPECT_LE(ink.height(), 7) << d;
        EXPECT_EQ(ink.bottom, 20) << d << " does not sit on the baseline";
    }
}

TEST(FontsContent, SystemFontFitsTheScoreBar) {
    const FontManager fonts;
    const FontInfo info = fonts.info(0, 12, Style());
    EXPECT_LE(info.ascent, 12);
    EXPECT_LE(12 + info.descent, 17);
    // Every printable character, plain, italic (turbo labels) and bold, stays in rows 0-16.
    for (const Style face : {Style(), Style::italic, Style::bold}) {
        const Rect ink = inkBounds(fonts.render(printableAscii(), 0, 12, face, Point(0, 12)));
        EXPECT_GE(ink.top, 0);
        EXPECT_LE(ink.bottom, 17);
    }
    // The labels and the clock fit between the places the bar gives them (one-player layout,
    // bar x 57): "Score :" before the score field at +55, "Wave:" before the wave at +307,
    // "Time:" before the clock's first digit at +342 + 20.
    EXPECT_LE(fonts.width("Score :", 0, 12, Style()), 55);
    EXPECT_LE(262 + fonts.width("Wave:", 0, 12, Style()), 307);
    EXPECT_LE(325 + fonts.width("Time:", 0, 12, Style()), 362);
    EXPECT_LE(fonts.width("9999999", 0, 12, Style()), 56);  // the score field
    EXPECT_LE(fonts.width("40", 0, 12, Style()), 14);       // the wave field
}

TEST(FontsContent, HallOfFameKeepsOffItsRules) {
    // Rules at v 99 and v 154; the heading above the first, a table's heading and its rows
    // (baselines top + 11 r - 14) between them.
    const FontManager fonts;
    const std::string any = printableAscii();
    const Rect title = inkBounds(fonts.render(any, 0, 12, Style(), Point(150, 92)));
    EXPECT_LT(title.bottom, 99);
    const Rect today = inkBounds(fonts.render(any, 3, 9, Style::bold, Point(32, 112)));
    const Rect firstRow = inkBounds(fonts.render(any, 3, 9, Style(), Point(32, 129 + 11 - 14)));
    const Rect lastRow = inkBounds(fonts.render(any, 3, 9, Style(), Point(32, 129 + 33 - 14)));
    const Rect allTime = inkBounds(fonts.render(any, 3, 9, Style::bold, Point(32, 167)));
    EXPECT_GT(today.top, 99);
    EXPECT_LE(today.bottom, firstRow.top);
    EXPECT_LT(lastRow.bottom, 154);
    EXPECT_GT(allTime.top, 154);
}

TEST(FontsContent, LongTextsFitTheScreen) {
    const ResourceManager resources;
    const FontManager fonts;
    for (int64_t id : {256, 257, 258}) {
        const std::string s = pascalString(resources, id);
        ASSERT_FALSE(s.empty()) << "STR " << id;
        EXPECT_LE(fonts.width(s, 0, 12, Style()), 512 - 16) << "STR " << id;
    }
    EXPECT_LE(
        10 + fonts.width("Congratulations Player 2, you ranked number 30 in ", 2, 18, Style()),
        512);
    EXPECT_LE(256 + fonts.width("Player 2 ready", 152, 24, Style()) / 2, 512);
    // A score table row: the score right-aligned in 44 pixels ending at +89, then " (40)"
    // ends before the name at +113.
    EXPECT_LE(89 + fonts.width(" (40)", 3, 9, Style()), 113);
    EXPECT_LE(fonts.width("123456", 3, 9, Style()), 44);
}

}  // namespace
