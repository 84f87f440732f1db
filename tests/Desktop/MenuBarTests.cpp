// The menu bar: key equivalents, choosing by click-then-click and by press-drag-release,
// closing, the layout, and what the check marks and the highlight draw.

#include <gtest/gtest.h>

#include "Draw/Screen.h"
#include "MenuBar.h"

namespace {

using Command = MenuBar::Command;

struct Fixture {
    MenuBar bar;
    std::vector<Command> chosen;
    Fixture() {
        bar.onCommand = [this](Command c) { chosen.push_back(c); };
    }
    Point centre(const Rect& r) const {
        return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    Point title(size_t menu) const { return centre(bar.menus[menu].titleFrame); }
    Point item(size_t menu, size_t i) const { return centre(bar.menus[menu].items[i].frame); }
};

// Black pixels of the menu screen inside `r`.
int64_t ink(Screen& screen, const Rect& r) {
    int64_t n = 0;
    for (int64_t v = r.top; v < r.bottom; ++v) {
        for (int64_t h = r.left; h < r.right; ++h) n += screen.value(h, v) != 0;
    }
    return n;
}

// The place of the item with `command` in menu `menu` (the items' count when none has it).
size_t itemIndex(const MenuBar& bar, size_t menu, Command command) {
    const auto& items = bar.menus[menu].items;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].command == command) return i;
    }
    return items.size();
}

}  // namespace

TEST(MenuBar, KeyEquivalentsChooseTheirItems) {
    const std::pair<char, Command> keys[] = {{'q', Command::quit},
                                             {'h', Command::hide},
                                             {'m', Command::minimize},
                                             {'1', Command::actualSize},
                                             {'2', Command::doubleSize}};
    for (const auto& [k, command] : keys) {
        SCOPED_TRACE(k);
        Fixture f;
        EXPECT_TRUE(f.bar.performKeyEquivalent(k));
        EXPECT_EQ(f.chosen, std::vector<Command>{command});
    }
    Fixture f;
    for (char k : {'a', 'z', 'Q', '3', ' '}) EXPECT_FALSE(f.bar.performKeyEquivalent(k));
    EXPECT_TRUE(f.chosen.empty());
}

TEST(MenuBar, ClickATitleThenClickAnItem) {
    Fixture f;
    EXPECT_TRUE(f.bar.mouseDown(f.title(1)));  // "View"
    f.bar.mouseUp(f.title(1));
    EXPECT_EQ(f.bar.openMenu, 1);
    EXPECT_TRUE(f.chosen.empty());

    // "Double Size": pressing highlights, releasing chooses and closes.
    EXPECT_TRUE(f.bar.mouseDown(f.item(1, 1)));
    EXPECT_EQ(f.bar.highlighted, 1);
    f.bar.mouseUp(f.item(1, 1));
    EXPECT_EQ(f.chosen, std::vector<Command>{Command::doubleSize});
    EXPECT_FALSE(f.bar.isOpen());
    EXPECT_TRUE(f.bar.openAreas().empty());
}

TEST(MenuBar, PressDragAcrossTitlesAndReleaseOnAnItem) {
    Fixture f;
    f.bar.mouseDown(f.title(0));
    f.bar.mouseMoved(f.title(2));  // "Sound"
    EXPECT_EQ(f.bar.openMenu, 2);
    f.bar.mouseMoved(f.item(2, 0));
    EXPECT_EQ(f.bar.highlighted, 0);
    f.bar.mouseUp(f.item(2, 0));
    EXPECT_EQ(f.chosen, std::vector<Command>{Command::originalGateSound});
}

TEST(MenuBar, SeparatorsAndClicksElsewhereChooseNothing) {
    Fixture f;
    f.bar.mouseDown(f.title(0));
    f.bar.mouseUp(f.title(0));
    // The separator under "About Vorlan" is not an item.
    f.bar.mouseMoved(f.item(0, 1));
    EXPECT_EQ(f.bar.highlighted, -1);
    f.bar.mouseUp(f.item(0, 1));
    EXPECT_TRUE(f.bar.isOpen());
    // A click on the open title closes it; a click in the game area while a menu is open closes
    // it and is taken; with every menu closed the game area is not the menu bar's.
    f.bar.mouseDown(f.title(0));
    EXPECT_FALSE(f.bar.isOpen());
    f.bar.mouseDown(f.title(3));
    EXPECT_TRUE(f.bar.mouseDown(Point(400, 200)));
    EXPECT_FALSE(f.bar.isOpen());
    EXPECT_FALSE(f.bar.mouseDown(Point(400, 200)));
    EXPECT_TRUE(f.bar.mouseDown(Point(500, 5)));  // the empty end of the bar
    EXPECT_FALSE(f.bar.isOpen());
    EXPECT_TRUE(f.chosen.empty());
}

TEST(MenuBar, LayoutKeepsTitlesApartAndMenusOnTheScreen) {
    MenuBar bar;
    ASSERT_EQ(bar.menus.size(), 4u);
    const char* titles[] = {"Vorlan", "View", "Sound", "Window"};
    int64_t right = 0;
    for (size_t m = 0; m < bar.menus.size(); ++m) {
        const MenuBar::Menu& menu = bar.menus[m];
        SCOPED_TRACE(menu.title);
        EXPECT_EQ(menu.title, titles[m]);
        EXPECT_GE(menu.titleFrame.left, right);
        EXPECT_GT(menu.titleFrame.width(), 16);  // the title's text has a width
        right = menu.titleFrame.right;
        EXPECT_LE(menu.dropdown.right + 1, Screen::width);
        EXPECT_LE(menu.dropdown.bottom + 1, Screen::height);
        for (const MenuBar::Item& item : menu.items) {
            EXPECT_GE(item.frame.top, MenuBar::height);
            EXPECT_EQ(item.frame.height(), MenuBar::itemHeight);
            EXPECT_EQ(menu.dropdown.intersection(item.frame), item.frame);
        }
    }
    const auto& view = bar.menus[1].items;
    const size_t colour = itemIndex(bar, 1, Command::colour);
    ASSERT_LT(colour + 1, view.size());
    EXPECT_EQ(view[colour].title, "Colour");
    EXPECT_EQ(view[colour + 1].title, "Black and White");
    EXPECT_EQ(view[colour + 1].command, Command::blackAndWhite);
}

TEST(MenuBar, CheckMarksAndTheHighlightShowInTheImage) {
    Fixture f;
    f.bar.mouseDown(f.title(1));
    const size_t colourAt = itemIndex(f.bar, 1, Command::colour);
    const Rect colour = f.bar.menus[1].items[colourAt].frame;
    const Rect checkColumn(colour.left, colour.top, colour.left + 12, colour.bottom);
    const Rect text(colour.left + 12, colour.top, colour.right, colour.bottom);
    EXPECT_EQ(ink(*f.bar.screen, checkColumn), 0);
    const int64_t textInk = ink(*f.bar.screen, text);
    EXPECT_GT(textInk, 20);  // "Colour" is written

    const int64_t generation = f.bar.screen->generation.load();
    f.bar.setChecked(Command::colour, true);
    EXPECT_TRUE(f.bar.isChecked(Command::colour));
    EXPECT_GT(ink(*f.bar.screen, checkColumn), 8);
    EXPECT_EQ(ink(*f.bar.screen, text), textInk);
    EXPECT_GT(f.bar.screen->generation.load(), generation);

    // Highlighting inverts the row: the paper turns to ink.
    f.bar.mouseMoved(Point(colour.left + 40, colour.top + 3));
    EXPECT_EQ(f.bar.highlighted, int64_t(colourAt));
    EXPECT_GT(ink(*f.bar.screen, text), text.width() * text.height() - textInk - 1);
    // The open title is inverted too; closing puts the bar back.
    EXPECT_GT(ink(*f.bar.screen, f.bar.menus[1].titleFrame),
              f.bar.menus[1].titleFrame.width() * 10);
    f.bar.close();
    EXPECT_LT(ink(*f.bar.screen, f.bar.menus[1].titleFrame), f.bar.menus[1].titleFrame.width() * 6);
}

TEST(MenuBar, TheOpenMenuCoversItsBoxAndShadowOnly) {
    Fixture f;
    f.bar.mouseDown(f.title(1));
    const Rect d = f.bar.menus[1].dropdown;
    const std::vector<Rect> areas = f.bar.openAreas();
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0], d);
    // The shadow strips are solid ink; the two corners they leave out are not covered.
    for (size_t i = 1; i < areas.size(); ++i) {
        EXPECT_EQ(ink(*f.bar.screen, areas[i]), areas[i].width() * areas[i].height());
    }
    const auto covered = [&](Point p) {
        for (const Rect& a : areas) {
            if (a.contains(p)) return true;
        }
        return false;
    };
    EXPECT_TRUE(covered(Point(d.right, d.bottom)));
    EXPECT_FALSE(covered(Point(d.left + 1, d.bottom)));
    EXPECT_FALSE(covered(Point(d.right, d.top + 1)));
}
