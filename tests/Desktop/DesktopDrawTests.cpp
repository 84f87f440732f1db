// The view's texture filling: the colour lookup in both channel orders, the scaling into
// blocks, and finding the rows that changed between two frames.

#include <gtest/gtest.h>

#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"
#include "ScreenTexture.h"

namespace {

std::vector<uint8_t> blank() {
    return std::vector<uint8_t>(size_t(Screen::width * Screen::height), 0);
}

}  // namespace

TEST(DesktopDraw, PaletteTakesTheHighBytesInEitherChannelOrder) {
    const std::vector<RGBColor> clut = {RGBColor(0xFFFF, 0xFFFF, 0xFFFF),
                                        RGBColor(0x1234, 0x5678, 0x9ABC)};
    const auto redHigh = ScreenTexture::palette(clut, true);
    const auto redLow = ScreenTexture::palette(clut, false);
    EXPECT_EQ(redHigh[0], 0xFFFFFFFFu);
    EXPECT_EQ(redHigh[1], 0xFF12569Au);
    EXPECT_EQ(redLow[1], 0xFF9A5612u);
    // Indexes past the table come out opaque black.
    EXPECT_EQ(redHigh[2], 0xFF000000u);
    EXPECT_EQ(redLow[255], 0xFF000000u);
}

TEST(DesktopDraw, ExpandWritesEachPixelAsAScaledBlock) {
    std::vector<uint8_t> indexes = blank();
    indexes[size_t(10 * Screen::width + 0)] = 1;    // row 10: index 1 at h 0
    indexes[size_t(11 * Screen::width + 511)] = 2;  // row 11: index 2 at the right edge
    std::array<uint32_t, 256> palette{};
    palette[0] = 0xA;
    palette[1] = 0xB;
    palette[2] = 0xC;
    for (int64_t scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        // Rows 10 and 11 into an output with a padded pitch, guarded by a row of sentinels.
        const int64_t width = Screen::width * scale, pitchWords = width + 5;
        std::vector<uint32_t> out(size_t(pitchWords * (2 * scale + 1)), 0xDEAD);
        ScreenTexture::expand(indexes.data(), palette, 10, 12,
                              reinterpret_cast<uint8_t*>(out.data()), pitchWords * 4, scale);
        const auto at = [&](int64_t x, int64_t y) { return out[size_t(y * pitchWords + x)]; };
        for (int64_t y = 0; y < scale; ++y) {
            for (int64_t x = 0; x < scale; ++x) {
                EXPECT_EQ(at(x, y), 0xBu);
                EXPECT_EQ(at(width - 1 - x, scale + y), 0xCu);
            }
            EXPECT_EQ(at(scale, y), 0xAu);
            EXPECT_EQ(at(width - 1 - scale, scale + y), 0xAu);
            EXPECT_EQ(at(width, y), 0xDEADu);  // the pitch's padding is left alone
        }
        EXPECT_EQ(at(0, 2 * scale), 0xDEADu);  // and so is every row past the last one asked for
    }
}

TEST(DesktopDraw, ChangedRowsAreFoundAndNearbyRunsJoined) {
    const std::vector<uint8_t> before = blank();
    EXPECT_TRUE(ScreenTexture::changedRows(before, before, 8).empty());

    std::vector<uint8_t> after = before;
    const auto touch = [&](int64_t h, int64_t v) { after[size_t(v * Screen::width + h)] = 7; };
    touch(0, 0);
    touch(511, 3);  // 3 rows after row 0: joined with it
    touch(100, 40);
    touch(100, 341);  // the last row
    using Rows = ScreenTexture::Rows;
    EXPECT_EQ(ScreenTexture::changedRows(before, after, 8),
              (std::vector<Rows>{{0, 4}, {40, 41}, {341, 342}}));
    EXPECT_EQ(ScreenTexture::changedRows(before, after, 1),
              (std::vector<Rows>{{0, 1}, {3, 4}, {40, 41}, {341, 342}}));
    EXPECT_EQ(ScreenTexture::changedRows(before, after, 400), (std::vector<Rows>{{0, 342}}));
}

TEST(DesktopDraw, DrawingFlagsTheRowsItWroteAndOnlyThoseAreCompared) {
    auto screen = std::make_shared<Screen>(true);
    QuickDraw qd(screen);
    // A new screen counts as written everywhere, so the first copy takes it all.
    for (bool row : screen->rowWritten) EXPECT_TRUE(row);
    screen->rowWritten.fill(false);
    qd.paintRect(Rect(10, 20, 30, 25));  // left 10, top 20, right 30, bottom 25
    for (int64_t v = 0; v < Screen::height; ++v)
        EXPECT_EQ(screen->rowWritten[size_t(v)], v >= 20 && v < 25) << v;

    // Rows not flagged are not looked at, whatever they hold.
    std::vector<uint8_t> before = blank(), after = blank();
    after[size_t(3 * Screen::width)] = 1;
    after[size_t(22 * Screen::width)] = 1;
    std::array<bool, 342> flagged{};
    flagged[22] = true;
    EXPECT_EQ(ScreenTexture::changedRows(before, after, 8, &flagged),
              (std::vector<ScreenTexture::Rows>{{22, 23}}));
    EXPECT_EQ(ScreenTexture::changedRows(before, after, 8),
              (std::vector<ScreenTexture::Rows>{{3, 4}, {22, 23}}));
}
