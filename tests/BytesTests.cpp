// The big-endian reader: widths and signs, the base offset, reads at and past the ends, and the
// Mac OS Roman text conversion both ways.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Bytes.h"

namespace {

// Each case reads the eight bytes at its offset; signed reads keep two's complement, so "s32 high
// bit" expects 0x80007F01 less 2^32, a negative number, while "u32 mixed" expects the same bytes
// unsigned, and u24(1) takes bytes 1 to 3 (FF FF FE).
TEST(Bytes, ReadsBigEndianValuesOfEveryWidthAndSign) {
    const Bytes bytes({0xFF, 0xFF, 0xFF, 0xFE, 0x80, 0x00, 0x7F, 0x01});
    struct Case {
        const char* what;
        int64_t got, want;
    };
    // Every read runs while the table is built, so each expectation sits next to the value it
    // checks.
    const Case cases[] = {
        {"u8", bytes.u8(0), 255},
        {"s8", bytes.s8(0), -1},
        {"s8 positive", bytes.s8(6), 127},
        {"u16", bytes.u16(0), 65535},
        {"s16", bytes.s16(0), -1},
        {"s16 lowest", bytes.s16(4), -32768},
        {"u24", bytes.u24(1), 0xFFFFFE},
        {"u32", bytes.u32(0), 0xFFFFFFFE},
        {"s32", bytes.s32(0), -2},
        {"s32 high bit", bytes.s32(4), 0x80007F01 - 0x100000000},
        {"u32 mixed", bytes.u32(4), 0x80007F01},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Bytes, ReadsRelativeToBase) {
    std::vector<uint8_t> data(16, 0);
    data[12] = 0xFF, data[13] = 0xFF, data[14] = 0xFF, data[15] = 0xFE;
    // Offsets count from base: with base 10, s32(2) reads image bytes 12 to 15, FF FF FF FE, which
    // is -2.
    Bytes bytes(data, 10);
    EXPECT_EQ(bytes.s32(2), -2);  // image bytes 12 to 15
    bytes.base = 12;
    EXPECT_EQ(bytes.u16(0), 0xFFFF);
    // With base 12, offset -12 reaches image bytes 0 and 1, both zero, so the read is inside the
    // data and gives 0.
    EXPECT_EQ(bytes.s16(-12), 0) << "a negative offset reaches back before base";
}

TEST(Bytes, ReadsARectangleTopLeftBottomRight) {
    // Four big-endian words in the order top, left, bottom, right: 0x000A is 10, 0x0014 is 20,
    // 0x012C is 300 and 0x01E0 is 480.
    const Rect r = Bytes({0x00, 0x0A, 0x00, 0x14, 0x01, 0x2C, 0x01, 0xE0}).rect(0);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 300);
    EXPECT_EQ(r.right, 480);
}

TEST(Bytes, ReadsPartlyOrWhollyOutsideTheDataGiveZero) {
    // Base 1 leaves three readable bytes (0x34, 0x56, 0x78), so u16(1) reads image bytes 2 and 3,
    // and contains(3, 0) is the empty range at image offset 4.
    Bytes bytes({0x12, 0x34, 0x56, 0x78}, 1);
    EXPECT_EQ(bytes.u16(1), 0x5678) << "the last whole word";
    EXPECT_EQ(bytes.u16(2), 0) << "one byte past the end";
    EXPECT_EQ(bytes.s32(0), 0) << "three of four bytes inside";
    EXPECT_EQ(bytes.u8(-2), 0) << "before the start";
    EXPECT_EQ(bytes.rect(0).bottom, 0);
    EXPECT_EQ(bytes.macRoman(0, 4), "") << "text past the end";
    EXPECT_EQ(Bytes().u8(0), 0) << "no data at all";

    EXPECT_TRUE(bytes.contains(0, 3));
    EXPECT_TRUE(bytes.contains(3, 0)) << "an empty range at the very end";
    EXPECT_FALSE(bytes.contains(0, 4));
    EXPECT_FALSE(bytes.contains(4, 0));
    EXPECT_FALSE(bytes.contains(0, -1));
    EXPECT_FALSE(bytes.contains(INT64_MAX, 1)) << "no overflow on huge offsets";
}

TEST(Bytes, DecodesMacRomanToUTF8) {
    const Bytes bytes({'C', 'a', 'f', 0x8E, 0xA5, 0xDB, 0xF0, 0xFF});
    EXPECT_EQ(bytes.macRoman(0, 4), "Caf\u00E9");
    EXPECT_EQ(bytes.macRoman(4, 4), "\u2022\u20AC\uF8FF\u02C7");
    EXPECT_EQ(bytes.macRoman(0, 0), "");
}

TEST(Bytes, EncodesUTF8ToMacRomanAndRefusesWhatItCannotHold) {
    EXPECT_EQ(Bytes::encodeMacRoman("STR "), (std::vector<uint8_t>{'S', 'T', 'R', ' '}));
    EXPECT_EQ(Bytes::encodeMacRoman("\u00E9\u2022\u20AC\u02C7"),
              (std::vector<uint8_t>{0x8E, 0xA5, 0xDB, 0xFF}));
    EXPECT_EQ(Bytes::encodeMacRoman(""), std::vector<uint8_t>{});

    // Each of these must give no value rather than partly encoded bytes.
    const char* refused[] = {
        "\u4E2D",        // a character outside the set
        "\xC3",          // a truncated sequence
        "\xC0\xA9",      // an overlong form of U+0029
        "\xED\xA0\x80",  // a surrogate
        "\xFF",          // not UTF-8 at all
    };
    for (const char* text : refused) EXPECT_FALSE(Bytes::encodeMacRoman(text).has_value()) << text;

    // Every byte survives the round trip.
    std::vector<uint8_t> all;
    for (int64_t b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
    // Decoding all 256 bytes and encoding the text again must give back every byte, in order.
    EXPECT_EQ(Bytes::encodeMacRoman(Bytes(all).macRoman(0, 256)), all);
}

}  // namespace
