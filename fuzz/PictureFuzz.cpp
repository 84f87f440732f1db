// Fuzzes picture reading and playback. Input: three control bytes, then the picture. The first
// chooses the screen (colour or black and white), the destination (a small clipped area of the
// screen, or a 1-bit bitmap port) and where the picture's frame lands; the other two shape the
// bitmap: its width, height, origin and row width, which may be odd, wider than the image or too
// narrow for it (rows then share bytes, as the layout places them).
//
// Whatever the picture holds: playback stays inside every buffer; the port's drawing state is
// exactly as it was before; on the screen no pixel outside the clip area changes; in a bitmap no
// byte before the image's first or after its last changes. Drawing into a small area, with
// lines and images of bounded size, keeps each input cheap.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "Draw/Fonts.h"
#include "Draw/Picture.h"
#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"
#include "FuzzChecks.h"

namespace {

// A tiny strike (the one in tests/data/fonts/tiny-ab.font) so that text opcodes draw ink.
const uint8_t kFont[] = {0x90, 0x00, 0x00, 0x41, 0x00, 0x42, 0x00, 0x04, 0x00, 0x00, 0xff,
                         0xfe, 0x00, 0x04, 0x00, 0x06, 0x00, 0x0f, 0x00, 0x04, 0x00, 0x02,
                         0x00, 0x01, 0x00, 0x01, 0x4f, 0x00, 0xa5, 0x00, 0xed, 0x00, 0xaf,
                         0x00, 0x08, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05,
                         0x00, 0x08, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0xff, 0xff};

// The area of the screen a picture may draw in: small, so that each input is cheap.
constexpr Rect kClip(200, 150, 232, 170);
// Bytes kept before and after a bitmap's image, which drawing must never change.
constexpr int64_t kMargin = 8;

// Whether the picture asks for no more than a fuzzing run should give it: lines no longer than
// a few thousand pixels (a line costs its length, however little of it the clip lets through),
// images of at most 64 KiB and a few hundred characters of text in all (each is rendered
// before the clip takes it away). Everything is still drawn; only the size of the work is bound.
bool withinBounds(std::span<const uint8_t> picture) {
    constexpr int64_t reach = 2048;
    constexpr size_t textBudget = 128;
    const auto parsed = Picture::parse(picture);
    if (!parsed.ok()) return true;
    size_t text = 0;
    for (const PictureOp& op : parsed.value().ops) {
        text += op.text.size();
        if (text > textBudget) return false;
        if (op.opcode >= 0x20 && op.opcode <= 0x23) {
            for (const Point& p : {op.a, op.b})
                if (p.h < -reach || p.h > reach || p.v < -reach || p.v > reach) return false;
        }
        if (op.image && op.image->data.size() > 65536) return false;
    }
    return true;
}

QuickDraw& engine(bool color) {
    auto make = [](bool c) {
        auto* qd = new QuickDraw(std::make_shared<Screen>(c));
        auto fonts = std::make_shared<FontManager>(FontManager::Install::none);
        fonts->add(0, 12, kFont);
        qd->fonts = fonts;
        return qd;
    };
    static QuickDraw* colour = make(true);
    static QuickDraw* mono = make(false);
    return color ? *colour : *mono;
}

void setUp(GrafPort& port) {
    port.pnSize = Point(2, 3);
    port.txFont = 9;
}

void onScreen(QuickDraw& qd, std::span<const uint8_t> picture, const Rect& frame) {
    GrafPort& port = *qd.thePort;
    port.bitMap = nullptr;
    port.bounds = Screen::bounds;
    port.portRect = Screen::bounds;
    port.clipRgn->rect = kClip;
    setUp(port);
    const PortState before(port);
    // Kept between runs: a fresh copy of the screen each time costs more than the drawing.
    static std::vector<uint8_t> pixels;
    pixels.assign(qd.screen->pixels.begin(), qd.screen->pixels.end());
    qd.drawPicture(picture, frame);
    if (PortState(port) != before) abort();
    if (!FuzzChecks::unchangedOutside(qd.screen->pixels, pixels, kClip)) abort();
}

void inBitmap(QuickDraw& qd, std::span<const uint8_t> picture, const Rect& frame, uint8_t shape,
              uint8_t rows) {
    const int64_t width = 1 + shape % 37;
    const int64_t height = 1 + rows % 23;
    const int64_t left = static_cast<int64_t>(shape >> 4) * 3 - 20;
    const int64_t top = static_cast<int64_t>(rows >> 5) * 5 - 11;
    // From two bytes too narrow for a row to five bytes more than it needs.
    const int64_t rowBytes = std::max<int64_t>(0, (width + 7) / 8 - 2 + (rows >> 2) % 8);
    const int64_t last = (height - 1) * rowBytes + (width - 1) / 8;  // the image's last byte
    std::vector<uint8_t> bytes(static_cast<size_t>(kMargin + last + 1 + kMargin), 0x5A);
    auto bitMap = std::make_shared<BitMap>(bytes, kMargin, rowBytes,
                                           Rect(left, top, left + width, top + height));

    GrafPort& port = *qd.thePort;
    qd.setPortBits(bitMap);
    port.portRect = bitMap->bounds;
    port.clipRgn->rect = Region::wideOpen;
    setUp(port);
    const PortState before(port);
    qd.drawPicture(picture, frame);
    if (PortState(port) != before) abort();
    if (bitMap->bytes.size() != bytes.size()) abort();
    for (int64_t i = 0; i < kMargin; ++i) {
        if (bitMap->bytes[i] != 0x5A) abort();
        if (bitMap->bytes[bytes.size() - 1 - i] != 0x5A) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    QuickDraw& qd = engine(data[0] & 1);
    const std::span<const uint8_t> picture(data + 3, size - 3);
    if (!withinBounds(picture)) return 0;
    const int64_t at = (data[0] >> 2) * 4 - 40;
    if (data[0] & 2) {
        inBitmap(qd, picture, Rect(at / 2, at, at / 2 + 30, at + 20), data[1], data[2]);
    } else {
        onScreen(qd, picture,
                 Rect(kClip.left + at, kClip.top + at / 2, kClip.left + at + 40,
                      kClip.top + at / 2 + 30));
    }
    return 0;
}
