// The resource compiler's .bdf format: a BDF face becomes a FONT strike record byte for byte as
// the text code's FontStrike reads it (blank columns trimmed, kerning, missing characters, the
// missing-character glyph), goes to a FONT resource or a raw record, and every malformed source
// is refused with its line.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CompileSource.h"
#include "Draw/FontStrike.h"
#include "Draw/Fonts.h"

namespace {

// A 4-row face (ascent 3, descent 1) with 'A' reaching one pixel left of the pen and one row
// below the baseline, no 'B', a 'C' whose only ink lies in its third column, and a 2 x 3 block
// as the missing-character glyph.
const std::string kTiny =
    "STARTFONT 2.1\n"
    "COMMENT a tiny face\n"
    "FONT -Test-Tiny-Medium-R-Normal--4-40-75-75-P-30-MacRoman-0\n"
    "SIZE 4 75 75\n"
    "FONTBOUNDINGBOX 4 4 -1 -1\n"
    "STARTPROPERTIES 5\n"
    "FAMILY_NAME \"Tiny \"\"Test\"\"\"\n"
    "FONT_ASCENT 3\n"
    "FONT_DESCENT 1\n"
    "DEFAULT_CHAR 0\n"
    "VORLAN_RESOURCE 260\n"
    "ENDPROPERTIES\n"
    "CHARS 3\n"
    "STARTCHAR box\nENCODING 0\nSWIDTH 500 0\nDWIDTH 3 0\nBBX 2 3 0 "
    "0\nBITMAP\nC0\nC0\nC0\nENDCHAR\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 4 0\nBBX 3 4 -1 "
    "-1\nBITMAP\n40\nA0\nE0\n80\nENDCHAR\n"
    "STARTCHAR C\nENCODING 67\nSWIDTH 500 0\nDWIDTH 2 0\nBBX 3 1 0 1\nBITMAP\n3F\nENDCHAR\n"
    "ENDFONT\n";

// A compiled face, with the raw record it may have set.
struct CompiledFace {
    std::vector<Resource> resources;
    std::vector<uint8_t> chicago12;
    std::vector<std::string> errors;
};

CompiledFace compile(const std::string& text) {
    const Compiled c = compileSource("fonts/face.bdf", "face.bdf", text);
    return {c.resources, c.images.fontRecord("chicago12"), c.errors};
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(BdfFormat, WritesTheStrikeRecordByteForByte) {
    const CompiledFace c = compile(kTiny);
    ASSERT_TRUE(c.errors.empty()) << c.errors.front();
    ASSERT_EQ(c.resources.size(), 1u);
    EXPECT_EQ(c.resources[0].type, "FONT");
    EXPECT_EQ(c.resources[0].id, 260);
    EXPECT_FALSE(c.resources[0].name.has_value());
    const std::vector<uint8_t> expected = {
        0x90, 0x00, 0, 65, 0, 67,  // proportional font, 'A' to 'C'
        0, 4, 0xFF, 0xFF,          // widMax 4, kernMax -1
        0xFF, 0xFF, 0, 4, 0, 4,    // negated descent, font rectangle 4 x 4
        0, 14,                     // the offset/width table: 14 words on from offset 16
        0, 3, 0, 1, 0, 0, 0, 1,    // ascent, descent, leading, one word a strike row
        // the strike: A (3 columns), C (1), the missing box (2)
        0x4C, 0x00, 0xBC, 0x00, 0xEC, 0x00, 0x80, 0x00, 0, 0, 0, 3, 0, 3, 0, 4, 0,
        6,                                                           // locations: A, B, C, box, end
        0x00, 0x04, 0xFF, 0xFF, 0x03, 0x02, 0x01, 0x03, 0xFF, 0xFF,  // offset/width
    };
    EXPECT_EQ(c.resources[0].data, expected);
}

TEST(BdfFormat, RecordDrawsThroughTheTextCode) {
    const CompiledFace c = compile(kTiny);
    ASSERT_EQ(c.resources.size(), 1u);
    FontManager fonts(FontManager::Install::none);
    ASSERT_TRUE(fonts.add(2, 4, c.resources[0].data).ok());
    // "ABC" from (10, 20): A from h 9 (one left of the pen), B missing so the box at pen 14 + 0,
    // C's single column at pen 17 + 2.
    const RenderedText r = fonts.render("ABC", 2, 4, Style(), Point(10, 20));
    EXPECT_EQ(r.width, 4 + 3 + 2);
    std::vector<Point> expected = {
        Point(10, 17),                                // row 17: A's apex
        Point(9, 18),  Point(11, 18), Point(19, 18),  // row 18: A's sides, C
        Point(9, 19),  Point(10, 19), Point(11, 19),  // row 19: A's bar
        Point(9, 20),                                 // row 20: A's descender
        Point(14, 17), Point(15, 17), Point(14, 18),
        Point(15, 18), Point(14, 19), Point(15, 19),  // the box
    };
    auto order = [](const Point& a, const Point& b) { return a.v != b.v ? a.v < b.v : a.h < b.h; };
    std::vector<Point> ink = r.ink;
    std::sort(ink.begin(), ink.end(), order);
    std::sort(expected.begin(), expected.end(), order);
    EXPECT_EQ(ink, expected);
}

TEST(BdfFormat, RawRecordTargetAndAFaceWithoutKerning) {
    // VORLAN_RECORD sends the face to a raw record; with no glyph left of the pen kernMax is 0.
    std::string text = replaced(kTiny, "VORLAN_RESOURCE 260", "VORLAN_RECORD \"chicago12\"");
    text = replaced(text, "BBX 3 4 -1 -1", "BBX 3 4 0 -1");
    const CompiledFace c = compile(text);
    ASSERT_TRUE(c.errors.empty()) << c.errors.front();
    EXPECT_TRUE(c.resources.empty());
    ASSERT_GE(c.chicago12.size(), 26u);
    EXPECT_EQ(c.chicago12[8] << 8 | c.chicago12[9], 0);  // kernMax
    const auto strike = FontStrike::parse(c.chicago12, 12);
    ASSERT_TRUE(strike.ok()) << strike.error();
    EXPECT_EQ(strike.value()->offsetWidth, (std::vector<int64_t>{0x0004, -1, 0x0202, 0x0003, -1}));
}

TEST(BdfFormat, RefusesMalformedSourcesNamingTheLine) {
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {"FONT x\n", "fonts/face.bdf:1: a BDF file starts with STARTFONT"},
        {"", "fonts/face.bdf: empty file"},
        {replaced(kTiny, "STARTFONT 2.1", "STARTFONT 3.0"),
         "fonts/face.bdf:1: only BDF 2.1 and 2.2 are read"},
        {replaced(kTiny, "ENDFONT\n", ""), "the file ends before ENDFONT"},
        {kTiny + "STARTCHAR x\n", "text after ENDFONT"},
        {replaced(kTiny, "CHARS 3", "CHARS 4"),
         "fonts/face.bdf:13: CHARS says 4 glyphs, the file holds 3"},
        {replaced(kTiny, "STARTPROPERTIES 5", "STARTPROPERTIES 6"),
         "counted a different number of properties"},
        {replaced(kTiny, "\"Tiny \"\"Test\"\"\"", "\"Tiny"),
         "fonts/face.bdf:7: property FAMILY_NAME has an unclosed quoted value"},
        {replaced(kTiny, "FONT_ASCENT 3\n", "X 1\n"),
         "fonts/face.bdf: the font has no FONT_ASCENT property"},
        {replaced(kTiny, "FONT_DESCENT 1", "FONT_DESCENT -1"),
         "fonts/face.bdf:9: FONT_DESCENT must be a number from 0 to 32767"},
        {replaced(kTiny, "DEFAULT_CHAR 0", "DEFAULT_CHAR 66"),
         "fonts/face.bdf:10: DEFAULT_CHAR 66 names no glyph"},
        {replaced(kTiny, "VORLAN_RESOURCE 260\n", "X 1\n"),
         "exactly one of VORLAN_RESOURCE (a FONT id) and VORLAN_RECORD"},
        {replaced(kTiny, "FONT_DESCENT 1\n", "VORLAN_RECORD \"geneva9\"\n"),
         "exactly one of VORLAN_RESOURCE"},
        {replaced(kTiny, "VORLAN_RESOURCE 260", "VORLAN_RESOURCE 256"),
         "fonts/face.bdf:11: VORLAN_RESOURCE '256' is not a FONT id"},
        {replaced(kTiny, "VORLAN_RESOURCE 260", "VORLAN_RECORD \"geneva10\""),
         "fonts/face.bdf:11: unknown font record 'geneva10'"},
        {replaced(kTiny, "ENCODING 67", "ENCODING 256"),
         "glyph 'C' has encoding 256, outside Mac OS Roman's 0-255"},
        {replaced(kTiny, "ENCODING 67", "ENCODING 65"), "encoding 65 is given twice"},
        {replaced(kTiny, "ENCODING 67", "ENCODING x"), "ENCODING takes a number"},
        {replaced(kTiny, "BBX 3 1 0 1", "BBX 3 1 0 3"),
         "glyph 'C' has ink above the ascent (FONT_ASCENT 3, FONT_DESCENT 1)"},
        {replaced(kTiny, "BBX 3 4 -1 -1", "BBX 3 4 -1 -2"), "glyph 'A' has ink below the descent"},
        {replaced(kTiny, "BBX 3 1 0 1", "BBX 3 1 0"),
         "BBX takes width and height (0-255) and the x and y offsets"},
        {replaced(kTiny, "DWIDTH 2 0", "DWIDTH 300 0"),
         "glyph 'C' advances 300 pixels; a record holds 0-255"},
        {replaced(kTiny, "DWIDTH 2 0", "DWIDTH 2 1"),
         "DWIDTH takes two numbers, the advance and 0"},
        {replaced(kTiny, "DWIDTH 2 0\n", ""), "glyph 'C' has no DWIDTH"},
        {replaced(kTiny, "3F\n", "3G\n"), "glyph 'C': '3G' is not a hex row"},
        {replaced(kTiny, "3F\n", "\n3\n"), "glyph 'C': a bitmap row needs 2 hex digits"},
        {replaced(kTiny, "E0\n80\n", "E0\n"),
         "fonts/face.bdf:33: glyph 'A' has 3 bitmap rows, its BBX says 4"},
        {replaced(kTiny, "BITMAP\n3F\n", ""), "glyph 'C' has no BITMAP for its BBX height"},
        {replaced(kTiny, "3F\nENDCHAR\n", "3F\n"), "glyph 'C' is not closed with ENDCHAR"},
        {replaced(kTiny, "BBX 3 4 -1 -1", "BBX 3 4 -300 -1"),
         "glyph 'C' lies too far right of the font's leftmost ink"},
    };
    for (const Case& k : cases) {
        const CompiledFace c = compile(k.text);
        ASSERT_FALSE(c.errors.empty()) << "accepted: " << k.expected;
        EXPECT_NE(c.errors.front().find(k.expected), std::string::npos)
            << c.errors.front() << "\nexpected: " << k.expected;
        EXPECT_TRUE(c.resources.empty() && c.chicago12.empty()) << k.expected;
    }
}

TEST(BdfFormat, AFaceWithNothingButItsMissingGlyphIsRefused) {
    const std::string onlyBox = kTiny.substr(0, kTiny.find("STARTCHAR A")) + "ENDFONT\n";
    const CompiledFace c = compile(replaced(onlyBox, "CHARS 3", "CHARS 1"));
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_EQ(c.errors.front(),
              "fonts/face.bdf:13: the font has no characters besides its missing-character glyph");
}

}  // namespace
