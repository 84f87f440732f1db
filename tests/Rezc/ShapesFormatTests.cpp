// The resource compiler's .shapes format: rows packed into SHPE bytes with the game's row
// padding, colours into ShCl, and every malformed source refused with its line.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CompileSource.h"

namespace {

// Every source compiles as shapes/test.shapes, so each expected error below starts with that path
// and the 1-based line number.
Compiled compile(const std::string& text) {
    return compileSource("shapes/test.shapes", "test.shapes", text);
}

TEST(ShapesFormat, PacksRowsWithTwoBytesPerStartedSixteenPixels) {
    // Each row gets two bytes per started group of 16 pixels, first pixel in the high bit, after a
    // width byte and a height byte. So '#.#' is bits 101, giving 0xA0 0x00, and '.#.' gives 0x40
    // 0x00. The 17-wide row needs two groups, so pixels 0 and 16 each land as 0x80 in the first
    // byte of their group.
    const Compiled c = compile(
        "; a comment line\n"
        "shape 2 colour 4   ; 3 x 2\n"
        "#.#\n"
        ".#.\n"
        "\n"
        "shape 7\r\n"  // 17 wide: two 16-pixel groups, 4 bytes a row; CRLF is accepted
        "#...............#\r\n");
    ASSERT_TRUE(c.errors.empty()) << c.errors.front();
    ASSERT_EQ(c.resources.size(), 3u);  // sorted by type, then id: SHPE 2, SHPE 7, ShCl 2
    EXPECT_EQ(c.resources[0].type, "SHPE");
    EXPECT_EQ(c.resources[0].id, 2);
    EXPECT_EQ(c.resources[0].data, (std::vector<uint8_t>{3, 2, 0xA0, 0x00, 0x40, 0x00}));
    EXPECT_EQ(c.resources[1].id, 7);
    EXPECT_EQ(c.resources[1].data, (std::vector<uint8_t>{17, 1, 0x80, 0x00, 0x80, 0x00}));
    EXPECT_EQ(c.resources[2].type, "ShCl");
    EXPECT_EQ(c.resources[2].id, 2);
    // Only shape 2 names a colour, so only it gets a ShCl resource, holding the index 4 in two
    // bytes, high byte first.
    EXPECT_EQ(c.resources[2].data, (std::vector<uint8_t>{0, 4}));
}

TEST(ShapesFormat, RefusesMalformedSourcesNamingTheLine) {
    const std::string wide(256, '#');
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {"shape 1\n##\n###\n",
         "shapes/test.shapes:3: row is 3 pixels wide, the shape's first row 2"},
        {"shape 1\n#x#\n", "shapes/test.shapes:2: a row may hold only '#' (ink) and '.' (paper)"},
        {"##\n", "shapes/test.shapes:1: rows outside a shape"},
        {"shape 1\n\n", "shapes/test.shapes:1: shape 1 has no rows"},
        {"shape 0\n#\n", "shapes/test.shapes:1: shape id '0' is not a number from 1 to 100"},
        {"shape 101\n#\n", "shapes/test.shapes:1: shape id '101'"},
        {"shape 1 colour 16\n#\n", "shapes/test.shapes:1: colour '16' is not a colour-table index"},
        {"shape 1 color 2\n#\n", "shapes/test.shapes:1: expected 'shape ID [colour C]'"},
        {"picture 1\n", "shapes/test.shapes:1: expected 'shape ID [colour C]', found 'picture'"},
        {"shape 1\n" + wide + "\n",
         "shapes/test.shapes:2: row is 256 pixels wide; a shape is at most 255"},
        {"shape 1\n#\nshape 1\n#\n",
         "shapes/test.shapes:3: resource 'SHPE' 1 is already defined at shapes/test.shapes:1"},
    };
    for (const Case& k : cases) {
        const Compiled c = compile(k.text);
        ASSERT_EQ(c.errors.size(), 1u) << k.text << (c.errors.empty() ? "" : c.errors.back());
        // rfind at position 0 is a prefix test, so an expected text such as "shape id '101'" need
        // only start the message.
        EXPECT_EQ(c.errors.front().rfind(k.expected, 0), 0u) << c.errors.front();
    }

    // 256 rows overflow the one-byte height. The error points at the shape's header line, and no
    // resource at all is kept.
    std::string tall = "shape 1\n";
    for (int row = 0; row < 256; ++row) tall += "#\n";
    const Compiled c = compile(tall);
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_EQ(c.errors.front(),
              "shapes/test.shapes:1: shape 1 is 256 rows high; a shape is at most 255");
    EXPECT_TRUE(c.resources.empty()) << "nothing is written for a refused shape";
}

}  // namespace
