// Fuzzes the font record parser and the text renderer behind drawString. Input: four control
// bytes (requested text size, face, text mode, installed strike size) and then the record.
// Whatever the record holds, parsing and drawing must stay inside their buffers, and the pen
// must move by exactly the width the manager reports.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "Draw/Fonts.h"
#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static const auto screen = std::make_shared<Screen>(true);
    static QuickDraw qd(screen);

    auto fonts = std::make_shared<FontManager>(FontManager::Install::none);
    const std::span<const uint8_t> record(data + 4, size - 4);
    if (!fonts->add(0, 1 + data[3] % 64, record).ok()) return 0;
    qd.fonts = fonts;

    GrafPort& port = *qd.thePort;
    port.txSize = static_cast<int8_t>(data[0]);
    port.txFace = Style(data[1] & 0x7F);
    port.txMode = data[2] & 15;
    port.pnLoc = Point(static_cast<int64_t>(data[2]) - 40, 200);

    // Every byte value once, so every glyph and the missing glyph are drawn.
    std::string text(256, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i);
    const Point start = port.pnLoc;
    const int64_t width = qd.stringWidth(text);
    qd.drawString(text);
    if (port.pnLoc.h != start.h + width || port.pnLoc.v != start.v) abort();
    (void)qd.getFontInfo();
    return 0;
}
