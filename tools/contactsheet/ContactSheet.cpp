/*
 * The contact sheet's shared parts: Page gives each picture its own black screen and draws bit
 * maps, 3 x 5 digit numbers and fills, in game colours or by inversion; Sheet writes a page as PNG
 * and collects failures; the registry gathers page makers as they register and hands them out
 * sorted by name.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "Headless/PNG.h"

namespace {

// 3 x 5 digits, one string per digit, rows top first.
constexpr std::array<std::string_view, 10> kDigits = {
    "####.##.##.####", ".#.##..#..#.###", "###..#####..###", "###..#.##..####", "#.##.####..#..#",
    "####..###..####", "####..####.####", "###..#..#.#..#.", "####.#####.####", "####.####..####",
};

// A function-local static is constructed on first use, so registrations made by other files'
// static initialisers find the vector ready whatever order those files initialise in.
std::vector<PageKind>& registry() {
    static std::vector<PageKind> kinds;
    return kinds;
}

// CENT n holds three big-endian 16-bit components in bytes 0-5; black when it is missing or
// shorter.
RGBColor gameColour(const ResourceManager& resources, int64_t n) {
    const auto r = resources.get("CENT", n);
    if (!r || r->data.size() < 6) return RGBColor::black;
    const auto& d = r->data;
    return RGBColor(d[0] << 8 | d[1], d[2] << 8 | d[3], d[4] << 8 | d[5]);
}

}  // namespace

// ---- Page ---------------------------------------------------------------------------------------

Page::Page(bool color, const ResourceManager& resources)
    : color(color),
      screen(std::make_shared<Screen>(color)),
      qd(std::make_shared<QuickDraw>(screen)) {
    // Entries 0-15 are the game's CENT colours, so index n is game colour n; the clear uses the
    // index nearest black.
    if (color) {
        std::vector<ColorSpec> table;
        for (int64_t n = 0; n < 16; ++n) table.push_back(ColorSpec{n, gameColour(resources, n)});
        qd->setColorEntries(table);
        qd->fillCRect(Screen::bounds, PixPat(qd->color2Index(RGBColor::black)));
    } else {
        qd->fillRect(Screen::bounds, Pattern::black);
    }
}

void Page::drawBits(const BitMap& bits, Point at, int64_t scale, int64_t colour) {
    const Rect& b = bits.bounds;
    const Rect to(at.h, at.v, at.h + b.width() * scale, at.v + b.height() * scale);
    if (color) {
        // Only the low four bits pick the colour, so 17 paints as colour 1.
        qd->thePort->fgColor = screen->clut[static_cast<size_t>(colour & 15)];
        qd->copyBits(bits, b, to, Mode::srcOr);
    } else {
        qd->copyBits(bits, b, to, Mode::srcXor);
    }
}

int64_t Page::drawNumber(int64_t n, Point at, int64_t scale, int64_t colour) {
    const std::string text = std::to_string(n);
    // Each digit is 3 columns plus a 1-column gap, minus the last gap: 42 gives 2 * 4 - 1 = 7
    // pixels.
    const int64_t width = static_cast<int64_t>(text.size()) * 4 - 1;
    // Rows are padded to whole 16-bit words: width 7 gives 2 bytes a row, 10 bytes for the 5 rows.
    std::vector<uint8_t> bytes(static_cast<size_t>(5 * ((width + 15) / 16 * 2)), 0);
    const int64_t rowBytes = (width + 15) / 16 * 2;
    for (size_t k = 0; k < text.size(); ++k) {
        const std::string_view glyph = kDigits[static_cast<size_t>(text[k] - '0')];
        for (int64_t v = 0; v < 5; ++v) {
            for (int64_t h = 0; h < 3; ++h) {
                if (glyph[static_cast<size_t>(v * 3 + h)] != '#') continue;
                const int64_t x = static_cast<int64_t>(k) * 4 + h;
                // Column x is in byte x / 8, most significant bit first.
                bytes[static_cast<size_t>(v * rowBytes + x / 8)] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    // The returned width is scaled, so callers can place what follows.
    drawBits(BitMap(bytes, 0, rowBytes, Rect(0, 0, width, 5)), at, scale, colour);
    return width * scale;
}

void Page::fill(const Rect& r, int64_t colour) {
    if (color) {
        qd->fillCRect(r, PixPat(colour & 15));
    } else {
        // Black and white ignores `colour` and inverts what is there.
        qd->invertRect(r);
    }
}

// ---- Sheet --------------------------------------------------------------------------------------

Sheet::Sheet(std::string folder) : folder_(std::move(folder)) {}

void Sheet::write(Page& page, const std::string& name, int64_t scale) {
    const std::filesystem::path path = std::filesystem::path(folder_) / (name + ".png");
    // A failed write is recorded and not listed; the run goes on with later pages.
    if (const auto error = PNG::write(*page.screen, path, scale)) {
        errors.push_back(*error);
        return;
    }
    std::printf("%s\n", path.c_str());
}

// ---- the registry -------------------------------------------------------------------------------

std::vector<PageKind> pageKinds() {
    // Sorting a copy leaves the registry as registered and gives a name order independent of file
    // initialisation order.
    std::vector<PageKind> kinds = registry();
    std::sort(kinds.begin(), kinds.end(),
              [](const PageKind& a, const PageKind& b) { return a.name < b.name; });
    return kinds;
}

// Returns a bool only so the macro can use the call to initialise a static.
bool registerPageKind(std::string name, PageMaker make) {
    registry().push_back(PageKind{std::move(name), make});
    return true;
}
