// Shapes and colour: drawing and erasing the game's 1-bit sprites, drawing items, the crystal
// colour cycle with its HSL conversion, and the choice between the plain and colour pictures.
//
// In black-and-white play a shape is drawn by exclusive-or, so drawing it again at the same
// place takes it away. In colour play it is painted in its own colour over whatever is there and
// taken away by filling its box with the background colour.
//
// Sections: shapes; items; the crystal colour cycle; pictures.

#include <string>

#include "Draw/QuickDraw.h"
#include "Game/GameIds.h"
#include "Game/GameRules.h"
#include "Resources/ResourceManager.h"
#include "Truncate.h"

// ---------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------

void GameRules::drawShape(int64_t id, Point at) {
    if (id < 1 || id >= kShapes || !gShapes[id]) return;
    const BitMap& shape = *gShapes[id];
    if (shape.bounds.isEmpty()) return;
    const Rect dst = shape.bounds.offsetBy(at.h, at.v);
    if (gColor) {
        // The port keeps the shape's colour afterwards; callers that draw text set their own.
        port().fgColor = gShapeColors[id];
        qd().copyBits(shape, shape.bounds, dst, Mode::srcOr);
    } else {
        qd().copyBits(shape, shape.bounds, dst, Mode::srcXor);
    }
}

void GameRules::eraseShape(int64_t id, Point at) {
    if (!gColor) {
        drawShape(id, at);
        return;
    }
    if (id < 0 || id >= kShapes || !gShapes[id]) return;
    // The whole box goes, with whatever else lies under it.
    qd().fillCRect(gShapes[id]->bounds.offsetBy(at.h, at.v), gPat2);
}

void GameRules::drawShapeRGB(int64_t id, Point at, RGBColor rgb) {
    if (id < 0 || id >= kShapes || !gShapes[id]) return;
    const BitMap& shape = *gShapes[id];
    port().fgColor = rgb;
    qd().copyBits(shape, shape.bounds, shape.bounds.offsetBy(at.h, at.v), Mode::srcOr);
}

// ---------------------------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------------------------

void GameRules::drawItem(int64_t kind, const Rect& r) {
    if (kind < kFirstBonusKind) {
        drawShape(kind, Point(r.left, r.top));
        return;
    }
    // A bonus item shows its value in points, its baseline on the box's bottom edge.
    GrafPort& p = port();
    p.pnLoc = Point(r.left, r.bottom);
    p.txSize = 9;
    p.txMode = gTextMode;
    p.txFont = 3;
    if (gColor) p.fgColor = mscColor(ColorEntry::bonusValue);
    qd().drawString(std::to_string(kind));
    p.txSize = 12;
    p.txMode = Mode::srcXor;
}

void GameRules::drawCycledItem(const ItemRec& item) {
    if (item.r.top == -2) return;
    if (gColor && (item.kind == ShapeId::crystal || item.kind == ShapeId::laidMine))
        drawShapeRGB(item.kind, Point(item.r.left, item.r.top), gZodivorRGB);
    else
        drawItem(item.kind, item.r);
}

void GameRules::drawItems() {
    // Crystals are painted in the cycle's current colour, as the cycle itself repaints them.
    for (int64_t i = 1; i <= maxItemSlot(); ++i) drawCycledItem(gItems[i]);
}

void GameRules::redrawItems() {
    // After a death the field has been cleared to black in both modes, so every item left is
    // drawn afresh.
    drawItems();
}

// ---------------------------------------------------------------------------------------------
// The crystal colour cycle
// ---------------------------------------------------------------------------------------------

void GameRules::cycleZodivors() {
    if (!gColor) return;
    setGamePort();
    if (tick() - gCycleTick >= 7) {
        // 5461 is a twelfth of the hue circle; twelve steps end at -4, not back at 0.
        gHue = s16(gHue + 5461);
        gZodivorRGB = hslToRGB(gHue, 65535, 32768);
        gCycleTick = tick();
    }
    // Ten items per call, carrying on from where the last call stopped. A removed item still
    // counts as a visit. The wrap uses the item count clamped to the table, so a wave that
    // claims more items than the table holds still cycles through the table.
    for (int64_t visits = 0; visits < 10 && gCycleIndex >= 0 && gCycleIndex < kItems; ++visits) {
        drawCycledItem(gItems[gCycleIndex]);
        gCycleIndex = gCycleIndex + 1 > maxItemSlot() ? 1 : gCycleIndex + 1;
    }
}

RGBColor GameRules::hslToRGB(int64_t h, int64_t s, int64_t l) const {
    if (!gColor) return RGBColor::black;
    const double S = double(u16(s)) / 65535.0;
    const double L = double(u16(l)) / 65535.0;
    if (S == 0) {
        const int64_t grey = u16(int64_t(L * 65535.0));
        return RGBColor(grey, grey, grey);
    }
    const double H = double(u16(h)) / 65536.0;
    const double Q = L < 0.5 ? L * (1 + S) : L + S - L * S;
    const double P = 2 * L - Q;
    auto component = [P, Q](double T) {
        if (T < 0) T += 1;
        if (T > 1) T -= 1;
        double c;
        if (T < 1.0 / 6.0)
            c = P + (Q - P) * 6 * T;
        else if (T < 0.5)
            c = Q;
        else if (T < 2.0 / 3.0)
            c = P + (Q - P) * (2.0 / 3.0 - T) * 6;
        else
            c = P;
        return u16(int64_t(c * 65535.0));
    };
    return RGBColor(component(H + 1.0 / 3.0), component(H), component(H - 1.0 / 3.0));
}

// ---------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------

std::optional<std::vector<uint8_t>> GameRules::getPict(int64_t id) {
    if (gColor)
        if (auto colourVersion = tb->resources->get("PICT", id + 1000)) return colourVersion->data;
    if (auto plain = tb->resources->get("PICT", id)) return plain->data;
    return std::nullopt;
}
