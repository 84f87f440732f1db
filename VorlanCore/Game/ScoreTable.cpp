/*
 * Reads and edits ScoreTable entries in place, in the resource's byte vector. Every accessor goes
 * through offset(), which turns a 1-based rank into the byte offset of its 26-byte entry and
 * asserts that the rank lies within count(). Fields are then read or written big-endian at fixed
 * offsets inside the entry. shiftDown is built on entry() and setEntry(), so it moves whole
 * entries, all 26 bytes of each.
 */
#include "Game/ScoreTable.h"

#include <algorithm>
#include <cassert>

#include "Bytes.h"
#include "Truncate.h"

int64_t ScoreTable::count() const {
    // A null resource counts as empty, and integer division drops trailing bytes that do not fill
    // an entry: 80 bytes give 3 entries.
    return res ? static_cast<int64_t>(res->data.size()) / entrySize : 0;
}

int64_t ScoreTable::offset(int64_t rank) const {
    assert(rank >= 1 && rank <= count() && "ScoreTable: rank outside the table");
    return (rank - 1) * entrySize;
}

int64_t ScoreTable::score(int64_t rank) const { return bigS32(res->data, offset(rank)); }

int64_t ScoreTable::wave(int64_t rank) const { return bigS16(res->data, offset(rank) + 24); }

std::vector<uint8_t> ScoreTable::name(int64_t rank) const {
    const auto& d = res->data;
    const int64_t o = offset(rank);
    // The stored length is clamped to 15, so the copy never runs past the name field into the wave
    // bytes at offset 24.
    const int64_t n = std::min<int64_t>(d[o + 8], maxName);
    return {d.begin() + o + 9, d.begin() + o + 9 + n};
}

std::vector<uint8_t> ScoreTable::entry(int64_t rank) const {
    const int64_t o = offset(rank);
    return {res->data.begin() + o, res->data.begin() + o + entrySize};
}

void ScoreTable::setScore(int64_t rank, int64_t score) {
    auto& d = res->data;
    const int64_t o = offset(rank);
    const int64_t v = u32(score);
    d[o] = uint8_t(v >> 24);
    d[o + 1] = uint8_t(u8(v >> 16));
    d[o + 2] = uint8_t(u8(v >> 8));
    d[o + 3] = uint8_t(u8(v));
}

void ScoreTable::setName(int64_t rank, const std::vector<uint8_t>& bytes) {
    auto& d = res->data;
    const int64_t o = offset(rank);
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(bytes.size()), maxName);
    d[o + 8] = uint8_t(n);
    // All 15 character bytes are written, so a shorter name clears whatever was left over from the
    // old one.
    for (int64_t i = 0; i < maxName; ++i) d[o + 9 + i] = i < n ? bytes[i] : 0;
}

void ScoreTable::setWave(int64_t rank, int64_t wave) {
    auto& d = res->data;
    const int64_t o = offset(rank);
    const int64_t v = u16(wave);
    d[o + 24] = uint8_t(v >> 8);
    d[o + 25] = uint8_t(u8(v));
}

void ScoreTable::setEntry(int64_t rank, const std::vector<uint8_t>& bytes) {
    assert(bytes.size() == entrySize && "ScoreTable::setEntry needs exactly one 26-byte entry");
    std::copy(bytes.begin(), bytes.end(), res->data.begin() + offset(rank));
}

void ScoreTable::shiftDown(int64_t rank, int64_t last) {
    assert(last <= count() && "ScoreTable::shiftDown: the table holds fewer entries than asked");
    // Copies run from the bottom up so that each entry is read before it is overwritten; with rank
    // 3 and last 5, entry 4 goes to 5, then 3 goes to 4, and the old entry 5 is lost.
    for (int64_t r = last - 1; r >= rank; --r) setEntry(r + 1, entry(r));
}
