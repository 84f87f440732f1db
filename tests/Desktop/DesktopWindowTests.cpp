// The desktop window end to end, in a private X server (Xvfb) with a small window manager
// (openbox) for full screen, the focus and title bars, driven by xdotool: the first window on a
// small and a very large screen and the sizes of the View menu, full screen on and off with the
// game centred on black (read from the X server's own frame buffer), a wave that pauses when
// Escape lets the mouse go and when the window loses the focus, and `--watch` of a short script
// ending by itself. A virtual gamepad (SDL's virtual joystick, inside this process) steers the
// ship and fires in a delegate run here on the same X server.
//
// Each run uses a fresh HOME. Needs Xvfb, xdotool and openbox (scripts/install-deps).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AppDelegate.h"
#include "AppHost.h"
#include "ChildProcess.h"
#include "Game/Game.h"
#include "Game/GameState.h"
#include "MenuBar.h"
#include "Settings.h"
#include "TestFiles.h"
#include "Toolbox/Toolbox.h"

extern char** environ;

// Two tests start SDL's video in this process. SDL reaches the session bus through libdbus,
// which keeps allocations of its own until the process ends and offers no way to free them;
// the leak checker of the sanitizer build is told to pass over them (it calls this hook).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// ---- processes ----------------------------------------------------------------------------------

std::optional<std::string> findProgram(const std::string& name) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const fs::path p = fs::path(dir) / name;
        if (access(p.c_str(), X_OK) == 0) return p.string();
    }
    return std::nullopt;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int outFd = -1, int extraFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

using ChildProcess::stop;
using ChildProcess::waitUntil;

// Polls `ready` every 50 ms for up to `limit`; whether it came true.
template <typename F>
bool eventually(F ready, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = Clock::now() + limit;
    while (!ready()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// ---- the X server's frame buffer ---------------------------------------------------------------

// The screen as Xvfb keeps it in its -fbdir file (XWD format, 32 bits a pixel, blue first).
struct Shot {
    int64_t width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB
    uint32_t at(int64_t x, int64_t y) const { return rgb[size_t(y * width + x)]; }
};

std::optional<Shot> readFrameBuffer(const fs::path& file) {
    const std::vector<uint8_t> d = readBytes(file);
    auto word = [&](size_t i) {
        return uint32_t(d[i]) << 24 | uint32_t(d[i + 1]) << 16 | uint32_t(d[i + 2]) << 8 | d[i + 3];
    };
    if (d.size() < 100) return std::nullopt;
    const uint32_t headerSize = word(0), bitsPerPixel = word(44), bytesPerLine = word(48),
                   colours = word(76);
    Shot s;
    s.width = word(16);
    s.height = word(20);
    const size_t start = headerSize + size_t(colours) * 12;
    if (bitsPerPixel != 32 || d.size() < start + size_t(bytesPerLine) * size_t(s.height))
        return std::nullopt;
    s.rgb.resize(size_t(s.width * s.height));
    for (int64_t y = 0; y < s.height; ++y) {
        const uint8_t* row = &d[start + size_t(y) * bytesPerLine];
        for (int64_t x = 0; x < s.width; ++x) {
            const uint8_t* p = row + x * 4;
            s.rgb[size_t(y * s.width + x)] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    return s;
}

// ---- a private X server with a window manager ---------------------------------------------------

class Display {
public:
    explicit Display(const std::string& size) {
        fbdir_ = fs::path(testDir()) / ("fb-" + size);
        fs::create_directories(fbdir_);
        int fds[2];
        if (pipe(fds) != 0) return;
        xvfb_ = spawn({*findProgram("Xvfb"), "-displayfd", "3", "-screen", "0", size + "x24",
                       "-fbdir", fbdir_.string(), "-nolisten", "tcp"},
                      baseEnvironment(), -1, fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        name_ = ":" + number;
        wm_ = spawn({*findProgram("openbox"), "--sm-disable"}, environment());
        // The window manager is up once it owns the screen's window-manager selection, which
        // xdotool sees as a supporting window; a short wait is enough in practice.
        eventually([&] { return !xdotool({"search", "--class", "openbox"}).empty(); }, 2000ms);
    }
    ~Display() {
        stop(wm_);
        stop(xvfb_);
    }
    bool ok() const { return !name_.empty() && wm_ > 0; }
    const std::string& name() const { return name_; }

    std::vector<std::string> environment(const std::map<std::string, std::string>& more = {}) {
        std::vector<std::string> env = baseEnvironment();
        env.push_back("DISPLAY=" + name_);
        for (const auto& [k, v] : more) env.push_back(k + "=" + v);
        return env;
    }

    std::string xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), *findProgram("xdotool"));
        int fds[2];
        if (pipe(fds) != 0) return {};
        const pid_t pid = spawn(args, environment(), fds[1]);
        close(fds[1]);
        std::string out;
        char buffer[256];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
        close(fds[0]);
        if (pid > 0 && !waitUntil(pid, Clock::now() + 10s)) stop(pid);
        return out;
    }

    std::optional<Shot> shot() { return readFrameBuffer(fbdir_ / "Xvfb_screen0"); }

private:
    static std::vector<std::string> baseEnvironment() {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string key = entry.substr(0, entry.find('='));
            if (key == "DISPLAY" || key == "WAYLAND_DISPLAY" || key == "HOME" ||
                key == "XDG_CONFIG_HOME" || key == "XDG_DATA_HOME" || key.rfind("SDL_", 0) == 0)
                continue;
            env.push_back(entry);
        }
        return env;
    }

    fs::path fbdir_;
    pid_t xvfb_ = -1, wm_ = -1;
    std::string name_;
};

// The game in its window on `display`, with a fresh HOME (and captures, when asked for).
class App {
public:
    App(Display& display, const fs::path& home, std::vector<std::string> args = {},
        std::optional<fs::path> captures = std::nullopt)
        : display_(display) {
        std::map<std::string, std::string> env{
            {"HOME", home.string()}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}};
        if (captures) env["VR_CAPTURE"] = captures->string();
        args.insert(args.begin(), VORLAN_EXE);
        pid_ = spawn(args, display.environment(env));
        const std::string found =
            display.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Vorlan$"});
        window_ = found.substr(0, found.find('\n'));
    }
    ~App() { stop(pid_); }
    bool started() const { return pid_ > 0 && !window_.empty(); }
    pid_t pid() const { return pid_; }
    const std::string& window() const { return window_; }

    struct Frame {
        int64_t x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Frame> frame() {
        const std::string out = display_.xdotool({"getwindowgeometry", "--shell", window_});
        std::map<std::string, int64_t> v;
        size_t start = 0;
        while (start < out.size()) {
            const size_t end = std::min(out.find('\n', start), out.size());
            const std::string line = out.substr(start, end - start);
            const size_t eq = line.find('=');
            if (eq != std::string::npos) v[line.substr(0, eq)] = std::atoll(line.c_str() + eq + 1);
            start = end + 1;
        }
        if (!v.count("WIDTH") || !v.count("HEIGHT")) return std::nullopt;
        return Frame{v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]};
    }
    // Waits until the window's content is width x height; whether it came to that.
    bool sizeBecomes(int64_t width, int64_t height) {
        return eventually([&] {
            const auto f = frame();
            return f && f->width == width && f->height == height;
        });
    }
    // Gives the window the focus and puts the pointer over the game view.
    void focus() {
        display_.xdotool({"windowactivate", "--sync", window_});
        display_.xdotool({"mousemove", "--window", window_, "256", "200"});
    }
    void keys(std::vector<std::string> names) {
        names.insert(names.begin(), "key");
        display_.xdotool(names);
    }

private:
    Display& display_;
    pid_t pid_ = -1;
    std::string window_;
};

bool needsTools() {
    return findProgram("Xvfb") && findProgram("xdotool") && findProgram("openbox");
}

#define REQUIRE_DESKTOP_TOOLS() \
    ASSERT_TRUE(needsTools()) << "Xvfb, xdotool and openbox are needed: run scripts/install-deps"

}  // namespace

TEST(DesktopWindow, TheFirstWindowFitsTheScreenAndTheViewMenuHasItsSizes) {
    REQUIRE_DESKTOP_TOOLS();
    struct Case {
        std::string screen;
        int64_t width, height;                               // the first window
        std::vector<std::pair<std::string, int64_t>> sizes;  // a menu key and the zoom it gives
    };
    // 512 x 362 times the zoom; the largest whose window and a title bar fit the screen.
    const Case cases[] = {
        {"1024x768", 1024, 724, {{"ctrl+1", 1}, {"ctrl+2", 2}}},
        {"3840x2160", 2560, 1810, {{"ctrl+3", 3}, {"ctrl+1", 1}, {"ctrl+5", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Display display(c.screen);
        ASSERT_TRUE(display.ok());
        TempDir home;
        App app(display, home.path);
        ASSERT_TRUE(app.started());
        EXPECT_TRUE(app.sizeBecomes(c.width, c.height));
        app.focus();
        for (const auto& [key, zoom] : c.sizes) {
            app.keys({key});
            EXPECT_TRUE(app.sizeBecomes(512 * zoom, 362 * zoom)) << key;
        }
    }
}

TEST(DesktopWindow, FullScreenCentresTheGameOnBlackAndLeavesAgain) {
    REQUIRE_DESKTOP_TOOLS();
    Display display("1280x1024");
    ASSERT_TRUE(display.ok());
    TempDir home;
    App app(display, home.path);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.sizeBecomes(1024, 724));
    app.focus();

    app.keys({"F11"});
    ASSERT_TRUE(app.sizeBecomes(1280, 1024));
    // The game at zoom 2 (1024 x 684) in the middle: columns 128 ... 1151, rows 170 ... 853,
    // black around it. The first instruction page is drawn symmetrically across, two of the
    // game's pixels in from each side, and from the score bar at the top to the prompt near the
    // bottom: what is not black lies in the game's box, as far from the screen's left edge as
    // from its right.
    struct Box {
        int64_t left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    };
    const auto inked = [](const Shot& shot) {
        Box b;
        for (int64_t y = 0; y < shot.height; ++y) {
            for (int64_t x = 0; x < shot.width; ++x) {
                if (shot.at(x, y) == 0) continue;
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
        }
        return b;
    };
    std::optional<Shot> s;
    Box b;
    // The window manager and the program take a moment to settle into full screen: the first
    // frame drawn there in full is the one looked at.
    const bool drawn = eventually(
        [&] {
            s = display.shot();
            if (!s || s->width != 1280) return false;
            b = inked(*s);
            return b.left >= 128 && b.right < 1280 - 128 && b.top >= 170;
        },
        10000ms);
    ASSERT_TRUE(drawn) << "the game was drawn inside its box: left " << b.left << ", right "
                       << b.right << ", top " << b.top << ", bottom " << b.bottom;
    EXPECT_EQ(b.left, 128 + 4);
    EXPECT_EQ(1279 - b.right, b.left) << "as far from either side";
    EXPECT_GE(b.top, 170);
    EXPECT_LE(b.top, 170 + 10);
    EXPECT_LE(b.bottom, 853);
    EXPECT_GE(b.bottom, 853 - 10);

    // The same key leaves full screen, back to the window's size; so does Alt+Return twice.
    app.keys({"F11"});
    EXPECT_TRUE(app.sizeBecomes(1024, 724));
    app.keys({"alt+Return"});
    EXPECT_TRUE(app.sizeBecomes(1280, 1024));
    app.keys({"Escape"});
    EXPECT_TRUE(app.sizeBecomes(1024, 724)) << "Escape with the mouse free leaves full screen";
    app.keys({"ctrl+q"});
    ASSERT_TRUE(waitUntil(app.pid(), Clock::now() + 3s));
    const std::string settings = readFile(home.path / ".config/Vorlan/settings.json");
    EXPECT_NE(settings.find("\"Zoom\": 2"), std::string::npos) << settings;
}

TEST(DesktopWindow, AWaveStandsStillWhileThePlayerIsAwayAndGoesOnAfterAClick) {
    REQUIRE_DESKTOP_TOOLS();
    Display display("1280x1024");
    ASSERT_TRUE(display.ok());
    TempDir home, captures;
    App app(display, home.path, {}, captures.path);
    ASSERT_TRUE(app.started());
    app.focus();
    // Return skips the instruction pages; a click starts a game.
    app.keys({"Return"});
    std::this_thread::sleep_for(1s);
    display.xdotool({"click", "1"});
    std::this_thread::sleep_for(2s);

    // Captures come every 3 s: the two after a pause show the same screen, the one after the
    // click that goes on another.
    const auto capture = [&](int64_t n) -> std::optional<std::vector<uint8_t>> {
        char name[32];
        std::snprintf(name, sizeof name, "app%02lld.png", static_cast<long long>(n));
        const fs::path p = captures.path / name;
        if (!eventually([&] { return fs::exists(p) && fs::file_size(p) > 1000; }, 10000ms))
            return std::nullopt;
        std::this_thread::sleep_for(200ms);  // written whole by then
        return readBytes(p);
    };
    const auto count = [&] {
        int64_t n = 0;
        while (fs::exists(captures.path / ("app" + std::string(n + 1 < 10 ? "0" : "") +
                                           std::to_string(n + 1) + ".png")))
            ++n;
        return n;
    };
    const auto standsStillThenGoesOn = [&](const char* how) {
        SCOPED_TRACE(how);
        // The first capture may have been taken in the instant before the pause began.
        const int64_t n = count() + 1;
        const auto a = capture(n + 1), b = capture(n + 2);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(*a, *b) << "paused: nothing moves";
        app.focus();
        display.xdotool({"click", "1"});
        const auto c = capture(n + 3);
        ASSERT_TRUE(c);
        EXPECT_NE(*b, *c) << "the click went on";
    };

    // Escape lets the mouse go.
    app.keys({"Escape"});
    standsStillThenGoesOn("Escape");

    // Another window takes the focus: one of this process's own on the same X server.
    ASSERT_EQ(setenv("DISPLAY", display.name().c_str(), 1), 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* other = SDL_CreateWindow("Other", 0, 0, 200, 100, SDL_WINDOW_SHOWN);
    ASSERT_TRUE(other);
    SDL_RaiseWindow(other);
    for (int i = 0; i < 20; ++i) {
        SDL_PumpEvents();
        std::this_thread::sleep_for(20ms);
    }
    standsStillThenGoesOn("the focus went to another window");
    SDL_DestroyWindow(other);
    SDL_Quit();
}

TEST(DesktopWindow, WatchPlaysAShortScriptAndQuitsByItself) {
    REQUIRE_DESKTOP_TOOLS();
    Display display("1280x1024");
    ASSERT_TRUE(display.ok());
    TempDir home;
    // 150 ticks of the attract sequence with a click and a key in them: 2.5 s at the game's
    // speed.
    const fs::path script = home.path / "short.json";
    writeFile(script, R"({"ticks": 150, "events": [{"tick": 20, "kind": "key", "char": 13},)"
                      R"( {"tick": 60, "kind": "click"}]})");
    const auto started = Clock::now();
    App app(display, home.path, {"--watch", script.string()});
    ASSERT_TRUE(app.started()) << "the replay opens its window";
    const auto status = waitUntil(app.pid(), started + 20s);
    ASSERT_TRUE(status) << "still running long after the script's end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_GE(Clock::now() - started, 2400ms) << "paced at the game's speed, not faster";
    EXPECT_FALSE(fs::exists(home.path / ".local/share/Vorlan/High Scores.plist"))
        << "a watched game keeps no scores";

    // A script that cannot be read opens no window.
    writeFile(home.path / "bad.json", "[1, 2]");
    const pid_t bad = spawn({VORLAN_EXE, "--watch", (home.path / "bad.json").string()},
                            display.environment({{"HOME", home.path.string()}}));
    const auto badStatus = waitUntil(bad, Clock::now() + 10s);
    ASSERT_TRUE(badStatus);
    EXPECT_EQ(WEXITSTATUS(*badStatus), 2);
}

TEST(DesktopWindow, AVirtualGamepadSteersTheShipAndFires) {
    REQUIRE_DESKTOP_TOOLS();
    Display display("1280x1024");
    ASSERT_TRUE(display.ok());
    TempDir home;
    ASSERT_EQ(setenv("DISPLAY", display.name().c_str(), 1), 0);
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "x11", 1), 0);
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_TRUE(stick);

    auto delegate = std::make_shared<AppDelegate>(
        std::make_shared<Settings>(home.path / "settings.json"), home.path / "scores.plist",
        std::vector<std::string>{"vorlan"});
    ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    const std::shared_ptr<Screen> screen = delegate->toolbox->screen;

    // The script of the controller, run by the delegate's own event loop on this thread. The
    // game's state is sampled from here while the game thread plays: a test's look, which may
    // see a value a moment old, never the program's way (the desktop reads none of it).
    const auto press = [stick](SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(stick, b, 1);
        SDL_JoystickUpdate();
        SDL_JoystickSetVirtualButton(stick, b, 0);
    };
    const GameState& state = delegate->game->state();
    int64_t shipAtRest = -1, shipSteered = -1, shotsSeen = 0;
    bool inWave = false;
    auto& t = delegate->timers;
    // Start turns the six instruction pages, as a key does; A at the title starts a game.
    for (int i = 0; i < 6; ++i)
        t.schedule(std::chrono::duration<double>(0.5 + 0.3 * i),
                   [&] { press(SDL_CONTROLLER_BUTTON_START); });
    t.schedule(2.5s, [&] { press(SDL_CONTROLLER_BUTTON_A); });
    t.schedule(4.0s, [&] {
        inWave = state.gInWave;
        shipAtRest = state.gShipH >> 16;
        // Right, a little past half way: about 2.6 pixels a move, clear of the portal.
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    });
    t.schedule(4.5s, [&] { press(SDL_CONTROLLER_BUTTON_A); });
    t.schedule(
        4.5s,
        [&] {
            for (const auto& shot : state.gShots) shotsSeen += shot.pos.v != -2 ? 1 : 0;
        },
        std::chrono::duration<double>(1.0 / 60));
    t.schedule(5.2s, [&] {
        shipSteered = state.gShipH >> 16;
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0);
        // The game ends itself and parks its thread, so nothing runs on once the test is over.
        delegate->quitGame();
    });
    delegate->runLoop();
    delegate->finish();
    // Held to the end of the process (and never destroyed): the game thread still refers to it
    // while it sleeps.
    static const auto* const keep = new std::shared_ptr<AppDelegate>(delegate);
    (void)keep;

    EXPECT_TRUE(inWave) << "the controller started a game";
    EXPECT_GT(shipSteered - shipAtRest, 30) << "the stick took the ship right";
    EXPECT_GT(shotsSeen, 0) << "A fired";
    SDL_JoystickClose(stick);
}

TEST(DesktopWindow, StartAgainReplacesTheProgramInPlace) {
    REQUIRE_DESKTOP_TOOLS();
    Display display("1280x1024");
    ASSERT_TRUE(display.ok());
    TempDir home;
    App app(display, home.path);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.sizeBecomes(1024, 724));
    app.focus();
    // View, then Black and White, where the menu bar draws them at zoom 2 on this screen.
    const MenuBar bar(2);
    const Rect title = bar.menus[1].titleFrame;
    Rect item;
    for (const MenuBar::Item& i : bar.menus[1].items) {
        if (i.command == MenuBar::Command::blackAndWhite) item = i.frame;
    }
    ASSERT_FALSE(item.isEmpty());
    const auto clickAt = [&](const Rect& r) {
        display.xdotool({"mousemove", "--window", app.window(), std::to_string(r.left + r.right),
                         std::to_string(r.top + r.bottom)});
        display.xdotool({"click", "1"});
    };
    clickAt(title);
    clickAt(item);
    // The question's first button, Start Again, is its Return key. The question is another
    // visible window called "Vorlan".
    std::string question;
    eventually(
        [&] {
            const std::string found = display.xdotool({"search", "--onlyvisible", "--class", ""});
            size_t start = 0;
            while (start < found.size()) {
                const size_t end = std::min(found.find('\n', start), found.size());
                const std::string id = found.substr(start, end - start);
                start = end + 1;
                if (!id.empty() && id != app.window() &&
                    display.xdotool({"getwindowname", id}) == "Vorlan\n")
                    question = id;
            }
            return !question.empty();
        },
        10000ms);
    ASSERT_FALSE(question.empty()) << "the question was asked";
    display.xdotool({"windowfocus", "--sync", question});
    display.xdotool({"key", "--window", question, "Return"});

    // The same process, still this test's child, opens its window again; the choice is stored.
    const bool reopened = eventually(
        [&] {
            const std::string cmd = readFile("/proc/" + std::to_string(app.pid()) + "/cmdline");
            const std::string found =
                display.xdotool({"search", "--onlyvisible", "--name", "^Vorlan$"});
            // The old window (and the question) gone, a window again.
            return !cmd.empty() && !found.empty() && found.find(app.window()) == std::string::npos;
        },
        20000ms);
    EXPECT_TRUE(reopened) << "a new window of the same process";
    int status = 0;
    EXPECT_EQ(waitpid(app.pid(), &status, WNOHANG), 0) << "the program never ended";
    const std::string settings = readFile(home.path / ".config/Vorlan/settings.json");
    EXPECT_NE(settings.find("\"Color\": false"), std::string::npos) << settings;
}
