/*
 * Implements the bounded big-endian reader. Every Bytes read goes through at, which adds base to
 * the offset with an overflow check and gives -1 unless the whole span fits; each reader then
 * turns -1 into 0 or an empty string. macRoman converts each byte above 0x7F through the 128-entry
 * table and writes UTF-8 with appendUTF8. encodeMacRoman decodes UTF-8 with nextUTF8 and searches
 * the same table from character back to byte. The free helpers at the end check bounds against a
 * span themselves and take no base.
 */
#include "Bytes.h"

#include <utility>

#include "Truncate.h"

namespace {

// The Unicode characters of Mac OS Roman bytes 0x80-0xFF (0x00-0x7F are ASCII). 0xDB is the
// euro sign and 0xF0 the private-use character U+F8FF, as in the later editions of the set.
constexpr char32_t macRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Writes one, two or three bytes by range: U+00E9 gives 0xC3 0xA9, and U+2022 gives 0xE2 0x80
// 0xA2.
void appendUTF8(std::string& out, char32_t c) {
    auto put = [&out](int64_t byte) { out.push_back(static_cast<char>(u8(byte))); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else {
        // Every character of the table lies below U+10000.
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at text[i], advancing i; absent on a malformed sequence
// (overlong forms, surrogates and values past U+10FFFF included).
std::optional<char32_t> nextUTF8(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(text[k]));
    };
    const char32_t lead = byte(i);
    size_t extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        i += 1;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // A lead byte at i needs continuation bytes up to index i + extra, so a sequence cut off by
    // the end of the text is refused.
    if (i + extra >= text.size()) return std::nullopt;
    for (size_t k = 1; k <= extra; ++k) {
        const char32_t next = byte(i + k);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms fall below the per-length minimum: C0 80 builds 0, below 0x80, and is
    // refused. ED A0 80 builds U+D800, a surrogate.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    // i moves only on success, so on failure it still points at the bad lead byte.
    i += extra + 1;
    return c;
}

}  // namespace

Bytes::Bytes(std::vector<uint8_t> data, int64_t base) : data(std::move(data)), base(base) {}

int64_t Bytes::at(int64_t offset, int64_t length) const {
    int64_t start = 0;
    // An overflowing base + offset counts as out of range instead of wrapping to some index inside
    // the data.
    if (__builtin_add_overflow(base, offset, &start)) return -1;
    // The check is written as length > count() - start so that the comparison itself cannot
    // overflow. With count 16 and base 10, offset 4 and length 2 give index 14, while length 3
    // gives -1.
    if (length < 0 || start < 0 || start > count() || length > count() - start) return -1;
    return start;
}

bool Bytes::contains(int64_t offset, int64_t length) const { return at(offset, length) >= 0; }

int64_t Bytes::u8(int64_t offset) const {
    const int64_t i = at(offset, 1);
    return i < 0 ? 0 : data[static_cast<size_t>(i)];
}

int64_t Bytes::s8(int64_t offset) const {
    const int64_t value = u8(offset);
    // 0xFF reads as -1, and 0x7F stays 127.
    return value >= 0x80 ? value - 0x100 : value;
}

int64_t Bytes::u16(int64_t offset) const {
    const int64_t i = at(offset, 2);
    if (i < 0) return 0;
    const auto p = data.begin() + i;
    return (int64_t{p[0]} << 8) | p[1];
}

int64_t Bytes::s16(int64_t offset) const { return ::s16(u16(offset)); }

int64_t Bytes::u24(int64_t offset) const {
    const int64_t i = at(offset, 3);
    if (i < 0) return 0;
    const auto p = data.begin() + i;
    return (int64_t{p[0]} << 16) | (int64_t{p[1]} << 8) | p[2];
}

int64_t Bytes::u32(int64_t offset) const {
    const int64_t i = at(offset, 4);
    if (i < 0) return 0;
    const auto p = data.begin() + i;
    return (int64_t{p[0]} << 24) | (int64_t{p[1]} << 16) | (int64_t{p[2]} << 8) | p[3];
}

int64_t Bytes::s32(int64_t offset) const { return ::s32(u32(offset)); }

Rect Bytes::rect(int64_t offset) const {
    // Rect takes left, top, right, bottom, so the words stored at +2, +0, +6 and +4 are passed in
    // that order.
    return Rect(s16(offset + 2), s16(offset), s16(offset + 6), s16(offset + 4));
}

std::string Bytes::macRoman(int64_t offset, int64_t length) const {
    const int64_t i = at(offset, length);
    std::string text;
    if (i < 0) return text;
    for (int64_t k = i; k < i + length; ++k) {
        const uint8_t byte = data[static_cast<size_t>(k)];
        appendUTF8(text, byte < 0x80 ? char32_t{byte} : macRomanHigh[byte - 0x80]);
    }
    return text;
}

std::optional<std::vector<uint8_t>> Bytes::encodeMacRoman(std::string_view utf8) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < utf8.size()) {
        const std::optional<char32_t> c = nextUTF8(utf8, i);
        if (!c) return std::nullopt;
        if (*c < 0x80) {
            out.push_back(static_cast<uint8_t>(*c));
            continue;
        }
        // A character found nowhere in the table has no single-byte form, and the whole text is
        // refused.
        int64_t found = -1;
        for (int64_t k = 0; k < 128; ++k) {
            if (macRomanHigh[k] == *c) found = k;
        }
        if (found < 0) return std::nullopt;
        // Table slot k stands for byte 0x80 + k, the reverse of macRoman's lookup.
        out.push_back(static_cast<uint8_t>(0x80 + found));
    }
    return out;
}

int64_t bigU16(std::span<const uint8_t> data, int64_t offset) {
    // Here offset is a plain index into the span, with no base added. A negative offset or one too
    // near the end gives 0.
    if (offset < 0 || offset + 2 > static_cast<int64_t>(data.size())) return 0;
    return (int64_t{data[offset]} << 8) | data[offset + 1];
}

int64_t bigS16(std::span<const uint8_t> data, int64_t offset) {
    return ::s16(bigU16(data, offset));
}

int64_t bigS32(std::span<const uint8_t> data, int64_t offset) {
    if (offset < 0 || offset + 4 > static_cast<int64_t>(data.size())) return 0;
    return ::s32((int64_t{data[offset]} << 24) | (int64_t{data[offset + 1]} << 16) |
                 (int64_t{data[offset + 2]} << 8) | data[offset + 3]);
}
