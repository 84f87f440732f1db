#pragma once
// Picture: a classic QuickDraw picture (PICT resource, version 1 or 2) read into the list of
// drawing operations it holds, and unpackBits, the PackBits decoder its packed images use.
// QuickDraw::drawPicture parses a picture with Picture::parse and plays the operations into
// the current port (the playback is in Picture.cpp beside the parser).
//
// Only the opcodes the game's pictures use are understood: text, clip rectangles, patterns,
// pen settings, lines, rectangles, 1-bit bit images (plain and packed) and packed 8-bit indexed
// colour images. Reading stops at the end opcode, at the end of the data, at the first opcode
// outside that set, or at the first operation whose operands are cut off or make no sense;
// everything read before the stop is kept and drawn.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Draw/Graphics.h"
#include "Result.h"

// PackBits: starting at `start`, runs of flag bytes are expanded (f = 0x80 is skipped; f above
// 0x80 repeats the next byte 257 - f times; otherwise the next f + 1 bytes are copied) until
// `length` bytes are out or the data ends; the result is cut to `length` or padded with zero
// bytes to it. Reads nothing outside `data`.
std::vector<uint8_t> unpackBits(std::span<const uint8_t> data, int64_t start, int64_t length);

// One bit image of a picture (opcodes 0x90, 0x91, 0x98, 0x99), with its rows unpacked.
struct PictureImage {
    bool isPixMap = false;               // a pixel map (rowBytes flag bit set) rather than a bitmap
    int64_t rowLength = 0;               // bytes per row
    Rect bounds;                         // the image's own coordinates
    int64_t componentSize = 0;           // pixel maps: 8 draws as indexed colour, else as 1 bit
    std::map<int64_t, RGBColor> colors;  // pixel maps: pixel value -> colour
    Rect srcRect;                        // in the image's coordinates
    Rect dstRect;                        // in the picture's coordinates, not yet moved
    int64_t mode = 0;                    // transfer mode (low byte of the stored word)
    std::vector<uint8_t> data;           // rowLength x bounds height bytes, row 0 first
};

// One drawing operation. Only the fields its opcode uses are set; coordinates are the
// picture's own (playback moves them to the destination).
struct PictureOp {
    int64_t opcode = 0;
    int64_t offset = 0;  // where the opcode stood in the data
    Point a;             // first point: Line, LineFrom, ShortLine, LongText; PnSize as (h, v)
    Point b;             // Line's second point
    Rect rect;           // rectangle opcodes; ClipRgn's bounding rectangle
    int64_t value = 0;   // TxFont, TxFace, TxMode, PnMode, TxSize
    int64_t dh = 0;      // ShortLine, ShortLineFrom, DHText, DHDVText
    int64_t dv = 0;      // ShortLine, ShortLineFrom, DVText, DHDVText
    Pattern pattern;     // BkPat, PnPat, FillPat
    RGBColor color;      // FgColor, BkColor, RGBFgCol, RGBBkCol
    std::string text;    // text opcodes, bytes as stored (Mac Roman)
    std::shared_ptr<const PictureImage> image;  // bit-image opcodes
};

struct Picture {
    // Why reading stopped.
    enum class End {
        endPic,         // the end opcode 0xFF
        endOfData,      // the data ran out between opcodes
        unknownOpcode,  // an opcode outside the understood set (0x2C, font name, among them)
        malformed,      // operands cut off by the end of the data, or impossible (a region
                        // shorter than its own header, an image over the size limit)
    };

    Rect frame;
    int64_t version = 1;
    std::vector<PictureOp> ops;  // in order; opcodes with no effect (NOP, comments) are left out
    End end = End::endOfData;
    int64_t endOffset = 0;  // where the opcode that ended reading stood (or the data's end)

    // The largest unpacked image accepted, in bytes. A picture's rows multiplied out can claim
    // far more memory than its bytes (a packed row of a few bytes can stand for 16 KB); no
    // picture this program shows comes near 1 MiB, so a bigger claim is taken as malformed.
    static constexpr int64_t maxImageBytes = 4 << 20;

    // Reads the 10-byte header (size word, frame), the version and the opcode stream. Fails
    // only for data shorter than 12 bytes; any later problem ends the operation list early
    // (see `end`).
    static Result<Picture> parse(std::span<const uint8_t> data);
};

// The colour a classic colour constant (opcodes 0x0E, 0x0F) stands for; unknown values, black
// (33) among them, give black.
RGBColor classicColor(int64_t constant);
