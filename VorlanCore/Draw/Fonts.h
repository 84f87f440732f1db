#pragma once
// FontManager: every installed bitmap font strike, by font number and point size, and the text
// renderer that turns a byte string (Mac Roman, one byte per character) into ink pixels with
// the style effects worked on the pixels. QuickDraw's drawString plots what it renders.
//
// Sections: RenderedText and FontInfo, FontManager (installation, strike choice, metrics,
// rendering).

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "Draw/FontStrike.h"
#include "Draw/Graphics.h"
#include "Result.h"

// ---- RenderedText and FontInfo --------------------------------------------------------------

// A rendered string: the pixels to paint, each once, in row-major order; the pen advance in
// pixels; and the text cell from the top of the ascent to the bottom of the descent, across
// the advance from the start point.
struct RenderedText {
    std::vector<Point> ink;
    int64_t width = 0;
    Rect box;
};

// Font metrics at a size and face, scaled like the glyphs; widMax includes the style extra.
struct FontInfo {
    int64_t ascent = 0;
    int64_t descent = 0;
    int64_t widMax = 0;
    int64_t leading = 0;
};

// ---- FontManager ----------------------------------------------------------------------------

class FontManager {
public:
    // `embedded` installs, in this order (a later strike of the same font and size replaces an
    // earlier one): every FONT resource of the embedded application image longer than 26 bytes,
    // as font id / 128 at size id mod 128; the embedded 12-point system font as font 0 size 12;
    // the embedded 9-point font as font 3 size 9. Records that are empty or malformed are
    // skipped, so a program whose fonts are not there yet still runs and draws no text.
    // `none` starts empty, for callers that install their own strikes.
    enum class Install { embedded, none };
    explicit FontManager(Install install = Install::embedded);

    // Font number -> point size -> strike.
    std::map<int64_t, std::map<int64_t, std::shared_ptr<const FontStrike>>> strikes;

    // Parses `data` and installs it as `font` at `size`, replacing any strike already there.
    // A record that does not parse, or a size below 1 (a strike of size 0 would scale every
    // request by a division by zero), is refused with the reason and changes nothing.
    Result<std::shared_ptr<const FontStrike>> add(int64_t font, int64_t size,
                                                  std::span<const uint8_t> data);

    // The strike that draws `font` at `size`, and the scale num/den applied to it. Size 0 means
    // 12. A font with no strikes falls back to font 0 and, when font 0 is absent as well, to
    // the lowest-numbered installed font. Then: the exact size; else twice the size (drawn at
    // half scale); else half the size when the size is even (doubled); else the nearest size,
    // the smaller one when two are equally near. `strike` is null only when nothing at all is
    // installed; such a manager renders no ink and measures every string as 0 wide.
    struct Choice {
        std::shared_ptr<const FontStrike> strike;
        int64_t num = 1;
        int64_t den = 1;
        int64_t scaled(int64_t value) const { return value * num / den; }
    };
    Choice strike(int64_t font, int64_t size) const;

    FontInfo info(int64_t font, int64_t size, Style face) const;

    // The pen advance of `text`: the sum of its characters' advances (0 for an empty string).
    int64_t width(std::string_view text, int64_t font, int64_t size, Style face) const;

    // Renders `text` with its baseline starting at `at`.
    RenderedText render(std::string_view text, int64_t font, int64_t size, Style face,
                        Point at) const;

    // The font number of a font name, as the game looks its display face up: "Chicago" 0,
    // "New York" 2, "Geneva" 3, any other name 152.
    static int64_t fontNumber(std::string_view name);

    // The ink of a rendering as a grid of cells, the form drawString plots from. Only cells
    // inside `area` are guaranteed to be computed (rendering skips glyph pixels well outside
    // it, so a huge size or a hostile strike costs no more than the visible part); the grid may
    // be empty.
    struct InkGrid {
        Rect rect;                   // the cells' coordinates; cells outside read as no ink
        std::vector<uint8_t> cells;  // rect.height() rows of rect.width() cells, 1 = ink
        bool at(int64_t h, int64_t v) const {
            if (!rect.contains(Point(h, v))) return false;
            return cells[static_cast<size_t>((v - rect.top) * rect.width() + (h - rect.left))] != 0;
        }
    };
    struct Rendering {
        InkGrid ink;
        int64_t width = 0;
        Rect box;
    };
    Rendering renderInk(std::string_view text, int64_t font, int64_t size, Style face, Point at,
                        Rect area) const;

    // The style extra added to every advance and to widMax: bold 1, outline 1, shadow 2.
    static int64_t styleExtra(Style face);

private:
    void installEmbedded();
};
