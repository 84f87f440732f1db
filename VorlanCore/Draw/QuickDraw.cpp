// QuickDraw's ports, rectangle operations, colour matching, lines and ovals. The pixel loop
// itself is a template in QuickDraw.h.
//
// Sections: construction and ports; the drawing context; rectangles; copyBits; colour; lines;
// ovals; pen pixels.

#include "Draw/QuickDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Truncate.h"

// ---- construction and ports -------------------------------------------------------------------

QuickDraw::QuickDraw(std::shared_ptr<Screen> screen)
    : screen(std::move(screen)), thePort(std::make_shared<GrafPort>(this->screen->depth >= 2)) {
    assert(this->screen && "QuickDraw needs a screen to draw into");
}

void QuickDraw::openPort(const std::shared_ptr<GrafPort>& port) {
    assert(port && "QuickDraw::openPort: the port must exist");
    port->reset();
    thePort = port;
}

void QuickDraw::setPortBits(const std::shared_ptr<BitMap>& bitMap) {
    assert(bitMap && "QuickDraw::setPortBits: the bitmap must exist");
    thePort->bitMap = bitMap;
    thePort->bounds = bitMap->bounds;
}

void QuickDraw::penNormal() {
    thePort->pnSize = Point(1, 1);
    thePort->pnMode = Mode::patCopy;
    thePort->pnPat = Pattern::black;
    thePort->pnPixPat = nullptr;
}

// ---- the drawing context ----------------------------------------------------------------------

Rect QuickDraw::clipRect() const {
    const GrafPort& port = *thePort;
    const Rect region = port.clipRgn ? port.clipRgn->rect : Region::wideOpen;
    return port.portRect.intersection(region).intersection(port.bounds);
}

QuickDraw::DrawContext QuickDraw::drawContext() {
    const GrafPort& port = *thePort;
    DrawContext c;
    c.colorDestination = port.isColor && !port.bitMap;
    c.fg = c.colorDestination ? static_cast<uint8_t>(u8(color2Index(port.fgColor))) : 1;
    c.bk = c.colorDestination ? static_cast<uint8_t>(u8(color2Index(port.bkColor))) : 0;
    if (port.bitMap || screen->depth < 2)
        c.invert = 1;
    else
        c.invert = static_cast<uint8_t>(u8((int64_t{1} << screen->depth) - 1));
    c.clip = clipRect();
    return c;
}

// ---- rectangles -------------------------------------------------------------------------------

void QuickDraw::fillPattern(const Rect& r, const Pattern& pat, int64_t mode, const DrawContext& c) {
    const int64_t left = thePort->bounds.left;
    const int64_t top = thePort->bounds.top;
    const Pattern tile = pat;
    eachBit(r, mode, c,
            [tile, left, top](int64_t h, int64_t v) { return tile.bit(h - left, v - top); });
}

void QuickDraw::fillRect(const Rect& r, const Pattern& pat) {
    fillPattern(r, pat, Mode::patCopy, drawContext());
}

void QuickDraw::eraseRect(const Rect& r) {
    const Pattern pat = thePort->bkPat;
    fillPattern(r, pat, Mode::patCopy, drawContext());
}

namespace {

// The colour-pattern rule: a solid index x instead of a pattern. Copy and or give x, xor gives
// old XOR x, bic gives the background index.
template <class Each>
void colourPattern(Each&& each, int64_t index, int64_t mode, uint8_t bk) {
    assert(index >= 0 && index <= 255 &&
           "QuickDraw: a PixPat index must be a colour-table index (0...255)");
    const uint8_t x = static_cast<uint8_t>(u8(index));
    switch (mode & 3) {
        case 0:
        case 1: each([x](uint8_t, int64_t, int64_t) { return x; }); break;
        case 2:
            each([x](uint8_t old, int64_t, int64_t) { return static_cast<uint8_t>(old ^ x); });
            break;
        default: each([bk](uint8_t, int64_t, int64_t) { return bk; }); break;
    }
}

}  // namespace

void QuickDraw::fillCRect(const Rect& r, const PixPat& pixPat) {
    const DrawContext c = drawContext();
    if (c.colorDestination) {
        colourPattern([&](auto rule) { each(r, rule); }, pixPat.index, Mode::patCopy, c.bk);
    } else {
        DrawContext black = c;
        black.fg = 1;
        fillPattern(r, Pattern::black, Mode::patCopy, black);
    }
}

void QuickDraw::fillCRect(const Rect& r, const std::shared_ptr<PixPat>& pixPat) {
    assert(pixPat && "QuickDraw::fillCRect: the colour pattern must exist");
    fillCRect(r, *pixPat);
}

void QuickDraw::paintRect(const Rect& r) { paintWithPen(r); }

void QuickDraw::paintWithPen(const Rect& r) {
    const GrafPort& port = *thePort;
    if (port.pnVis < 0) return;
    const DrawContext c = drawContext();
    if (c.colorDestination && port.pnPixPat) {
        colourPattern([&](auto rule) { each(r, rule); }, port.pnPixPat->index, port.pnMode, c.bk);
    } else {
        const Pattern pat = port.pnPat;
        fillPattern(r, pat, port.pnMode, c);
    }
}

void QuickDraw::invertRect(const Rect& r) {
    const uint8_t invert = drawContext().invert;
    each(r, [invert](uint8_t old, int64_t, int64_t) { return static_cast<uint8_t>(old ^ invert); });
}

void QuickDraw::frameRect(const Rect& r) {
    if (r.isEmpty() || thePort->pnVis < 0) return;
    const int64_t pv = thePort->pnSize.v;
    const int64_t ph = thePort->pnSize.h;
    if (pv < 0 || ph < 0) return;
    if (2 * ph < r.width() && 2 * pv < r.height()) {
        paintWithPen(Rect(r.left, r.top, r.right, r.top + pv));
        paintWithPen(Rect(r.left, r.bottom - pv, r.right, r.bottom));
        paintWithPen(Rect(r.left, r.top + pv, r.left + ph, r.bottom - pv));
        paintWithPen(Rect(r.right - ph, r.top + pv, r.right, r.bottom - pv));
    } else {
        paintWithPen(r);
    }
}

// ---- copyBits ---------------------------------------------------------------------------------

void QuickDraw::copyBits(const BitMap& src, const Rect& srcRect, const Rect& dstRect,
                         int64_t mode) {
    if (srcRect.isEmpty() || dstRect.isEmpty()) return;
    const DrawContext c = drawContext();
    if (dstRect.intersection(c.clip).isEmpty()) return;
    const int64_t sw = srcRect.width(), sh = srcRect.height();
    const int64_t dw = dstRect.width(), dh = dstRect.height();
    if (sw == dw && sh == dh) {
        // The sprite path. The source is read through copies of its scalars, not through `src`:
        // the loop stores through byte pointers, after which members read through a reference
        // would have to be loaded again for every pixel.
        const uint8_t* const bytes = src.bytes.data();
        const int64_t size = static_cast<int64_t>(src.bytes.size());
        const int64_t offset = src.offset, rowBytes = src.rowBytes;
        const int64_t dx = srcRect.left - dstRect.left - src.bounds.left;
        const int64_t dy = srcRect.top - dstRect.top - src.bounds.top;
        eachBit(dstRect, mode, c, [=](int64_t h, int64_t v) -> int64_t {
            const int64_t sh = h + dx, sv = v + dy;
            if (sh < 0 || sv < 0) return 0;
            const int64_t i = offset + sv * rowBytes + (sh >> 3);
            return i < size ? (bytes[i] >> (7 - (sh & 7))) & 1 : 0;
        });
    } else {
        eachBit(dstRect, mode, c, [&](int64_t h, int64_t v) {
            const int64_t x = srcRect.left + (h - dstRect.left) * sw / dw;
            const int64_t y = srcRect.top + (v - dstRect.top) * sh / dh;
            return src.bit(x, y);
        });
    }
}

void QuickDraw::copyBits(const std::shared_ptr<BitMap>& src, const Rect& srcRect,
                         const Rect& dstRect, int64_t mode) {
    assert(src && "QuickDraw::copyBits: the source bitmap must exist");
    copyBits(*src, srcRect, dstRect, mode);
}

// ---- colour -----------------------------------------------------------------------------------

int64_t QuickDraw::color2Index(const RGBColor& rgb) {
    const int64_t key = (rgb.red << 32) | (rgb.green << 16) | rgb.blue;
    if (const auto found = indexCache.find(key); found != indexCache.end()) return found->second;
    // Only the game thread writes the table, and this runs on it, so reading without the lock
    // cannot see a half-written entry.
    const std::vector<RGBColor>& clut = screen->clut;
    int64_t best = 0;
    int64_t bestDistance = -1;
    for (size_t i = 0; i < clut.size(); ++i) {
        const int64_t dr = clut[i].red - rgb.red;
        const int64_t dg = clut[i].green - rgb.green;
        const int64_t db = clut[i].blue - rgb.blue;
        const int64_t distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = static_cast<int64_t>(i);
            bestDistance = distance;
        }
    }
    if (indexCache.size() >= maxCachedColors) indexCache.clear();
    indexCache.emplace(key, best);
    return best;
}

void QuickDraw::setColorEntries(std::span<const ColorSpec> entries) {
    {
        std::lock_guard<std::mutex> hold(screen->lock);
        const int64_t count = static_cast<int64_t>(screen->clut.size());
        for (const ColorSpec& entry : entries)
            if (entry.value >= 0 && entry.value < count)
                screen->clut[static_cast<size_t>(entry.value)] = entry.rgb;
        // A new colour may change any row.
        screen->markWritten(0, Screen::height);
        screen->generation.fetch_add(1);
    }
    indexCache.clear();
}

// ---- lines ------------------------------------------------------------------------------------

void QuickDraw::moveTo(int64_t h, int64_t v) { thePort->pnLoc = Point(h, v); }

void QuickDraw::line(int64_t dh, int64_t dv) {
    lineTo(thePort->pnLoc.h + dh, thePort->pnLoc.v + dv);
}

std::vector<Point> QuickDraw::linePoints(Point from, Point to) {
    const int64_t dh = to.h - from.h;
    const int64_t dv = to.v - from.v;
    const int64_t adh = std::llabs(dh);
    const int64_t adv = std::llabs(dv);
    std::vector<Point> points;
    if (adh == 0 && adv == 0) {
        points.push_back(from);
        return points;
    }
    if (adh >= adv) {
        const int64_t s = dh < 1 ? -1 : 1;
        points.reserve(static_cast<size_t>(adh + 1));
        for (int64_t i = 0; i <= adh; ++i) {
            const double minor = std::round(static_cast<double>(i) * static_cast<double>(dv) /
                                            static_cast<double>(adh));
            points.push_back(Point(from.h + s * i, from.v + static_cast<int64_t>(minor)));
        }
    } else {
        const int64_t s = dv < 1 ? -1 : 1;
        points.reserve(static_cast<size_t>(adv + 1));
        for (int64_t i = 0; i <= adv; ++i) {
            const double minor = std::round(static_cast<double>(i) * static_cast<double>(dh) /
                                            static_cast<double>(adv));
            points.push_back(Point(from.h + static_cast<int64_t>(minor), from.v + s * i));
        }
    }
    return points;
}

void QuickDraw::lineTo(int64_t h, int64_t v) {
    GrafPort& port = *thePort;
    const Point from = port.pnLoc;
    port.pnLoc = Point(h, v);
    const int64_t pv = port.pnSize.v;
    const int64_t ph = port.pnSize.h;
    if (pv < 1 || ph < 1) return;

    if (v == from.v || h == from.h) {
        paintWithPen(Rect(std::min(from.h, h), std::min(from.v, v), std::max(from.h, h) + ph,
                          std::max(from.v, v) + pv));
        return;
    }

    // The pen hangs below and right of each point. The points step at most one pixel on each
    // axis, both coordinates moving one way only, so the pens that cover a row belong to the
    // points of an unbroken run of rows and reach from the least h of those points to the
    // greatest plus the pen's width: every row of the stroke is one span. Each pixel inside the
    // clip is collected once, row by row, so a large pen on a long line costs its visible
    // pixels and not its pen area at every point.
    const std::vector<Point> path = linePoints(from, Point(h, v));
    const int64_t firstV = std::min(from.v, v), lastV = std::max(from.v, v);
    // The least and greatest h of the points on each row firstV...lastV; every row has one.
    std::vector<int64_t> least(static_cast<size_t>(lastV - firstV + 1), INT64_MAX);
    std::vector<int64_t> greatest(least.size(), INT64_MIN);
    for (const Point& p : path) {
        const size_t row = static_cast<size_t>(p.v - firstV);
        least[row] = std::min(least[row], p.h);
        greatest[row] = std::max(greatest[row], p.h);
    }
    const Rect clip = clipRect();
    std::vector<Point> pixels;
    for (int64_t y = std::max(firstV, clip.top); y < std::min(lastV + pv, clip.bottom); ++y) {
        // The points on rows y - pv + 1 ... y cover row y. Both tables run one way with v, so
        // their extremes over those rows lie at its two ends.
        const size_t first = static_cast<size_t>(std::max(y - pv + 1, firstV) - firstV);
        const size_t last = static_cast<size_t>(std::min(y, lastV) - firstV);
        const int64_t left = std::max(std::min(least[first], least[last]), clip.left);
        const int64_t right = std::min(std::max(greatest[first], greatest[last]) + ph, clip.right);
        for (int64_t x = left; x < right; ++x) pixels.push_back(Point(x, y));
    }
    penPixels(std::move(pixels));
}

// ---- ovals ------------------------------------------------------------------------------------

std::map<int64_t, std::pair<int64_t, int64_t>> QuickDraw::ovalSpans(const Rect& r) {
    std::map<int64_t, std::pair<int64_t, int64_t>> spans;
    if (r.isEmpty()) return spans;
    const double a = static_cast<double>(r.right - r.left) / 2.0;
    const double bh = static_cast<double>(r.bottom - r.top) / 2.0;
    const double cx = static_cast<double>(r.left) + a;
    const double cy = static_cast<double>(r.top) + bh;
    for (int64_t y = r.top; y < r.bottom; ++y) {
        const double ny = (static_cast<double>(y) + 0.5 - cy) / bh;
        const double w = a * std::sqrt(std::max(0.0, 1.0 - ny * ny));
        const int64_t left = static_cast<int64_t>(std::round(cx - w));
        const int64_t right = static_cast<int64_t>(std::round(cx + w));
        if (left < right) spans.emplace(y, std::make_pair(left, right));
    }
    return spans;
}

void QuickDraw::frameOval(const Rect& r) {
    const GrafPort& port = *thePort;
    if (port.pnVis < 0) return;
    const auto outer = ovalSpans(r);
    const auto inner = ovalSpans(Rect(r.left + port.pnSize.h, r.top + port.pnSize.v,
                                      r.right - port.pnSize.h, r.bottom - port.pnSize.v));
    std::vector<Point> pixels;
    for (const auto& [y, span] : outer) {
        const auto hole = inner.find(y);
        for (int64_t x = span.first; x < span.second; ++x) {
            if (hole != inner.end() && x >= hole->second.first && x < hole->second.second) continue;
            pixels.push_back(Point(x, y));
        }
    }
    penPixels(std::move(pixels));
}

// ---- pen pixels -------------------------------------------------------------------------------

void QuickDraw::penPixels(std::vector<Point> points) {
    const GrafPort& port = *thePort;
    if (port.pnVis < 0) return;
    // Each position is drawn once, in row-major order: the same pixels in the same order every
    // run, whatever produced them.
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.v != b.v ? a.v < b.v : a.h < b.h; });
    points.erase(std::unique(points.begin(), points.end()), points.end());

    const DrawContext c = drawContext();
    const int64_t mode = port.pnMode;
    if (c.colorDestination && port.pnPixPat) {
        const int64_t index = port.pnPixPat->index;
        assert(index >= 0 && index <= 255 &&
               "QuickDraw: a PixPat index must be a colour-table index (0...255)");
        const uint8_t x = static_cast<uint8_t>(u8(index));
        if ((mode & 3) == 2)
            eachPoint(points,
                      [x](uint8_t old, int64_t, int64_t) { return static_cast<uint8_t>(old ^ x); });
        else
            eachPoint(points, [x](uint8_t, int64_t, int64_t) { return x; });
        return;
    }
    const Pattern pat = port.pnPat;
    const int64_t left = port.bounds.left;
    const int64_t top = port.bounds.top;
    eachPoint(points, [&](uint8_t old, int64_t h, int64_t v) {
        return transfer(mode, pat.bit(h - left, v - top), old, c);
    });
}
