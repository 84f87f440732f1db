#pragma once
// MenuBar: the strip of menus above the game view, drawn by the core's own QuickDraw in the
// system font into a black-and-white screen of its own, as a classic menu bar would be. The
// window shows that screen's top `height` rows above the game and, while a menu is open, the
// menu's drop-down over the game.
//
//   "Vorlan"  About Vorlan / Hide Vorlan (Ctrl+H) / Quit Vorlan (Ctrl+Q)
//   "View"    Actual Size (Ctrl+1) / Double Size (Ctrl+2) / Triple Size (Ctrl+3) / ... as many
//             sizes as the display holds / Full Screen (F11) / Colour / Black and White
//   "Sound"   Original Gate Sound
//   "Window"  Minimize (Ctrl+M)
//
// At its right end the bar may show a status line of the desktop's, such as the one that says
// the game is paused.
// A click on a title opens its menu, a click on a title that is open closes it, and a button
// released over an item chooses it (so both press-drag-release and click-then-click work); a
// click anywhere else closes the menu. The menu bar does not act itself: it reports the chosen
// Command to `onCommand`, after closing the menu.
//
// Coordinates are the window's, divided by the zoom: the bar is v 0 to height - 1 and the game
// view starts at v = height. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Draw/Graphics.h"

class QuickDraw;
class Screen;

class MenuBar {
public:
    static constexpr int64_t height = 20;
    static constexpr int64_t itemHeight = 16;

    enum class Command {
        about,
        hide,
        quit,
        actualSize,
        doubleSize,
        tripleSize,
        quadrupleSize,
        fiveTimesSize,
        sixTimesSize,
        sevenTimesSize,
        eightTimesSize,
        fullScreen,
        colour,
        blackAndWhite,
        originalGateSound,
        minimize,
    };

    struct Item {
        std::string title;               // empty: a separator
        std::optional<Command> command;  // absent for a separator
        char key = 0;                    // Ctrl + this key chooses the item; 0 for none
        bool checked = false;
        Rect frame;           // where the item is drawn when its menu is open
        std::string keyHint;  // shown instead of "Ctrl+<key>" for a key the desktop handles
    };

    struct Menu {
        std::string title;
        std::vector<Item> items;
        Rect titleFrame;  // the title's box in the bar
        Rect dropdown;    // the open menu's box, frame included, shadow not
    };

    // The sizes the zoom items offer: Actual Size (zoom 1) to the first command of `zooms`
    // (1 to 8; the View menu lists them in order).
    static constexpr Command zoomCommands[] = {Command::actualSize,     Command::doubleSize,
                                               Command::tripleSize,     Command::quadrupleSize,
                                               Command::fiveTimesSize,  Command::sixTimesSize,
                                               Command::sevenTimesSize, Command::eightTimesSize};
    // The zoom a size command stands for, or nothing for other commands.
    static std::optional<int64_t> zoomOf(Command command);

    // A bar whose View menu lists the sizes for zooms 1 to `zooms` (clamped to 1 ... 8).
    explicit MenuBar(int64_t zooms = 2);
    ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    // The menus in bar order, laid out.
    std::vector<Menu> menus;
    // Receives the chosen command.
    std::function<void(Command)> onCommand;

    // The image: the bar in rows 0 to height - 1 and, while a menu is open, its drop-down. Its
    // generation moves on every change.
    const std::shared_ptr<Screen> screen;

    // ---- state -------------------------------------------------------------------------------

    // The open menu's index, or -1.
    int64_t openMenu = -1;
    // The highlighted item of the open menu, or -1.
    int64_t highlighted = -1;

    bool isOpen() const { return openMenu >= 0; }
    // The areas the open menu covers: its box, then its shadow's right and bottom strips (the
    // corners the shadow leaves free stay the game's). None when no menu is open.
    std::vector<Rect> openAreas() const;
    // Whether a check mark is shown for `command`; setting it redraws.
    bool isChecked(Command command) const;
    void setChecked(Command command, bool checked);
    // The status line at the bar's right end (UTF-8; characters without a Mac OS Roman
    // equivalent are left out); empty for none. Setting another one redraws.
    void setStatus(const std::string& utf8);
    const std::string& status() const { return status_; }

    // ---- input -------------------------------------------------------------------------------

    // A button press at `where`. Returns whether the menu bar took it: it takes every press
    // while a menu is open, and presses in the bar.
    bool mouseDown(Point where);
    // The button released at `where`: chooses the highlighted item under it, if any.
    void mouseUp(Point where);
    // Motion to `where`: moves the highlight, and switches menus when it crosses to another
    // title while one is open.
    void mouseMoved(Point where);
    // Whether an item has Ctrl + `key` (lower case) as its key equivalent.
    bool hasKeyEquivalent(char key) const;
    // Ctrl + `key` (lower case): chooses the item with that key equivalent. Returns whether one
    // has it.
    bool performKeyEquivalent(char key);
    void close();

    // Redraws the screen from the state; the methods above call it on every change.
    void draw();

private:
    void layout();
    void choose(const Item& item);
    std::optional<int64_t> titleAt(Point where) const;
    std::optional<int64_t> itemAt(Point where) const;
    // The item with Ctrl + `key` as its key equivalent, or null.
    const Item* itemWithKey(char key) const;
    void drawMenu(const Menu& menu);

    const std::shared_ptr<QuickDraw> qd_;
    std::string status_;
};
