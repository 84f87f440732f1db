// The desktop application end to end, in a private X server (Xvfb) driven by xdotool, with the
// periodic captures of VR_CAPTURE as its output: the attract screens appear, Return and a click
// reach the game, Ctrl+Shift+Z clears the high scores and saves them, the next start restores
// them, Ctrl+1 and Ctrl+2 resize the window about its centre, and Ctrl+Q ends the process
// with status 0 within 3 s, its last volume change saved. Damaged files found at the first
// start are moved aside, and the game starts with the defaults.
//
// Each run uses a fresh HOME, so the settings and the saved scores of the person running the
// tests are never touched. Needs Xvfb and xdotool (scripts/install-deps --test installs them).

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

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "PlistFixtures.h"
#include "TestFiles.h"

#if __has_include("AppDelegate.h")
#define VORLAN_HAS_DESKTOP 1
#else
#define VORLAN_HAS_DESKTOP 0
#endif

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// ---- processes ----------------------------------------------------------------------------------

std::optional<std::string> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}

// The environment of this process with some variables replaced (a null value removes one).
std::vector<std::string> environment(const std::map<std::string, const char*>& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!changes.count(name)) out.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (value) out.push_back(name + "=" + value);
    }
    return out;
}

struct Child {
    pid_t pid = -1;
    int output = -1;  // the read end of the child's standard output, when captured
};

Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            bool captureOutput, int extraFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (captureOutput) {
        if (pipe(pipeFds) != 0) return {};
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    Child child;
    if (posix_spawn(&child.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
        close(pipeFds[1]);
        child.output = pipeFds[0];
    }
    return child;
}

using ChildProcess::stop;
using ChildProcess::waitUntil;

// ---- the captures
// ---------------------------------------------------------------------------------

struct Image {
    int64_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::array<uint8_t, 3> at(int64_t x, int64_t y) const {
        const size_t i = size_t((y * width + x) * 3);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

uint32_t bigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Reads a capture: 8-bit RGB, not interlaced, its zlib stream made of stored blocks as the
// program's PNG writer makes them. Nothing when the file is incomplete or otherwise unreadable.
std::optional<Image> readCapture(const fs::path& path) {
    const std::vector<uint8_t> file = readBytes(path);
    if (file.size() < 8 + 25 || std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8) != 0)
        return std::nullopt;
    Image image;
    std::vector<uint8_t> zlib;
    bool ended = false;
    for (size_t pos = 8; pos + 12 <= file.size();) {
        const uint32_t length = bigEndian(&file[pos]);
        if (pos + 12 + length > file.size()) return std::nullopt;
        const std::string type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
        const uint8_t* data = &file[pos + 8];
        if (type == "IHDR") {
            image.width = bigEndian(data);
            image.height = bigEndian(data + 4);
            if (data[8] != 8 || data[9] != 2 || data[12] != 0) return std::nullopt;
        } else if (type == "IDAT") {
            zlib.insert(zlib.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        pos += 12 + length;
    }
    if (!ended || zlib.size() < 2) return std::nullopt;
    std::vector<uint8_t> raw;
    size_t pos = 2;
    for (bool last = false; !last;) {
        if (pos + 5 > zlib.size() || (zlib[pos] & 0x06) != 0)
            return std::nullopt;  // stored blocks only
        last = zlib[pos] & 1;
        const size_t len = zlib[pos + 1] | zlib[pos + 2] << 8;
        pos += 5;
        if (pos + len > zlib.size()) return std::nullopt;
        raw.insert(raw.end(), zlib.begin() + long(pos), zlib.begin() + long(pos + len));
        pos += len;
    }
    const size_t rowBytes = size_t(image.width) * 3 + 1;
    if (raw.size() != rowBytes * size_t(image.height)) return std::nullopt;
    for (int64_t y = 0; y < image.height; ++y) {
        if (raw[size_t(y) * rowBytes] != 0) return std::nullopt;
        image.rgb.insert(image.rgb.end(), raw.begin() + long(size_t(y) * rowBytes + 1),
                         raw.begin() + long(size_t(y + 1) * rowBytes));
    }
    return image;
}

int64_t distinctColours(const Image& image) {
    std::map<std::array<uint8_t, 3>, int> seen;
    for (int64_t y = 0; y < image.height; ++y) {
        for (int64_t x = 0; x < image.width; ++x) seen[image.at(x, y)]++;
    }
    return int64_t(seen.size());
}

// Whether two captures show the same pixels in rows top ... bottom - 1.
bool sameRows(const Image& a, const Image& b, int64_t top, int64_t bottom) {
    const size_t from = size_t(top * a.width * 3), to = size_t(bottom * a.width * 3);
    return std::equal(a.rgb.begin() + long(from), a.rgb.begin() + long(to),
                      b.rgb.begin() + long(from));
}

// ---- one session of the application ------------------------------------------------------------

class Session {
public:
    // Starts Xvfb on a free display, then the application in `home`, capturing into `captures`.
    Session(const fs::path& home, const fs::path& captures) : captures_(captures) {
        int fds[2];
        if (pipe(fds) != 0) return;
        xvfb_ = spawn({*findProgram("Xvfb"), "-displayfd", "3", "-screen", "0", "1280x1024x24",
                       "-nolisten", "tcp"},
                      environment({}), false, fds[1])
                    .pid;
        close(fds[1]);
        std::string number;
        char c;
        // Xvfb writes the display number and a line feed once it accepts clients.
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        display_ = ":" + number;
        env_ = environment({{"DISPLAY", display_.c_str()},
                            {"HOME", home.c_str()},
                            {"XDG_CONFIG_HOME", nullptr},
                            {"XDG_DATA_HOME", nullptr},
                            {"WAYLAND_DISPLAY", nullptr},
                            {"SDL_VIDEODRIVER", "x11"},
                            {"SDL_AUDIODRIVER", "dummy"},
                            {"VR_CAPTURE", captures.c_str()}});
        app_ = spawn({VORLAN_EXE}, env_, false).pid;
        // The window, once it is shown; the pointer is then put over the game view, where
        // xdotool's keys and clicks reach it.
        const std::string found =
            xdotool({"search", "--sync", "--onlyvisible", "--name", "^Vorlan$"}, 20s);
        window_ = found.substr(0, found.find('\n'));
        if (!window_.empty()) pointAtGame(512, 400);
    }

    ~Session() {
        stop(app_);
        stop(xvfb_);
    }

    bool started() const { return app_ > 0 && !window_.empty(); }

    struct Frame {
        int64_t x = 0, y = 0, width = 0, height = 0;
        int64_t centreX() const { return x + width / 2; }
        int64_t centreY() const { return y + height / 2; }
    };
    // The window's frame on the X screen, as xdotool reports it.
    std::optional<Frame> frame() {
        const std::string out = xdotool({"getwindowgeometry", "--shell", window_});
        std::map<std::string, int64_t> values;
        size_t start = 0;
        while (start < out.size()) {
            const size_t end = std::min(out.find('\n', start), out.size());
            const std::string line = out.substr(start, end - start);
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                values[line.substr(0, equals)] = std::atoll(line.c_str() + equals + 1);
            start = end + 1;
        }
        for (const char* key : {"X", "Y", "WIDTH", "HEIGHT"}) {
            if (!values.count(key)) return std::nullopt;
        }
        return Frame{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
    }
    // The window's frame once its width is `width`, or the last frame seen after 5 s.
    std::optional<Frame> frameOnceWidthIs(int64_t width) {
        const auto deadline = Clock::now() + 5s;
        std::optional<Frame> f = frame();
        while ((!f || f->width != width) && Clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
            f = frame();
        }
        return f;
    }
    // Puts the pointer over the game view, where keys and clicks reach the window.
    void pointAtGame(int64_t h, int64_t v) {
        xdotool({"mousemove", "--window", window_, std::to_string(h), std::to_string(v)});
    }
    pid_t app() const { return app_; }

    // Answers the question the program shows with its default button (Return). The dialog is
    // another visible window called "Vorlan"; without a window manager it gets the keyboard
    // only when given it. Whether one appeared within 10 s.
    bool answerQuestion() {
        const auto deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            const std::string found = xdotool({"search", "--onlyvisible", "--class", ""});
            size_t start = 0;
            while (start < found.size()) {
                const size_t end = std::min(found.find('\n', start), found.size());
                const std::string id = found.substr(start, end - start);
                start = end + 1;
                if (id.empty() || id == window_ || xdotool({"getwindowname", id}) != "Vorlan\n")
                    continue;
                xdotool({"windowfocus", "--sync", id});
                xdotool({"key", "--window", id, "Return"});
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // Runs xdotool with the session's display; its standard output.
    std::string xdotool(std::vector<std::string> args, std::chrono::seconds limit = 10s) {
        args.insert(args.begin(), *findProgram("xdotool"));
        Child child = spawn(args, env_, true);
        std::string out;
        if (child.pid <= 0) return out;
        // The output is small; read it as it comes, within the time limit.
        fcntl(child.output, F_SETFL, O_NONBLOCK);
        const auto deadline = Clock::now() + limit;
        for (;;) {
            char buffer[256];
            const ssize_t n = read(child.output, buffer, sizeof buffer);
            if (n > 0) {
                out.append(buffer, size_t(n));
                continue;
            }
            if (n == 0 || Clock::now() >= deadline) break;
            std::this_thread::sleep_for(20ms);
        }
        close(child.output);
        if (!waitUntil(child.pid, deadline)) stop(child.pid);
        return out;
    }

    // The number of captures written so far.
    int64_t captureCount() const {
        int64_t n = 0;
        while (fs::exists(name(n + 1))) ++n;
        return n;
    }

    // The first complete capture written at least one full interval after now: the screen has
    // settled by then after whatever the test did last.
    std::optional<Image> nextSettledCapture() {
        const fs::path path = name(captureCount() + 2);
        const auto deadline = Clock::now() + 20s;
        while (Clock::now() < deadline) {
            if (fs::exists(path)) {
                if (auto image = readCapture(path)) return image;
            }
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

private:
    fs::path name(int64_t n) const {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "app%02lld.png", static_cast<long long>(n));
        return captures_ / buffer;
    }

    fs::path captures_;
    pid_t xvfb_ = -1;
    pid_t app_ = -1;
    std::string display_;
    std::string window_;
    std::vector<std::string> env_;
};

// The hall of fame's tables, below its heading and above the message line.
constexpr int64_t tablesTop = 100, tablesBottom = 300;

}  // namespace

TEST(DesktopEndToEnd, PlaysQuitsAndKeepsTheHighScoresForTheNextStart) {
    if (!VORLAN_HAS_DESKTOP)
        GTEST_SKIP() << "this build has no desktop application (VORLAN_DESKTOP=OFF)";
    ASSERT_TRUE(findProgram("Xvfb") && findProgram("xdotool"))
        << "Xvfb and xdotool are needed: run scripts/install-deps --test";

    TempDir dir;
    const fs::path home = dir.path / "home";
    fs::create_directories(home);
    // The first start finds damaged files where the scores and the settings are kept, and a
    // temporary file that a save cut short left behind: it starts all the same, with the
    // defaults, and keeps the damaged files aside.
    const fs::path scores = home / ".local/share/Vorlan/High Scores.plist";
    const fs::path settings = home / ".config/Vorlan/settings.json";
    fs::create_directories(scores.parent_path());
    fs::create_directories(settings.parent_path());
    const std::string damagedScores = nestedBinaryArrays(100000);
    const std::string damagedSettings =
        "{\"Zoom\": 1, \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    writeFile(scores, damagedScores);
    writeFile(settings, damagedSettings);
    writeFile(scores.string() + ".Xy12Zw", "<?xml");
    Image defaultTables, clearedTables;
    {
        const fs::path captures = dir.path / "run1";
        fs::create_directory(captures);
        Session s(home, captures);
        ASSERT_TRUE(s.started());

        // The first captures are 512 x 342 and show the attract screens (the first instruction
        // page: a title, a frame, text in several colours).
        const auto first = s.nextSettledCapture();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->width, 512);
        EXPECT_EQ(first->height, 342);
        EXPECT_GE(distinctColours(*first), 5);

        // Return skips the instructions: the title and the hall of fame with the default tables.
        s.xdotool({"key", "Return"});
        const auto hall = s.nextSettledCapture();
        ASSERT_TRUE(hall);
        EXPECT_FALSE(sameRows(*first, *hall, tablesTop, tablesBottom));
        defaultTables = *hall;

        // Ctrl+Shift+Z (Command-Shift-Z) asks first; its default button, Clear, clears the
        // tables and saves them; the hall of fame comes back with zeros.
        s.xdotool({"key", "ctrl+shift+z"});
        ASSERT_TRUE(s.answerQuestion()) << "the question was asked";
        const auto cleared = s.nextSettledCapture();
        ASSERT_TRUE(cleared);
        EXPECT_FALSE(sameRows(defaultTables, *cleared, tablesTop, tablesBottom));
        clearedTables = *cleared;
        EXPECT_TRUE(fs::exists(home / ".local/share/Vorlan/High Scores.plist"));

        // A click starts a game: the play field replaces the hall of fame.
        s.xdotool({"click", "1"});
        const auto playing = s.nextSettledCapture();
        ASSERT_TRUE(playing);
        EXPECT_FALSE(sameRows(clearedTables, *playing, tablesTop, tablesBottom));

        // Ctrl+Q: the game ends itself and the process is gone within 3 s, with status 0.
        const auto asked = Clock::now();
        s.xdotool({"key", "ctrl+q"});
        const auto status = waitUntil(s.app(), asked + 3s);
        ASSERT_TRUE(status) << "still running 3 s after Ctrl+Q";
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
    // The settings file holds the zoom chosen at the first start.
    const std::string first = readFile(settings);
    EXPECT_NE(first.find("\"Zoom\": 2"), std::string::npos) << first;
    EXPECT_EQ(readFile(scores.string() + ".damaged"), damagedScores);
    EXPECT_EQ(readFile(settings.string() + ".damaged"), damagedSettings);
    EXPECT_FALSE(fs::exists(scores.string() + ".Xy12Zw"));
    {
        // The next start shows the cleared tables, read back from the saved file.
        const fs::path captures = dir.path / "run2";
        fs::create_directory(captures);
        Session s(home, captures);
        ASSERT_TRUE(s.started());
        s.xdotool({"key", "Return"});
        const auto hall = s.nextSettledCapture();
        ASSERT_TRUE(hall);
        EXPECT_TRUE(sameRows(clearedTables, *hall, tablesTop, tablesBottom));
        EXPECT_FALSE(sameRows(defaultTables, *hall, tablesTop, tablesBottom));

        // Ctrl+1 and Ctrl+2 change the zoom; the window keeps its centre on the display.
        const auto doubled = s.frame();
        ASSERT_TRUE(doubled);
        EXPECT_EQ(doubled->width, 1024);
        s.xdotool({"key", "ctrl+1"});
        const auto actual = s.frameOnceWidthIs(512);
        ASSERT_TRUE(actual);
        EXPECT_EQ(actual->width, 512);
        EXPECT_EQ(actual->height, 362);
        EXPECT_NEAR(double(actual->centreX()), double(doubled->centreX()), 1.0);
        EXPECT_NEAR(double(actual->centreY()), double(doubled->centreY()), 1.0);
        s.pointAtGame(256, 200);
        s.xdotool({"key", "ctrl+2"});
        const auto again = s.frameOnceWidthIs(1024);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->height, 724);
        EXPECT_NEAR(double(again->centreX()), double(doubled->centreX()), 1.0);
        s.pointAtGame(512, 400);

        // Ctrl+1 just before Ctrl+Q: the settings are written by a thread of their own, and
        // the last change is on the disk before the process ends.
        s.xdotool({"key", "ctrl+1", "ctrl+q"});
        const auto status = waitUntil(s.app(), Clock::now() + 3s);
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 0);
    }
    const std::string last = readFile(settings);
    EXPECT_NE(last.find("\"Zoom\": 1"), std::string::npos) << last;
}
