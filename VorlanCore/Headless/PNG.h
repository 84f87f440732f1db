#pragma once
// PNG: writes the screen as a PNG file without a compression library. The image data is kept
// uncompressed inside a valid zlib stream of stored blocks, so the file is large (525,762 bytes
// at scale 1) but the encoder is a few dozen lines and fast. Used by the snapshot mode, the
// desktop application's periodic captures and the contact-sheet tool; the build's icon tool
// writes images of its own size with transparency through encodeRGBA.
//
// The file: the PNG signature; IHDR (width 512 x scale, height 342 x scale, 8-bit RGB, no
// interlace); one IDAT holding the zlib stream of every row as a 0 filter byte and the row's
// R, G, B bytes; an empty IEND. Output pixel (x, y) is screen pixel (x / scale, y / scale), and
// R, G, B are the high bytes of the colour-table entry's 16-bit components.
//
// A namespace-like holder of functions with no state; every function may run on any thread
// (the screen is read through Screen::rgba, under its lock).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Draw/Screen.h"

struct PNG {
    // Scales the writer accepts: the output is 512 x scale by 342 x scale pixels.
    static constexpr int64_t minScale = 1, maxScale = 16;

    // Encodes `screen` at `scale` and writes the file at `path` in one write, replacing any file
    // there. Returns nothing on success, or a message saying what failed ("cannot write
    // /x/y.png: No such file or directory"; a scale outside minScale...maxScale). A failed write
    // leaves no file behind. Never throws.
    static std::optional<std::string> write(Screen& screen, const std::filesystem::path& path,
                                            int64_t scale);

    // Writes the bytes of an encoded file at `path` in one write, replacing any file there, with
    // `write`'s messages and guarantee: a failed write leaves no file behind. Never throws.
    static std::optional<std::string> writeFile(const std::filesystem::path& path,
                                                std::span<const uint8_t> bytes);

    // The whole PNG file for `screen` at `scale`, in memory. `scale` must lie in
    // minScale...maxScale.
    static std::vector<uint8_t> encode(Screen& screen, int64_t scale);

    // A PNG file of any picture with transparency: `width` x `height` pixels (each 1 or more),
    // `pixels` row by row from the top, each value R | G << 8 | B << 16 | A << 24 as
    // Screen::rgba gives them, alpha straight (not multiplied into the colour). The file is
    // 8-bit RGBA (colour type 6) and otherwise laid out as `encode`'s. `pixels` must hold
    // exactly width x height values.
    static std::vector<uint8_t> encodeRGBA(int64_t width, int64_t height,
                                           std::span<const uint32_t> pixels);

    // ---- the parts of the encoder, exposed for tests ------------------------------------------

    // `data` as a zlib stream of stored blocks: header 78 01; blocks of at most 65,535 bytes,
    // each a final-flag byte (1 on the last block), the length and its one's complement as
    // little-endian 16-bit values, and the bytes; then the Adler-32 of `data`, big-endian.
    // Empty data gives one final block of length 0.
    static std::vector<uint8_t> zlibStored(std::span<const uint8_t> data);

    // Appends one chunk to `out`: the data length (4 bytes, big-endian), the 4 type bytes, the
    // data and the CRC-32 of type and data. `type` must be 4 characters.
    static void appendChunk(std::vector<uint8_t>& out, std::string_view type,
                            std::span<const uint8_t> data);

    // The CRC-32 of PNG and zlib (reflected polynomial 0xEDB88320, initial value and final
    // complement all ones), computed bit by bit without a table; `crc` continues an earlier
    // result, so crc32(b, crc32(a)) is the CRC of a followed by b.
    static int64_t crc32(std::span<const uint8_t> bytes, int64_t crc = 0);

    // The Adler-32 checksum (modulus 65,521, starting sums 1 and 0), byte by byte.
    static int64_t adler32(std::span<const uint8_t> bytes);
};
