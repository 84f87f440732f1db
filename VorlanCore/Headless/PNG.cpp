/*
 * Builds PNG files in memory and writes them to disk. encode and encodeRGBA turn pixels into rows,
 * each a 0 filter byte followed by the samples. assemble wraps those rows: zlibStored packs them
 * into stored deflate blocks ending with their Adler-32, and appendChunk frames the header, that
 * stream and the end marker, each with a CRC-32. write checks the scale before it calls encode,
 * then hands the bytes to writeFile, which removes the file if writing fails.
 */
#include "Headless/PNG.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Truncate.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int64_t kStoredBlockMax = 65535;
constexpr int64_t kAdlerModulus = 65521;
constexpr uint8_t kColourTypeRGB = 2, kColourTypeRGBA = 6;

// Appends `value` as four bytes, most significant first, as PNG lengths and checksums need;
// 0x01020304 becomes 01 02 03 04.
void appendU32(std::vector<uint8_t>& out, int64_t value) {
    const int64_t v = u32(value);
    out.push_back(static_cast<uint8_t>(u8(v >> 24)));
    out.push_back(static_cast<uint8_t>(u8(v >> 16)));
    out.push_back(static_cast<uint8_t>(u8(v >> 8)));
    out.push_back(static_cast<uint8_t>(u8(v)));
}

// The whole file around `raw`, the filtered rows: signature, IHDR (8-bit samples of
// `colourType`, no interlace), one IDAT of stored blocks, IEND.
std::vector<uint8_t> assemble(int64_t width, int64_t height, uint8_t colourType,
                              std::span<const uint8_t> raw) {
    std::vector<uint8_t> header;
    appendU32(header, width);
    appendU32(header, height);
    // depth 8, the colour type, deflate, no filter set, no interlace
    header.insert(header.end(), {8, colourType, 0, 0, 0});

    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    const std::vector<uint8_t> stream = PNG::zlibStored(raw);
    // The 25 bytes are the IHDR chunk (4 length + 4 type + 13 data + 4 CRC). The two 12s frame
    // IDAT and the empty IEND, so the buffer is allocated once.
    out.reserve(out.size() + 25 + 12 + stream.size() + 12);
    PNG::appendChunk(out, "IHDR", header);
    PNG::appendChunk(out, "IDAT", stream);
    PNG::appendChunk(out, "IEND", {});
    return out;
}

}  // namespace

int64_t PNG::crc32(std::span<const uint8_t> bytes, int64_t crc) {
    // Complementing undoes the final complement of an earlier result, so the register resumes
    // where it stopped; with the default 0 it starts at all ones. Each bit step XORs the
    // polynomial only when the dropped bit was 1, because 0u - 1 is all ones and 0u - 0 is zero.
    uint32_t c = static_cast<uint32_t>(u32(crc)) ^ 0xFFFFFFFFu;
    for (const uint8_t b : bytes) {
        c ^= b;
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

int64_t PNG::adler32(std::span<const uint8_t> bytes) {
    // The sums are reduced once per run of bytes instead of after every byte: over a run of
    // kAdlerRun bytes they stay far below 2^63, and the remainders come out the same.
    constexpr size_t kAdlerRun = 65536;
    int64_t a = 1, b = 0;
    for (size_t start = 0; start < bytes.size(); start += kAdlerRun) {
        const size_t end = std::min(bytes.size(), start + kAdlerRun);
        for (size_t k = start; k < end; ++k) {
            a += bytes[k];
            b += a;
        }
        a %= kAdlerModulus;
        b %= kAdlerModulus;
    }
    // b fills the high 16 bits and a the low; empty input gives 1.
    return (b << 16) | a;
}

std::vector<uint8_t> PNG::zlibStored(std::span<const uint8_t> data) {
    const int64_t size = static_cast<int64_t>(data.size());
    // Ceiling division: 70,000 bytes give two blocks of 65,535 and 4,465. Empty data still needs
    // one block, of length 0.
    const int64_t blocks = size == 0 ? 1 : (size + kStoredBlockMax - 1) / kStoredBlockMax;
    std::vector<uint8_t> out;
    // Two header bytes, five framing bytes per block, the data, and the four-byte checksum.
    out.reserve(static_cast<size_t>(2 + blocks * 5 + size + 4));
    out.push_back(0x78);
    out.push_back(0x01);
    for (int64_t k = 0; k < blocks; ++k) {
        const int64_t start = k * kStoredBlockMax;
        const int64_t length = std::min(kStoredBlockMax, size - start);
        // Only the last block carries the final flag; the block-type bits stay 0, which in deflate
        // means stored.
        out.push_back(k == blocks - 1 ? 1 : 0);
        out.push_back(static_cast<uint8_t>(u8(length)));
        out.push_back(static_cast<uint8_t>(u8(length >> 8)));
        // For a length of 4,465 (0x1171) the four bytes are 71 11 8E EE.
        out.push_back(static_cast<uint8_t>(u8(~length)));
        out.push_back(static_cast<uint8_t>(u8(~length >> 8)));
        const auto first = data.begin() + start;
        out.insert(out.end(), first, first + length);
    }
    // The checksum covers the uncompressed data, not the block framing.
    appendU32(out, adler32(data));
    return out;
}

void PNG::appendChunk(std::vector<uint8_t>& out, std::string_view type,
                      std::span<const uint8_t> data) {
    assert(type.size() == 4 && "PNG::appendChunk: a chunk type is exactly four characters");
    appendU32(out, static_cast<int64_t>(data.size()));
    // The CRC covers the type and the data but not the length, so the span starts at the type. It
    // is built after both inserts because an insert may move the buffer.
    const size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const std::span<const uint8_t> covered(out.data() + typeAt, out.size() - typeAt);
    appendU32(out, crc32(covered));
}

std::vector<uint8_t> PNG::encode(Screen& screen, int64_t scale) {
    assert(scale >= minScale && scale <= maxScale &&
           "PNG::encode: the scale must lie in PNG::minScale...maxScale");
    const std::vector<uint32_t> rgba = screen.rgba();
    // At scale 2 the image is 1,024 by 684, and each row holds 1 + 1,024 × 3 = 3,073 bytes.
    const int64_t width = Screen::width * scale, height = Screen::height * scale;
    const int64_t rowSize = 1 + width * 3;

    // Each screen row becomes one filtered output row, repeated `scale` times.
    std::vector<uint8_t> raw(static_cast<size_t>(rowSize * height));
    for (int64_t y = 0; y < Screen::height; ++y) {
        // Screen row y lands at output row y × scale; the copies below fill the rows between.
        uint8_t* row = raw.data() + y * scale * rowSize;
        row[0] = 0;  // filter type None
        uint8_t* p = row + 1;
        const uint32_t* src = rgba.data() + y * Screen::width;
        for (int64_t x = 0; x < Screen::width; ++x) {
            const uint32_t c = src[x];
            // The pixel's low three bytes are written `scale` times across the row; the top byte
            // is dropped because the file is RGB.
            for (int64_t s = 0; s < scale; ++s) {
                *p++ = static_cast<uint8_t>(c);
                *p++ = static_cast<uint8_t>(c >> 8);
                *p++ = static_cast<uint8_t>(c >> 16);
            }
        }
        for (int64_t s = 1; s < scale; ++s)
            std::memcpy(row + s * rowSize, row, static_cast<size_t>(rowSize));
    }

    return assemble(width, height, kColourTypeRGB, raw);
}

std::vector<uint8_t> PNG::encodeRGBA(int64_t width, int64_t height,
                                     std::span<const uint32_t> pixels) {
    assert(width >= 1 && height >= 1 && "PNG::encodeRGBA: an image has at least one pixel");
    assert(static_cast<int64_t>(pixels.size()) == width * height &&
           "PNG::encodeRGBA: pixels must hold exactly width x height values");
    const int64_t rowSize = 1 + width * 4;
    std::vector<uint8_t> raw(static_cast<size_t>(rowSize * height));
    for (int64_t y = 0; y < height; ++y) {
        uint8_t* p = raw.data() + y * rowSize;
        *p++ = 0;  // filter type None
        for (int64_t x = 0; x < width; ++x) {
            const uint32_t c = pixels[static_cast<size_t>(y * width + x)];
            for (int shift = 0; shift < 32; shift += 8) *p++ = static_cast<uint8_t>(c >> shift);
        }
    }
    return assemble(width, height, kColourTypeRGBA, raw);
}

std::optional<std::string> PNG::write(Screen& screen, const std::filesystem::path& path,
                                      int64_t scale) {
    // The scale is checked here and not left to encode's assertion, so a bad scale comes back as a
    // message.
    if (scale < minScale || scale > maxScale) {
        return "cannot write " + path.string() + ": scale " + std::to_string(scale) +
               " is outside " + std::to_string(minScale) + " to " + std::to_string(maxScale);
    }
    return writeFile(path, encode(screen, scale));
}

std::optional<std::string> PNG::writeFile(const std::filesystem::path& path,
                                          std::span<const uint8_t> bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return "cannot write " + path.string() + ": " + std::strerror(errno);
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    // errno is read at once, before fclose can change it.
    const int writeError = written == bytes.size() ? 0 : errno;
    const bool closed = std::fclose(file) == 0;
    const int closeError = closed ? 0 : errno;
    // The close must succeed as well, since buffered bytes may only reach the disk on close.
    if (written == bytes.size() && closed) return std::nullopt;
    std::remove(path.c_str());  // a half-written file would only mislead
    // The write's error is reported first. fwrite can fall short without setting errno, hence the
    // generic text.
    const int reason = writeError ? writeError : closeError;
    return "cannot write " + path.string() + ": " +
           (reason ? std::strerror(reason) : "the write failed");
}
