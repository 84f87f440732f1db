#pragma once
// Bytes: a big-endian reader over a byte array, the way the game and the resource parser look at
// resource data. `data` holds the bytes, `base` is an offset into them that every read adds to
// its own offset, so a record type can keep one Bytes and move `base` from record to record.
//
// Reads never go out of bounds: a read that does not lie wholly inside `data` gives 0 (and
// `macRoman` an empty string). Code that must tell short data from zeros asks `contains` first;
// the resource parser does, and reports a malformed image instead.
//
// Text in resources is Mac OS Roman, one byte a character. `macRoman` decodes it to UTF-8 (every
// byte has a character, so decoding cannot fail); `encodeMacRoman` goes the other way for the
// resource compiler and refuses characters that Mac OS Roman does not have.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Draw/Graphics.h"

struct Bytes {
    std::vector<uint8_t> data;
    int64_t base = 0;

    Bytes() = default;
    explicit Bytes(std::vector<uint8_t> data, int64_t base = 0);

    int64_t count() const { return static_cast<int64_t>(data.size()); }

    // True when the `length` bytes at base + offset all lie inside `data` (length >= 0).
    bool contains(int64_t offset, int64_t length) const;

    // Unsigned and signed big-endian integers at base + offset, widened to 64 bits.
    int64_t u8(int64_t offset) const;
    int64_t s8(int64_t offset) const;
    int64_t u16(int64_t offset) const;
    int64_t s16(int64_t offset) const;
    int64_t u24(int64_t offset) const;
    int64_t u32(int64_t offset) const;
    int64_t s32(int64_t offset) const;

    // Four signed 16-bit values at base + offset, stored top, left, bottom, right.
    Rect rect(int64_t offset) const;

    // The `length` bytes at base + offset decoded from Mac OS Roman to UTF-8.
    std::string macRoman(int64_t offset, int64_t length) const;

    // UTF-8 text as Mac OS Roman bytes; absent when the text is not valid UTF-8 or holds a
    // character that Mac OS Roman cannot represent.
    static std::optional<std::vector<uint8_t>> encodeMacRoman(std::string_view utf8);

private:
    // The index of base + offset when `length` bytes from there are inside `data`, else -1.
    int64_t at(int64_t offset, int64_t length) const;
};

// Big-endian reads straight from a byte array, for code that holds a resource's data rather
// than a Bytes (the game's tables, font records and tone sequences, read in place); 0 when the
// bytes are not all inside.
int64_t bigU16(std::span<const uint8_t> data, int64_t offset);
int64_t bigS16(std::span<const uint8_t> data, int64_t offset);
int64_t bigS32(std::span<const uint8_t> data, int64_t offset);
