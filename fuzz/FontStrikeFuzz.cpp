// Fuzzes the font record parser and the text renderer behind drawString. Input: four control
// bytes (requested text size, face and destination, text mode, installed strike size) and then
// the record. The destination is a small clipped area of the screen or a 1-bit bitmap port of
// odd bounds, so that each input stays cheap however large its glyphs.
//
// Whatever the record holds, parsing and drawing must stay inside their buffers, no pixel
// outside the clip area changes, and the pen must move by exactly the width the manager reports.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Draw/Fonts.h"
#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"
#include "FuzzChecks.h"

namespace {

constexpr Rect kClip(100, 180, 140, 200);

// Every byte value once, so every glyph and the missing glyph are drawn.
const std::string& everyByte() {
    static const std::string text = [] {
        std::string t(256, '\0');
        for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<char>(i);
        return t;
    }();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static const auto screen = std::make_shared<Screen>(true);
    static QuickDraw qd(screen);
    static const auto bitMap =
        std::make_shared<BitMap>(std::vector<uint8_t>(7 * 20 + 2), 2, 7, Rect(-13, 5, 37, 25));

    auto fonts = std::make_shared<FontManager>(FontManager::Install::none);
    const std::span<const uint8_t> record(data + 4, size - 4);
    if (!fonts->add(0, 1 + data[3] % 64, record).ok()) return 0;
    qd.fonts = fonts;

    GrafPort& port = *qd.thePort;
    const bool toBitmap = data[1] & 0x80;
    if (toBitmap) {
        std::fill(bitMap->bytes.begin(), bitMap->bytes.end(), 0);
        qd.setPortBits(bitMap);
        port.portRect = bitMap->bounds;
        port.clipRgn->rect = Region::wideOpen;
    } else {
        port.bitMap = nullptr;
        port.bounds = Screen::bounds;
        port.portRect = Screen::bounds;
        port.clipRgn->rect = kClip;
    }
    port.txSize = static_cast<int8_t>(data[0]);
    port.txFace = Style(data[1] & 0x7F);
    port.txMode = data[2] & 15;
    port.pnLoc = toBitmap ? Point(static_cast<int64_t>(data[2] >> 2) - 40, 20)
                          : Point(static_cast<int64_t>(data[2]) + kClip.left - 140, 200);

    // Kept between runs: a fresh copy of the screen each time costs more than the drawing.
    static std::vector<uint8_t> pixels;
    if (!toBitmap) pixels.assign(screen->pixels.begin(), screen->pixels.end());
    const Point start = port.pnLoc;
    const int64_t width = qd.stringWidth(everyByte());
    qd.drawString(everyByte());
    if (port.pnLoc.h != start.h + width || port.pnLoc.v != start.v) abort();
    (void)qd.getFontInfo();
    if (toBitmap) {
        if (bitMap->bytes[0] != 0 || bitMap->bytes[1] != 0) abort();  // before the image
        return 0;
    }
    if (!FuzzChecks::unchangedOutside(screen->pixels, pixels, kClip)) abort();
    return 0;
}
