#pragma once
// FontStrike: one bitmap font strike (a FONT/NFNT record) at one point size, parsed from the
// record's bytes. The font manager holds strikes by font number and size; the text renderer
// reads glyph columns out of `strike` through `loc` and advances through `offsetWidth`.
//
// Record layout, big-endian, offsets from the start of the record:
//   0 font type (ignored)   2 firstChar   4 lastChar   6 widMax   8 kernMax
//   10 negated descent (ignored)   12 font rectangle width (ignored)   14 fRectHeight
//   16 offset to the offset/width table, in words counted from offset 16 (unsigned)
//   18 ascent   20 descent   22 leading   24 row width in words
//   26 strike bitmap, rowBytes x fRectHeight, 1 bit per pixel, most significant bit leftmost
//   then the location table: lastChar - firstChar + 3 unsigned words, the bit offset of each
//   glyph's first column (every character, the missing-character glyph, the closing location)
//   and, where the word at 16 points, the offset/width table of as many signed words: high
//   byte the glyph's offset from the pen, low byte its advance, -1 for a missing character.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Result.h"

struct FontStrike {
    int64_t size = 0;  // the point size it was installed under
    int64_t firstChar = 0;
    int64_t lastChar = 0;
    int64_t widMax = 0;
    int64_t kernMax = 0;
    int64_t fRectHeight = 0;
    int64_t ascent = 0;
    int64_t descent = 0;
    int64_t leading = 0;
    int64_t rowBytes = 0;
    std::vector<uint8_t> strike;
    std::vector<int64_t> loc;          // lastChar - firstChar + 3 entries
    std::vector<int64_t> offsetWidth;  // as many entries; those past the record read as -1

    // Parses a record installed at `size` points. A record is refused (with the reason) when it
    // is shorter than its 26-byte header plus the strike bitmap it declares, when its location
    // table is cut off, when lastChar comes before firstChar, or when the row width or height
    // is negative. Offset/width entries past the end of the record are kept as -1 (missing), as
    // fonts are stored with that table trimmed. Never reads outside `data`.
    static Result<std::shared_ptr<const FontStrike>> parse(std::span<const uint8_t> data,
                                                           int64_t size);

    // Index of the glyph that draws byte `c`: its own, or the missing-character glyph
    // (lastChar - firstChar + 1) when c is outside firstChar...lastChar or marked missing.
    int64_t glyphIndex(int64_t c) const;

    // The strike bit (0 or 1) at `row`, bit `column`; anything outside the bitmap reads 0, so
    // a location table that points past the row does not read the next row.
    int64_t bit(int64_t row, int64_t column) const {
        if (row < 0 || row >= fRectHeight || column < 0 || column >= rowBytes * 8) return 0;
        const uint8_t byte = strike[static_cast<size_t>(row * rowBytes + column / 8)];
        return (byte >> (7 - (column & 7))) & 1;
    }
};
