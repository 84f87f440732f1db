// Sections: installation, strike choice, metrics, rendering, QuickDraw's text operations.

#include "Draw/Fonts.h"

#include <algorithm>
#include <cstdlib>

#include "Draw/QuickDraw.h"
#include "Resources/OriginalResources.h"
#include "Resources/ResourceFile.h"
#include "Truncate.h"

// ---- installation ---------------------------------------------------------------------------

FontManager::FontManager(Install install) {
    if (install == Install::embedded) installEmbedded();
}

Result<std::shared_ptr<const FontStrike>> FontManager::add(int64_t font, int64_t size,
                                                           std::span<const uint8_t> data) {
    if (size < 1)
        return Result<std::shared_ptr<const FontStrike>>::failure("font size below 1 point");
    auto parsed = FontStrike::parse(data, size);
    if (parsed.ok()) strikes[font][size] = parsed.value();
    return parsed;
}

void FontManager::installEmbedded() {
    // The application image is read directly, not through a ResourceManager: fonts are the
    // drawing engine's, which exists before any resource manager and outlives none.
    auto app = ResourceFile::parse(OriginalResources::app());
    if (app.ok()) {
        auto fonts = app.value()->resources.find("FONT");
        if (fonts != app.value()->resources.end()) {
            for (const auto& [id, resource] : fonts->second) {
                // Size-0 entries name a family and carry no strike; they are empty or short.
                if (resource->data.size() > 26) add(id / 128, id % 128, resource->data);
            }
        }
    }
    add(0, 12, OriginalResources::chicago12());
    add(3, 9, OriginalResources::geneva9());
}

int64_t FontManager::fontNumber(std::string_view name) {
    if (name == "Chicago") return 0;
    if (name == "New York") return 2;
    if (name == "Geneva") return 3;
    return 152;
}

// ---- strike choice --------------------------------------------------------------------------

FontManager::Choice FontManager::strike(int64_t font, int64_t size) const {
    if (size == 0) size = 12;
    auto family = strikes.find(font);
    if (family == strikes.end() || family->second.empty()) family = strikes.find(0);
    if (family == strikes.end() || family->second.empty()) {
        family = std::find_if(strikes.begin(), strikes.end(),
                              [](const auto& f) { return !f.second.empty(); });
        if (family == strikes.end()) return Choice{};
    }
    const auto& sizes = family->second;
    if (auto exact = sizes.find(size); exact != sizes.end()) return Choice{exact->second, 1, 1};
    if (auto twice = sizes.find(size * 2); twice != sizes.end())
        return Choice{twice->second, size, twice->first};
    if (size % 2 == 0) {
        if (auto half = sizes.find(size / 2); half != sizes.end())
            return Choice{half->second, size, half->first};
    }
    // Sizes are walked upwards and a later one wins only when strictly nearer, so a tie goes to
    // the smaller size.
    auto nearest = sizes.begin();
    for (auto it = sizes.begin(); it != sizes.end(); ++it) {
        if (std::llabs(it->first - size) < std::llabs(nearest->first - size)) nearest = it;
    }
    return Choice{nearest->second, size, nearest->first};
}

// ---- metrics --------------------------------------------------------------------------------

int64_t FontManager::styleExtra(Style face) {
    int64_t extra = 0;
    if (face.contains(Style::bold)) extra += 1;
    if (face.contains(Style::outline)) extra += 1;
    if (face.contains(Style::shadow)) extra += 2;
    return extra;
}

FontInfo FontManager::info(int64_t font, int64_t size, Style face) const {
    const Choice c = strike(font, size);
    if (!c.strike) return FontInfo{};
    return FontInfo{c.scaled(c.strike->ascent), c.scaled(c.strike->descent),
                    c.scaled(c.strike->widMax) + styleExtra(face), c.scaled(c.strike->leading)};
}

namespace {

// The advance of glyph `index`: the low byte of its offset/width entry, scaled, plus the style's
// extra. A font may mark even its missing-character glyph as missing (-1); that glyph draws
// nothing but still advances by the same rule (255 pixels, scaled), so text after it never
// lands on top of what came before.
int64_t advanceOf(const FontManager::Choice& c, int64_t index, int64_t extra) {
    const int64_t ow = c.strike->offsetWidth[static_cast<size_t>(index)];
    return c.scaled(ow & 0xFF) + extra;
}

}  // namespace

int64_t FontManager::width(std::string_view text, int64_t font, int64_t size, Style face) const {
    const Choice c = strike(font, size);
    if (!c.strike) return 0;
    const int64_t extra = styleExtra(face);
    int64_t total = 0;
    for (char ch : text) total += advanceOf(c, c.strike->glyphIndex(u8(ch)), extra);
    return total;
}

// ---- rendering ------------------------------------------------------------------------------
//
// Glyph pixels are scaled by nearest neighbour from the strike, shifted for italic (half the
// distance above the baseline, rounded down, so rows below the baseline lean left) and
// doubled one pixel to the right for bold. Outline replaces the ink by its one-pixel contour.
// Shadow, which only adds 2 to every advance in the classic description, is drawn here as the
// hollow contour thickened by a copy moved one pixel right and one down (never over the
// letter's own ink), the look of shadowed text on the classic desktop. Underline runs one row
// below the baseline (on the baseline when the descent is under 2) and breaks wherever ink
// lies beside or under it, so descenders stand free.

FontManager::Rendering FontManager::renderInk(std::string_view text, int64_t font, int64_t size,
                                              Style face, Point at, Rect area) const {
    Rendering out;
    out.box = Rect(at.h, at.v, at.h, at.v);
    const Choice c = strike(font, size);
    if (!c.strike) return out;
    const FontStrike& f = *c.strike;
    const bool bold = face.contains(Style::bold);
    const bool italic = face.contains(Style::italic);
    const bool outline = face.contains(Style::outline);
    const bool shadow = face.contains(Style::shadow);
    const bool underline = face.contains(Style::underline);
    const int64_t extra = styleExtra(face);
    const int64_t ascentS = c.scaled(f.ascent);
    const int64_t descentS = c.scaled(f.descent);
    const int64_t heightS = c.scaled(f.fRectHeight);
    const int64_t top = at.v - ascentS;

    // Pass 1: where each glyph goes, and how far the ink can reach.
    struct Placed {
        int64_t index, gx, sw;
    };
    std::vector<Placed> placed;
    placed.reserve(text.size());
    int64_t pen = at.h;
    for (char ch : text) {
        const int64_t index = f.glyphIndex(u8(ch));
        const int64_t ow = f.offsetWidth[static_cast<size_t>(index)];
        const int64_t w0 =
            f.loc[static_cast<size_t>(index + 1)] - f.loc[static_cast<size_t>(index)];
        const int64_t sw = w0 > 0 ? c.scaled(w0) : 0;
        if (ow != -1 && sw > 0 && heightS > 0)
            placed.push_back({index, pen + c.scaled((u16(ow) >> 8) + f.kernMax), sw});
        pen += advanceOf(c, index, extra);
    }
    out.width = pen - at.h;
    out.box = Rect(at.h, at.v - ascentS, at.h + out.width, at.v + descentS);

    auto shiftAt = [&](int64_t y) { return italic ? (at.v - y) >> 1 : int64_t{0}; };
    const int64_t underlineV = descentS >= 2 ? at.v + 1 : at.v;
    Rect reach(0, 0, 0, 0);
    bool any = false;
    auto extend = [&](Rect r) {
        if (r.isEmpty()) return;
        reach = any ? Rect(std::min(reach.left, r.left), std::min(reach.top, r.top),
                           std::max(reach.right, r.right), std::max(reach.bottom, r.bottom))
                    : r;
        any = true;
    };
    if (!placed.empty()) {
        const int64_t shiftMin = shiftAt(top + heightS - 1), shiftMax = shiftAt(top);
        for (const Placed& p : placed)
            extend(
                Rect(p.gx + shiftMin, top, p.gx + p.sw + shiftMax + (bold ? 1 : 0), top + heightS));
    }
    if (underline) extend(Rect(at.h, underlineV, at.h + out.width, underlineV + 1));
    if (!any) return out;

    // Cells within 2 of `area` are computed so that the contour, its shadow and the underline's
    // breaks come out right for every cell inside `area`.
    Rect grid =
        Rect(reach.left - 2, reach.top - 2, reach.right + 2, reach.bottom + 2)
            .intersection(Rect(area.left - 2, area.top - 2, area.right + 2, area.bottom + 2));
    if (grid.isEmpty()) return out;
    const int64_t gw = grid.width();
    std::vector<uint8_t> cells(static_cast<size_t>(gw * grid.height()), 0);
    auto cell = [&](int64_t h, int64_t v) -> uint8_t& {
        return cells[static_cast<size_t>((v - grid.top) * gw + (h - grid.left))];
    };

    // Pass 2: the glyph pixels, scaled and styled.
    const int64_t rFirst = std::max<int64_t>(0, grid.top - top),
                  rLast = std::min(heightS, grid.bottom - top);
    // At 1:1 the source row and column are the scaled ones; skipping the two divisions per
    // pixel matters in drawString's budget.
    const bool unscaled = c.num == c.den;
    for (const Placed& p : placed) {
        const int64_t loc0 = f.loc[static_cast<size_t>(p.index)];
        const int64_t w0 = f.loc[static_cast<size_t>(p.index + 1)] - loc0;
        for (int64_t r = rFirst; r < rLast; ++r) {
            const int64_t y = top + r;
            const int64_t sr = unscaled ? r : std::min(r * c.den / c.num, f.fRectHeight - 1);
            const int64_t x0 = p.gx + shiftAt(y);
            const int64_t cFirst = std::max<int64_t>(0, grid.left - x0 - 1);
            const int64_t cLast = std::min(p.sw, grid.right - x0);
            for (int64_t col = cFirst; col < cLast; ++col) {
                const int64_t sc = unscaled ? col : std::min(col * c.den / c.num, w0 - 1);
                if (!f.bit(sr, loc0 + sc)) continue;
                const int64_t x = x0 + col;
                if (x >= grid.left) cell(x, y) = 1;
                if (bold && x + 1 < grid.right) cell(x + 1, y) = 1;
            }
        }
    }

    if (outline || shadow) {
        std::vector<uint8_t> contour(cells.size(), 0);
        for (int64_t v = grid.top; v < grid.bottom; ++v) {
            for (int64_t h = grid.left; h < grid.right; ++h) {
                if (cell(h, v)) continue;
                bool touches = false;
                for (int64_t dv = -1; dv <= 1 && !touches; ++dv)
                    for (int64_t dh = -1; dh <= 1 && !touches; ++dh)
                        touches = grid.contains(Point(h + dh, v + dv)) && cell(h + dh, v + dv);
                if (touches)
                    contour[static_cast<size_t>((v - grid.top) * gw + (h - grid.left))] = 1;
            }
        }
        if (shadow) {
            std::vector<uint8_t> shadowed = contour;
            for (int64_t v = grid.top + 1; v < grid.bottom; ++v)
                for (int64_t h = grid.left + 1; h < grid.right; ++h) {
                    const size_t i = static_cast<size_t>((v - grid.top) * gw + (h - grid.left));
                    if (contour[i - static_cast<size_t>(gw) - 1] && !cell(h, v)) shadowed[i] = 1;
                }
            contour = std::move(shadowed);
        }
        cells = std::move(contour);
    }

    if (underline && grid.top <= underlineV && underlineV < grid.bottom) {
        InkGrid before{grid, cells};
        const int64_t hFirst = std::max(at.h, grid.left),
                      hLast = std::min(at.h + out.width, grid.right);
        for (int64_t h = hFirst; h < hLast; ++h) {
            if (before.at(h - 1, underlineV) || before.at(h, underlineV) ||
                before.at(h + 1, underlineV) || before.at(h, underlineV + 1))
                continue;
            cell(h, underlineV) = 1;
        }
    }

    out.ink = InkGrid{grid, std::move(cells)};
    return out;
}

RenderedText FontManager::render(std::string_view text, int64_t font, int64_t size, Style face,
                                 Point at) const {
    Rendering r = renderInk(text, font, size, face, at, Region::wideOpen);
    RenderedText out;
    out.width = r.width;
    out.box = r.box;
    const Rect& g = r.ink.rect;
    for (int64_t v = g.top; v < g.bottom; ++v)
        for (int64_t h = g.left; h < g.right; ++h)
            if (r.ink.at(h, v)) out.ink.emplace_back(h, v);
    return out;
}

// ---- QuickDraw's text operations ------------------------------------------------------------

std::shared_ptr<FontManager> QuickDraw::makeFontManager() {
    return std::make_shared<FontManager>();
}

void QuickDraw::drawString(std::string_view text) {
    GrafPort& port = *thePort;
    const DrawContext c = drawContext();
    const FontManager::Rendering r =
        fonts->renderInk(text, port.txFont, port.txSize, port.txFace, port.pnLoc, c.clip);
    const int64_t mode = port.txMode;
    if ((mode & 3) == 0) fillPattern(r.box, Pattern::white, Mode::patCopy, c);
    if (!r.ink.cells.empty()) {
        // Only ink pixels are visited by the rule; every other pixel of the grid keeps its value.
        const FontManager::InkGrid& ink = r.ink;
        const int64_t gw = ink.rect.width();
        each(ink.rect, [&](uint8_t old, int64_t h, int64_t v) -> uint8_t {
            if (!ink.cells[static_cast<size_t>((v - ink.rect.top) * gw + (h - ink.rect.left))])
                return old;
            return transfer(mode, 1, old, c);
        });
    }
    port.pnLoc.h += r.width;
}

int64_t QuickDraw::stringWidth(std::string_view text) const {
    const GrafPort& port = *thePort;
    return fonts->width(text, port.txFont, port.txSize, port.txFace);
}

FontInfo QuickDraw::getFontInfo() const {
    const GrafPort& port = *thePort;
    return fonts->info(port.txFont, port.txSize, port.txFace);
}

int64_t QuickDraw::fontNumber(std::string_view name) { return FontManager::fontNumber(name); }
