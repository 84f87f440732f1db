// ScoreTable: the byte layout of a high-score entry and the in-place edits of a table.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/ScoreTable.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A table of `rows` entries, entry r holding score 1000 x r, name "N<r>" and wave r.
ScoreTable makeTable(int64_t rows) {
    ScoreTable t{std::make_shared<Resource>(
        "HIGH", 1, std::nullopt, std::vector<uint8_t>(size_t(rows * ScoreTable::entrySize), 0))};
    for (int64_t r = 1; r <= rows; ++r) {
        t.setScore(r, 1000 * r);
        t.setName(r, bytes("N" + std::to_string(r)));
        t.setWave(r, r);
    }
    return t;
}

}  // namespace

TEST(ScoreTable, EntryFieldsAreBigEndianAtTheirOffsets) {
    ScoreTable t = makeTable(2);
    t.setScore(2, 0x01020304);
    t.setWave(2, -12);
    t.setName(2, bytes("Ada"));
    const std::vector<uint8_t> e = t.entry(2);
    const std::vector<uint8_t> expected = {1, 2, 3, 4, 0, 0, 0, 0, 3, 'A', 'd', 'a',  0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0xFF, 0xF4};
    EXPECT_EQ(e, expected);
    EXPECT_EQ(t.score(2), 0x01020304);
    EXPECT_EQ(t.wave(2), -12);
    EXPECT_EQ(t.name(2), bytes("Ada"));
    // The neighbouring entry is untouched.
    EXPECT_EQ(t.score(1), 1000);
    EXPECT_EQ(t.name(1), bytes("N1"));
}

TEST(ScoreTable, ScoresAreSignedThirtyTwoBit) {
    ScoreTable t = makeTable(1);
    t.setScore(1, 0x80000000LL);
    EXPECT_EQ(t.score(1), -2147483648LL);
    t.setScore(1, -1);
    EXPECT_EQ(t.score(1), -1);
}

TEST(ScoreTable, ANameReplacesTheOldOneWithZeroPadding) {
    ScoreTable t = makeTable(1);
    t.setName(1, bytes("Fifteen chars!!"));
    t.setName(1, bytes("Bo"));
    const std::vector<uint8_t> e = t.entry(1);
    EXPECT_EQ(e[8], 2);
    for (size_t i = 11; i < 24; ++i) EXPECT_EQ(e[i], 0) << "byte " << i;
    // A longer name is cut at 15 characters; a stored length above 15 reads as 15.
    t.setName(1, bytes("ABCDEFGHIJKLMNOPQRS"));
    EXPECT_EQ(t.name(1), bytes("ABCDEFGHIJKLMNO"));
    t.res->data[8] = 200;
    EXPECT_EQ(t.name(1).size(), 15u);
}

TEST(ScoreTable, ShiftDownMakesRoomWithinTheGivenLength) {
    ScoreTable t = makeTable(5);
    const auto fifth = t.entry(5);
    t.shiftDown(2, 4);
    EXPECT_EQ(t.score(1), 1000);
    EXPECT_EQ(t.score(2), 2000);  // keeps its bytes until written
    EXPECT_EQ(t.score(3), 2000);
    EXPECT_EQ(t.score(4), 3000);   // the old 4th is dropped
    EXPECT_EQ(t.entry(5), fifth);  // past the given length: untouched

    t.shiftDown(4, 4);  // room at the last place moves nothing
    EXPECT_EQ(t.score(3), 2000);
    EXPECT_EQ(t.score(4), 3000);
}
