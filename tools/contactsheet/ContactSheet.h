#pragma once
// The contact sheet: PNG pages that show the game's content for review by eye, drawn with the
// game's own QuickDraw and written with its PNG writer. Each kind of page (shapes, fonts,
// pictures, ...) lives in its own source file and registers a maker with
// VORLAN_CONTACT_SHEET_PAGES; the program runs every maker in name order and writes the pages
// into one folder.
//
// Sections: Page (one picture being drawn), Sheet (the run: resources and output), the registry.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Draw/Graphics.h"
#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"
#include "Resources/ResourceManager.h"

// ---- Page ---------------------------------------------------------------------------------------

// One 512 x 342 screen with its own QuickDraw, cleared to black. A colour page uses the game's
// colour table (CENT 0-15) in place of the standard one, so index n is the game's colour n and
// ink of ShCl colour n is painted with index n. A black-and-white page draws by exclusive-or over
// black, as the game does, so ink shows white.
class Page {
public:
    Page(bool color, const ResourceManager& resources);

    const bool color;
    const std::shared_ptr<Screen> screen;
    const std::shared_ptr<QuickDraw> qd;

    // Paints the 1 bits of `bits` with their top-left at `at`, each bit as a `scale` x `scale`
    // block: in colour in game colour `colour` (0-15) over what is there, in black and white by
    // exclusive-or.
    void drawBits(const BitMap& bits, Point at, int64_t scale, int64_t colour);

    // A decimal number in 3 x 5 digits drawn `scale` times larger, top-left at `at`; returns its
    // width. The page's own digits stand in for labels while the game has no fonts to draw with.
    int64_t drawNumber(int64_t n, Point at, int64_t scale, int64_t colour);

    // A solid rectangle in game colour `colour` (colour) or inverted (black and white).
    void fill(const Rect& r, int64_t colour);
};

// ---- Sheet --------------------------------------------------------------------------------------

// What a page maker gets: the game's resources, read from the embedded images, and a way to
// write pages. Every written file is listed on standard output; failures are collected.
class Sheet {
public:
    explicit Sheet(std::string folder);

    const ResourceManager resources;

    // Writes `page` as <folder>/<name>.png at the PNG scale given.
    void write(Page& page, const std::string& name, int64_t scale);

    std::vector<std::string> errors;

private:
    std::string folder_;
};

// ---- the registry -------------------------------------------------------------------------------

using PageMaker = void (*)(Sheet& sheet);

struct PageKind {
    std::string name;  // e.g. "shapes"; also names the kind on the command line
    PageMaker make;
};

// Every registered kind, sorted by name.
std::vector<PageKind> pageKinds();

// Adds a kind; used through the macro below at namespace scope in the kind's own file.
bool registerPageKind(std::string name, PageMaker make);

#define VORLAN_CONTACT_SHEET_PAGES(name, maker) \
    [[maybe_unused]] static const bool vorlanContactSheetRegistered = registerPageKind(name, maker)
