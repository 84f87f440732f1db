// The window's sizes as pure choices: the first size for a display, the stored "Zoom" (1 to 8 or
// "fullscreen"), the sizes the View menu lists, snapping a window resized by hand, and where
// full screen puts the game.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "MenuBar.h"
#include "WindowLayout.h"

namespace {
using Area = WindowLayout::Area;
using Choice = WindowLayout::Choice;
}  // namespace

TEST(DesktopLayout, TheFirstWindowIsTheLargestThatFitsWithItsTitleBar) {
    struct Case {
        std::optional<Area> usable;
        int64_t zoom;
    };
    // The window at zoom z is 512z x 362z, and 40 rows of title bar must fit above it.
    const Case cases[] = {
        {Area{1024, 768}, 2},   // a whole 1024 x 768 screen holds the double size...
        {Area{1024, 763}, 1},   // ...but not once a panel takes 5 rows of it
        {Area{1536, 1125}, 2},  // 1086 + 40 > 1125: not 3...
        {Area{1536, 1126}, 3},  // ...exactly 3
        {Area{1920, 1080}, 2}, {Area{2560, 1440}, 3}, {Area{3840, 2160}, 5}, {Area{3840, 2120}, 5},
        {Area{3840, 2000}, 5}, {Area{3839, 2160}, 5}, {Area{7680, 4320}, 8},  // never past 8
        {Area{400, 300}, 1},  // smaller than actual size: still 1
        {std::nullopt, 2},    // no display to ask
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usable
                         ? std::to_string(c.usable->width) + "x" + std::to_string(c.usable->height)
                         : "none");
        EXPECT_EQ(WindowLayout::largestWindowZoom(c.usable), c.zoom);
        // The View menu lists the sizes that fit, and never fewer than two.
        EXPECT_EQ(WindowLayout::menuZooms(c.usable), std::max<int64_t>(2, c.zoom));
    }
}

TEST(DesktopLayout, TheStoredZoomIsKeptFromOneToEightOrFullScreenElseTheFirstChoice) {
    const Area hd{1920, 1080};  // the first choice there is 2
    struct Case {
        std::optional<int64_t> number;
        std::optional<std::string> text;
        Choice choice;
    };
    const Case cases[] = {
        {1, {}, {1, false}},           {2, {}, {2, false}},
        {5, {}, {5, false}},           {8, {}, {8, false}},
        {0, {}, {2, false}},           {9, {}, {2, false}},
        {-3, {}, {2, false}},          {{}, {}, {2, false}},
        {{}, "fullscreen", {2, true}}, {{}, "Fullscreen", {2, false}},
        {{}, "2", {2, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number ? std::to_string(*c.number) : c.text.value_or("absent"));
        EXPECT_EQ(WindowLayout::choose(c.number, c.text, hd), c.choice);
    }
}

TEST(DesktopLayout, AWindowResizedByHandSnapsToTheNearestSize) {
    struct Case {
        Area content;
        int64_t highest;
        int64_t zoom;
    };
    const Case cases[] = {
        {{1024, 724}, 8, 2}, {{1100, 760}, 8, 2}, {{1260, 880}, 8, 2},  {{1310, 930}, 8, 3},
        {{600, 400}, 8, 1},  {{100, 80}, 8, 1},   {{4000, 2800}, 8, 8}, {{4000, 2800}, 5, 5},
        {{1536, 362}, 8, 2},  // wide and flat: the mean of the two axes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.content.width) + "x" + std::to_string(c.content.height));
        EXPECT_EQ(WindowLayout::nearestZoom(c.content, c.highest), c.zoom);
    }
}

TEST(DesktopLayout, FullScreenCentresTheGameAtTheLargestZoomThatFits) {
    struct Case {
        Area display;
        WindowLayout::Box game;
    };
    const Case cases[] = {
        {{1280, 1024}, {128, 170, 1024, 684}}, {{1920, 1080}, {192, 27, 1536, 1026}},
        {{3840, 2160}, {384, 54, 3072, 2052}}, {{1024, 768}, {0, 42, 1024, 684}},
        {{512, 342}, {0, 0, 512, 342}},        {{800, 600}, {144, 129, 512, 342}},
        {{2560, 1440}, {256, 36, 2048, 1368}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.display.width) + "x" + std::to_string(c.display.height));
        EXPECT_EQ(WindowLayout::fullScreenGame(c.display), c.game);
        EXPECT_EQ(WindowLayout::fullScreenZoom(c.display) * 512, c.game.width);
    }
}

TEST(DesktopLayout, TheViewMenuListsTheSizesItIsGivenThenFullScreen) {
    for (int64_t zooms : {1, 2, 5, 8, 12}) {
        SCOPED_TRACE(zooms);
        MenuBar bar(zooms);
        const int64_t listed = std::min<int64_t>(zooms, 8);
        const auto& items = bar.menus[1].items;
        ASSERT_GE(items.size(), size_t(listed + 1));
        for (int64_t z = 1; z <= listed; ++z) {
            EXPECT_EQ(items[size_t(z - 1)].command, MenuBar::zoomCommands[z - 1]);
            EXPECT_EQ(MenuBar::zoomOf(*items[size_t(z - 1)].command), z);
            EXPECT_TRUE(bar.hasKeyEquivalent(char('0' + z)));
        }
        EXPECT_EQ(items[size_t(listed)].command, MenuBar::Command::fullScreen);
        if (listed < 8) {
            EXPECT_FALSE(bar.hasKeyEquivalent(char('0' + listed + 1)));
        }
    }
    EXPECT_EQ(MenuBar::zoomOf(MenuBar::Command::fullScreen), std::nullopt);
}
