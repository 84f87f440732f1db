#pragma once
// AppDelegate: assembles and runs the desktop application. It builds the application host, the
// Toolbox in colour or black and white, restores the saved high scores, builds the Game, the
// window with its menu bar and screen view, the gamepads and the sound output, and runs the game
// on a thread of its own while the main thread runs SDL's event loop. It owns the user's
// settings for zoom (a window size, or full screen), colour and the gate sound, the quit
// handshake with the game, the about box and the periodic screen captures asked for by
// VR_CAPTURE.
//
// Pausing while the player is away. When the player turns away during a wave (the window loses
// the focus or is minimised, Escape lets the mouse go, a menu or a dialog opens, a gamepad is
// unplugged), the delegate asks the game for its own pause (Toolbox::requestAwayPause), which
// the game takes at a safe point of its wave loop; outside a wave the request is dropped. While
// the game's pause is on, the menu strip says so.
//
// Watching a replay (`vorlan --watch SCRIPT`): the same window plays a lockstep script, with the
// script's clock and input, at the game's speed (ReplayPacer) and with sound, and quits at its
// end. Space pauses it; the sizes and full screen work; nothing else reaches the game.
//
// Sections: entry and start-up; settings and menu actions; quitting; the event loop.
//
// Main thread only. The game reaches the delegate only through the host's onQuit, which the host
// runs on the main thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "MenuBar.h"
#include "ScreenTexture.h"
#include "TimerQueue.h"
#include "WindowLayout.h"

class AppHost;
class Gamepad;
class ReplayPacer;
struct LockstepScript;
class Game;
class MainQueue;
class ScreenView;
class Settings;
class SoundPlayer;
class Toolbox;

class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
public:
    // The restart alert's buttons.
    enum class RestartChoice { startAgain, later };

    // ---- entry and start-up ------------------------------------------------------------------

    // The desktop application, from the entry: builds the delegate with the user's settings and
    // data folder, starts it and runs the event loop until the application terminates, then ends
    // the process with status 0 (1 when no window can be opened). It never returns: the game
    // thread is not joined and may still be running, so the process ends without unwinding.
    [[noreturn]] static void main(const std::vector<std::string>& arguments);
    // `vorlan --watch SCRIPT`: as main, playing the script. A script that cannot be read ends
    // the process with status 2 and "vorlan: <path>: <reason>" on standard error.
    [[noreturn]] static void watch(const std::vector<std::string>& arguments,
                                   const std::string& script);

    // `arguments` is the command line, kept for a relaunch. Builds the host on `settings` and
    // the saved-resources file; nothing else happens until applicationDidFinishLaunching.
    AppDelegate(std::shared_ptr<Settings> settings, std::filesystem::path savedResourcesFile,
                std::vector<std::string> arguments);
    ~AppDelegate();

    const std::shared_ptr<Settings> settings;
    const std::shared_ptr<MainQueue> mainQueue;
    const std::shared_ptr<AppHost> host;
    std::shared_ptr<Toolbox> toolbox;
    std::shared_ptr<Game> game;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<ScreenView> view;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<MenuBar> menuBar;
    std::unique_ptr<Gamepad> gamepad;
    bool quitting = false;
    // The quit handshake's deadline and the captures; the event loop runs them.
    TimerQueue timers;

    // Asks whether to start again now in the other colour mode. The default shows SDL's message
    // box; tests answer it themselves.
    std::function<RestartChoice(const std::string& message)> askRestart;
    // Asks whether to clear both high-score tables (Ctrl+Shift+Z); true for "Clear". The
    // default shows SDL's message box; tests answer it themselves.
    std::function<bool(const std::string& message)> askClearScores;
    // Starts this program again in place, with the same arguments and environment: the default
    // puts the settings on the disk, closes the window and replaces the process with
    // /proc/self/exe (so it keeps its parent, its terminal and its process id). It returns only
    // when that fails, having said so on standard error.
    std::function<void()> relaunch;

    // A watched replay: the script to play, set before start-up.
    void setReplay(const LockstepScript& script);
    bool watching() const { return replay_ != nullptr; }

    // The start-up sequence, after SDL's video has started: toolbox, gate-sound flag, saved
    // resources, game, quit hook, menus, view, window, zoom, sound, the game thread, captures.
    // Returns false, having said why on standard error, when the window or the game thread
    // cannot be made.
    bool applicationDidFinishLaunching();
    // Builds the toolbox, restores the saved resources into it and builds the game: the part of
    // start-up that needs no window.
    void buildGame();
    void buildMenus();

    // ---- settings and menu actions -----------------------------------------------------------

    // "Color" as stored, true when absent.
    bool colorMode() const;
    // The rows a window manager's title bar is allowed above the window's content when the first
    // zoom is chosen.
    static constexpr int64_t titleBarAllowance = WindowLayout::titleBarAllowance;
    // The zoom for a first start: the largest whose window (512 x 362 times the zoom) and a
    // title bar fit in the display's usable area; 1 when none does, 2 when there is no display
    // to ask.
    static int64_t defaultZoom(std::optional<SDL_Rect> usableBounds);
    // The stored zoom when it is 1 to 8, else defaultZoom.
    static int64_t chooseZoom(std::optional<int64_t> stored, std::optional<SDL_Rect> usableBounds);

    // Shows the game in a window at zoom `z` (1 to 8), leaving full screen: sizes the window,
    // checks the matching menu item, stores "Zoom".
    void setZoom(int64_t z);
    // Full screen on or off. On: the game at the largest zoom the display holds, centred on
    // black, and "Zoom" stored as "fullscreen"; off: the window at its zoom again.
    void setFullScreen(bool on);
    bool fullScreen() const { return fullScreen_; }
    // The zoom the game is drawn at now (the window's, or full screen's).
    int64_t drawZoom() const;
    // The player has turned away: asks the game for its pause (see the header comment).
    void awayFromGame();
    // Ctrl+Shift+Z: asks before the game clears both tables; true when the key went on to it.
    bool clearScoresKey(const SDL_KeyboardEvent& key);
    // The menu strip's status line for the state now: the pause, or nothing.
    std::string statusLine() const;
    // "Colour" (want true) or "Black and White": when it differs from the stored choice, stores
    // it, releases the mouse and offers to start again; "Start Again" relaunches and terminates,
    // "Later" keeps this process in its mode. The menu's check marks follow the stored choice.
    void setColor(bool want);
    // Flips "Original Gate Sound"; takes effect at the game's next sound.
    void toggleGateSound();
    // The about box.
    void about();
    // The text of the about box: the name and version, then the play instructions.
    std::string aboutText() const;
    void perform(MenuBar::Command command);

    // ---- quitting ----------------------------------------------------------------------------

    // Ctrl+Q and "Quit Vorlan": asks the game to quit with its own key (Command-Q) and
    // terminates in any case 2 s later; once the game has quit (quitting), at once.
    void quitGame();
    // The host's onQuit: the game has ended itself.
    void gameQuit();
    // Ends the event loop; the process then ends.
    void terminate();
    // Run once the event loop has ended, however it ended (quit, Ctrl+Q, the window closed), and
    // before the process ends: stops the sound and waits until the last change of the settings
    // is on the disk.
    void finish();
    bool terminated() const { return !running_; }
    // Gives the pointer back if the view has it.
    void releaseCapture();

    // Every 3 s, when VR_CAPTURE names a folder: app01.png, app02.png, ... of the screen at
    // scale 1 in that folder. Write errors are ignored.
    void startCaptures();

    // ---- the event loop ----------------------------------------------------------------------

    // Runs until terminate: SDL's events, work posted by the game thread, timers, and the 60 Hz
    // redraw poll, which draws only when the pixels of the screen or the menu bar have changed
    // (or the window was uncovered or resized).
    void runLoop();
    // One SDL event.
    void handle(const SDL_Event& event);
    // Draws the window: menu bar, game view and open menu; or, given `only`, just those rows of
    // the game view (and the open menu over them).
    void render(std::optional<std::vector<ScreenTexture::Rows>> only = std::nullopt);
    // Draws the whole window at once (before a dialog that blocks the event loop); nothing
    // without a window.
    void presentNow();

    // Where things are drawn now, in the window's drawable pixels: the zoom, the game's top left
    // corner, the menu strip's top left corner and whether the strip shows.
    struct Placement {
        int64_t zoom = 1;
        SDL_Point game{0, 0};
        SDL_Point menu{0, 0};
        bool menuShown = true;
    };
    Placement placement() const;

private:
    void resizeAroundCentre(int width, int height);
    // A window position (logical units, as SDL reports the mouse) in drawable pixels.
    SDL_Point toPixels(int32_t x, int32_t y) const;
    Point menuPoint(int32_t x, int32_t y) const;
    bool overGame(int32_t x, int32_t y) const;
    void refreshColorItems();
    void refreshZoomItems();
    void startGameThread();
    // The window was resized (by hand, or by the window manager): snaps it to the nearest size.
    void windowResized(int width, int height);
    // In full screen, shows the strip while the mouse is free at the top or a menu is open.
    void updateStrip(int32_t y);
    std::optional<WindowLayout::Area> usableArea() const;

    std::vector<std::string> arguments_;
    bool running_ = true;
    bool needsDisplay_ = true;
    bool partialDrawing_ = false;
    int64_t zoom_ = 2;
    bool fullScreen_ = false;
    bool stripShown_ = false;
    // The drawable pixels per logical unit (2 on a HiDPI display that doubles, else 1).
    double pixelRatio_ = 1;
    // Until then, size changes come from switching full screen and are not snapped.
    std::chrono::steady_clock::time_point ignoreResizesUntil_{};
    uint32_t wakeEvent_ = 0;
    std::unique_ptr<ScreenTexture> menuTexture_;
    std::shared_ptr<LockstepScript> replay_;
    std::shared_ptr<ReplayPacer> pacer_;
};
