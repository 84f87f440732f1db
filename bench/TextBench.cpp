// Text and picture drawing on the colour screen.
//
//   BM_drawString12pt     drawString of 40 characters at 12 points (goal: 40 us or less). Uses
//                         the embedded 12-point system font when the program carries one, else a
//                         stand-in strike of the same size built here (ascent 9, descent 3,
//                         glyphs 5 to 7 pixels wide with about a third of their pixels inked).
//   BM_drawPictureLargest drawPicture of the largest picture in the embedded application image
//                         (goal: 2 ms or less); skipped while the image holds no pictures.
//   BM_drawPictureHandMade drawPicture of a hand-made picture of the size the game's largest
//                         pictures have: a 452 x 205 frame with a border, 14 lines of text, lines,
//                         rectangles, a packed 1-bit image of 452 x 96 and a packed 8-bit colour
//                         image of 160 x 48.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Draw/Fonts.h"
#include "Draw/Picture.h"
#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"
#include "Resources/OriginalResources.h"
#include "Resources/ResourceFile.h"

namespace {

// Writes the low 16 bits big-endian, so negative values come out in two's complement: -1 gives FF
// FF and -3 gives FF FD.
void put16(std::vector<uint8_t>& out, int64_t value) {
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

// A 12-point strike for characters 32...126 plus the missing glyph, with deterministic
// pseudo-random glyph bits.
std::vector<uint8_t> standInFont() {
    // The strike covers 95 characters, 32 to 126, and each row is 12 pixels high.
    const int64_t first = 32, last = 126, ascent = 9, descent = 3, height = ascent + descent;
    std::vector<int64_t> loc{0}, widths;
    // Running to last + 1 adds the missing glyph as a 96th entry. Widths cycle through 5, 6 and 7
    // by c % 3, and loc gains one offset more than widths, so its last entry is the strike's full
    // width: 576 pixels.
    for (int64_t c = first; c <= last + 1; ++c) {
        widths.push_back(5 + c % 3);
        loc.push_back(loc.back() + widths.back());
    }
    // Rounds the strike width up to whole 16-bit words: (576 + 15) / 16 = 36 words, so the strike
    // is 36 * 2 * 12 = 864 bytes.
    const int64_t rowWords = (loc.back() + 15) / 16;
    std::vector<uint8_t> strike(static_cast<size_t>(rowWords * 2 * height), 0);
    uint32_t seed = 12345;
    // Only rows 1 to height - 2 get ink; the top and bottom rows stay blank.
    for (int64_t r = 1; r < height - 1; ++r)
        for (int64_t bit = 0; bit < loc.back(); ++bit) {
            // A fixed-seed linear congruential step, so every run gets the same glyphs. Bits above
            // 16 are tested, and % 3 == 0 inks about a third of the pixels.
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 3 == 0)
                strike[static_cast<size_t>(r * rowWords * 2 + bit / 8)] |=
                    static_cast<uint8_t>(0x80 >> (bit % 8));
        }
    std::vector<uint8_t> out;
    // The byte offset of the width table: a 26-byte header, 864 strike bytes and 97 two-byte
    // locations give 1084. It is stored as (1084 - 16) / 2 = 534 words, counted from byte 16,
    // where that header word sits.
    const int64_t owAt =
        26 + static_cast<int64_t>(strike.size()) + 2 * static_cast<int64_t>(loc.size());
    // These 13 words make up the 26-byte header that owAt counts. They hold the first and last
    // character, ascent, descent, height and row width in words among them.
    for (int64_t v : {int64_t{0x9000}, first, last, int64_t{8}, int64_t{0}, -descent, int64_t{8},
                      height, (owAt - 16) / 2, ascent, descent, int64_t{2}, rowWords})
        put16(out, v);
    out.insert(out.end(), strike.begin(), strike.end());
    for (int64_t l : loc) put16(out, l);
    // Each table entry stores the glyph width plus one, and a -1 word closes the record.
    for (int64_t w : widths) put16(out, w + 1);
    put16(out, -1);
    return out;
}

std::shared_ptr<FontManager> benchFonts(bool& embedded) {
    auto fonts = std::make_shared<FontManager>();
    // Testing count(0) first keeps at(0) from throwing when font 0 has no strikes at all.
    embedded = fonts->strikes.count(0) && fonts->strikes.at(0).count(12);
    if (!embedded) fonts->add(0, 12, standInFont());
    return fonts;
}

void BM_drawString12pt(benchmark::State& state) {
    auto screen = std::make_shared<Screen>(true);
    QuickDraw qd(screen);
    bool embedded = false;
    qd.fonts = benchFonts(embedded);
    qd.thePort->txSize = 12;
    qd.thePort->txMode = Mode::srcOr;
    const std::string forty = "The Vorlan Hall Of Fame : Today's Best! ";
    if (forty.size() != 40) state.SkipWithError("the sample text must be 40 characters");
    for (auto _ : state) {
        // drawString advances pnLoc, so without this reset each pass would start where the last
        // one ended and drift off the screen.
        qd.thePort->pnLoc = Point(20, 100);
        qd.drawString(forty);
        benchmark::ClobberMemory();
    }
    state.SetLabel(embedded ? "embedded 12-point font" : "stand-in 12-point strike");
}
BENCHMARK(BM_drawString12pt);

// The largest PICT resource of the embedded application image, or nothing.
std::vector<uint8_t> largestEmbeddedPicture() {
    std::vector<uint8_t> best;
    auto app = ResourceFile::parse(OriginalResources::app());
    if (!app.ok()) return best;
    auto picts = app.value()->resources.find("PICT");
    if (picts == app.value()->resources.end()) return best;
    for (const auto& [id, resource] : picts->second)
        if (resource->data.size() > best.size()) best = resource->data;
    return best;
}

void BM_drawPictureLargest(benchmark::State& state) {
    const std::vector<uint8_t> pict = largestEmbeddedPicture();
    if (pict.empty()) {
        state.SkipWithError("the embedded application image holds no pictures yet");
        return;
    }
    auto screen = std::make_shared<Screen>(true);
    QuickDraw qd(screen);
    auto parsed = Picture::parse(pict);
    // If parsing fails the frame is an empty Rect, and the unparsed bytes are still drawn each
    // pass.
    const Rect frame = parsed.ok() ? parsed.value().frame : Rect();
    // Moves the frame's centre to (256, 162). A 0, 0, 452, 205 frame shifts by 30 and 60 to 30,
    // 60, 482, 265.
    const Rect dst =
        frame.offsetBy(256 - (frame.left + frame.right) / 2, 162 - (frame.top + frame.bottom) / 2);
    for (auto _ : state) {
        qd.drawPicture(pict, dst);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(pict.size()) + " bytes");
}
BENCHMARK(BM_drawPictureLargest);

// PackBits of one row: runs where bytes repeat, literals elsewhere.
void packRow(std::vector<uint8_t>& out, const std::vector<uint8_t>& row) {
    std::vector<uint8_t> packed;
    size_t i = 0;
    while (i < row.size()) {
        // Runs are capped at 128 bytes, the most one count byte describes.
        size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 2) {
            // A run of n is written as 257 - n: 2 gives 255 and 128 gives 129, then the byte once.
            packed.push_back(static_cast<uint8_t>(257 - run));
            packed.push_back(row[i]);
            i += run;
            continue;
        }
        size_t lit = 1;
        // A literal stops before two equal bytes, so they can start the next run. Example: 1, 2,
        // 2, 2 packs as 00 01 FE 02.
        while (i + lit < row.size() && lit < 128 &&
               !(i + lit + 1 < row.size() && row[i + lit] == row[i + lit + 1]))
            ++lit;
        packed.push_back(static_cast<uint8_t>(lit - 1));
        packed.insert(packed.end(), row.begin() + static_cast<long>(i),
                      row.begin() + static_cast<long>(i + lit));
        i += lit;
    }
    // Rows over 250 bytes get a 16-bit packed length and others one byte. Both images here have
    // narrower rows.
    if (row.size() > 250)
        put16(out, static_cast<int64_t>(packed.size()));
    else
        out.push_back(static_cast<uint8_t>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
}

std::vector<uint8_t> handMadePicture() {
    std::vector<uint8_t> p;
    auto op = [&](int64_t code) {
        // Pads with a zero after odd-length data such as text, so every opcode starts on an even
        // offset.
        if (p.size() % 2) p.push_back(0);
        put16(p, code);
    };
    // Takes left, top, right, bottom but stores top, left, bottom, right.
    auto rect = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
        put16(p, t);
        put16(p, l);
        put16(p, b);
        put16(p, r);
    };
    auto text = [&](const std::string& s) {
        p.push_back(static_cast<uint8_t>(s.size()));
        p.insert(p.end(), s.begin(), s.end());
    };
    // The size word is left 0, followed by the frame, version opcode 0x0011 with 0x02FF, and
    // header opcode 0x0C00 with 24 zero bytes.
    put16(p, 0);
    rect(0, 0, 452, 205);
    put16(p, 0x0011);
    put16(p, 0x02FF);
    op(0x0C00);
    p.insert(p.end(), 24, 0);
    op(0x0007);
    put16(p, 2);
    put16(p, 2);
    op(0x0030);
    rect(0, 0, 452, 205);
    op(0x000D);
    put16(p, 12);
    op(0x002B);
    p.push_back(150);
    p.push_back(20);
    // The title plus the 13 lines below make the 14 lines of text.
    text("How to play Vorlan");
    op(0x000D);
    put16(p, 9);
    op(0x0003);
    put16(p, 3);
    for (int i = 0; i < 13; ++i) {
        op(0x0028);
        // Each line gives v first, then h: rows 40, 51, ..., 172 at h = 12.
        put16(p, 40 + 11 * i);
        put16(p, 12);
        text("Collect every crystal, then leave through the gate below.");
    }
    op(0x0007);
    put16(p, 1);
    put16(p, 1);
    for (int i = 0; i < 6; ++i) {
        op(0x0020);
        // Each line is written as start then end, v before h: from (v 30 + 10i, h 300) to (v 190 -
        // 5i, h 440).
        put16(p, 30 + 10 * i);
        put16(p, 300);
        put16(p, 190 - 5 * i);
        put16(p, 440);
        op(0x0031);
        rect(300 + 22 * i, 150, 318 + 22 * i, 168);
        op(0x0030);
        rect(296 + 22 * i, 146, 322 + 22 * i, 172);
    }
    // A packed 1-bit image: sprite-like shapes across the lower half.
    const int64_t rowBytes = 58, rows = 96;
    op(0x0098);
    // 58 bytes hold the 452 pixels (57 needed), keeping rows an even length.
    put16(p, rowBytes);
    rect(0, 0, 452, rows);
    rect(0, 0, 452, rows);
    // Source bounds and rect, then a destination in the frame's lower half (v 105 to 201), then
    // mode 1.
    rect(0, 105, 452, 105 + rows);
    put16(p, 1);
    for (int64_t r = 0; r < rows; ++r) {
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
        for (int64_t b = 0; b < rowBytes; ++b)
            if ((b / 4 + r / 12) % 3 == 0)
                row[static_cast<size_t>(b)] = static_cast<uint8_t>(0x3C ^ (r * 7 + b));
        packRow(p, row);
    }
    // A packed 8-bit colour image.
    const int64_t cw = 160, ch = 48;
    op(0x0098);
    // The high bit marks a pixel map; the low bits give the 160-byte row width.
    put16(p, 0x8000 | cw);
    rect(0, 0, cw, ch);
    put16(p, 0);
    put16(p, 0);
    put16(p, 0);
    put16(p, 0);
    p.insert(p.end(), 8, 0);
    put16(p, 0);
    // Pixel size 8 with one component of 8 bits; the fields around it stay zero.
    put16(p, 8);
    put16(p, 1);
    put16(p, 8);
    p.insert(p.end(), 12, 0);
    p.insert(p.end(), 4, 0);
    put16(p, 0);
    // The colour table stores count minus one: 15 for 16 entries.
    put16(p, 15);
    for (int64_t i = 0; i < 16; ++i) {
        put16(p, i);
        put16(p, i * 4096);
        put16(p, 65535 - i * 4096);
        // Blue wraps within 16 bits: at i = 8, 72000 & 0xFFFF gives 6464.
        put16(p, (i * 9000) & 0xFFFF);
    }
    rect(0, 0, cw, ch);
    rect(20, 45, 20 + cw, 45 + ch);
    put16(p, 0);
    for (int64_t r = 0; r < ch; ++r) {
        std::vector<uint8_t> row(static_cast<size_t>(cw));
        for (int64_t x = 0; x < cw; ++x)
            row[static_cast<size_t>(x)] = static_cast<uint8_t>((x / 10 + r / 6) % 16);
        packRow(p, row);
    }
    // The end-of-picture opcode, which the check before timing requires parsing to reach.
    op(0x00FF);
    return p;
}

void BM_drawPictureHandMade(benchmark::State& state) {
    auto screen = std::make_shared<Screen>(true);
    QuickDraw qd(screen);
    bool embedded = false;
    qd.fonts = benchFonts(embedded);
    const std::vector<uint8_t> pict = handMadePicture();
    auto parsed = Picture::parse(pict);
    // Timing only a picture that reads to its end means every operation is drawn each pass.
    if (!parsed.ok() || parsed.value().end != Picture::End::endPic) {
        state.SkipWithError("the hand-made picture does not read to its end");
        return;
    }
    for (auto _ : state) {
        // Same 452 x 205 size as the picture's frame, so playback does not rescale.
        qd.drawPicture(pict, Rect(30, 60, 482, 265));
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(pict.size()) + " bytes, " +
                   std::to_string(parsed.value().ops.size()) + " operations");
}
BENCHMARK(BM_drawPictureHandMade);

}  // namespace
