// QuickDraw: ports, the pixel loop's rules, rectangles, copyBits, colour matching, lines, pen
// and ovals. Small screens regions and tiny 1-bit bitmaps, checked pixel by pixel.

#include <set>

#include <gtest/gtest.h>

#include "Draw/QuickDraw.h"

namespace {

// Each test builds its own Fixture, so one test's screen, colour table and port settings never
// reach another. The flag picks a colour screen or a black-and-white one, and the QuickDraw engine
// draws onto that screen through its current port.
struct Fixture {
    std::shared_ptr<Screen> screen;
    QuickDraw qd;
    explicit Fixture(bool color) : screen(std::make_shared<Screen>(color)), qd(screen) {}

    uint8_t at(int64_t h, int64_t v) const {
        // Reads the screen buffer directly, row by row with 512 bytes to a row, which matches the
        // 512 x 342 scan in inked(). For example, (h 3, v 2) is index 2 * 512 + 3 = 1027. Nothing
        // checks the range, so callers keep h below 512 and v below 342.
        return screen->pixels[static_cast<size_t>(v * 512 + h)];
    }
    // The screen's step counter. Tests compare it before and after a call to count drawing steps,
    // or to prove that a call changed nothing.
    int64_t generation() const { return screen->generation.load(); }
    // Every pixel that is not 0, as a set of points.
    std::set<std::pair<int64_t, int64_t>> inked() const {
        // Each pair is (v, h), with the row first, so every expected set in these tests lists the
        // row before the column.
        std::set<std::pair<int64_t, int64_t>> out;
        // Scans the whole 512 x 342 screen, so a stray pixel anywhere makes the set comparison
        // fail, not just one near the shape.
        for (int64_t v = 0; v < 342; ++v)
            for (int64_t h = 0; h < 512; ++h)
                if (at(h, v) != 0) out.insert({v, h});
        return out;
    }
};

// The expected pixels of a rectangle, with right and bottom left out and points in the same (v, h)
// order as inked(). A rectangle with no width or height gives an empty set.
std::set<std::pair<int64_t, int64_t>> rectPixels(const Rect& r) {
    std::set<std::pair<int64_t, int64_t>> out;
    for (int64_t v = r.top; v < r.bottom; ++v)
        for (int64_t h = r.left; h < r.right; ++h) out.insert({v, h});
    return out;
}

// A 1-bit bitmap of `rows` rows of 2 bytes, all bits `fill`, with bounds (0, 0, rows, 16).
std::shared_ptr<BitMap> bitmap(int64_t rows, uint8_t fill) {
    // Image bytes start at byte 0 and hold two to a row, so a 16-pixel row fills exactly two
    // bytes. For example, bitmap(2, 0x0F) is four bytes, each row 00001111 00001111.
    return std::make_shared<BitMap>(std::vector<uint8_t>(static_cast<size_t>(rows * 2), fill), 0, 2,
                                    Rect(0, 0, 16, rows));
}

}  // namespace

// ---- ports ------------------------------------------------------------------------------------

TEST(QuickDrawPorts, FreshEngineAndOpenPort) {
    // The engine's first port takes its colour flag from the screen it was built for.
    Fixture color(true), bw(false);
    EXPECT_TRUE(color.qd.thePort->isColor);
    EXPECT_FALSE(bw.qd.thePort->isColor);

    // This port starts out in a non-default state on purpose, so that each expectation below shows
    // a field openPort resets rather than one that was already default.
    auto port = std::make_shared<GrafPort>(true);
    port->pnVis = -3;
    port->clipRgn->rect = Rect(1, 1, 2, 2);
    port->bitMap = bitmap(1, 0);
    port->fgColor = RGBColor(1, 2, 3);
    // openPort makes the port current and sets its pen to visible (0), its clip to wide open, its
    // bitmap to null and its foreground to black. The colour flag the port was built with stays as
    // it was.
    color.qd.openPort(port);
    EXPECT_EQ(color.qd.thePort, port);
    EXPECT_EQ(port->pnVis, 0);
    EXPECT_EQ(port->clipRgn->rect, Region::wideOpen);
    EXPECT_EQ(port->bitMap, nullptr);
    EXPECT_EQ(port->fgColor, RGBColor::black);
    EXPECT_TRUE(port->isColor);
}

TEST(QuickDrawPorts, SetPortBitsAndPenNormal) {
    Fixture f(true);
    // Eight bytes at two a row fill bounds 16 wide and 4 high exactly. setPortBits copies those
    // bounds into the port as well as storing the bitmap.
    auto bm = std::make_shared<BitMap>(std::vector<uint8_t>(8, 0), 0, 2, Rect(5, 6, 21, 10));
    f.qd.setPortBits(bm);
    EXPECT_EQ(f.qd.thePort->bitMap, bm);
    EXPECT_EQ(f.qd.thePort->bounds, Rect(5, 6, 21, 10));

    GrafPort& p = *f.qd.thePort;
    p.pnSize = Point(4, 5);
    p.pnMode = Mode::patXor;
    p.pnPat = Pattern::gray;
    p.pnPixPat = std::make_shared<PixPat>(3);
    p.pnVis = -1;
    p.pnLoc = Point(7, 8);
    // penNormal resets size, mode, pattern and colour pattern, but leaves visibility (-1 here) and
    // the pen location untouched. The last two expectations check that.
    f.qd.penNormal();
    EXPECT_EQ(p.pnSize, Point(1, 1));
    EXPECT_EQ(p.pnMode, Mode::patCopy);
    EXPECT_EQ(p.pnPat, Pattern::black);
    EXPECT_EQ(p.pnPixPat, nullptr);
    EXPECT_EQ(p.pnVis, -1);
    EXPECT_EQ(p.pnLoc, Point(7, 8));
}

// The drawable area is the intersection of portRect, the clip region's rectangle and the screen:
// left max(10, 0) = 10, top max(0, 20) = 20, right min(100, 60) = 60, bottom min(50, 342) = 50.
TEST(QuickDrawPorts, ClipIsPortRectRegionAndBoundsTogether) {
    Fixture f(false);
    f.qd.thePort->portRect = Rect(10, 0, 100, 50);
    f.qd.thePort->clipRgn->rect = Rect(0, 20, 60, 342);
    EXPECT_EQ(f.qd.clipRect(), Rect(10, 20, 60, 50));
    f.qd.fillRect(Rect(0, 0, 512, 342), Pattern::black);
    EXPECT_EQ(f.inked(), rectPixels(Rect(10, 20, 60, 50)));
}

// The bounds reach past the 512 x 342 buffer. In a debug build the fill must abort with the quoted
// message. In a release build it is cut to the screen, so only columns 500 to 511 and rows 330 to
// 341 get ink.
TEST(QuickDrawPorts, APortReachingPastTheScreenIsRefusedNotWrittenPast) {
    // Bounds that map the clip beyond the buffer are a caller's mistake: an assertion in a
    // debug build; otherwise the drawing is cut to the screen.
    Fixture f(false);
    f.qd.thePort->bounds = Rect(0, 0, 600, 400);
    f.qd.thePort->portRect = f.qd.thePort->bounds;
    EXPECT_DEBUG_DEATH(f.qd.fillRect(Rect(500, 330, 600, 400), Pattern::black),
                       "inside the 512 x 342 screen");
#ifdef NDEBUG
    EXPECT_EQ(f.inked(), rectPixels(Rect(500, 330, 512, 342)));
#endif
}

// ---- the pattern rule -------------------------------------------------------------------------

TEST(QuickDrawFill, PatternIsAlignedToThePortNotTheRectangle) {
    // Filling a rectangle at an odd column gives the pixels a whole-screen fill has there.
    Fixture whole(true);
    // A whole-screen fill serves as the reference. Each partial fill must match it pixel for pixel
    // inside its rectangle.
    whole.qd.fillRect(Screen::bounds, Pattern::gray);
    // The rectangles start at odd and even columns and rows. If the pattern were anchored to a
    // rectangle's corner, a rectangle at column 3 would show the opposite phase of gray from the
    // reference.
    for (const Rect& r : {Rect(3, 1, 12, 6), Rect(1, 7, 2, 8), Rect(5, 3, 14, 4)}) {
        Fixture part(true);
        part.qd.fillRect(r, Pattern::gray);
        for (int64_t v = 0; v < 16; ++v)
            for (int64_t h = 0; h < 16; ++h)
                EXPECT_EQ(part.at(h, v), r.contains(Point(h, v)) ? whole.at(h, v) : 0)
                    << h << "," << v;
    }
    // Pixel 15 is the colour screen's black and 0 its white, so a gray fill alternates 15 and 0
    // and shifts by one from row to row.
    EXPECT_EQ(whole.at(0, 0), 15);  // gray row 0 starts with a 1 bit: fg black
    EXPECT_EQ(whole.at(1, 0), 0);
    EXPECT_EQ(whole.at(0, 1), 0);
    EXPECT_EQ(whole.at(1, 1), 15);
}

TEST(QuickDrawFill, PatternFollowsAMovedOrigin) {
    // With bounds starting at (-3, -1) port pixel (-3, -1) is screen pixel (0, 0), and the
    // pattern's first bit lands there.
    Fixture f(false);
    // Moving the bounds' top-left to (-3, -1) maps port pixel (-3, -1) onto screen pixel (0, 0).
    f.qd.thePort->bounds = Rect(-3, -1, 509, 341);
    f.qd.thePort->portRect = f.qd.thePort->bounds;
    // The fill covers port columns -3 to 4 and rows -1 to 0, which is screen (0..7, 0..1). Only
    // the pattern's first bit is set, so only screen (0, 0) is inked. That shows row 0, bit 0 of
    // the pattern sits at the bounds' origin.
    f.qd.fillRect(Rect(-3, -1, 5, 1), Pattern(0x8000000000000000ULL));
    EXPECT_EQ(f.inked(), (std::set<std::pair<int64_t, int64_t>>{{0, 0}}));
}

// The default background is white (index 0), so erasing the black screen leaves nothing inked. A
// background of standard colour 6 then writes index 6.
TEST(QuickDrawFill, EraseRectUsesTheBackground) {
    Fixture f(true);
    f.qd.fillRect(Screen::bounds, Pattern::black);
    f.qd.eraseRect(f.qd.thePort->portRect);
    EXPECT_TRUE(f.inked().empty());

    f.qd.thePort->bkColor = Screen::standard16[6];
    f.qd.eraseRect(Rect(0, 0, 2, 1));
    EXPECT_EQ(f.at(0, 0), 6);
    EXPECT_EQ(f.at(1, 0), 6);
    EXPECT_EQ(f.at(2, 0), 0);
}

// paintRect draws the 2 x 2 square at the origin, so (1, 1) lies inside and (2, 1) must keep the
// starting value 5.
TEST(QuickDrawFill, EveryModeOnTheColourScreen) {
    // Old pixel 5, fg 6 (blue), bk 12 (light grey), invert 15; pattern black (bit 1) or white
    // (bit 0); modes 4...7 and 12...15 invert the pattern bit.
    struct Case {
        int64_t mode;
        bool blackPattern;
        uint8_t want;
    };
    // For example, patBic with a black pattern writes the background 12 where the bit is 1. With a
    // white pattern it leaves 5. Mode 14 with a black pattern leaves 5 because the inverted bit is
    // 0.
    const Case cases[] = {
        {Mode::patCopy, true, 6},
        {Mode::patCopy, false, 12},
        {Mode::patOr, true, 6},
        {Mode::patOr, false, 5},
        {Mode::patXor, true, 5 ^ 15},
        {Mode::patXor, false, 5},
        {Mode::patBic, true, 12},
        {Mode::patBic, false, 5},
        {Mode::srcXor, true, 5 ^ 15},
        {14, true, 5},
        {14, false, 5 ^ 15},
        {12, true, 12},
        {5, false, 6},
        {7, true, 5},
    };
    // A fresh fixture for each case, with every screen pixel set to 5 first, so the old pixel is
    // known for the or, xor and bic rules.
    for (const Case& c : cases) {
        Fixture f(true);
        f.qd.thePort->fgColor = Screen::standard16[6];
        f.qd.thePort->bkColor = Screen::standard16[12];
        std::fill(f.screen->pixels.begin(), f.screen->pixels.end(), 5);
        f.qd.thePort->pnMode = c.mode;
        f.qd.thePort->pnPat = c.blackPattern ? Pattern::black : Pattern::white;
        f.qd.paintRect(Rect(0, 0, 2, 2));
        EXPECT_EQ(f.at(1, 1), c.want)
            << "mode " << c.mode << (c.blackPattern ? " black" : " white");
        EXPECT_EQ(f.at(2, 1), 5);
    }
}

// A black-and-white port draws 1 for the foreground even on the colour screen, whatever its
// fgColor. The white fill writes 0, and inverting that 0 gives 15 because inversion here xors with
// the screen's full index.
TEST(QuickDrawFill, BlackAndWhitePortOnTheColourScreen) {
    Fixture f(true);
    f.qd.openPort(std::make_shared<GrafPort>(false));
    f.qd.thePort->fgColor = Screen::standard16[6];  // ignored: fg is 1, bk 0
    f.qd.fillRect(Rect(0, 0, 1, 1), Pattern::black);
    f.qd.fillRect(Rect(1, 0, 2, 1), Pattern::white);
    f.qd.invertRect(Rect(1, 0, 2, 1));
    EXPECT_EQ(f.at(0, 0), 1);
    EXPECT_EQ(f.at(1, 0), 15);
}

// Each bit in these bytes is one pixel. Xor with black turns 0xF0 into 0x0F, 0x12 into 0xED and
// 0x34 into 0xCB.
TEST(QuickDrawFill, XorOnAOneBitBitmap) {
    // A patXor fill with black flips every bit; with white it changes nothing.
    Fixture f(false);
    auto bm = std::make_shared<BitMap>(std::vector<uint8_t>{0xF0, 0x0F, 0x12, 0x34}, 0, 2,
                                       Rect(0, 0, 16, 2));
    f.qd.setPortBits(bm);
    f.qd.thePort->pnMode = Mode::patXor;
    f.qd.thePort->pnPat = Pattern::white;
    f.qd.paintRect(Rect(0, 0, 16, 2));
    EXPECT_EQ(bm->bytes, (std::vector<uint8_t>{0xF0, 0x0F, 0x12, 0x34}));
    f.qd.thePort->pnPat = Pattern::black;
    f.qd.paintRect(Rect(0, 0, 16, 2));
    EXPECT_EQ(bm->bytes, (std::vector<uint8_t>{0x0F, 0xF0, 0xED, 0xCB}));
    // The port draws into the bitmap, so the screen's counter and pixels are untouched.
    EXPECT_EQ(f.generation(), 0);  // offscreen drawing never touches the screen
    EXPECT_TRUE(f.inked().empty());
}

// The bitmap's image starts at byte 1 with two bytes a row: bytes 1 and 2 are row 0 (v 4), and
// bytes 3 and 4 are row 1 (v 5). Row 0 gets gray, 0xAA. In row 1, black sets byte 3 to 0xFF and
// erasing h 12 to 13 clears two bits, giving 0xF3. Byte 4 keeps 0xAA. Inverting row 1 then gives
// 0x0C and 0x55.
TEST(QuickDrawFill, OneBitBitmapRulesAndBoundsAlignment) {
    Fixture f(true);  // a colour port drawing to a bitmap still draws 1-bit: fg 1, bk 0
    auto bm = std::make_shared<BitMap>(std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0x00, 0xAA}, 1, 2,
                                       Rect(8, 4, 24, 6));
    f.qd.setPortBits(bm);
    f.qd.thePort->fgColor = Screen::standard16[6];
    f.qd.fillRect(Rect(8, 4, 24, 5), Pattern::gray);  // row 0 of the pattern at bounds.top
    f.qd.fillRect(Rect(8, 5, 16, 6), Pattern::black);
    f.qd.eraseRect(Rect(12, 5, 14, 6));
    EXPECT_EQ(bm->bytes,
              (std::vector<uint8_t>{0xFF, 0xAA, 0xAA, 0xF3, 0xAA}));  // byte 0 precedes the image
    f.qd.invertRect(Rect(8, 5, 24, 6));
    EXPECT_EQ(bm->bytes[3], 0x0C);
    EXPECT_EQ(bm->bytes[4], 0x55);
}

// Four bytes at two a row hold only two rows. The fill sets those to 0xFF, and the rows the bounds
// claim beyond the bytes are not written.
TEST(QuickDrawFill, BitmapPixelsPastItsBytesAreSkipped) {
    // bounds claim 3 rows, the bytes hold 2: the third row is not written (and nothing crashes).
    Fixture f(false);
    auto bm = std::make_shared<BitMap>(std::vector<uint8_t>(4, 0), 0, 2, Rect(0, 0, 16, 3));
    f.qd.setPortBits(bm);
    f.qd.fillRect(Rect(0, 0, 16, 3), Pattern::black);
    EXPECT_EQ(bm->bytes, (std::vector<uint8_t>(4, 0xFF)));
}

// On a colour screen fillCRect writes the colour pattern's index, here 9, straight into the
// pixels.
TEST(QuickDrawFill, ColourPatterns) {
    Fixture f(true);
    auto pix = std::make_shared<PixPat>(9);
    f.qd.fillCRect(Rect(0, 0, 2, 1), pix);
    EXPECT_EQ(f.at(0, 0), 9);
    EXPECT_EQ(f.at(1, 0), 9);

    // The pen's colour pattern by mode: copy and or give x, xor gives old ^ x, bic gives bk.
    struct Case {
        int64_t mode;
        uint8_t want;
    };
    // Mode 14 gives old xor 9, the same as patXor, and patBic writes the background index 12.
    // Every case starts from pixels of 5.
    for (const Case& c : {Case{Mode::patCopy, 9}, Case{Mode::patOr, 9}, Case{Mode::patXor, 5 ^ 9},
                          Case{Mode::patBic, 12}, Case{14, 5 ^ 9}}) {
        Fixture g(true);
        std::fill(g.screen->pixels.begin(), g.screen->pixels.end(), 5);
        g.qd.thePort->bkColor = Screen::standard16[12];
        g.qd.thePort->pnPixPat = pix;
        g.qd.thePort->pnMode = c.mode;
        g.qd.thePort->pnPat = Pattern::white;  // ignored under a colour pattern
        g.qd.paintWithPen(Rect(0, 0, 1, 1));
        EXPECT_EQ(g.at(0, 0), c.want) << "mode " << c.mode;
    }

    // Without colour (black-and-white screen, or an offscreen bitmap) fillCRect paints black and
    // the pen's colour pattern is ignored.
    Fixture bw(false);
    // fillCRect on the black-and-white screen writes 1, and paintRect falls back to the plain pen
    // pattern, here white, so it writes 0.
    bw.qd.fillCRect(Rect(0, 0, 1, 1), *pix);
    bw.qd.thePort->pnPixPat = pix;
    bw.qd.thePort->pnPat = Pattern::white;
    bw.qd.paintRect(Rect(1, 0, 2, 1));
    EXPECT_EQ(bw.at(0, 0), 1);
    EXPECT_EQ(bw.at(1, 0), 0);
}

TEST(QuickDrawFill, HiddenPenPaintsNothingButInvertStillWorks) {
    Fixture f(false);
    // A negative pnVis hides the pen. Paint, frame, oval and line calls then leave no ink and no
    // step, but lineTo still moves the pen location. invertRect ignores pnVis and inverts anyway.
    f.qd.thePort->pnVis = -1;
    f.qd.paintRect(Rect(0, 0, 4, 4));
    f.qd.frameRect(Rect(0, 0, 4, 4));
    f.qd.frameOval(Rect(0, 0, 4, 4));
    f.qd.moveTo(0, 0);
    f.qd.lineTo(3, 7);
    EXPECT_EQ(f.qd.thePort->pnLoc, Point(3, 7));
    f.qd.lineTo(3, 0);
    EXPECT_TRUE(f.inked().empty());
    EXPECT_EQ(f.generation(), 0);
    f.qd.invertRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(f.at(0, 0), 1);
}

TEST(QuickDrawFill, InvertTwiceRestores) {
    // The area mixes a colour index with a pattern fill, so a double inversion has to restore both
    // exactly. The first inversion turns 3 into 12, which is 3 xor 15.
    Fixture f(true);
    f.qd.fillCRect(Rect(0, 0, 1, 1), PixPat(3));
    f.qd.fillRect(Rect(1, 0, 40, 30), Pattern::ltGray);
    const std::vector<uint8_t> before = f.screen->pixels;
    f.qd.invertRect(Rect(0, 0, 35, 20));
    EXPECT_EQ(f.at(0, 0), 12);  // 3 ^ 15
    f.qd.invertRect(Rect(0, 0, 35, 20));
    EXPECT_EQ(f.screen->pixels, before);

    // On the black-and-white screen, inverting a white 0 gives 1.
    Fixture bw(false);
    bw.qd.invertRect(Rect(2, 2, 3, 3));
    EXPECT_EQ(bw.at(2, 2), 1);
}

// ---- frameRect ---------------------------------------------------------------------------------

TEST(QuickDrawFrame, BandsOrWholeRectangle) {
    // Each case pairs a pen size (h, v) with the pixels the 10 x 10 frame must ink.
    struct Case {
        Point pen;
        std::set<std::pair<int64_t, int64_t>> want;
    };
    // With a 3 x 3 pen the frame is four bands, so the hole is the rectangle inset by 3 on every
    // side: (3, 3, 7, 7).
    auto ring = rectPixels(Rect(0, 0, 10, 10));
    for (const auto& p : rectPixels(Rect(3, 3, 7, 7))) ring.erase(p);
    // A pen 1 wide and 2 high insets the hole by 1 across and 2 down, giving (1, 2, 9, 8).
    auto thinRing = rectPixels(Rect(0, 0, 10, 10));
    for (const auto& p : rectPixels(Rect(1, 2, 9, 8))) thinRing.erase(p);
    const Case cases[] = {
        {Point(3, 3), ring},                            // four bands
        {Point(1, 2), thinRing},                        // pen 1 wide, 2 high
        {Point(5, 5), rectPixels(Rect(0, 0, 10, 10))},  // at least half: the whole rectangle
        {Point(2, 5), rectPixels(Rect(0, 0, 10, 10))},
        {Point(-1, 2), {}},  // a negative pen draws nothing
    };
    // When the pen is at least half the rectangle's size in either direction, as with 5 of 10, the
    // whole rectangle is painted. A negative pen dimension paints nothing.
    for (const Case& c : cases) {
        // xor frames: a band painted twice would cancel, so xor shows that bands never overlap.
        for (int64_t mode : {Mode::patCopy, Mode::patXor}) {
            Fixture f(false);
            f.qd.thePort->pnSize = c.pen;
            f.qd.thePort->pnMode = mode;
            f.qd.frameRect(Rect(0, 0, 10, 10));
            EXPECT_EQ(f.inked(), c.want)
                << "pen h " << c.pen.h << " v " << c.pen.v << " mode " << mode;
        }
    }
}

// The first rectangle has no width and the second has its bottom above its top. Neither inks
// anything or advances the counter.
TEST(QuickDrawFrame, EmptyRectangleDrawsNothing) {
    Fixture f(false);
    f.qd.frameRect(Rect(5, 5, 5, 9));
    f.qd.frameRect(Rect(5, 9, 8, 5));
    EXPECT_TRUE(f.inked().empty());
    EXPECT_EQ(f.generation(), 0);
}

// ---- generation
// ----------------------------------------------------------------------------------

TEST(QuickDrawGeneration, OneStepPerOperationNoneWhenClipped) {
    // All cases share one fixture and measure only their own change to the counter, so earlier
    // cases' drawing does not affect later counts.
    Fixture f(true);
    const auto shape = bitmap(16, 0xFF);
    struct Case {
        const char* name;
        std::function<void()> draw;
        int64_t steps;
    };
    const Case cases[] = {
        {"fillRect", [&] { f.qd.fillRect(Rect(0, 0, 512, 342), Pattern::gray); }, 1},
        {"eraseRect", [&] { f.qd.eraseRect(Rect(3, 3, 9, 9)); }, 1},
        {"fillCRect", [&] { f.qd.fillCRect(Rect(3, 3, 9, 9), PixPat(4)); }, 1},
        {"invertRect", [&] { f.qd.invertRect(Rect(0, 0, 100, 100)); }, 1},
        {"copyBits",
         [&] { f.qd.copyBits(shape, Rect(0, 0, 16, 16), Rect(10, 10, 26, 26), Mode::srcXor); }, 1},
        {"stretched copyBits",
         [&] { f.qd.copyBits(shape, Rect(0, 0, 16, 16), Rect(0, 0, 64, 9), Mode::srcOr); }, 1},
        {"frameRect bands", [&] { f.qd.frameRect(Rect(0, 0, 10, 10)); }, 4},
        {"frameRect whole", [&] { f.qd.frameRect(Rect(0, 0, 2, 2)); }, 1},
        {"horizontal line",
         [&] {
             // A straight line is painted as one pen rectangle, which makes one step however long
             // it is.
             f.qd.moveTo(0, 5);
             f.qd.lineTo(50, 5);
         },
         1},
        {"diagonal line, one step per pixel",
         [&] {
             // (0, 0) to (3, 2) has four line points, (0,0), (1,1), (2,1) and (3,2), so the unit
             // pen takes four steps.
             f.qd.moveTo(0, 0);
             f.qd.lineTo(3, 2);
         },
         4},
        {"setColorEntries",
         [&] {
             // Changing the colour table counts as one step.
             const ColorSpec e{0, RGBColor::white};
             f.qd.setColorEntries({&e, 1});
         },
         1},
        {"fillRect outside the clip", [&] { f.qd.fillRect(Rect(600, 0, 700, 10), Pattern::black); },
         0},
        {"empty fillRect", [&] { f.qd.fillRect(Rect(5, 5, 5, 10), Pattern::black); }, 0},
        {"invertRect outside the clip", [&] { f.qd.invertRect(Rect(0, -20, 10, -1)); }, 0},
        {"copyBits outside the clip",
         [&] { f.qd.copyBits(shape, Rect(0, 0, 16, 16), Rect(512, 0, 528, 16), Mode::srcOr); }, 0},
        {"copyBits from an empty rectangle",
         [&] { f.qd.copyBits(shape, Rect(0, 0, 0, 16), Rect(0, 0, 16, 16), Mode::srcOr); }, 0},
        {"line outside the clip",
         [&] {
             f.qd.moveTo(-10, -10);
             f.qd.lineTo(-3, -5);
         },
         0},
        {"oval outside the clip", [&] { f.qd.frameOval(Rect(600, 10, 620, 30)); }, 0},
    };
    // Counts are differences, so a case that draws nothing must leave the counter exactly where it
    // was.
    for (const Case& c : cases) {
        const int64_t before = f.generation();
        c.draw();
        EXPECT_EQ(f.generation() - before, c.steps) << c.name;
    }
    // Clipped by the clip region rather than by the screen.
    f.qd.thePort->clipRgn->rect = Rect(100, 100, 200, 200);
    const int64_t before = f.generation();
    f.qd.fillRect(Rect(0, 0, 100, 100), Pattern::black);
    EXPECT_EQ(f.generation(), before);
}

// ---- colour
// ----------------------------------------------------------------------------------------

TEST(QuickDrawColour, Color2IndexOnBothScreens) {
    // The black-and-white screen has white 0 and black 1. Grey 0x8000 lies 0x7FFF from white and
    // 0x8000 from black, so it goes to white. Grey 0x7FFF goes to black.
    Fixture bw(false), color(true);
    EXPECT_EQ(bw.qd.color2Index(RGBColor::white), 0);
    EXPECT_EQ(bw.qd.color2Index(RGBColor::black), 1);
    EXPECT_EQ(bw.qd.color2Index(RGBColor(0x8000, 0x8000, 0x8000)),
              0);  // nearer white by 1 unit each
    EXPECT_EQ(bw.qd.color2Index(RGBColor(0x7FFF, 0x7FFF, 0x7FFF)), 1);
    // On the colour screen white is 0 and black 15. A strong blue matches 6 and a strong red
    // matches 3.
    EXPECT_EQ(color.qd.color2Index(RGBColor::white), 0);
    EXPECT_EQ(color.qd.color2Index(RGBColor::black), 15);
    EXPECT_EQ(color.qd.color2Index(RGBColor(0, 0, 0xD000)), 6);
    EXPECT_EQ(color.qd.color2Index(RGBColor(0xDD00, 0x0800, 0x0600)), 3);
}

// The screen wipe asks for a new hue on every frame, so a long session meets every colour of the
// rainbow; the cache must not keep them all, and its answers must not change when it empties.
TEST(QuickDrawColour, TheCacheStaysBoundedOverALongSessionWithTheSameAnswers) {
    // fresh is a reference engine of its own. Every colour must get the same index from both,
    // while f's cache never grows past maxCachedColors.
    Fixture f(true), fresh(true);
    const RGBColor first(0xDD00, 0x0800, 0x0600);
    const int64_t firstAnswer = f.qd.color2Index(first);
    // Three times the cache limit of distinct colours, each channel masked to 16 bits, forces the
    // cache to drop entries many times over.
    for (int64_t i = 0; i < 3 * static_cast<int64_t>(QuickDraw::maxCachedColors); ++i) {
        const RGBColor c((i * 7919) & 0xFFFF, (i * 104729) & 0xFFFF, i & 0xFFFF);
        ASSERT_EQ(f.qd.color2Index(c), fresh.qd.color2Index(c)) << i;
        ASSERT_LE(f.qd.cachedColors(), QuickDraw::maxCachedColors) << i;
    }
    // By now the first colour has been pushed through the cache many times over. Matching it again
    // must still give the first answer.
    EXPECT_EQ(f.qd.color2Index(first), firstAnswer);
}

// Entries 4 (90, 0, 0) and 5 (110, 0, 0) are both 10 from (100, 0, 0). The tie goes to 4, the
// lower index.
TEST(QuickDrawColour, TiesGoToTheLowerIndexAndTheCacheFollowsTheTable) {
    Fixture f(true);
    // Entries 4 and 5 equally far from (100, 0, 0); entry 0 and the rest far away.
    std::vector<ColorSpec> entries;
    for (int64_t i = 0; i < 16; ++i) entries.push_back({i, RGBColor(60000, 60000, 60000)});
    entries[4].rgb = RGBColor(90, 0, 0);
    entries[5].rgb = RGBColor(110, 0, 0);
    f.qd.setColorEntries(entries);
    EXPECT_EQ(f.qd.color2Index(RGBColor(100, 0, 0)), 4);

    // A cached answer is dropped when the table changes.
    entries[4].rgb = RGBColor(60000, 0, 0);
    // Moving entry 4 far away makes 5 the nearest. Getting 5 shows that the earlier cached 4 was
    // not reused.
    f.qd.setColorEntries(entries);
    EXPECT_EQ(f.qd.color2Index(RGBColor(100, 0, 0)), 5);
}

// The black-and-white screen's table has two entries. Index -1 and index 2 are skipped, index 1 is
// written, entry 0 stays white, and the whole call costs one step.
TEST(QuickDrawColour, SetColorEntriesSkipsInvalidIndexes) {
    Fixture f(false);
    const std::vector<ColorSpec> entries{
        {-1, RGBColor(1, 1, 1)}, {1, RGBColor(2, 2, 2)}, {2, RGBColor(3, 3, 3)}};
    f.qd.setColorEntries(entries);
    ASSERT_EQ(f.screen->clut.size(), 2u);
    EXPECT_EQ(f.screen->clut[0], RGBColor::white);
    EXPECT_EQ(f.screen->clut[1], RGBColor(2, 2, 2));
    EXPECT_EQ(f.generation(), 1);
}

// The foreground colour is matched again at each fill, so changing fgColor between fills gives a
// new index: 8, then 1.
TEST(QuickDrawColour, ForegroundIsMatchedPerOperation) {
    Fixture f(true);
    f.qd.thePort->fgColor = RGBColor(0x1F00, 0xB700, 0x1400);  // near green, 8
    f.qd.fillRect(Rect(0, 0, 1, 1), Pattern::black);
    f.qd.thePort->fgColor = RGBColor(0xFC00, 0xF300, 0x0500);  // near yellow, 1
    f.qd.fillRect(Rect(1, 0, 2, 1), Pattern::black);
    EXPECT_EQ(f.at(0, 0), 8);
    EXPECT_EQ(f.at(1, 0), 1);
}

// ---- copyBits
// --------------------------------------------------------------------------------------

namespace {

// A 4 x 2 image: row 0 is 1010, row 1 is 0110.
BitMap smallShape() { return BitMap({0xA0, 0x60}, 0, 1, Rect(0, 0, 4, 2)); }

}  // namespace

// Each case lists the expected pixels for the shape's two rows. srcCopy writes fg where a bit is 1
// and bk where it is 0. srcOr writes fg only on 1 bits. srcXor turns 5 into 10. srcBic writes bk
// on 1 bits. Adding 4 inverts the source bits first.
TEST(QuickDrawCopyBits, ModesOnTheColourScreen) {
    // Destination pixels start at 5; fg 6, bk 12, invert 15.
    struct Case {
        int64_t mode;
        std::array<uint8_t, 4> row0, row1;
    };
    const Case cases[] = {
        {Mode::srcCopy, {6, 12, 6, 12}, {12, 6, 6, 12}},
        {Mode::srcOr, {6, 5, 6, 5}, {5, 6, 6, 5}},
        {Mode::srcXor, {10, 5, 10, 5}, {5, 10, 10, 5}},
        {Mode::srcBic, {12, 5, 12, 5}, {5, 12, 12, 5}},
        {Mode::srcCopy + 4, {12, 6, 12, 6}, {6, 12, 12, 6}},  // inverted source
        {Mode::srcOr + 4, {5, 6, 5, 6}, {6, 5, 5, 6}},
    };
    const BitMap src = smallShape();
    for (const Case& c : cases) {
        Fixture f(true);
        std::fill(f.screen->pixels.begin(), f.screen->pixels.end(), 5);
        f.qd.thePort->fgColor = Screen::standard16[6];
        f.qd.thePort->bkColor = Screen::standard16[12];
        f.qd.copyBits(src, Rect(0, 0, 4, 2), Rect(20, 10, 24, 12), c.mode);
        for (int64_t h = 0; h < 4; ++h) {
            EXPECT_EQ(f.at(20 + h, 10), c.row0[static_cast<size_t>(h)])
                << "mode " << c.mode << " h " << h;
            EXPECT_EQ(f.at(20 + h, 11), c.row1[static_cast<size_t>(h)])
                << "mode " << c.mode << " h " << h;
        }
        // The pixels just right of and just below the 4 x 2 destination must keep 5.
        EXPECT_EQ(f.at(24, 10), 5);
        EXPECT_EQ(f.at(20, 12), 5);
    }
}

// Byte 0 sets row 0 columns 0 and 7, and byte 31 sets row 15 columns 8 to 15. Xoring the same
// image twice must restore the gray background exactly.
TEST(QuickDrawCopyBits, XorTwiceRestoresAndClipCuts) {
    Fixture f(false);
    const auto shape = bitmap(16, 0);
    shape->bytes[0] = 0x81;
    shape->bytes[31] = 0xFF;
    f.qd.fillRect(Rect(0, 0, 20, 20), Pattern::ltGray);
    const auto before = f.screen->pixels;
    f.qd.copyBits(shape, Rect(0, 0, 16, 16), Rect(2, 3, 18, 19), Mode::srcXor);
    EXPECT_NE(f.screen->pixels, before);
    f.qd.copyBits(shape, Rect(0, 0, 16, 16), Rect(2, 3, 18, 19), Mode::srcXor);
    EXPECT_EQ(f.screen->pixels, before);

    Fixture g(false);
    // Clipping to h below 10 keeps row 0's column 7 (h 9) but cuts all of row 15's bits, which
    // land at h 10 to 17.
    g.qd.thePort->clipRgn->rect = Rect(0, 0, 10, 342);
    g.qd.copyBits(shape, Rect(0, 0, 16, 16), Rect(2, 3, 18, 19), Mode::srcOr);
    // Row 0's bits at columns 0 and 7 land at h 2 and 9; row 15's (columns 8 to 15) are cut.
    EXPECT_EQ(g.inked(), (std::set<std::pair<int64_t, int64_t>>{{3, 2}, {3, 9}}));
}

// Each destination pixel takes the source pixel at its offset times the source size divided by the
// destination size, truncated.
TEST(QuickDrawCopyBits, StretchAndShrink) {
    const BitMap src = smallShape();
    {  // doubled: each source pixel becomes a 2 x 2 block
        Fixture f(false);
        f.qd.copyBits(src, Rect(0, 0, 4, 2), Rect(0, 0, 8, 4), Mode::srcCopy);
        // Row 0, 1010, doubles to 11001100. Row 1, 0110, doubles to 00111100.
        const char* want[] = {"11001100", "11001100", "00111100", "00111100"};
        for (int64_t v = 0; v < 4; ++v)
            for (int64_t h = 0; h < 8; ++h)
                EXPECT_EQ(f.at(h, v), want[v][h] - '0') << h << "," << v;
    }
    {  // halved horizontally: columns 0 and 2 of each row, by truncating division
        Fixture f(false);
        f.qd.copyBits(src, Rect(0, 0, 4, 2), Rect(0, 0, 2, 2), Mode::srcCopy);
        EXPECT_EQ(f.at(0, 0), 1);
        EXPECT_EQ(f.at(1, 0), 1);
        EXPECT_EQ(f.at(0, 1), 0);
        EXPECT_EQ(f.at(1, 1), 1);
    }
    {  // 3 source columns onto 5: 0,0,1,1,2 -> bits 1,1,0,0,1
        Fixture f(false);
        // Source columns for h 0..4 are h * 3 / 5 = 0, 0, 1, 1, 2, which pick bits 1, 1, 0, 0, 1
        // of 101.
        f.qd.copyBits(src, Rect(0, 0, 3, 1), Rect(0, 0, 5, 1), Mode::srcCopy);
        const uint8_t want[] = {1, 1, 0, 0, 1};
        for (int64_t h = 0; h < 5; ++h) EXPECT_EQ(f.at(h, 0), want[h]) << h;
    }
    {  // a source rectangle that is a part of the image, shifted
        Fixture f(false);
        // Source (1, 1, 3, 2) is row 1 columns 1 and 2 of 0110, both 1, placed at (100, 50) and
        // (101, 50).
        f.qd.copyBits(src, Rect(1, 1, 3, 2), Rect(100, 50, 102, 51), Mode::srcCopy);
        EXPECT_EQ(f.at(100, 50), 1);
        EXPECT_EQ(f.at(101, 50), 1);
        EXPECT_EQ(f.inked().size(), 2u);
    }
}

TEST(QuickDrawCopyBits, SourceOutsideTheImageReadsAsPaper) {
    // The source rectangle starts above-left of the image and runs past its bytes; only the
    // image's own 1 bits reach the screen.
    Fixture f(false);
    // The source is 12 x 4 onto 12 x 4, so 1:1 but offset by (2, 1). The image's single row of
    // eight 1 bits lands at h 2 to 9 on v 1, and everything outside the image reads as 0.
    const BitMap src({0xFF}, 0, 1, Rect(0, 0, 8, 1));
    f.qd.copyBits(src, Rect(-2, -1, 10, 3), Rect(0, 0, 12, 4), Mode::srcCopy);
    EXPECT_EQ(f.inked(), rectPixels(Rect(2, 1, 10, 2)));
}

// A colour port drawing into a bitmap still works 1 bit at a time. The destination rows start at
// 00001111.
TEST(QuickDrawCopyBits, IntoAOneBitBitmap) {
    Fixture f(true);
    const auto dst = bitmap(2, 0x0F);
    f.qd.setPortBits(dst);
    f.qd.copyBits(smallShape(), Rect(0, 0, 4, 2), Rect(2, 0, 6, 2), Mode::srcXor);
    // row 0: 00001111 ^ 00101000, row 1: 00001111 ^ 00011000
    EXPECT_EQ(dst->bytes, (std::vector<uint8_t>{0x27, 0x0F, 0x17, 0x0F}));
    // srcBic at h 4 clears row 0's bits 00001010 from 0x27, giving 0x25, and row 1's bits 00000110
    // from 0x17, giving 0x11.
    f.qd.copyBits(smallShape(), Rect(0, 0, 4, 2), Rect(4, 0, 8, 2), Mode::srcBic);
    EXPECT_EQ(dst->bytes[0], 0x25);
    EXPECT_EQ(dst->bytes[2], 0x11);
}

// ---- lines
// --------------------------------------------------------------------------------------------

TEST(QuickDrawLines, PointLists) {
    // linePoints includes both ends and steps one unit along the longer axis. Where the two axes
    // are equal, as in the (5, 5) to (2, 2) case, the horizontal axis leads.
    struct Case {
        Point from, to;
        std::vector<Point> want;
    };
    const Case cases[] = {
        {Point(0, 0),
         Point(4, 2),
         {Point(0, 0), Point(1, 1), Point(2, 1), Point(3, 2), Point(4, 2)}},
        {Point(0, 0), Point(-2, 3), {Point(0, 0), Point(-1, 1), Point(-1, 2), Point(-2, 3)}},
        {Point(0, 0),
         Point(4, -2),
         {Point(0, 0), Point(1, -1), Point(2, -1), Point(3, -2), Point(4, -2)}},
        {Point(5, 5),
         Point(2, 2),
         {Point(5, 5), Point(4, 4), Point(3, 3), Point(2, 2)}},  // tie: horizontal-major
        {Point(1, 1), Point(1, 1), {Point(1, 1)}},
        {Point(0, 0), Point(1, 3), {Point(0, 0), Point(0, 1), Point(1, 2), Point(1, 3)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickDraw::linePoints(c.from, c.to), c.want) << c.to.h << "," << c.to.v;
}

// Pixels follow linePoints from (0, 0) to (4, 2), shifted by (10, 10), in (v, h) order.
TEST(QuickDrawLines, DiagonalWithTheUnitPen) {
    Fixture f(false);
    f.qd.moveTo(10, 10);
    f.qd.lineTo(14, 12);
    EXPECT_EQ(f.inked(), (std::set<std::pair<int64_t, int64_t>>{
                             {10, 10}, {11, 11}, {11, 12}, {12, 13}, {12, 14}}));
    EXPECT_EQ(f.qd.thePort->pnLoc, Point(14, 12));
    // line moves by an offset from the current pen location rather than to a point, so this runs
    // from (14, 12) back to (10, 12).
    f.qd.line(-4, 0);  // back along the row at v 12
    EXPECT_EQ(f.qd.thePort->pnLoc, Point(10, 12));
    EXPECT_EQ(f.at(10, 12), 1);
    EXPECT_EQ(f.at(11, 12), 1);
}

// A straight line paints one rectangle from the lesser end to the greater end plus the pen size.
// Here that is h 10 to 22 (20 + 3) and v 5 to 6 (5 + 2).
TEST(QuickDrawLines, StraightLinesAreOnePenRectangle) {
    Fixture f(false);
    f.qd.thePort->pnSize = Point(3, 2);  // 3 wide, 2 high
    f.qd.moveTo(20, 5);
    f.qd.lineTo(10, 5);
    EXPECT_EQ(f.inked(), rectPixels(Rect(10, 5, 23, 7)));

    Fixture g(false);
    g.qd.thePort->pnSize = Point(2, 1);
    g.qd.moveTo(4, 2);
    g.qd.lineTo(4, 6);
    g.qd.moveTo(30, 30);
    // The pen is 2 wide and 1 high, so the single point inks (30, 30) and (31, 30), which appear
    // as the pairs {30, 30} and {30, 31}.
    g.qd.lineTo(30, 30);  // a single point is the pen itself
    auto want = rectPixels(Rect(4, 2, 6, 7));
    want.insert({30, 30});
    want.insert({30, 31});
    EXPECT_EQ(g.inked(), want);
}

TEST(QuickDrawLines, EmptyPenMovesButDrawsNothing) {
    // A pen with a zero or negative dimension paints nothing and costs no step, but each lineTo
    // still updates pnLoc.
    for (const Point pen : {Point(0, 1), Point(1, 0), Point(-2, 3)}) {
        Fixture f(false);
        f.qd.thePort->pnSize = pen;
        f.qd.moveTo(1, 1);
        f.qd.lineTo(20, 9);
        f.qd.lineTo(20, 30);
        EXPECT_EQ(f.qd.thePort->pnLoc, Point(20, 30));
        EXPECT_TRUE(f.inked().empty());
        EXPECT_EQ(f.generation(), 0);
    }
}

// Neighbouring 3 x 3 pen placements overlap. Xor would cancel pixels covered twice, so an exact
// match with the union shows that each pixel is painted once.
TEST(QuickDrawLines, XorDiagonalInvertsEachPixelOnce) {
    Fixture f(false);
    f.qd.thePort->pnSize = Point(3, 3);
    f.qd.thePort->pnMode = Mode::patXor;
    f.qd.moveTo(10, 10);
    f.qd.lineTo(17, 13);
    std::set<std::pair<int64_t, int64_t>> want;
    for (const Point& p : QuickDraw::linePoints(Point(10, 10), Point(17, 13)))
        for (int64_t dy = 0; dy < 3; ++dy)
            for (int64_t dx = 0; dx < 3; ++dx) want.insert({p.v + dy, p.h + dx});
    EXPECT_EQ(f.inked(), want);
    // The counter rises once for each pixel painted, so it equals the size of the union.
    EXPECT_EQ(f.generation(), static_cast<int64_t>(want.size()));
}

TEST(QuickDrawLines, PenPatternAndColourPattern) {
    Fixture f(true);
    // Gray's 1 bits lie on even columns of even rows and odd columns of odd rows, so a 45-degree
    // line from (0, 0) lies wholly on 1 bits.
    f.qd.thePort->pnPat = Pattern::gray;  // only even columns on even rows, odd on odd
    f.qd.moveTo(0, 0);
    f.qd.lineTo(3, 3);
    EXPECT_EQ(f.at(0, 0), 15);
    EXPECT_EQ(f.at(1, 1), 15);
    f.qd.moveTo(1, 0);
    // The line from (1, 0) lies wholly on 0 bits, so patCopy writes the white background and (1,
    // 0) stays 0.
    f.qd.lineTo(4, 3);  // all on the pattern's 0 bits: copy paints bk
    f.qd.thePort->pnPixPat = std::make_shared<PixPat>(7);
    // With a colour pattern set, patBic still writes its index 7. Xoring the same line again then
    // turns 7 into 0.
    f.qd.thePort->pnMode = Mode::patBic;  // pen pixels give x in every mode but xor
    f.qd.moveTo(0, 10);
    f.qd.lineTo(2, 12);
    EXPECT_EQ(f.at(1, 0), 0);
    EXPECT_EQ(f.at(1, 11), 7);
    f.qd.thePort->pnMode = Mode::patXor;
    f.qd.moveTo(0, 10);
    f.qd.lineTo(2, 12);
    EXPECT_EQ(f.at(1, 11), 0);
}

// ---- ovals
// --------------------------------------------------------------------------------------------

TEST(QuickDrawOvals, Spans) {
    using Spans = std::map<int64_t, std::pair<int64_t, int64_t>>;
    // ovalSpans maps each row to a span [left, right), with right left out. A rectangle with no
    // width, or one whose corners are reversed, gives no rows at all.
    struct Case {
        Rect r;
        Spans want;
    };
    const Case cases[] = {
        {Rect(0, 0, 10, 10),
         {{0, {3, 7}},
          {1, {1, 9}},
          {2, {1, 9}},
          {3, {0, 10}},
          {4, {0, 10}},
          {5, {0, 10}},
          {6, {0, 10}},
          {7, {1, 9}},
          {8, {1, 9}},
          {9, {3, 7}}}},
        {Rect(0, 0, 5, 3), {{0, {1, 4}}, {1, {0, 5}}, {2, {1, 4}}}},
        {Rect(7, 4, 8, 5), {{4, {7, 8}}}},
        {Rect(0, 0, 0, 5), {}},
        {Rect(3, 3, 1, 1), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickDraw::ovalSpans(c.r), c.want) << c.r.right << "x" << c.r.bottom;
}

// With the unit pen, the outline is the oval minus the oval inset by 1 on every side. So the
// centre (5, 5) stays empty while row 0's first pixel (0, 3) is inked.
TEST(QuickDrawOvals, OutlineAndFilledWithALargePen) {
    Fixture f(false);
    f.qd.frameOval(Rect(0, 0, 10, 10));
    std::set<std::pair<int64_t, int64_t>> outline;
    const auto outer = QuickDraw::ovalSpans(Rect(0, 0, 10, 10));
    const auto inner = QuickDraw::ovalSpans(Rect(1, 1, 9, 9));
    for (const auto& [y, s] : outer)
        for (int64_t x = s.first; x < s.second; ++x) {
            const auto hole = inner.find(y);
            if (hole == inner.end() || x < hole->second.first || x >= hole->second.second)
                outline.insert({y, x});
        }
    EXPECT_EQ(f.inked(), outline);
    EXPECT_FALSE(outline.count({5, 5}));
    EXPECT_TRUE(outline.count({0, 3}));

    // A pen of half the oval's size leaves no inner oval: the whole oval is drawn, in xor too.
    Fixture g(false);
    // A 5 x 5 pen insets the 10 x 10 oval to nothing, so every outer span is painted. Under xor,
    // any pixel painted twice would vanish.
    g.qd.thePort->pnSize = Point(5, 5);
    g.qd.thePort->pnMode = Mode::patXor;
    g.qd.frameOval(Rect(0, 0, 10, 10));
    std::set<std::pair<int64_t, int64_t>> filled;
    for (const auto& [y, s] : outer)
        for (int64_t x = s.first; x < s.second; ++x) filled.insert({y, x});
    EXPECT_EQ(g.inked(), filled);
}
