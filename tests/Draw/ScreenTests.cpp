// The frame buffer: construction in both colour modes, the RGBA export and pixel reads.

#include <algorithm>

#include <gtest/gtest.h>

#include "Draw/Screen.h"

TEST(Screen, ConstructionInBothModes) {
    Screen color(true), bw(false);
    EXPECT_EQ(color.depth, 4);
    EXPECT_TRUE(color.isColor());
    EXPECT_EQ(color.clut.size(), 16u);
    EXPECT_EQ(color.clut[0], RGBColor::white);
    EXPECT_EQ(color.clut[6], RGBColor(0, 0, 0xD400));
    EXPECT_EQ(color.clut[15], RGBColor::black);
    EXPECT_EQ(bw.depth, 1);
    EXPECT_FALSE(bw.isColor());
    ASSERT_EQ(bw.clut.size(), 2u);
    EXPECT_EQ(bw.clut[0], RGBColor::white);
    EXPECT_EQ(bw.clut[1], RGBColor::black);
    for (Screen* s : {&color, &bw}) {
        EXPECT_EQ(s->pixels.size(), 175104u);
        EXPECT_TRUE(
            std::all_of(s->pixels.begin(), s->pixels.end(), [](uint8_t p) { return p == 0; }));
        EXPECT_EQ(s->generation.load(), 0);
    }
    EXPECT_EQ(Screen::bounds, Rect(0, 0, 512, 342));
}

TEST(Screen, NewScreensExportOpaqueWhite) {
    for (bool color : {true, false}) {
        Screen s(color);
        const auto out = s.rgba();
        ASSERT_EQ(out.size(), 175104u);
        EXPECT_TRUE(
            std::all_of(out.begin(), out.end(), [](uint32_t p) { return p == 0xFFFFFFFFu; }));
    }
}

TEST(Screen, RgbaTakesTheHighByteOfEachComponentInRGBAOrder) {
    Screen s(true);
    s.pixels[0] = 15;               // black
    s.pixels[1] = 6;                // blue 0xD400
    s.pixels[511] = 3;              // red (0xDD6B, 0x08C2, 0x06A2)
    s.pixels[341 * 512 + 511] = 7;  // cyan (0x0241, 0xAB54, 0xEAFF), the last pixel
    s.clut[2] = RGBColor(0x1234, 0x5678, 0x9ABC);
    s.pixels[512] = 2;  // a replaced entry is used as it now stands
    const auto out = s.rgba();
    EXPECT_EQ(out[0], 0xFF000000u);
    EXPECT_EQ(out[1], 0xFFD40000u);
    EXPECT_EQ(out[511], 0xFF0608DDu);
    EXPECT_EQ(out[175103], 0xFFEAAB02u);
    EXPECT_EQ(out[512], 0xFF9A5612u);
    EXPECT_EQ(out[2], 0xFFFFFFFFu);
    const auto bytes = reinterpret_cast<const uint8_t*>(&out[1]);
    EXPECT_EQ(bytes[0], 0x00);  // R, G, B, A in memory on this little-endian machine
    EXPECT_EQ(bytes[2], 0xD4);
    EXPECT_EQ(bytes[3], 0xFF);

    std::vector<uint32_t> buffer(175104, 0);
    s.rgba(buffer);
    EXPECT_EQ(buffer, out);
    EXPECT_EQ(s.generation.load(), 0);  // reading is not drawing
}

TEST(Screen, BlackAndWhiteExport) {
    Screen s(false);
    s.pixels[10] = 1;
    const auto out = s.rgba();
    EXPECT_EQ(out[10], 0xFF000000u);
    EXPECT_EQ(out[11], 0xFFFFFFFFu);
}

TEST(Screen, ColorAndValueReadRowMajor) {
    Screen s(true);
    s.pixels[3 * 512 + 7] = 9;
    EXPECT_EQ(s.value(7, 3), 9);
    EXPECT_EQ(s.color(7, 3), RGBColor(0, 0x64AF, 0x11B0));
    EXPECT_EQ(s.value(3, 7), 0);
    EXPECT_EQ(s.color(511, 341), RGBColor::white);
}

TEST(Screen, IndexesPastTheTableReadAsOpaqueBlack) {
    // The drawing code never writes such an index; a stray one must not read past the table.
    Screen s(false);
    s.pixels[5] = 200;
    EXPECT_EQ(s.rgba()[5], 0xFF000000u);
    EXPECT_EQ(s.color(5, 0), RGBColor::black);
    EXPECT_EQ(s.value(5, 0), 200);
}
