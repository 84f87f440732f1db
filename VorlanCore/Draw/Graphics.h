#pragma once
// The small records every drawing call uses: points, rectangles, colours, text styles, 1-bit
// patterns, solid colour patterns, 1-bit bitmaps, rectangular regions, transfer modes, the
// drawing port and a snapshot of a port's drawing state.
//
// Coordinates are QuickDraw's: v grows downwards, h to the right, and a rectangle's bottom and
// right are exclusive. Every numeric field is an int64_t; nothing here packs to 16 bits.
//
// Sections: Point, Rect, RGBColor, ColorSpec, Style, Pattern, PixPat, BitMap, Region, Mode,
// GrafPort, PortState, hash support.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

// ---- Point ----------------------------------------------------------------------------------

// A position. Built horizontal first, Point(h, v), but stored v first.
struct Point {
    int64_t v = 0;
    int64_t h = 0;

    constexpr Point() = default;
    constexpr Point(int64_t h, int64_t v) : v(v), h(h) {}

    static const Point zero;

    constexpr bool operator==(const Point&) const = default;
};
inline constexpr Point Point::zero{};

// ---- Rect -----------------------------------------------------------------------------------

// A rectangle, built Rect(left, top, right, bottom) but stored top, left, bottom, right. A
// rectangle whose top is not above its bottom, or whose left is not before its right, is empty;
// such rectangles are kept as they are (intersection does not normalise them).
struct Rect {
    int64_t top = 0;
    int64_t left = 0;
    int64_t bottom = 0;
    int64_t right = 0;

    constexpr Rect() = default;
    constexpr Rect(int64_t left, int64_t top, int64_t right, int64_t bottom)
        : top(top), left(left), bottom(bottom), right(right) {}

    static const Rect zero;

    // Negative for an inverted rectangle.
    constexpr int64_t width() const { return right - left; }
    constexpr int64_t height() const { return bottom - top; }
    constexpr bool isEmpty() const { return top >= bottom || left >= right; }

    // Half-open: a point on the bottom or right edge is outside.
    constexpr bool contains(Point p) const {
        return top <= p.v && p.v < bottom && left <= p.h && p.h < right;
    }

    // The overlap as it comes; two disjoint rectangles give an empty (not a zero) rectangle.
    constexpr Rect intersection(const Rect& o) const {
        return Rect(left > o.left ? left : o.left, top > o.top ? top : o.top,
                    right < o.right ? right : o.right, bottom < o.bottom ? bottom : o.bottom);
    }

    constexpr void offset(int64_t dh, int64_t dv) {
        left += dh;
        right += dh;
        top += dv;
        bottom += dv;
    }
    constexpr Rect offsetBy(int64_t dh, int64_t dv) const {
        Rect r = *this;
        r.offset(dh, dv);
        return r;
    }

    // Moves each edge inwards by the amount (outwards for a negative amount). A rectangle that
    // comes out empty becomes Rect::zero, so callers can test it with == Rect::zero as well.
    constexpr void inset(int64_t dh, int64_t dv) {
        left += dh;
        right -= dh;
        top += dv;
        bottom -= dv;
        if (!(top < bottom && left < right)) *this = Rect();
    }

    constexpr Point topLeft() const { return Point(left, top); }
    constexpr void setTopLeft(Point p) {
        top = p.v;
        left = p.h;
    }

    constexpr bool operator==(const Rect&) const = default;
};
inline constexpr Rect Rect::zero{};

// ---- RGBColor -------------------------------------------------------------------------------

// A colour of three 16-bit components held in int64_t fields. The constructor keeps the low
// 16 bits of each argument, so every component is always in 0...65535.
struct RGBColor {
    int64_t red = 0;
    int64_t green = 0;
    int64_t blue = 0;

    constexpr RGBColor() = default;
    constexpr RGBColor(int64_t red, int64_t green, int64_t blue)
        : red(red & 0xFFFF), green(green & 0xFFFF), blue(blue & 0xFFFF) {}

    static const RGBColor black;
    static const RGBColor white;

    constexpr bool operator==(const RGBColor&) const = default;
};
inline constexpr RGBColor RGBColor::black{0, 0, 0};
inline constexpr RGBColor RGBColor::white{65535, 65535, 65535};

// ---- ColorSpec ------------------------------------------------------------------------------

// One colour-table entry as the game hands it to QuickDraw::setColorEntries: the index `value`
// and the colour to store there.
struct ColorSpec {
    int64_t value = 0;
    RGBColor rgb;

    constexpr bool operator==(const ColorSpec&) const = default;
};

// ---- Style ----------------------------------------------------------------------------------

// A set of text style members over a bit mask; the empty set is plain text. The set algebra is
// offered both as named methods and as the operators | & ^ -.
struct Style {
    int64_t rawValue = 0;

    constexpr Style() = default;
    constexpr explicit Style(int64_t rawValue) : rawValue(rawValue) {}
    constexpr Style(std::initializer_list<Style> members) {
        for (Style m : members) rawValue |= m.rawValue;
    }

    static const Style bold;
    static const Style italic;
    static const Style underline;
    static const Style outline;
    static const Style shadow;
    static const Style condense;
    static const Style extend;

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(Style m) const { return (rawValue & m.rawValue) == m.rawValue; }
    constexpr Style united(Style o) const { return Style(rawValue | o.rawValue); }
    constexpr Style intersection(Style o) const { return Style(rawValue & o.rawValue); }
    constexpr Style subtracting(Style o) const { return Style(rawValue & ~o.rawValue); }
    constexpr Style symmetricDifference(Style o) const { return Style(rawValue ^ o.rawValue); }
    constexpr void insert(Style m) { rawValue |= m.rawValue; }
    constexpr void remove(Style m) { rawValue &= ~m.rawValue; }
    constexpr bool isSubset(Style of) const { return (rawValue & ~of.rawValue) == 0; }
    constexpr bool isDisjoint(Style with) const { return (rawValue & with.rawValue) == 0; }

    constexpr Style operator|(Style o) const { return united(o); }
    constexpr Style operator&(Style o) const { return intersection(o); }
    constexpr Style operator^(Style o) const { return symmetricDifference(o); }
    constexpr Style operator-(Style o) const { return subtracting(o); }
    constexpr bool operator==(const Style&) const = default;
};
inline constexpr Style Style::bold{1};
inline constexpr Style Style::italic{2};
inline constexpr Style Style::underline{4};
inline constexpr Style Style::outline{8};
inline constexpr Style Style::shadow{16};
inline constexpr Style Style::condense{32};
inline constexpr Style Style::extend{64};

// ---- Pattern --------------------------------------------------------------------------------

// An 8 x 8 1-bit pattern, row 0 first; in each row the most significant bit is the leftmost
// pixel and a 1 bit is foreground. Default-constructed it is `white` (all paper).
struct Pattern {
    std::array<uint8_t, 8> rows{};

    constexpr Pattern() = default;
    constexpr explicit Pattern(const std::array<uint8_t, 8>& rows) : rows(rows) {}
    // The most significant byte of `hex` becomes row 0, the least significant row 7.
    constexpr explicit Pattern(uint64_t hex) {
        for (size_t i = 0; i < 8; ++i) rows[i] = static_cast<uint8_t>((hex >> (56 - 8 * i)) & 0xFF);
    }

    static const Pattern white;
    static const Pattern black;
    static const Pattern gray;
    static const Pattern ltGray;
    static const Pattern dkGray;

    // The bit (0 or 1) at column dh, row dv of the pattern tiled over the plane; dh and dv are
    // distances from the origin the pattern is aligned to, reduced modulo 8 (also when negative).
    constexpr int64_t bit(int64_t dh, int64_t dv) const {
        return (rows[static_cast<size_t>(dv & 7)] >> (7 - (dh & 7))) & 1;
    }

    constexpr bool operator==(const Pattern&) const = default;
};
inline constexpr Pattern Pattern::white{0x0000000000000000ULL};
inline constexpr Pattern Pattern::black{0xFFFFFFFFFFFFFFFFULL};
inline constexpr Pattern Pattern::gray{0xAA55AA55AA55AA55ULL};
inline constexpr Pattern Pattern::ltGray{0x8822882288228822ULL};
inline constexpr Pattern Pattern::dkGray{0x77DD77DD77DD77DDULL};

// ---- PixPat ---------------------------------------------------------------------------------

// A solid colour given directly as a colour-table index of the screen. Held in a shared_ptr:
// the game keeps a few and recolours what uses them by changing `index`.
struct PixPat {
    int64_t index = 0;

    PixPat() = default;
    explicit PixPat(int64_t index) : index(index) {}
};

// ---- BitMap ---------------------------------------------------------------------------------

// A 1-bit image (1 = black, most significant bit leftmost) inside a byte array that may hold
// more than the image. Pixel (h, v) lives in byte offset + (v - bounds.top) * rowBytes +
// (h - bounds.left) / 8 at bit 7 - (h - bounds.left) mod 8. Held in a shared_ptr.
struct BitMap {
    std::vector<uint8_t> bytes;
    const int64_t offset = 0;
    int64_t rowBytes = 0;
    Rect bounds;

    // An empty placeholder: no bytes, offset 0, rowBytes 0, bounds zero.
    BitMap() = default;
    BitMap(std::vector<uint8_t> bytes, int64_t offset, int64_t rowBytes, Rect bounds);

    // Index into `bytes` of the byte holding pixel (h, v), or -1 when the position lies above or
    // left of `bounds` or its byte is outside `bytes`. Columns right of bounds.right are not
    // refused: they read on into the row's (or the next row's) bytes as the layout places them.
    int64_t byteIndex(int64_t h, int64_t v) const {
        const int64_t dh = h - bounds.left;
        const int64_t dv = v - bounds.top;
        if (dh < 0 || dv < 0) return -1;
        const int64_t i = offset + dv * rowBytes + dh / 8;
        if (i < 0 || i >= static_cast<int64_t>(bytes.size())) return -1;
        return i;
    }

    // The bit (0 or 1) of pixel (h, v); positions byteIndex refuses read as 0.
    int64_t bit(int64_t h, int64_t v) const {
        const int64_t i = byteIndex(h, v);
        if (i < 0) return 0;
        return (bytes[static_cast<size_t>(i)] >> (7 - ((h - bounds.left) & 7))) & 1;
    }
};

// ---- Region ---------------------------------------------------------------------------------

// A clip region; regions are always rectangles here. Held in a shared_ptr. Default-constructed
// it is wide open.
struct Region {
    static const Rect wideOpen;  // (top -32767, left -32767, bottom 32767, right 32767)

    Rect rect;

    Region();
    explicit Region(Rect rect) : rect(rect) {}
};
inline constexpr Rect Region::wideOpen{-32767, -32767, 32767, 32767};
inline Region::Region() : rect(wideOpen) {}

// ---- Mode -----------------------------------------------------------------------------------

// Transfer modes. Drawing looks only at mode & 3 (copy, or, xor, bic) and mode & 4 (invert the
// pattern or source bit), so 4...7 and 12...15 are accepted too, and src and pat modes with the
// same low two bits draw alike.
struct Mode {
    static constexpr int64_t srcCopy = 0;
    static constexpr int64_t srcOr = 1;
    static constexpr int64_t srcXor = 2;
    static constexpr int64_t srcBic = 3;
    static constexpr int64_t patCopy = 8;
    static constexpr int64_t patOr = 9;
    static constexpr int64_t patXor = 10;
    static constexpr int64_t patBic = 11;
};

// ---- GrafPort -------------------------------------------------------------------------------

// A drawing port, held in a shared_ptr. The member initialisers are the values of a fresh port;
// `reset` restores them (QuickDraw::openPort calls it). The game assigns the pen, text, colour,
// portRect and clip fields directly; there are no setters.
struct GrafPort {
    // Whether colours are matched to screen indexes; fixed at construction.
    const bool isColor;
    // Offscreen 1-bit destination; null draws to the Screen.
    std::shared_ptr<BitMap> bitMap;
    Rect bounds{0, 0, 512, 342};
    Rect portRect{0, 0, 512, 342};
    std::shared_ptr<Region> clipRgn = std::make_shared<Region>();
    Point pnLoc;
    Point pnSize{1, 1};  // v is the pen height, h its width
    int64_t pnMode = Mode::patCopy;
    Pattern pnPat = Pattern::black;
    // Used only by colour ports drawing to the screen.
    std::shared_ptr<PixPat> pnPixPat;
    // Negative hides the pen.
    int64_t pnVis = 0;
    Pattern bkPat = Pattern::white;
    int64_t txFont = 0;
    Style txFace;
    int64_t txMode = Mode::srcOr;
    // 0 means the default size.
    int64_t txSize = 0;
    RGBColor fgColor = RGBColor::black;
    RGBColor bkColor = RGBColor::white;

    explicit GrafPort(bool isColor) : isColor(isColor) {}

    // Every field except isColor back to its fresh value, with a new wide-open clip region.
    void reset();
};

// ---- PortState ------------------------------------------------------------------------------

// A copy of a port's drawing state, for code that changes the pen, text or colours for a while
// and then puts them back. It does not hold pnVis, bitMap, bounds or portRect.
struct PortState {
    Point pnLoc;
    Point pnSize{1, 1};
    int64_t pnMode = Mode::patCopy;
    Pattern pnPat = Pattern::black;
    std::shared_ptr<PixPat> pnPixPat;
    Pattern bkPat = Pattern::white;
    int64_t txFont = 0;
    Style txFace;
    int64_t txMode = Mode::srcOr;
    int64_t txSize = 0;
    RGBColor fg = RGBColor::black;
    RGBColor bk = RGBColor::white;
    Rect clip = Region::wideOpen;

    PortState() = default;
    explicit PortState(const GrafPort& port);

    // Writes every field back; the clip goes into the port's existing Region object, so holders
    // of that region see the restored rectangle.
    void restore(GrafPort& port) const;

    // Field by field; the colour patterns compare by identity, as the port holds them.
    bool operator==(const PortState&) const = default;
};

// ---- hash support ---------------------------------------------------------------------------

// Unsigned arithmetic so that large coordinates wrap instead of overflowing.
inline size_t vorlanHashMix(uint64_t seed, int64_t value) {
    return static_cast<size_t>((seed ^ static_cast<uint64_t>(value)) * 0x9E3779B97F4A7C15ULL);
}

template <>
struct std::hash<Point> {
    size_t operator()(const Point& p) const noexcept {
        return vorlanHashMix(vorlanHashMix(0, p.v), p.h);
    }
};
template <>
struct std::hash<Rect> {
    size_t operator()(const Rect& r) const noexcept {
        return vorlanHashMix(
            vorlanHashMix(vorlanHashMix(vorlanHashMix(0, r.top), r.left), r.bottom), r.right);
    }
};
template <>
struct std::hash<RGBColor> {
    size_t operator()(const RGBColor& c) const noexcept {
        return vorlanHashMix(0, (c.red << 32) | (c.green << 16) | c.blue);
    }
};
