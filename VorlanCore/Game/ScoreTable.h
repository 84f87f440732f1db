#pragma once
// ScoreTable: a view of one HIGH resource, edited in place. The table is an array of 26-byte
// entries, rank r (1-based) at byte (r - 1) x 26:
//   0  4  score, signed big-endian 32-bit
//   4  4  zero in the shipped tables; never written
//   8  1  name length (0-15)
//   9 15  name characters (Mac Roman), bytes past the name 0
//  24  2  wave, signed big-endian 16-bit; negative for a game played with turbo timing
// Edits change the resource's bytes directly; the caller marks the resource changed and saves.

#include <cstdint>
#include <memory>
#include <vector>

#include "Resources/Resource.h"

struct ScoreTable {
    static constexpr int64_t entrySize = 26;
    static constexpr int64_t maxName = 15;

    std::shared_ptr<Resource> res;

    // Number of whole entries the resource holds.
    int64_t count() const;

    int64_t score(int64_t rank) const;
    int64_t wave(int64_t rank) const;
    // The name's characters (at most 15; a longer stored length is cut at 15).
    std::vector<uint8_t> name(int64_t rank) const;
    // The 26 bytes of one entry.
    std::vector<uint8_t> entry(int64_t rank) const;

    void setScore(int64_t rank, int64_t score);
    // Writes 16 bytes from offset 8: the length byte and up to 15 characters, padded with 0.
    void setName(int64_t rank, const std::vector<uint8_t>& bytes);
    void setWave(int64_t rank, int64_t wave);
    void setEntry(int64_t rank, const std::vector<uint8_t>& bytes);
    // Makes room at `rank` in the first `last` entries: entries rank...last-1 move down one
    // place, from the bottom up, and entry `last` is dropped; entries past `last` are untouched.
    // Entry `rank` keeps its old bytes until it is written.
    void shiftDown(int64_t rank, int64_t last);

private:
    int64_t offset(int64_t rank) const;
};
