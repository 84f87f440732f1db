/*
 * Builds the menus once in the constructor, then layout measures every title and item with
 * QuickDraw to fix their frames, and draw repaints the whole bar screen from the current state.
 * The input methods change only openMenu, highlighted and the check marks, redrawing after each
 * change. Choosing an item, by mouse or by key equivalent, goes through choose, which closes the
 * menu before onCommand runs. layout must run before any draw or hit test, because those read the
 * frames it sets.
 */
#include "MenuBar.h"

#include <algorithm>
#include <cctype>

#include "Bytes.h"
#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"

namespace {

// Text positions inside a title box and an item row, and the margins of a drop-down.
constexpr int64_t barLeft = 8;
constexpr int64_t titlePadding = 8;
constexpr int64_t titleBaseline = 14;
constexpr int64_t itemBaseline = 12;
constexpr int64_t itemTextLeft = 14;  // after the check-mark column
constexpr int64_t itemRightMargin = 8;
constexpr int64_t keyGap = 20;  // between an item's title and its key equivalent
constexpr int64_t minimumMenuWidth = 80;

// For 'q' this gives "Ctrl+Q". The cast to unsigned char keeps toupper defined for bytes above
// 127.
std::string keyLabel(char key) {
    return std::string("Ctrl+") + char(std::toupper(static_cast<unsigned char>(key)));
}

}  // namespace

// The index plus one, so doubleSize gives 2 and eightTimesSize gives 8.
std::optional<int64_t> MenuBar::zoomOf(Command command) {
    for (size_t i = 0; i < std::size(zoomCommands); ++i) {
        if (zoomCommands[i] == command) return int64_t(i) + 1;
    }
    return std::nullopt;
}

MenuBar::MenuBar(int64_t zooms)
    : screen(std::make_shared<Screen>(false)), qd_(std::make_shared<QuickDraw>(screen)) {
    using C = Command;
    static const char* const zoomTitles[] = {
        "Actual Size",     "Double Size",    "Triple Size",      "Quadruple Size",
        "Five Times Size", "Six Times Size", "Seven Times Size", "Eight Times Size"};
    std::vector<Item> view;
    // Asking for 0 zooms gives 1 and asking for 12 gives 8, so zoomTitles and zoomCommands are
    // never read out of range.
    const int64_t count = std::clamp<int64_t>(zooms, 1, int64_t(std::size(zoomCommands)));
    for (int64_t z = 1; z <= count; ++z) {
        // The key equivalent is the zoom's digit: z = 3 gives '3', that is Ctrl+3.
        view.push_back({zoomTitles[z - 1], zoomCommands[z - 1], char('0' + z), false, {}, {}});
    }
    // It has no Ctrl key (0), so only its keyHint shows, and itemWithKey never matches it.
    view.push_back({"Full Screen", C::fullScreen, 0, false, {}, "F11"});
    // A separator: it has no command, so itemAt never returns it and drawMenu draws it as a gray
    // line.
    view.push_back({"", std::nullopt, 0, false, {}, {}});
    view.push_back({"Colour", C::colour, 0, false, {}, {}});
    view.push_back({"Black and White", C::blackAndWhite, 0, false, {}, {}});
    menus = {
        {"Vorlan",
         {{"About Vorlan", C::about, 0, false, {}, {}},
          {"", std::nullopt, 0, false, {}, {}},
          {"Hide Vorlan", C::hide, 'h', false, {}, {}},
          {"", std::nullopt, 0, false, {}, {}},
          {"Quit Vorlan", C::quit, 'q', false, {}, {}}},
         {},
         {}},
        {"View", view, {}, {}},
        {"Sound", {{"Original Gate Sound", C::originalGateSound, 0, false, {}, {}}}, {}, {}},
        {"Window", {{"Minimize", C::minimize, 'm', false, {}, {}}}, {}, {}},
    };
    // layout comes before draw because draw places titles by the frames that layout sets.
    layout();
    draw();
}

MenuBar::~MenuBar() = default;

// ---- layout -----------------------------------------------------------------------------------

void MenuBar::layout() {
    // The font is set before measuring because stringWidth uses the port's current font, size and
    // face.
    GrafPort& port = *qd_->thePort;
    port.txFont = 0;
    port.txSize = 12;
    int64_t x = barLeft;
    for (size_t m = 0; m < menus.size(); ++m) {
        Menu& menu = menus[m];
        // The application's own menu has its name in bold, the others are plain.
        port.txFace = m == 0 ? Style::bold : Style();
        // A title's box is its text width plus 8 on each side; boxes follow one another from x =
        // 8.
        const int64_t titleWidth = qd_->stringWidth(menu.title) + 2 * titlePadding;
        // The bottom edge is 19, which leaves row 19 for the black line that draw puts under the
        // bar.
        menu.titleFrame = Rect(x, 0, x + titleWidth, height - 1);
        x += titleWidth;

        port.txFace = Style();
        int64_t width = minimumMenuWidth;
        for (const Item& item : menu.items) {
            int64_t w = itemTextLeft + qd_->stringWidth(item.title) + itemRightMargin;
            if (item.key) w += keyGap + qd_->stringWidth(keyLabel(item.key));
            if (!item.keyHint.empty()) w += keyGap + qd_->stringWidth(item.keyHint);
            // The row needed plus 2 for the frame, and never less than 80. For example, text 60
            // wide with "Ctrl+Q" 40 wide needs 14 + 60 + 8 + 20 + 40 = 142, so the width is 144.
            width = std::max(width, w + 2);
        }
        const int64_t left = menu.titleFrame.left;
        // The drop-down's top edge lies on the bar's black bottom row, so its frame joins that
        // line; the items start at row 20.
        const int64_t top = height - 1;
        int64_t v = top + 1;
        for (Item& item : menu.items) {
            // Items are inset one pixel for the frame and stacked 16 high. Three items fill rows
            // 20 to 67, so the drop-down ends at 69.
            item.frame = Rect(left + 1, v, left + width - 1, v + itemHeight);
            v += itemHeight;
        }
        menu.dropdown = Rect(left, top, left + width, v + 1);
    }
}

// ---- state ------------------------------------------------------------------------------------

std::vector<Rect> MenuBar::openAreas() const {
    if (!isOpen()) return {};
    const Rect& d = menus[size_t(openMenu)].dropdown;
    // These are the same rectangles that drawMenu fills for the box and its shadow.
    return {d, Rect(d.right, d.top + 2, d.right + 1, d.bottom + 1),
            Rect(d.left + 2, d.bottom, d.right + 1, d.bottom + 1)};
}

bool MenuBar::isChecked(Command command) const {
    for (const Menu& menu : menus) {
        for (const Item& item : menu.items) {
            // Only the first item with the command decides; a command that no item has reads as
            // unchecked.
            if (item.command == command) return item.checked;
        }
    }
    return false;
}

void MenuBar::setChecked(Command command, bool checked) {
    for (Menu& menu : menus) {
        for (Item& item : menu.items) {
            // The redraw happens only when the check mark actually changes.
            if (item.command == command && item.checked != checked) {
                item.checked = checked;
                draw();
            }
        }
    }
}

void MenuBar::setStatus(const std::string& utf8) {
    // An identical status does not redraw.
    if (utf8 == status_) return;
    status_ = utf8;
    draw();
}

// ---- input ------------------------------------------------------------------------------------

std::optional<int64_t> MenuBar::titleAt(Point where) const {
    for (size_t m = 0; m < menus.size(); ++m) {
        const Rect& t = menus[m].titleFrame;
        // Rows 0 to 19 count, including the black line, but only within a title's horizontal span.
        if (where.v >= 0 && where.v < height && where.h >= t.left && where.h < t.right)
            return int64_t(m);
    }
    return std::nullopt;
}

std::optional<int64_t> MenuBar::itemAt(Point where) const {
    if (!isOpen()) return std::nullopt;
    const Menu& menu = menus[size_t(openMenu)];
    for (size_t i = 0; i < menu.items.size(); ++i) {
        // Separators are skipped because they have no command, so a press on one closes the menu
        // rather than highlighting it.
        if (menu.items[i].command && menu.items[i].frame.contains(where)) return int64_t(i);
    }
    return std::nullopt;
}

bool MenuBar::mouseDown(Point where) {
    if (const auto title = titleAt(where)) {
        // Pressing the open menu's title closes it. When no menu is open, openMenu is -1 and never
        // matches a title index.
        if (*title == openMenu) {
            close();
        } else {
            openMenu = *title;
            // A newly opened menu starts with nothing highlighted.
            highlighted = -1;
            draw();
        }
        return true;
    }
    if (isOpen()) {
        if (const auto item = itemAt(where)) {
            highlighted = *item;
            draw();
        } else {
            close();
        }
        return true;
    }
    // With no menu open, presses anywhere in the bar's rows are taken, even outside the titles,
    // and the rest go to the game.
    return where.v >= 0 && where.v < height;
}

void MenuBar::mouseUp(Point where) {
    // A release outside every item leaves the menu open, which is what lets click-then-click work.
    if (const auto item = itemAt(where)) choose(menus[size_t(openMenu)].items[size_t(*item)]);
}

void MenuBar::mouseMoved(Point where) {
    if (!isOpen()) return;
    const int64_t oldMenu = openMenu, oldItem = highlighted;
    // Passing over another title switches menus; leaving all items clears the highlight to -1.
    if (const auto title = titleAt(where)) openMenu = *title;
    highlighted = itemAt(where).value_or(-1);
    if (openMenu != oldMenu || highlighted != oldItem) draw();
}

const MenuBar::Item* MenuBar::itemWithKey(char key) const {
    // Items without an equivalent store 0, so a key of 0 must match none of them.
    if (key == 0) return nullptr;
    for (const Menu& menu : menus) {
        for (const Item& item : menu.items) {
            // The first item in bar order wins when two share a key.
            if (item.key == key) return &item;
        }
    }
    return nullptr;
}

bool MenuBar::hasKeyEquivalent(char key) const { return itemWithKey(key) != nullptr; }

bool MenuBar::performKeyEquivalent(char key) {
    const Item* item = itemWithKey(key);
    if (item) choose(*item);
    return item != nullptr;
}

void MenuBar::close() {
    if (!isOpen()) return;
    openMenu = -1;
    highlighted = -1;
    draw();
}

void MenuBar::choose(const Item& item) {
    // The item is copied out first: closing redraws, and the action may change the menus.
    const std::optional<Command> command = item.command;
    close();
    if (command && onCommand) onCommand(*command);
}

// ---- drawing ----------------------------------------------------------------------------------

void MenuBar::draw() {
    QuickDraw& qd = *qd_;
    GrafPort& port = *qd.thePort;
    port.txFont = 0;
    port.txSize = 12;
    port.txMode = Mode::srcOr;
    qd.penNormal();

    // The bar's white rows 0 to 18, with a black line on row 19.
    qd.fillRect(Rect(0, 0, Screen::width, height - 1), Pattern::white);
    qd.fillRect(Rect(0, height - 1, Screen::width, height), Pattern::black);
    for (size_t m = 0; m < menus.size(); ++m) {
        const Menu& menu = menus[m];
        port.txFace = m == 0 ? Style::bold : Style();
        port.pnLoc = Point(menu.titleFrame.left + titlePadding, titleBaseline);
        qd.drawString(menu.title);
    }
    port.txFace = Style();
    if (!status_.empty()) {
        // Character by character, so that one the font's encoding lacks leaves out only itself.
        std::string bytes;
        for (size_t i = 0; i < status_.size();) {
            size_t n = 1;
            // The sequence length is read from the lead byte. For example, "é" is 0xC3 0xA9, so n
            // = 2. A stray continuation byte is taken as a sequence of one, and a sequence that
            // encodeMacRoman cannot convert is skipped.
            const auto lead = static_cast<unsigned char>(status_[i]);
            if (lead >= 0xF0)
                n = 4;
            else if (lead >= 0xE0)
                n = 3;
            else if (lead >= 0xC0)
                n = 2;
            if (const auto c = Bytes::encodeMacRoman(status_.substr(i, n)))
                bytes.append(c->begin(), c->end());
            i += n;
        }
        // Right-aligned: the text ends 8 pixels before the screen's right edge.
        port.pnLoc = Point(Screen::width - barLeft - qd.stringWidth(bytes), titleBaseline);
        qd.drawString(bytes);
    }
    if (isOpen()) {
        // The open menu's title is shown inverted, then its drop-down is drawn on top.
        qd.invertRect(menus[size_t(openMenu)].titleFrame);
        drawMenu(menus[size_t(openMenu)]);
    }
}

void MenuBar::drawMenu(const Menu& menu) {
    QuickDraw& qd = *qd_;
    GrafPort& port = *qd.thePort;
    const Rect& d = menu.dropdown;
    qd.fillRect(d, Pattern::white);
    qd.frameRect(d);
    // A one-pixel shadow below and to the right.
    qd.fillRect(Rect(d.right, d.top + 2, d.right + 1, d.bottom + 1), Pattern::black);
    qd.fillRect(Rect(d.left + 2, d.bottom, d.right + 1, d.bottom + 1), Pattern::black);

    for (size_t i = 0; i < menu.items.size(); ++i) {
        const Item& item = menu.items[i];
        const Rect& f = item.frame;
        if (!item.command) {
            // The separator's gray line sits halfway down its 16-pixel row, at top + 8.
            const int64_t mid = f.top + itemHeight / 2;
            qd.fillRect(Rect(f.left, mid, f.right, mid + 1), Pattern::gray);
            continue;
        }
        port.pnLoc = Point(f.left + itemTextLeft, f.top + itemBaseline);
        qd.drawString(item.title);
        if (item.key || !item.keyHint.empty()) {
            // A Ctrl key takes precedence over a keyHint when an item has both.
            const std::string label = item.key ? keyLabel(item.key) : item.keyHint;
            port.pnLoc =
                Point(f.right - itemRightMargin - qd.stringWidth(label), f.top + itemBaseline);
            qd.drawString(label);
        }
        if (item.checked) {
            // A check mark of two strokes, two pixels thick, in the column before the title.
            port.pnSize = Point(2, 1);
            // The stroke goes down 3 pixels from (h, v) and then up 7. penNormal afterwards
            // restores the one-pixel pen for later frames.
            const int64_t h = f.left + 3, v = f.top + 8;
            qd.moveTo(h, v);
            qd.lineTo(h + 2, v + 3);
            qd.lineTo(h + 7, v - 4);
            qd.penNormal();
        }
        // The highlight is inverted last, so it covers the title, the key label and the check mark
        // together.
        if (int64_t(i) == highlighted) qd.invertRect(f);
    }
}
