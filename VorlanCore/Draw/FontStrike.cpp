/*
 * Parses a bitmap font record by its fixed header offsets and checks the declared sizes against
 * the record's length. It then copies the strike bitmap and fills the location and offset/width
 * vectors, sized lastChar - firstChar + 3. glyphIndex maps a character code to an index into those
 * vectors.
 */
#include "Draw/FontStrike.h"

#include <string>

#include "Bytes.h"

Result<std::shared_ptr<const FontStrike>> FontStrike::parse(std::span<const uint8_t> data,
                                                            int64_t size) {
    using R = Result<std::shared_ptr<const FontStrike>>;
    const auto length = static_cast<int64_t>(data.size());
    if (length < 26) return R::failure("font record shorter than its 26-byte header");

    FontStrike f;
    f.size = size;
    f.firstChar = bigS16(data, 2);
    f.lastChar = bigS16(data, 4);
    f.widMax = bigS16(data, 6);
    f.kernMax = bigS16(data, 8);
    f.fRectHeight = bigS16(data, 14);
    // The word at 16 counts words from offset 16 itself, so a value of 100 puts the table at byte
    // 216. bigU16 keeps the value non-negative.
    const int64_t owTableAt = 16 + 2 * bigU16(data, 16);
    f.ascent = bigS16(data, 18);
    f.descent = bigS16(data, 20);
    f.leading = bigS16(data, 22);
    // The header gives the row width in 16-bit words, and rowBytes holds it in bytes.
    f.rowBytes = bigS16(data, 24) * 2;

    if (f.lastChar < f.firstChar) return R::failure("font's last character comes before its first");
    if (f.rowBytes < 0) return R::failure("font's strike row width is negative");
    if (f.fRectHeight < 0) return R::failure("font's rectangle height is negative");

    const int64_t strikeBytes = f.rowBytes * f.fRectHeight;  // at most 65534 x 32767, no overflow
    if (26 + strikeBytes > length) return R::failure("font record shorter than its strike bitmap");
    f.strike.assign(data.begin() + 26, data.begin() + 26 + strikeBytes);

    // firstChar 32 and lastChar 126 give 97 entries: 95 characters, the missing-character glyph
    // and the closing location.
    const int64_t count = f.lastChar - f.firstChar + 3;
    const int64_t locAt = 26 + strikeBytes;
    if (locAt + 2 * count > length)
        return R::failure("font's location table runs past the end of the record");
    f.loc.resize(static_cast<size_t>(count));
    f.offsetWidth.resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        f.loc[static_cast<size_t>(i)] = bigU16(data, locAt + 2 * i);
        const int64_t at = owTableAt + 2 * i;
        f.offsetWidth[static_cast<size_t>(i)] = at + 2 <= length ? bigS16(data, at) : -1;
    }
    return R(std::make_shared<const FontStrike>(std::move(f)));
}

int64_t FontStrike::glyphIndex(int64_t c) const {
    // With firstChar 32 and lastChar 126, the missing glyph is index 95. It is returned for c =
    // 200, or for a character whose entry is -1.
    const int64_t missing = lastChar - firstChar + 1;
    if (c < firstChar || c > lastChar) return missing;
    const int64_t i = c - firstChar;
    return offsetWidth[static_cast<size_t>(i)] == -1 ? missing : i;
}
