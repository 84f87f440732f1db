// The shape pages: every SHPE at 4x, labelled with its id, in its ShCl colour on black and in
// black and white (exclusive-or over black), grouped one group a line — the ship and its shot,
// the items, the gate and portals, the explosion, the bullets, then each nasty kind's frames in
// the order NAST lists them. Then one play-field scene at real size (written at 2x) that puts
// the whole cast together the way the game lays it out, to judge sizes and colours side by side.

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ContactSheet.h"

namespace {

constexpr int64_t kZoom = 4;       // shape pages draw every pixel as 4 x 4
constexpr int64_t kMargin = 8;     // page edge to content
constexpr int64_t kGap = 12;       // between shapes on a line
constexpr int64_t kLabel = 12;     // label height above a shape (5-pixel digits at 2x, and space)
constexpr int64_t kLineGap = 8;    // between lines
constexpr int64_t kGroupGap = 16;  // extra space between groups on one line
constexpr int64_t kFieldTop = 21;  // the play field starts below the 21-row score bar

struct Shape {
    int64_t id = 0;
    std::shared_ptr<BitMap> bits;
    int64_t colour = 0;       // ShCl byte 1 & 15, 0 without a ShCl, as the game reads it
    bool opensGroup = false;  // laid out with extra space before it
};

std::optional<Shape> shapeOf(const ResourceManager& resources, int64_t id) {
    const auto r = resources.get("SHPE", id);
    if (!r || r->data.size() < 2) return std::nullopt;
    const int64_t width = r->data[0], height = r->data[1];
    const int64_t rowBytes = ((width + 15) >> 3) & ~int64_t{1};
    Shape shape;
    shape.id = id;
    shape.bits = std::make_shared<BitMap>(r->data, 2, rowBytes, Rect(0, 0, width, height));
    if (const auto c = resources.get("ShCl", id); c && c->data.size() >= 2)
        shape.colour = c->data[1] & 15;
    return shape;
}

// The groups, one per line: fixed groups first, then each nasty kind's distinct frames.
std::vector<std::vector<int64_t>> shapeGroups(const ResourceManager& resources) {
    std::vector<std::vector<int64_t>> groups = {{1, 2, 3}, {4, 5, 20, 55, 54}, {6, 7, 8},
                                                {9, 10},   {12, 13, 14},       {17, 18, 23, 32}};
    if (const auto nast = resources.get("NAST", 1)) {
        const auto& d = nast->data;
        for (size_t k = 0; (k + 1) * 10 <= d.size(); ++k) {
            std::vector<int64_t> frames;
            for (size_t f = 0; f < d[k * 10 + 3] && f < 6; ++f) {
                const int64_t id = d[k * 10 + 4 + f];
                if (id != 0 && std::find(frames.begin(), frames.end(), id) == frames.end())
                    frames.push_back(id);
            }
            if (!frames.empty()) groups.push_back(frames);
        }
    }
    // Anything the groups missed still gets shown, on a last line.
    std::set<int64_t> shown;
    for (const auto& g : groups) shown.insert(g.begin(), g.end());
    std::vector<int64_t> rest;
    for (int64_t id = 1; id <= resources.count("SHPE"); ++id) {
        if (!shown.count(id) && resources.get("SHPE", id)) rest.push_back(id);
    }
    if (!rest.empty()) groups.push_back(rest);
    return groups;
}

// Width a shape takes on a line at kZoom, its label included.
int64_t cellWidth(const Shape& s) { return std::max<int64_t>(s.bits->bounds.width() * kZoom, 24); }

void drawShapePages(Sheet& sheet, bool color) {
    // Lines of shapes: a group goes on the current line when all of it fits, else it starts a
    // new line (and a group wider than the page wraps on its own).
    std::vector<std::vector<Shape>> lines(1);
    int64_t h = kMargin;
    for (const auto& group : shapeGroups(sheet.resources)) {
        std::vector<Shape> shapes;
        int64_t width = 0;
        for (const int64_t id : group) {
            if (auto shape = shapeOf(sheet.resources, id)) {
                width += cellWidth(*shape) + kGap;
                shapes.push_back(std::move(*shape));
            }
        }
        if (shapes.empty()) continue;
        const int64_t groupGap = lines.back().empty() ? 0 : kGroupGap;
        if (h + groupGap + width - kGap > Screen::width - kMargin && !lines.back().empty()) {
            lines.emplace_back();
            h = kMargin;
        }
        shapes.front().opensGroup = true;
        for (Shape& s : shapes) {
            if (h + cellWidth(s) > Screen::width - kMargin && !lines.back().empty()) {
                lines.emplace_back();
                h = kMargin;
            }
            if (s.opensGroup && !lines.back().empty()) h += kGroupGap;
            h += cellWidth(s) + kGap;
            lines.back().push_back(std::move(s));
        }
    }

    const std::string base = color ? "shapes-colour-" : "shapes-bw-";
    int64_t pageNumber = 0;
    std::optional<Page> page;
    int64_t v = kMargin;
    for (const auto& line : lines) {
        if (line.empty()) continue;
        int64_t height = 0;
        for (const Shape& s : line) height = std::max(height, s.bits->bounds.height() * kZoom);
        if (page && v + kLabel + height > Screen::height - kMargin) {
            sheet.write(*page, base + std::to_string(pageNumber), 1);
            page.reset();
        }
        if (!page) {
            page.emplace(color, sheet.resources);
            ++pageNumber;
            v = kMargin;
        }
        int64_t x = kMargin;
        for (const Shape& s : line) {
            if (s.opensGroup && &s != &line.front()) x += kGroupGap;
            page->drawNumber(s.id, Point(x, v), 2, 8);
            page->drawBits(*s.bits, Point(x, v + kLabel), kZoom, s.colour);
            x += cellWidth(s) + kGap;
        }
        v += kLabel + height + kLineGap;
    }
    if (page) sheet.write(*page, base + std::to_string(pageNumber), 1);
}

// The play field as the game lays it out, in screen coordinates (the field starts at row 21).
void drawScene(Sheet& sheet, bool color) {
    Page page(color, sheet.resources);
    const ResourceManager& res = sheet.resources;
    auto put = [&](int64_t id, int64_t v, int64_t h, bool inField = true) {
        if (const auto s = shapeOf(res, id))
            page.drawBits(*s->bits, Point(h, v + (inField ? kFieldTop : 0)), 1, s->colour);
    };
    const int64_t barX = 57;

    // Score bar: the score, two spare lives, three bombs, the wave and the clock.
    page.drawNumber(12450, Point(barX + 60, 5), 1, 4);
    for (int64_t i = 0; i < 2; ++i) put(1, 0, barX + 116 + 20 * i, false);
    for (int64_t k = 0; k < 3; ++k) put(55, 0, barX + 194 + 16 * k, false);
    page.drawNumber(7, Point(barX + 310, 5), 1, 9);
    page.drawNumber(113, Point(barX + 350, 5), 1, 10);

    // Gate, posts and the side portals.
    put(6, 312, 240);
    put(7, 312, 224);
    put(8, 312, 272);
    put(9, 130, 0);
    put(10, 130, 480);

    // Items: crystals, mines, a bomb pick-up; the ship with two shots.
    const int64_t crystals[][2] = {{40, 60},  {70, 180},  {45, 300},  {90, 420},
                                   {200, 80}, {230, 330}, {260, 200}, {180, 440}};
    for (const auto& c : crystals) put(4, c[0], c[1]);
    put(5, 120, 120);
    put(5, 250, 400);
    put(20, 210, 160);
    put(55, 100, 250);
    put(1, 150, 250);
    put(2, 140, 270);
    put(2, 128, 284);

    // One of each nasty kind, in its first frame, with its bullets beside it.
    const int64_t nasties[][3] = {{11, 30, 100},  {15, 20, 200},  {16, 30, 360},  {19, 120, 40},
                                  {21, 110, 330}, {22, 190, 300}, {24, 170, 130}, {27, 260, 40},
                                  {31, 270, 460}, {33, 60, 460},  {52, 210, 230}, {56, 280, 120},
                                  {39, 140, 400}};
    for (const auto& n : nasties) put(n[0], n[1], n[2]);
    put(18, 34, 230);
    put(17, 56, 372);
    put(23, 196, 166);
    put(32, 290, 450);
    put(37, 86, 440);  // kind 9 shrunk

    // An explosion in its three steps and a shrapnel burst of sixteen fragments.
    put(12, 270, 290);
    put(13, 266, 310);
    put(14, 262, 334);
    for (int64_t i = 1; i <= 16; ++i) {
        const double x = double(i - 1) * 6.2831 * 0.0625;
        put(54, 230 + int64_t(std::trunc(std::sin(x) * 21 * 1.6)),
            380 + int64_t(std::trunc(std::cos(x) * 21 * 1.6)));
    }
    sheet.write(page, color ? "shapes-in-play-colour" : "shapes-in-play-bw", 2);
}

void makeShapePages(Sheet& sheet) {
    drawShapePages(sheet, true);
    drawShapePages(sheet, false);
    drawScene(sheet, true);
    drawScene(sheet, false);
}

}  // namespace

VORLAN_CONTACT_SHEET_PAGES("shapes", makeShapePages);
