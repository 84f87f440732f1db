// Pictures: unpackBits, reading both picture versions, and playback into a port (placement,
// clipping, port restoration, text, lines, rectangles, 1-bit and 8-bit images). Pictures are
// built byte by byte below; text uses the tiny font tests/data/fonts/tiny-ab.font ("A", "B"
// with a descender, and a box for every other character; ascent 4, descent 2).

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Draw/Fonts.h"
#include "Draw/Picture.h"
#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Rows = std::vector<std::string>;

// ---- fixtures -------------------------------------------------------------------------------

// Builds a picture: the size word, the frame, the version header, then opcodes and operands.
struct PictBuilder {
    Bytes bytes;
    int version;

    // version 0 means version 1 without a version opcode.
    PictBuilder(int version, Rect frame) : version(version) {
        word(0);
        rect(frame);
        if (version == 1) word(0x1101);
        if (version == 2) {
            word(0x0011);
            word(0x02FF);
        }
    }
    PictBuilder& byte(int64_t b) {
        bytes.push_back(static_cast<uint8_t>(b & 0xFF));
        return *this;
    }
    PictBuilder& word(int64_t w) { return byte(w >> 8).byte(w); }
    PictBuilder& op(int64_t opcode) {
        if (version != 2) return byte(opcode);
        if (bytes.size() % 2) byte(0);
        return word(opcode);
    }
    PictBuilder& point(int64_t h, int64_t v) { return word(v).word(h); }
    PictBuilder& rect(const Rect& r) {
        return word(r.top).word(r.left).word(r.bottom).word(r.right);
    }
    PictBuilder& text(const std::string& s) {
        byte(static_cast<int64_t>(s.size()));
        for (char c : s) byte(static_cast<uint8_t>(c));
        return *this;
    }
    PictBuilder& raw(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // A 1-bit image, not packed (0x90): rows of rowBytes bytes.
    PictBuilder& bitsRect(int64_t rowBytes, Rect bounds, Rect src, Rect dst, int64_t mode,
                          const Bytes& rows) {
        return op(0x90).word(rowBytes).rect(bounds).rect(src).rect(dst).word(mode).raw(rows);
    }
    Bytes end() {
        op(0xFF);
        return bytes;
    }
};

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << path;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The screen's pixels inside `area`, one character per index (0-9, then a-f).
Rows pixels(Screen& screen, const Rect& area) {
    Rows rows;
    for (int64_t v = area.top; v < area.bottom; ++v) {
        std::string row;
        for (int64_t h = area.left; h < area.right; ++h)
            row += "0123456789abcdef"[screen.value(h, v) & 15];
        rows.push_back(row);
    }
    return rows;
}

class Playback : public ::testing::Test {
protected:
    std::shared_ptr<Screen> screen = std::make_shared<Screen>(true);
    QuickDraw qd{screen};
    void SetUp() override {
        auto fonts = std::make_shared<FontManager>(FontManager::Install::none);
        ASSERT_TRUE(fonts->add(0, 12, readFile(VORLAN_TEST_DATA "/fonts/tiny-ab.font")).ok());
        qd.fonts = fonts;
    }
};

// ---- unpackBits -----------------------------------------------------------------------------

TEST(UnpackBits, RunsLiteralsCutsAndPads) {
    struct Case {
        const char* name;
        Bytes data;
        int64_t start, length;
        Bytes out;
    };
    const std::vector<Case> cases = {
        {"run", {0xFE, 0xAA}, 0, 3, {0xAA, 0xAA, 0xAA}},
        {"literal", {0x02, 0x01, 0x02, 0x03}, 0, 3, {0x01, 0x02, 0x03}},
        {"run overshooting the length is cut", {0x81, 0x07}, 0, 2, {0x07, 0x07}},
        {"literal overshooting the length is cut", {0x03, 1, 2, 3, 4}, 0, 2, {1, 2}},
        {"short source is padded", {0x01, 0x05}, 0, 4, {0x05, 0x00, 0x00, 0x00}},
        {"literal cut off by the data's end", {0x05, 0x01, 0x02}, 0, 4, {0x01, 0x02, 0x00, 0x00}},
        {"run with its byte missing", {0xFE}, 0, 2, {0x00, 0x00}},
        {"0x80 is skipped", {0x80, 0x00, 0x09}, 0, 1, {0x09}},
        {"starts at the given position", {0xFF, 0x00, 0x04}, 1, 1, {0x04}},
        {"runs and literals mixed",
         {0xFF, 0x11, 0x01, 0x22, 0x33, 0xFE, 0x44},
         0,
         7,
         {0x11, 0x11, 0x22, 0x33, 0x44, 0x44, 0x44}},
        {"start past the data", {0x00, 0x01}, 5, 2, {0x00, 0x00}},
        {"nothing wanted", {0x00, 0x01}, 0, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(unpackBits(c.data, c.start, c.length), c.out) << c.name;
}

// ---- reading --------------------------------------------------------------------------------

TEST(PictureParse, VersionsDecideWhereOpcodesStart) {
    const Rect frame(0, 0, 40, 30);
    // Version 1 without a version opcode: opcodes from offset 10.
    auto bare = Picture::parse(PictBuilder(0, frame).op(0x31).rect(Rect(1, 2, 3, 4)).end());
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare.value().version, 1);
    EXPECT_EQ(bare.value().frame, frame);
    ASSERT_EQ(bare.value().ops.size(), 1u);
    EXPECT_EQ(bare.value().ops[0].offset, 10);
    EXPECT_EQ(bare.value().ops[0].rect, Rect(1, 2, 3, 4));
    EXPECT_EQ(bare.value().end, Picture::End::endPic);

    auto v1 = Picture::parse(PictBuilder(1, frame).op(0x31).rect(Rect(1, 2, 3, 4)).end());
    ASSERT_TRUE(v1.ok());
    ASSERT_EQ(v1.value().ops.size(), 1u);
    EXPECT_EQ(v1.value().ops[0].offset, 12);

    auto v2 = Picture::parse(PictBuilder(2, frame).op(0x31).rect(Rect(1, 2, 3, 4)).end());
    ASSERT_TRUE(v2.ok());
    EXPECT_EQ(v2.value().version, 2);
    ASSERT_EQ(v2.value().ops.size(), 1u);
    EXPECT_EQ(v2.value().ops[0].offset, 14);
}

TEST(PictureParse, Version2SkipsThePadByteAfterOddTextAndTheHeaderOp) {
    PictBuilder p(2, Rect(0, 0, 40, 30));
    p.op(0x0C00).raw(Bytes(24, 0xEE));
    p.op(0x29).byte(5).text("ABA");  // 2 + 1 + 1 + 3 bytes: a pad byte follows
    p.op(0x04).byte(1).byte(0);      // TxFace with its pad byte
    p.op(0x31).rect(Rect(1, 2, 3, 4));
    auto pic = Picture::parse(p.end());
    ASSERT_TRUE(pic.ok());
    const auto& ops = pic.value().ops;
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].opcode, 0x29);
    EXPECT_EQ(ops[0].dh, 5);
    EXPECT_EQ(ops[0].text, "ABA");
    EXPECT_EQ(ops[1].opcode, 0x04);
    EXPECT_EQ(ops[1].value, 1);
    EXPECT_EQ(ops[2].opcode, 0x31);
    EXPECT_EQ(ops[2].offset % 2, 0);
    EXPECT_EQ(ops[2].rect, Rect(1, 2, 3, 4));
    EXPECT_EQ(pic.value().end, Picture::End::endPic);
}

TEST(PictureParse, StopsAtUnknownOpcodesMalformedOperandsAndTheDataEnd) {
    const Rect frame(0, 0, 40, 30);
    struct Case {
        const char* name;
        Bytes data;
        Picture::End end;
        size_t ops;
    };
    PictBuilder fontName(1, frame);
    fontName.op(0x31)
        .rect(Rect(1, 2, 3, 4))
        .op(0x2C)
        .word(8)
        .word(2)
        .text("Geneva")
        .op(0x31)
        .rect(Rect(1, 2, 3, 4));
    PictBuilder oval(1, frame);
    oval.op(0x51).rect(Rect(1, 2, 3, 4));
    PictBuilder cutRect(1, frame);
    cutRect.op(0x31).rect(Rect(1, 2, 3, 4)).op(0x30).word(1).word(2);
    PictBuilder cutText(1, frame);
    cutText.op(0x28).point(1, 1).byte(5).byte('A');
    PictBuilder tinyRegion(1, frame);
    tinyRegion.op(0x01).word(4).rect(Rect(0, 0, 10, 10));
    PictBuilder hugeImage(1, frame);
    hugeImage.op(0x98)
        .word(0x3FFF)
        .rect(Rect(0, 0, 8, 30000))
        .rect(Rect(0, 0, 8, 8))
        .rect(Rect(0, 0, 8, 8))
        .word(0);
    PictBuilder cutImage(1, frame);
    cutImage.bitsRect(2, Rect(0, 0, 16, 4), Rect(0, 0, 16, 4), Rect(0, 0, 16, 4), 0,
                      Bytes(7, 0xFF));
    PictBuilder cutColourTable(1, frame);
    cutColourTable.op(0x98)
        .word(0x8000 | 8)
        .rect(Rect(0, 0, 8, 1))
        .raw(Bytes(36, 0))
        .raw(Bytes(6, 0))
        .word(3)
        .raw(Bytes(16, 0));
    PictBuilder noEnd(1, frame);
    noEnd.op(0x31).rect(Rect(1, 2, 3, 4));
    const std::vector<Case> cases = {
        {"font name opcode 0x2C", fontName.end(), Picture::End::unknownOpcode, 1},
        {"oval", oval.end(), Picture::End::unknownOpcode, 0},
        {"rectangle cut off", cutRect.bytes, Picture::End::malformed, 1},
        {"text cut off", cutText.bytes, Picture::End::malformed, 0},
        {"region shorter than its header", tinyRegion.end(), Picture::End::malformed, 0},
        {"image over the size limit", hugeImage.end(), Picture::End::malformed, 0},
        {"image rows cut off", cutImage.bytes, Picture::End::malformed, 0},
        {"colour table cut off", cutColourTable.bytes, Picture::End::malformed, 0},
        {"no end opcode", noEnd.bytes, Picture::End::endOfData, 1},
    };
    for (const Case& c : cases) {
        auto pic = Picture::parse(c.data);
        ASSERT_TRUE(pic.ok()) << c.name;
        EXPECT_EQ(pic.value().end, c.end) << c.name;
        EXPECT_EQ(pic.value().ops.size(), c.ops) << c.name;
    }
    EXPECT_EQ(Picture::parse(fontName.bytes).value().endOffset, 12 + 9);
}

TEST(PictureParse, PicturesShorterThan12BytesAreRefused) {
    for (size_t n : {0, 9, 11}) {
        auto pic = Picture::parse(Bytes(n, 0));
        ASSERT_FALSE(pic.ok()) << n;
        EXPECT_EQ(pic.error(), "picture shorter than 12 bytes");
    }
    EXPECT_TRUE(Picture::parse(Bytes(12, 0)).ok());
}

TEST(PictureParse, ClassicColourConstants) {
    EXPECT_EQ(classicColor(205), RGBColor(0xDD6B, 0x08C2, 0x06A2));
    EXPECT_EQ(classicColor(33), RGBColor::black);
    EXPECT_EQ(classicColor(30), RGBColor::white);
    EXPECT_EQ(classicColor(409), RGBColor(0, 0, 0xD400));
    EXPECT_EQ(classicColor(12345), RGBColor::black);
    auto pic = Picture::parse(PictBuilder(1, Rect(0, 0, 1, 1)).op(0x0E).word(0).word(205).end());
    ASSERT_EQ(pic.value().ops.size(), 1u);
    EXPECT_EQ(pic.value().ops[0].color, RGBColor(0xDD6B, 0x08C2, 0x06A2));
}

TEST(PictureParse, PixelMapHeaderColourTableAndPackedRows) {
    // An 8-bit pixel map, 8 bytes a row, 2 rows, packed; the table keyed by position.
    PictBuilder p(1, Rect(0, 0, 8, 2));
    p.op(0x98).word(0x8000 | 8).rect(Rect(0, 0, 8, 2));
    p.word(0).word(0).word(0).word(0).raw(
        Bytes(8, 0));                         // version, pack type, pack size, resolutions
    p.word(0).word(8).word(1).word(8);        // pixel type, size, component count, size 8
    p.raw(Bytes(12, 0));                      // plane bytes, table, reserved
    p.raw(Bytes(4, 0)).word(0x8000).word(1);  // seed, flags (by position), 2 entries
    p.word(77).word(0xFFFF).word(0).word(0);  // entry 0: red (its stored value 77 ignored)
    p.word(77).word(0).word(0).word(0xFFFF);  // entry 1: blue
    p.rect(Rect(0, 0, 8, 2)).rect(Rect(3, 4, 11, 6)).word(0x0164);
    p.byte(2).byte(0xF9).byte(0x01);                        // row 0: eight 1s
    p.byte(4).byte(0x00).byte(0x00).byte(0xFA).byte(0x01);  // row 1: one 0, then seven 1s
    auto pic = Picture::parse(p.end());
    ASSERT_TRUE(pic.ok());
    ASSERT_EQ(pic.value().ops.size(), 1u);
    const PictureImage& image = *pic.value().ops[0].image;
    EXPECT_TRUE(image.isPixMap);
    EXPECT_EQ(image.rowLength, 8);
    EXPECT_EQ(image.componentSize, 8);
    EXPECT_EQ(image.colors.size(), 2u);
    EXPECT_EQ(image.colors.at(0), RGBColor(0xFFFF, 0, 0));
    EXPECT_EQ(image.colors.at(1), RGBColor(0, 0, 0xFFFF));
    EXPECT_EQ(image.dstRect, Rect(3, 4, 11, 6));
    EXPECT_EQ(image.mode, 0x64);
    EXPECT_EQ(image.data, (Bytes{1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(pic.value().end, Picture::End::endPic);
}

// ---- playback -------------------------------------------------------------------------------

TEST_F(Playback, TheWholePictureMovesWithTheDestination) {
    // Every kind of drawing at once; drawn at its frame and 37 right, 23 down, the second
    // screen must be the first shifted.
    PictBuilder p(1, Rect(10, 20, 60, 50));
    p.op(0x31).rect(Rect(12, 22, 16, 25));   // paintRect
    p.op(0x20).point(20, 30).point(28, 34);  // diagonal line
    p.op(0x28).point(30, 40).text("AB");     // LongText
    p.bitsRect(1, Rect(0, 0, 8, 2), Rect(0, 0, 8, 2), Rect(40, 24, 48, 26), 0, {0xA5, 0x3C});
    const Bytes pic = p.end();

    qd.drawPicture(pic, Rect(10, 20, 60, 50));
    const Rows atFrame = pixels(*screen, Rect(10, 20, 60, 50));
    auto moved = std::make_shared<Screen>(true);
    QuickDraw qd2(moved);
    qd2.fonts = qd.fonts;
    qd2.drawPicture(pic, Rect(47, 43, 0, 0));  // bottom and right are not used
    EXPECT_EQ(pixels(*moved, Rect(47, 43, 97, 73)), atFrame);

    // And the frame-placed drawing is where the opcodes say.
    EXPECT_EQ(screen->value(12, 22), 15);
    EXPECT_EQ(screen->value(15, 24), 15);
    EXPECT_EQ(screen->value(16, 24), 0);
    EXPECT_EQ(screen->value(28, 34), 15);
    EXPECT_EQ(pixels(*screen, Rect(40, 24, 48, 26)), (Rows{"f0f00f0f", "00ffff00"}));
    EXPECT_EQ(screen->value(31, 36), 15);  // the apex of "A" at (30, 40): row 36, column 31
}

TEST_F(Playback, BitImagesCopyPixelForPixelOrStretchAndPackedRowsUnpack) {
    // A packed 1-bit image of 64 columns (rows of 8 bytes are packed) drawn 1:1 in xor, then a
    // plain 2 x 2 image stretched to 4 x 4.
    PictBuilder p(1, Rect(0, 0, 100, 100));
    p.op(0x98)
        .word(8)
        .rect(Rect(0, 0, 64, 2))
        .rect(Rect(0, 0, 64, 2))
        .rect(Rect(10, 10, 74, 12))
        .word(Mode::srcXor);
    p.byte(2).byte(0xF9).byte(0x80);                        // row 0: 0x80 eight times
    p.byte(4).byte(0x00).byte(0x00).byte(0xFA).byte(0x01);  // row 1: 0x00, then seven 0x01
    p.bitsRect(1, Rect(0, 0, 8, 2), Rect(0, 0, 2, 2), Rect(20, 20, 24, 24), Mode::srcCopy,
               {0x80, 0x40});
    qd.fillRect(Rect(8, 10, 16, 12), Pattern::black);
    qd.drawPicture(p.end(), Rect(0, 0, 100, 100));
    EXPECT_EQ(pixels(*screen, Rect(8, 10, 26, 12)),
              (Rows{"ff0fffff00f0000000", "ffffffff000000000f"}));
    EXPECT_EQ(screen->value(73, 11), 15);  // the last byte's last bit
    EXPECT_EQ(pixels(*screen, Rect(20, 20, 24, 24)), (Rows{"ff00", "ff00", "00ff", "00ff"}));
}

TEST_F(Playback, ClipCannotWidenAndIsRestoredIntoTheSameRegion) {
    const auto region = qd.thePort->clipRgn;
    region->rect = Rect(10, 10, 30, 30);
    PictBuilder p(1, Rect(0, 0, 100, 100));
    p.op(0x01).word(10).rect(Rect(0, 0, 100, 100));  // wider than the entry clip
    p.op(0x31).rect(Rect(0, 0, 50, 50));
    p.op(0x01).word(10).rect(Rect(20, 20, 25, 25));  // narrower: taken (against the entry clip)
    p.op(0x33).rect(Rect(0, 0, 50, 50));             // invertRect
    qd.drawPicture(p.end(), Rect(0, 0, 100, 100));
    EXPECT_EQ(screen->value(9, 10), 0);
    EXPECT_EQ(screen->value(10, 10), 15);
    EXPECT_EQ(screen->value(29, 29), 15);
    EXPECT_EQ(screen->value(30, 29), 0);
    EXPECT_EQ(screen->value(20, 20), 0);  // inverted back to white
    EXPECT_EQ(screen->value(19, 20), 15);
    EXPECT_EQ(qd.thePort->clipRgn, region);
    EXPECT_EQ(region->rect, Rect(10, 10, 30, 30));
}

TEST_F(Playback, ThePortIsResetForPlaybackAndRestoredAfterwardsEvenWhenMalformed) {
    GrafPort& port = *qd.thePort;
    port.pnLoc = Point(7, 8);
    port.pnSize = Point(5, 5);
    port.pnMode = Mode::patXor;
    port.pnPat = Pattern::gray;
    port.pnPixPat = std::make_shared<PixPat>(4);
    port.bkPat = Pattern::ltGray;
    port.txFont = 3;
    port.txFace = Style::bold;
    port.txMode = Mode::srcBic;
    port.txSize = 9;
    port.fgColor = RGBColor(1, 2, 3);
    port.bkColor = RGBColor(4, 5, 6);
    const PortState before(port);

    PictBuilder p(1, Rect(0, 0, 100, 100));
    p.op(0x30).rect(Rect(10, 10, 20, 20));  // framed with the playback pen: 1 x 1, black, copy
    p.op(0x07)
        .point(3, 3)
        .op(0x08)
        .word(Mode::patOr)
        .op(0x09)
        .raw(Bytes(8, 0x55))
        .op(0x02)
        .raw(Bytes(8, 0x11));
    p.op(0x03)
        .word(2)
        .op(0x04)
        .byte(8)
        .op(0x05)
        .word(0)
        .op(0x0D)
        .word(24)
        .op(0x1A)
        .word(9)
        .word(9)
        .word(9);
    p.op(0x1B).word(8).word(8).word(8).op(0x01).word(10).rect(Rect(0, 0, 5, 5));
    p.op(0x30).word(1);  // cut off
    qd.drawPicture(p.bytes, Rect(0, 0, 100, 100));

    EXPECT_EQ(pixels(*screen, Rect(10, 10, 13, 13)), (Rows{"fff", "f00", "f00"}));
    const PortState after(port);
    EXPECT_EQ(after.pnLoc, before.pnLoc);
    EXPECT_EQ(after.pnSize, before.pnSize);
    EXPECT_EQ(after.pnMode, before.pnMode);
    EXPECT_EQ(after.pnPat, before.pnPat);
    EXPECT_EQ(after.pnPixPat, before.pnPixPat);
    EXPECT_EQ(after.bkPat, before.bkPat);
    EXPECT_EQ(after.txFont, before.txFont);
    EXPECT_EQ(after.txFace, before.txFace);
    EXPECT_EQ(after.txMode, before.txMode);
    EXPECT_EQ(after.txSize, before.txSize);
    EXPECT_EQ(after.fg, before.fg);
    EXPECT_EQ(after.bk, before.bk);
    EXPECT_EQ(after.clip, before.clip);

    // A picture too short to read still leaves the port as it was.
    qd.drawPicture(Bytes(5, 0xFF), Rect(0, 0, 10, 10));
    EXPECT_EQ(PortState(port).pnSize, before.pnSize);
    EXPECT_EQ(PortState(port).txFont, before.txFont);
}

TEST_F(Playback, ForegroundColourConstantsAndRGB) {
    PictBuilder p(1, Rect(0, 0, 100, 100));
    p.op(0x0E).word(0).word(205).op(0x31).rect(Rect(0, 0, 2, 2));             // red: index 3
    p.op(0x0E).word(0).word(33).op(0x31).rect(Rect(2, 0, 4, 2));              // black: index 15
    p.op(0x1A).word(0).word(0).word(0xD400).op(0x31).rect(Rect(4, 0, 6, 2));  // blue: index 6
    p.op(0x0F).word(0).word(69).op(0x32).rect(Rect(6, 0, 8, 2));  // erase with yellow: index 1
    qd.drawPicture(p.end(), Rect(0, 0, 100, 100));
    EXPECT_EQ(pixels(*screen, Rect(0, 0, 8, 1)), (Rows{"33ff6611"}));
}

TEST_F(Playback, TextStartsAtThePicturesMovedOriginAndFollowsTheTextOpcodes) {
    // The text position starts at the picture's origin (0, 0) moved to the destination: with
    // the frame at (0, 0) drawn at (h 30, v 40), DHDVText (5, 10) puts the baseline at (35, 50).
    PictBuilder p(1, Rect(0, 0, 100, 100));
    p.op(0x2B).byte(5).byte(10).text("A");
    p.op(0x29).byte(6).text("A");        // h += 6: (41, 50)
    p.op(0x2A).byte(8).text("A");        // v += 8: (41, 58)
    p.op(0x28).point(70, 20).text("A");  // LongText: moved point (100, 60)
    p.op(0x29).byte(4).text("A");        // from there: (104, 60)
    qd.drawPicture(p.end(), Rect(30, 40, 130, 140));
    // The apex of "A" is one column right of the start, four rows above the baseline.
    for (Point start :
         {Point(35, 50), Point(41, 50), Point(41, 58), Point(100, 60), Point(104, 60)}) {
        EXPECT_EQ(screen->value(start.h + 1, start.v - 4), 15) << start.h << ", " << start.v;
        EXPECT_EQ(screen->value(start.h, start.v - 4), 0) << start.h << ", " << start.v;
    }
}

TEST_F(Playback, LinesSameRectanglesFillPatternAndTheEndOfPlayback) {
    PictBuilder p(1, Rect(0, 0, 100, 100));
    p.op(0x22).point(10, 10).byte(3).byte(0);   // ShortLine: (10,10) to (13,10)
    p.op(0x23).byte(0).byte(2);                 // ShortLineFrom: to (13,12)
    p.op(0x21).point(10, 12);                   // LineFrom: to (10,12)
    p.op(0x0A).raw(Bytes(8, 0xAA));             // fill pattern: vertical stripes
    p.op(0x34).rect(Rect(20, 0, 24, 2));        // fillRect with it
    p.op(0x3B).op(0x3B);                        // invertSameRect twice: no change
    p.op(0x30).rect(Rect(30, 0, 34, 3));        // frameRect
    p.op(0x3A);                                 // eraseSameRect
    p.op(0x2C).word(8).word(2).text("Geneva");  // ends playback
    p.op(0x31).rect(Rect(40, 0, 50, 10));       // never drawn
    qd.drawPicture(p.end(), Rect(0, 0, 100, 100));
    EXPECT_EQ(pixels(*screen, Rect(10, 10, 14, 13)), (Rows{"ffff", "000f", "ffff"}));
    EXPECT_EQ(pixels(*screen, Rect(20, 0, 24, 2)), (Rows{"f0f0", "f0f0"}));
    EXPECT_EQ(pixels(*screen, Rect(30, 0, 34, 3)), (Rows{"0000", "0000", "0000"}));
    EXPECT_EQ(screen->value(45, 5), 0);
}

TEST(PlaybackIndexed, EightBitImagesMatchColoursOrThresholdToBlackAndWhite) {
    // A 4 x 1 image: values 0 (red by the table), 1 (white), 9 (not in the table: black) and 2
    // (grey, just dark enough for black on a black-and-white screen); drawn 1:1, then the same
    // with a source rectangle a column wider than the data (reads as white).
    auto build = [](Rect src, Rect dst) {
        PictBuilder p(2, Rect(0, 0, 100, 100));
        p.op(0x98).word(0x8000 | 4).rect(Rect(0, 0, 4, 1));
        p.raw(Bytes(18, 0)).word(8).word(1).word(8).raw(Bytes(12, 0));
        p.raw(Bytes(4, 0)).word(0).word(2);
        p.word(0).word(0xDD6B).word(0x08C2).word(0x06A2);
        p.word(1).word(0xFFFF).word(0xFFFF).word(0xFFFF);
        p.word(2).word(0x7FFF).word(0x7FFF).word(0x7FFF);
        p.rect(src).rect(dst).word(0);
        p.raw({0, 1, 9, 2});  // row length below 8: not packed
        return p.end();
    };
    const Bytes same = build(Rect(0, 0, 4, 1), Rect(10, 5, 14, 6));
    const Bytes wide = build(Rect(0, 0, 5, 1), Rect(10, 5, 15, 6));

    auto colour = std::make_shared<Screen>(true);
    QuickDraw qc(colour);
    qc.fillRect(Rect(0, 0, 30, 10), Pattern::black);
    qc.drawPicture(same, Rect(0, 0, 100, 100));
    EXPECT_EQ(pixels(*colour, Rect(9, 5, 15, 6)), (Rows{"f30fdf"}));  // grey 0x7FFF is nearest 13
    qc.drawPicture(wide, Rect(0, 0, 100, 100));
    EXPECT_EQ(pixels(*colour, Rect(9, 5, 16, 6)), (Rows{"f30fd0f"}));

    auto mono = std::make_shared<Screen>(false);
    QuickDraw qm(mono);
    qm.drawPicture(same, Rect(0, 0, 100, 100));
    EXPECT_EQ(pixels(*mono, Rect(10, 5, 14, 6)), (Rows{"1011"}));  // red and grey are dark
}

}  // namespace
