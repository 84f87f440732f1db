// The picture pages: each instruction page drawn the way the attract sequence shows it — inside
// the instruction frame's three rings and white panel, clipped to the panel's page area, the
// picture centred on (v 162, h 256) of the play field, which starts 21 rows below the top of
// the screen. In colour the colour version of a page (id + 1000) is preferred, as the game does;
// in black and white the plain picture is drawn. Written at 2x to read the small text.

#include <optional>
#include <string>
#include <vector>

#include "Bytes.h"
#include "ContactSheet.h"

namespace {

constexpr int64_t kFieldTop = 21;  // the play field (the game port) starts below the score bar

Rect fieldRect(int64_t top, int64_t left, int64_t bottom, int64_t right) {
    return Rect(left, top + kFieldTop, right, bottom + kFieldTop);
}

// The colour of MscC entry n, as the game picks it: an index into the colour table.
int64_t mscIndex(const ResourceManager& resources, int64_t n) {
    const auto r = resources.get("MscC", 1);
    if (!r || static_cast<int64_t>(r->data.size()) < 2 * n + 2) return 15;
    return r->data[static_cast<size_t>(2 * n + 1)] & 15;
}

void drawFrame(Page& page, const ResourceManager& resources) {
    QuickDraw& qd = *page.qd;
    GrafPort& port = *qd.thePort;
    port.pnSize = Point(2, 2);
    port.pnMode = Mode::patCopy;
    port.pnPat = Pattern::white;
    const Rect bands[] = {fieldRect(30, 0, 295, 512), fieldRect(38, 8, 287, 504),
                          fieldRect(46, 16, 279, 496)};
    const Pattern patterns[] = {Pattern::dkGray, Pattern::gray, Pattern::ltGray};
    for (int64_t k = 0; k < 3; ++k) {
        if (page.color)
            qd.fillCRect(bands[k], PixPat(mscIndex(resources, k)));
        else
            qd.fillRect(bands[k], patterns[k]);
        qd.frameRect(bands[k]);
    }
    const Rect inner = fieldRect(54, 24, 271, 488);
    if (page.color)
        qd.fillCRect(inner, PixPat(qd.color2Index(RGBColor::white)));
    else
        qd.fillRect(inner, Pattern::white);
    port.pnPat = Pattern::black;
    qd.frameRect(inner);
}

std::optional<std::vector<uint8_t>> picture(const ResourceManager& resources, int64_t n,
                                            bool color) {
    if (color)
        if (const auto r = resources.get("PICT", n + 1000)) return r->data;
    if (const auto r = resources.get("PICT", n)) return r->data;
    return std::nullopt;
}

void makePicturePages(Sheet& sheet) {
    for (const bool color : {true, false}) {
        for (int64_t n = 1; n <= 6; ++n) {
            const auto pict = picture(sheet.resources, n, color);
            if (!pict) {
                sheet.errors.push_back("PICT " + std::to_string(n) + " is missing");
                continue;
            }
            Page page(color, sheet.resources);
            drawFrame(page, sheet.resources);
            QuickDraw& qd = *page.qd;
            const Rect area = fieldRect(60, 30, 265, 482);
            if (page.color)
                qd.fillCRect(area, PixPat(qd.color2Index(RGBColor::white)));
            else
                qd.fillRect(area, Pattern::white);
            qd.thePort->clipRgn->rect = area;
            auto word = [&pict](int64_t at) { return bigS16(*pict, at); };
            const int64_t height = word(6) - word(2), width = word(8) - word(4);
            const int64_t top = 162 - height / 2, left = 256 - width / 2;
            qd.drawPicture(*pict, fieldRect(top, left, top + height, left + width));
            sheet.write(
                page, std::string(color ? "pictures-colour-" : "pictures-bw-") + std::to_string(n),
                2);
        }
    }
}

}  // namespace

VORLAN_CONTACT_SHEET_PAGES("pictures", makePicturePages);
