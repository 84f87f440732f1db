// The font pages: every installed strike's characters (0x20-0xFF, as many pages as they take, small
// sizes drawn at 2x, a red frame where the font has no glyph and draws its missing-character box),
// then the game's texts in the fonts, sizes and faces the game draws them with, where it draws
// them: the score bar, the title, the hall of fame with a score table, bonus pop-ups, the
// attract prompts, the two-player "ready" screen, the end-of-wave tally, name entry and the
// "GAME OVER" bit map. The small texts are repeated at 4x on a page of their own, to judge
// single pixels.

#include <algorithm>
#include <string>
#include <vector>

#include "ContactSheet.h"
#include "Draw/Fonts.h"

namespace {

constexpr int64_t kMargin = 8;
constexpr int64_t kFieldTop = 21;  // the game port's origin lies on screen row 21

// The game's colour for MscC word n: the colour-table entry it selects (0 when MscC is short).
int64_t msc(const ResourceManager& resources, int64_t n) {
    const auto r = resources.get("MscC", 1);
    if (!r || static_cast<int64_t>(r->data.size()) < 2 * n + 2) return 0;
    return r->data[static_cast<size_t>(2 * n + 1)] & 15;
}

std::string pascalString(const ResourceManager& resources, int64_t id) {
    const auto r = resources.get("STR ", id);
    if (!r || r->data.empty()) return {};
    const size_t length = std::min<size_t>(r->data[0], r->data.size() - 1);
    return std::string(r->data.begin() + 1,
                       r->data.begin() + 1 + static_cast<std::ptrdiff_t>(length));
}

struct Text {
    int64_t font = 0, size = 12;
    Style face;
};

// Draws `s` with its baseline starting at `at` (screen coordinates), in game colour `colour`:
// or-mode in colour, exclusive-or over black in black and white, as the game draws text.
void say(Page& page, const Text& t, Point at, const std::string& s, int64_t colour) {
    GrafPort& p = *page.qd->thePort;
    p.txFont = t.font;
    p.txSize = t.size;
    p.txFace = t.face;
    p.txMode = page.color ? Mode::srcOr : Mode::srcXor;
    if (page.color) p.fgColor = page.screen->clut[static_cast<size_t>(colour & 15)];
    p.pnLoc = at;
    page.qd->drawString(s);
}

int64_t widthOf(Page& page, const Text& t, const std::string& s) {
    return page.qd->fonts->width(s, t.font, t.size, t.face);
}

// A one-pixel frame in game colour `colour` (colour) or inverted (black and white).
void frame(Page& page, const Rect& r, int64_t colour) {
    page.fill(Rect(r.left, r.top, r.right, r.top + 1), colour);
    page.fill(Rect(r.left, r.bottom - 1, r.right, r.bottom), colour);
    page.fill(Rect(r.left, r.top + 1, r.left + 1, r.bottom - 1), colour);
    page.fill(Rect(r.right - 1, r.top + 1, r.right, r.bottom - 1), colour);
}

// `s` rendered into a bit map of its own, baseline at row `ascent`, with room for ink that
// leans or reaches past the pen; its origin lies `origin` left of and above the text's start.
struct TextBits {
    BitMap bits;
    Point origin;
};
TextBits textBits(const FontManager& fonts, const Text& t, const std::string& s) {
    const FontInfo info = fonts.info(t.font, t.size, t.face);
    const RenderedText r = fonts.render(s, t.font, t.size, t.face, Point(0, 0));
    Rect b = r.box;
    for (const Point& p : r.ink) {
        b.left = std::min(b.left, p.h);
        b.right = std::max(b.right, p.h + 1);
        b.top = std::min(b.top, p.v);
        b.bottom = std::max(b.bottom, p.v + 1);
    }
    b.top = std::min(b.top, -info.ascent);
    const int64_t width = std::max<int64_t>(b.width(), 1),
                  height = std::max<int64_t>(b.height(), 1);
    const int64_t rowBytes = (width + 15) / 16 * 2;
    std::vector<uint8_t> bytes(static_cast<size_t>(rowBytes * height), 0);
    for (const Point& p : r.ink) {
        const int64_t x = p.h - b.left, y = p.v - b.top;
        bytes[static_cast<size_t>(y * rowBytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return TextBits{BitMap(bytes, 0, rowBytes, Rect(0, 0, width, height)), Point(-b.left, -b.top)};
}

// Draws `s` `scale` times larger with its baseline start at `at`.
void sayLarge(Page& page, const Text& t, Point at, const std::string& s, int64_t scale,
              int64_t colour) {
    const TextBits tb = textBits(*page.qd->fonts, t, s);
    page.drawBits(tb.bits, Point(at.h - tb.origin.h * scale, at.v - tb.origin.v * scale), scale,
                  colour);
}

// ---- character sets ---------------------------------------------------------------------------

struct Strike {
    int64_t font, size;
    std::string label;
};

const std::vector<Strike> kStrikes = {
    {0, 12, "font 0 size 12: the system face (score bar, prompts, messages)"},
    {3, 9, "font 3 size 9: tables and pop-ups"},
    {2, 12, "font 2 size 12: serif (FONT 268)"},
    {2, 18, "font 2 size 18: serif (FONT 274)"},
    {2, 24, "font 2 size 24: serif (FONT 280)"},
    {152, 24, "font 152 size 24: the display face (FONT 19480)"},
};

void drawCharacterSets(Sheet& sheet) {
    const Text label{0, 12, Style()};
    for (const Strike& s : kStrikes) {
        const FontManager probe;
        const auto choice = probe.strike(s.font, s.size);
        if (!choice.strike || choice.strike->size != s.size) {
            sheet.errors.push_back("no strike for font " + std::to_string(s.font) + " size " +
                                   std::to_string(s.size));
            continue;
        }
        const FontStrike& f = *choice.strike;
        const int64_t scale = s.size <= 12 ? 2 : 1;
        const int64_t cellW = (f.widMax + 2) * scale + 2, cellH = f.fRectHeight * scale + 6;
        const int64_t columns =
            std::min<int64_t>(16, (Screen::width - 2 * kMargin + 2) / (cellW + 2));
        const int64_t rows = (Screen::height - 26 - kMargin + 2) / (cellH + 2);
        int64_t pageNumber = 0;
        for (int64_t first = 0x20; first <= 0xFF; first += columns * rows) {
            Page page(true, sheet.resources);
            const int64_t last = std::min<int64_t>(0xFF, first + columns * rows - 1);
            say(page, label, Point(kMargin, 16),
                s.label + ", " + std::to_string(first) + "-" + std::to_string(last), 0);
            for (int64_t c = first; c <= last; ++c) {
                const int64_t k = c - first;
                const int64_t x = kMargin + (k % columns) * (cellW + 2),
                              y = 24 + (k / columns) * (cellH + 2);
                const bool missing = f.glyphIndex(c) == f.lastChar - f.firstChar + 1;
                frame(page, Rect(x, y, x + cellW, y + cellH), missing ? 1 : 8);
                const Point base(x + 1 + (1 - f.kernMax) * scale, y + 3 + f.ascent * scale);
                sayLarge(page, Text{s.font, s.size, Style()}, base,
                         std::string(1, static_cast<char>(c)), scale, 0);
            }
            sheet.write(page,
                        "fonts-set-" + std::to_string(s.font) + "-" + std::to_string(s.size) + "-" +
                            std::to_string(++pageNumber),
                        2);
        }
    }
}

// ---- the game's texts -------------------------------------------------------------------------

// Score bar, title, hall of fame with score tables, pop-ups and the prompt under the title, in
// screen coordinates as the game places them.
void drawAttractScreen(Sheet& sheet, bool color) {
    Page page(color, sheet.resources);
    const ResourceManager& res = sheet.resources;
    const Text system{0, 12, Style()}, small{3, 9, Style()};
    const int64_t barX = 57;

    // The score bar: labels and values on baseline 12 of the 17-row bar.
    say(page, system, Point(barX, 12), "Score :", msc(res, 15));
    say(page, system, Point(barX + 55 + 56 - widthOf(page, system, "1234560"), 12), "1234560",
        msc(res, 15));
    say(page, system, Point(barX + 262, 12), "Wave:", msc(res, 16));
    say(page, system, Point(barX + 307 + 14 - widthOf(page, system, "40"), 12), "40", msc(res, 16));
    say(page, system, Point(barX + 325, 12), "Time:", msc(res, 17));
    say(page, system, Point(barX + 342 + 20, 12), "00:59", msc(res, 17));
    page.fill(Rect(0, 17, 512, 18), 8);  // where the bar ends

    // Title and credit (game port).
    say(page, Text{2, 24, color ? Style::outline : Style()}, Point(20, kFieldTop + 20), "Vorlan",
        msc(res, 3));
    say(page, Text{2, 12, Style::bold}, Point(280, kFieldTop + 20), "by the Vorlan team, 2026",
        msc(res, 5));

    // The instruction frame the hall of fame is drawn into: three grey borders around white
    // (game port rectangles moved down to screen rows). In black and white the white is the
    // black field inverted, and text drawn by exclusive-or shows black on it.
    const Rect rings[] = {Rect(0, 30, 512, 295), Rect(8, 38, 504, 287), Rect(16, 46, 496, 279)};
    for (int64_t k = 0; k < 3; ++k) {
        const Rect& r = rings[k];
        if (color)
            page.fill(Rect(r.left, r.top + kFieldTop, r.right, r.bottom + kFieldTop), msc(res, k));
    }
    page.fill(Rect(24, 54 + kFieldTop, 488, 271 + kFieldTop), 0);

    // Hall of fame (screen coordinates).
    say(page, system, Point(150, 92), "The Vorlan Hall Of Fame :", msc(res, 7));
    say(page, Text{3, 9, Style::bold}, Point(32, 112), "Today's High Scores", msc(res, 8));
    say(page, Text{3, 9, Style::bold}, Point(32, 167), "All-Time High Scores", msc(res, 10));
    const char* names[] = {"Zed", "(Anonymous)", "Marguerite Quill", "Jo", "Ada", "Kim", "Lee",
                           "Max", "Ola"};
    for (int64_t c = 0; c < 3; ++c) {
        for (int64_t r = 1; r <= 3; ++r) {
            const int64_t x0 = 151 * c, v = 129 + 11 * r - 14, rank = c * 3 + r;
            const int64_t colour = rank == 2 ? msc(res, 23) : msc(res, 9);
            const std::string rk = std::to_string(rank), score = std::to_string(98765 / rank);
            say(page, small, Point(x0 + 30 + 12 - widthOf(page, small, rk), v), rk + ")", colour);
            say(page, small, Point(x0 + 45 + 44 - widthOf(page, small, score), v),
                score + " (" + std::to_string(41 - rank * 3) + ")", colour);
            Text name = small;
            if (rank == 2) name.face = Style::underline;
            if (rank == 5) name.face = Style::italic;
            page.qd->thePort->clipRgn = std::make_shared<Region>(Rect(x0 + 30, 0, x0 + 178, 400));
            say(page, name, Point(x0 + 113, v), names[rank - 1], colour);
            page.qd->thePort->clipRgn = std::make_shared<Region>(Screen::bounds);
        }
    }

    for (int64_t r = 1; r <= 3; ++r) {
        const int64_t v = 184 + 11 * r - 14;
        const std::string score = std::to_string(1234560 / r);
        say(page, small, Point(30 + 12 - widthOf(page, small, std::to_string(r)), v),
            std::to_string(r) + ")", msc(res, 11));
        say(page, small, Point(45 + 44 - widthOf(page, small, score), v), score + " (++)",
            msc(res, 11));
        say(page, small, Point(113, v), names[r + 2], msc(res, 11));
    }

    // Pop-ups on the field: text at (v + 9, h + 3) in an 11-row frame.
    int64_t h = 330;
    for (const std::string s : {"Lost !", "500", "4900"}) {
        const int64_t v = 300;
        say(page, small, Point(h + 3, v + 9), s, msc(res, 30));
        frame(page, Rect(h, v, h + widthOf(page, small, s) + 6, v + 11), msc(res, 30));
        h += widthOf(page, small, s) + 16;
    }

    // The prompt under the title, centred at v 316 of the game port.
    const std::string prompt = pascalString(res, 257);
    say(page, system, Point(256 - widthOf(page, system, prompt) / 2, kFieldTop + 316), prompt,
        msc(res, 6));
    sheet.write(page, color ? "fonts-attract-colour" : "fonts-attract-bw", 2);
}

// The other screens' texts: the ready screen, the end-of-wave tally, name entry, the demo banner
// and instructions prompt, and "GAME OVER" in its 180 x 40 bit map, at real size and doubled as
// the zoom ends.
void drawGameScreens(Sheet& sheet, bool color) {
    Page page(color, sheet.resources);
    const ResourceManager& res = sheet.resources;
    const Text system{0, 12, Style()}, display{152, 24, Style()};

    const std::string demo = pascalString(res, 258);
    say(page, system, Point(256 - widthOf(page, system, demo) / 2, 30), demo, msc(res, 31));

    say(page, Text{2, 18, Style()}, Point(10, 60),
        "Congratulations Player 1, you ranked number 30 in ", msc(res, 19));
    say(page, Text{2, 18, Style()}, Point(100, 84), "the All-Time high score list.", msc(res, 19));
    say(page, system, Point(68, 108), "Please enter your name : ", msc(res, 20));
    say(page, system, Point(68 + widthOf(page, system, "Please enter your name : "), 108),
        "Marguerite Quill", msc(res, 22));

    say(page, display, Point(256 - widthOf(page, display, "Player 1 ready") / 2, 140),
        "Player 1 ready", msc(res, 25));
    say(page, system, Point(256 - widthOf(page, system, "Click mouse to go") / 2, 160),
        "Click mouse to go", msc(res, 26));

    say(page, system, Point(170, 184), "Wave number 12 completed.", msc(res, 12));
    say(page, system, Point(190, 202), "Time taken : ", msc(res, 13));
    say(page, system, Point(260 + 20, 202), "01:05", msc(res, 13));
    say(page, system, Point(190, 220), "Time bonus : 1500", msc(res, 14));
    say(page, system, Point(190, 238), "Sorry, no time bonus !", msc(res, 14));
    say(page, system, Point(0, 262), "Player1:", msc(res, 15));
    say(page, system, Point(401, 262), "Player2:", msc(res, 15));
    say(page, display, Point(196, 290), "Player 2", msc(res, 27));

    const std::string instructions = pascalString(res, 256);
    say(page, system, Point(256 - widthOf(page, system, instructions) / 2, kFieldTop + 316),
        instructions, msc(res, 6));
    sheet.write(page, color ? "fonts-screens-colour" : "fonts-screens-bw", 2);
}

// "GAME OVER" as the game makes it: drawn in source-bic mode into a 180 x 40 bit map of set bits
// at (h 10, v 30), so the letters are clear bits, then copied to the screen with the field's
// colours swapped in; shown at real size and twice as large, where the zoom ends.
void drawGameOver(Sheet& sheet, bool color) {
    Page page(color, sheet.resources);
    const ResourceManager& res = sheet.resources;
    auto bits =
        std::make_shared<BitMap>(std::vector<uint8_t>(900, 0xFF), 0, 22, Rect(0, 0, 180, 40));
    QuickDraw& qd = *page.qd;
    const std::shared_ptr<GrafPort> screenPort = qd.thePort;
    auto port = std::make_shared<GrafPort>(color);
    qd.openPort(port);
    qd.setPortBits(bits);
    port->portRect = bits->bounds;
    port->clipRgn = std::make_shared<Region>(bits->bounds);
    port->txFont = 152;
    port->txSize = 24;
    port->txMode = Mode::srcBic;
    port->pnLoc = Point(10, 30);
    qd.drawString("GAME OVER");
    // The text is the clear bits: invert for drawing the ink.
    std::vector<uint8_t> ink = bits->bytes;
    for (uint8_t& b : ink) b = static_cast<uint8_t>(~b);
    const BitMap letters(ink, 0, 22, bits->bounds);
    qd.thePort = screenPort;
    frame(page, Rect(165, 39, 347, 81), 8);
    page.drawBits(letters, Point(166, 40), 1, msc(res, 27));
    frame(page, Rect(74, 109 + kFieldTop, 436, 191 + kFieldTop), 8);
    page.drawBits(letters, Point(75, 110 + kFieldTop), 2, msc(res, 27));
    sheet.write(page, color ? "fonts-gameover-colour" : "fonts-gameover-bw", 2);
}

// The small texts at 4x: the score bar's labels and digits, the score table's digits and names,
// pop-ups, and every font's digits.
void drawSmallTexts(Sheet& sheet) {
    Page page(true, sheet.resources);
    const Text system{0, 12, Style()}, small{3, 9, Style()};
    sayLarge(page, system, Point(kMargin, 50), "Score : 0123456789", 4, 4);
    sayLarge(page, system, Point(kMargin, 110), "Wave: 40 Time: 00:59", 4, 10);
    sayLarge(page, small, Point(kMargin, 160), "1) 0123456789 (40)", 4, 9);
    sayLarge(page, Text{3, 9, Style::bold}, Point(kMargin, 205), "Today's High Scores", 4, 14);
    sayLarge(page, small, Point(kMargin, 250), "Lost ! 500 (Anonymous)", 4, 2);
    int64_t h = kMargin;
    for (const auto& t : {Text{2, 12, Style()}, Text{2, 18, Style()}, Text{2, 24, Style()},
                          Text{152, 24, Style()}}) {
        sayLarge(page, t, Point(h, 325), "0123456789", 1, 0);
        h += widthOf(page, t, "0123456789") + 16;
    }
    sheet.write(page, "fonts-small-4x", 2);
}

void makeFontPages(Sheet& sheet) {
    drawCharacterSets(sheet);
    drawAttractScreen(sheet, true);
    drawAttractScreen(sheet, false);
    drawGameScreens(sheet, true);
    drawGameScreens(sheet, false);
    drawGameOver(sheet, true);
    drawGameOver(sheet, false);
    drawSmallTexts(sheet);
}

}  // namespace

VORLAN_CONTACT_SHEET_PAGES("fonts", makeFontPages);
