// Fuzzes picture reading and playback. Input: one byte choosing the screen (colour or black and
// white) and the destination, then the picture. Playback must stay inside every buffer, and the
// port's drawing state must be exactly as it was before, whatever the picture holds.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "Draw/Fonts.h"
#include "Draw/Picture.h"
#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"

namespace {

// A tiny strike (the one in tests/data/fonts/tiny-ab.font) so that text opcodes draw ink.
const uint8_t kFont[] = {0x90, 0x00, 0x00, 0x41, 0x00, 0x42, 0x00, 0x04, 0x00, 0x00, 0xff,
                         0xfe, 0x00, 0x04, 0x00, 0x06, 0x00, 0x0f, 0x00, 0x04, 0x00, 0x02,
                         0x00, 0x01, 0x00, 0x01, 0x4f, 0x00, 0xa5, 0x00, 0xed, 0x00, 0xaf,
                         0x00, 0x08, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05,
                         0x00, 0x08, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0xff, 0xff};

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    QuickDraw& qd = engine(data[0] & 1);
    GrafPort& port = *qd.thePort;
    port.clipRgn->rect = Rect(8, 8, 500, 330);
    port.pnSize = Point(2, 3);
    port.txFont = 9;
    const PortState before(port);
    const int64_t at = (data[0] >> 1) * 4 - 100;
    qd.drawPicture(std::span<const uint8_t>(data + 1, size - 1),
                   Rect(at, at / 2, at + 10, at + 10));
    if (PortState(port) != before) abort();
    return 0;
}
