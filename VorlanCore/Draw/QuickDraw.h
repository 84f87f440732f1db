#pragma once
// QuickDraw: the drawing engine. It owns the current port and a colour-matching cache and draws
// into the one Screen or, when the current port has a bitMap, into that 1-bit offscreen image.
//
// Every drawing operation ends in one pixel loop, `each`: it clips a rectangle to the port,
// visits its pixels row by row and replaces each with what a rule computes from the old value.
// On the screen one call is one hold of the screen lock and one generation step, however many
// pixels it touches, and nothing at all (no lock, no step) when the clipped rectangle is empty.
// The rules are the transfer modes applied to colour-table indexes. `each` is a template over
// the rule so that the rule is inlined into the loop.
//
// Drawing happens on the game thread only.
//
// Sections: construction and ports; rectangles and bit images; colour; lines and ovals; the
// pixel loop and its faces for the text and picture code; text and pictures (declared by that
// code); private state.

#include <cassert>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Draw/Graphics.h"
#include "Draw/Screen.h"

class QuickDraw {
public:
    // ---- construction and ports --------------------------------------------------------------

    // Draws into `screen` for its whole life. Starts with an empty colour cache and a fresh port
    // (colour when the screen's depth is above 1) as thePort.
    explicit QuickDraw(std::shared_ptr<Screen> screen);

    const std::shared_ptr<Screen> screen;
    // The current port; assigning it selects a port and changes nothing else. Never null.
    std::shared_ptr<GrafPort> thePort;

    // Resets every field of `port` but isColor to a fresh port's values (with a new wide-open
    // clip region) and makes it thePort.
    void openPort(const std::shared_ptr<GrafPort>& port);
    // Sends thePort's drawing to `bitMap`, whose bounds become the port's coordinate system.
    void setPortBits(const std::shared_ptr<BitMap>& bitMap);
    // Pen size (1, 1), mode patCopy, pattern black, no colour pattern; pnVis and pnLoc stay.
    void penNormal();

    // ---- rectangles and bit images -----------------------------------------------------------
    // Rectangles are in the port's coordinates. Empty or fully clipped rectangles draw nothing.

    // The pattern rule with `pat` in mode patCopy. Patterns are aligned to the port's bounds,
    // not to the rectangle, so neighbouring fills join seamlessly.
    void fillRect(const Rect& r, const Pattern& pat);
    // fillRect with the port's background pattern.
    void eraseRect(const Rect& r);
    // On a colour destination every pixel becomes pixPat.index (an index 0...255 that the caller
    // keeps within the colour table); elsewhere every pixel becomes black.
    void fillCRect(const Rect& r, const PixPat& pixPat);
    void fillCRect(const Rect& r, const std::shared_ptr<PixPat>& pixPat);
    void paintRect(const Rect& r);
    // Paints with the pen's colour pattern (colour destinations only) or pattern, in pnMode;
    // nothing when pnVis is negative.
    void paintWithPen(const Rect& r);
    // Every pixel XOR the invert mask (15 on the colour screen, 1 elsewhere); ignores the pen.
    void invertRect(const Rect& r);
    // The outline of `r` in pen-sized bands painted with paintWithPen; the whole of `r` when the
    // pen is at least half as wide or as high as `r`. The bands never overlap, so xor frames
    // are clean. A pen with a negative dimension draws no frame: its bands would reach outside
    // `r` (the same pen draws no lines either).
    void frameRect(const Rect& r);
    // Copies the 1-bit image `src` from `srcRect` to `dstRect`, stretched by truncating integer
    // scaling, with a transfer mode applied to each source bit as the pattern rule applies a
    // pattern bit (srcOr paints the 1 bits in the fg index, srcXor flips them). Source positions
    // above or left of src.bounds, or past the end of its bytes, read as 0.
    void copyBits(const BitMap& src, const Rect& srcRect, const Rect& dstRect, int64_t mode);
    void copyBits(const std::shared_ptr<BitMap>& src, const Rect& srcRect, const Rect& dstRect,
                  int64_t mode);

    // ---- colour ------------------------------------------------------------------------------

    // The colour-table index nearest `rgb` by squared distance, the lower index on a tie, 0 for
    // an empty table. Answers come from a cache that setColorEntries empties.
    int64_t color2Index(const RGBColor& rgb);
    // The most colours the cache holds; it is emptied when it is full. The game's own colours
    // are a few dozen, but the screen wipe's drifting rainbow asks for new hues every time, up
    // to 65,536 of them over a long session: without a bound the cache would grow for hours.
    static constexpr size_t maxCachedColors = 4096;
    // The colours cached now, for the tests of that bound.
    size_t cachedColors() const { return indexCache.size(); }
    // Stores each entry whose value is a valid colour-table index, as one screen change (one
    // lock hold, one generation step), then empties the colour cache.
    void setColorEntries(std::span<const ColorSpec> entries);

    // ---- lines and ovals ---------------------------------------------------------------------

    void moveTo(int64_t h, int64_t v);
    // Draws from pnLoc to (h, v) with the pen hanging below and right of the line, and leaves
    // the pen at (h, v), also when nothing is drawn (a pen dimension below 1, or pnVis < 0).
    // Horizontal and vertical lines are one paintWithPen rectangle; every other line is a set of
    // pixels, each plotted once, so xor lines never cancel themselves where the pen overlaps.
    void lineTo(int64_t h, int64_t v);
    void line(int64_t dh, int64_t dv);
    // The outline of the oval inscribed in `r`, pen-thick, each pixel plotted once.
    void frameOval(const Rect& r);

    // The positions a line from `from` to `to` passes through, both ends included, stepping one
    // pixel along the major axis (horizontal on a tie) and rounding the minor coordinate half
    // away from zero. These are the pen's top-left corners.
    static std::vector<Point> linePoints(Point from, Point to);
    // For each row of the oval inscribed in `r`: the span of columns (first, last + 1). Rows
    // without pixels are absent; an empty `r` has none.
    static std::map<int64_t, std::pair<int64_t, int64_t>> ovalSpans(const Rect& r);

    // ---- the pixel loop and its faces ----------------------------------------------------------

    // What every operation works out once from thePort before its loop.
    struct DrawContext {
        bool colorDestination = false;  // a colour port drawing to the screen
        uint8_t fg = 1;                 // foreground index
        uint8_t bk = 0;                 // background index
        uint8_t invert = 1;             // xor mask
        Rect clip;                      // portRect, clip region and bounds intersected
    };
    DrawContext drawContext();
    // portRect, the clip region's rectangle and bounds of thePort, intersected.
    Rect clipRect() const;

    // The transfer table for one bit (a pattern, source or ink bit; inverted first when
    // mode & 4): copy gives fg or bk, or gives fg or keeps old, xor flips old with the invert
    // mask or keeps it, bic gives bk or keeps old.
    static uint8_t transfer(int64_t mode, int64_t bit, uint8_t old, const DrawContext& c) {
        const bool b = ((bit != 0) != ((mode & 4) != 0));
        switch (mode & 3) {
            case 0: return b ? c.fg : c.bk;
            case 1: return b ? c.fg : old;
            case 2: return b ? static_cast<uint8_t>(old ^ c.invert) : old;
            default: return b ? c.bk : old;
        }
    }

    // The pixel loop. `rule(old, h, v)` returns the new value of pixel (h, v) (port
    // coordinates) from its old one, a colour index on the screen and 0 or 1 on a 1-bit bitmap,
    // where a non-zero result sets the bit. Clips `r` to clipRect(); an empty result returns at
    // once. On the screen: one lock hold and one generation step for the whole rectangle. On a
    // 1-bit bitmap: no lock and no step, and pixels outside the bitmap's bytes are skipped.
    template <class Rule>
    void each(const Rect& r, Rule&& rule);

    // `each` with the transfer table of `mode`, fed by bitAt(h, v) (0 or 1). The mode is
    // decided once, outside the loop. Used by the pattern rule, copyBits and text.
    template <class BitAt>
    void eachBit(const Rect& r, int64_t mode, const DrawContext& c, BitAt&& bitAt);

    // The pattern rule over `r`: `pat` aligned to the port's bounds, through the transfer table
    // of `mode` with the context's fg, bk and invert.
    void fillPattern(const Rect& r, const Pattern& pat, int64_t mode, const DrawContext& c);

    // One pixel-loop call per point inside the clip (each a 1 x 1 rectangle, so on the screen
    // each point is its own lock hold and generation step); points outside the clip are passed
    // over without a call.
    template <class Rule>
    void eachPoint(std::span<const Point> points, Rule&& rule);

    // ==== text and pictures =====================================================================
    // Declared here and defined with the fonts and picture code (Fonts.cpp, Picture.cpp); that
    // code keeps this section.
    //
    // The font types are named with `class`/`struct` here so that this header need not include
    // Fonts.h; callers of these members include Fonts.h themselves.

    // The bitmap fonts, with the embedded ones installed; a caller may replace the manager.
    std::shared_ptr<class FontManager> fonts = makeFontManager();
    static std::shared_ptr<class FontManager> makeFontManager();

    // Draws `text` (Mac Roman bytes) with its baseline starting at pnLoc in the port's txFont,
    // txSize, txFace and txMode, then moves pnLoc.h by the advance. Ignores pnVis. In a copy
    // mode the text cell is first painted with the background index. The ink is plotted in one
    // pixel-loop call (one generation step on the screen), the cell's paint in another.
    void drawString(std::string_view text);
    // The advance drawString would make.
    int64_t stringWidth(std::string_view text) const;
    // Ascent, descent, widest advance and leading of the port's font, size and face.
    struct FontInfo getFontInfo() const;
    // The font number of a font name ("Chicago" 0, "New York" 2, "Geneva" 3, any other 152).
    static int64_t fontNumber(std::string_view name);

    // Plays the picture `data` into thePort, moved so that its frame's top-left lands on
    // dstRect's top-left (nothing is scaled but its bit images). Every pen, text, colour and
    // clip setting of the port is put back afterwards, whatever the picture holds; a malformed
    // picture draws what comes before the fault.
    void drawPicture(std::span<const uint8_t> data, const Rect& dstRect);

    // ==== end of text and pictures ==============================================================

private:
    // Plots each point once with the pen's pattern, colour pattern and mode; nothing when pnVis
    // is negative. `points` is sorted and freed of duplicates first.
    void penPixels(std::vector<Point> points);

    // Packed red << 32 | green << 16 | blue -> colour-table index.
    std::unordered_map<int64_t, int64_t> indexCache;
};

// ---- template definitions ---------------------------------------------------------------------

template <class Rule>
void QuickDraw::each(const Rect& r, Rule&& rule) {
    assert(thePort && "QuickDraw: thePort must be set before drawing");
    const GrafPort& port = *thePort;
    Rect area = r.intersection(clipRect());
    if (area.isEmpty()) return;

    // Everything the loops read, the rule included, is copied into locals first: the loops
    // store through byte pointers, which the compiler must otherwise assume may change any
    // object in memory, and would then reload the rule's captures for every pixel.
    std::decay_t<Rule> apply = rule;
    if (!port.bitMap) {
        const int64_t boundsLeft = port.bounds.left, boundsTop = port.bounds.top;
        // The screen's pixels seen in port coordinates. A port whose clip reaches past them is a
        // caller's mistake; the area is cut to them anyway so that no write leaves the buffer.
        const Rect onScreen(boundsLeft, boundsTop, boundsLeft + Screen::width,
                            boundsTop + Screen::height);
        assert(area.intersection(onScreen) == area &&
               "QuickDraw: the port's bounds must map its clip inside the 512 x 342 screen");
        area = area.intersection(onScreen);
        if (area.isEmpty()) return;
        const int64_t top = area.top, bottom = area.bottom, left = area.left, right = area.right;
        uint8_t* const pixels = screen->pixels.data();
        std::lock_guard<std::mutex> hold(screen->lock);
        for (int64_t v = top; v < bottom; ++v) {
            uint8_t* row = pixels + (v - boundsTop) * Screen::width + (left - boundsLeft);
            for (int64_t h = left; h < right; ++h, ++row) *row = apply(*row, h, v);
        }
        screen->markWritten(top - boundsTop, bottom - boundsTop);
        screen->generation.fetch_add(1);
        return;
    }

    BitMap& bm = *port.bitMap;
    const int64_t size = static_cast<int64_t>(bm.bytes.size());
    const int64_t offset = bm.offset, rowBytes = bm.rowBytes;
    const int64_t bmLeft = bm.bounds.left, bmTop = bm.bounds.top;
    uint8_t* const bytes = bm.bytes.data();
    for (int64_t v = area.top; v < area.bottom; ++v) {
        const int64_t dv = v - bmTop;
        if (dv < 0) continue;
        for (int64_t h = area.left; h < area.right; ++h) {
            const int64_t dh = h - bmLeft;
            if (dh < 0) continue;
            const int64_t i = offset + dv * rowBytes + dh / 8;
            if (i >= size) continue;
            uint8_t& byte = bytes[i];
            const int shift = static_cast<int>(7 - (dh & 7));
            const uint8_t old = (byte >> shift) & 1;
            const bool set = apply(old, h, v) != 0;
            if (set != (old != 0)) byte ^= static_cast<uint8_t>(1u << shift);
        }
    }
}

template <class BitAt>
void QuickDraw::eachBit(const Rect& r, int64_t mode, const DrawContext& c, BitAt&& bitAt) {
    // The rules hold copies (see each): fg, bk, the mask and whatever bitAt captured.
    const int64_t flip = (mode & 4) ? 1 : 0;
    const uint8_t fg = c.fg, bk = c.bk, invert = c.invert;
    switch (mode & 3) {
        case 0:
            each(r, [=](uint8_t, int64_t h, int64_t v) -> uint8_t {
                return (bitAt(h, v) ^ flip) ? fg : bk;
            });
            break;
        case 1:
            each(r, [=](uint8_t old, int64_t h, int64_t v) -> uint8_t {
                return (bitAt(h, v) ^ flip) ? fg : old;
            });
            break;
        case 2:
            each(r, [=](uint8_t old, int64_t h, int64_t v) -> uint8_t {
                return (bitAt(h, v) ^ flip) ? static_cast<uint8_t>(old ^ invert) : old;
            });
            break;
        default:
            each(r, [=](uint8_t old, int64_t h, int64_t v) -> uint8_t {
                return (bitAt(h, v) ^ flip) ? bk : old;
            });
            break;
    }
}

template <class Rule>
void QuickDraw::eachPoint(std::span<const Point> points, Rule&& rule) {
    const Rect clip = clipRect();
    for (const Point& p : points) {
        if (!clip.contains(p)) continue;
        each(Rect(p.h, p.v, p.h + 1, p.v + 1), rule);
    }
}
