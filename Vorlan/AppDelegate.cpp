#include "AppDelegate.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

#include "AppHost.h"
#include "AtomicFile.h"
#include "Draw/Screen.h"
#include "Game/Game.h"
#include "Gamepad.h"
#include "Headless/LockstepScript.h"
#include "Headless/PNG.h"
#include "MainQueue.h"
#include "ReplayPacer.h"
#include "Resources/ResourceManager.h"
#include "Resources/VersionResource.h"
#include "ScreenTexture.h"
#include "ScreenView.h"
#include "Settings.h"
#include "SoundPlayer.h"
#include "Toolbox/LockstepClock.h"
#include "Toolbox/Toolbox.h"

extern char** environ;

namespace {

constexpr auto redrawPeriod = std::chrono::duration<double>(1.0 / 60.0);
constexpr int64_t gameThreadStack = 16 * 1024 * 1024;

}  // namespace

// ---- entry and start-up -----------------------------------------------------------------------

namespace {

// Starts SDL's video, or ends the process with status 1 when no window can be opened.
void startVideo() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The game paces itself; the window must not wait for the display's refresh.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // The view draws finished pixels at the window's size, so the renderer has nothing to do but
    // hand them to the window system. SDL's software renderer writing straight to the window
    // does that with the least CPU; an OpenGL renderer on a machine without a graphics processor
    // (a software rasteriser) costs several times more. The environment variables of the same
    // names still choose otherwise.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vorlan: cannot open the window: %s\n", SDL_GetError());
        std::fflush(nullptr);
        std::_Exit(1);
    }
    // Without a display SDL falls back to drawing nowhere; unless that was asked for, a game no
    // one can see must not start.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        std::fprintf(
            stderr,
            "vorlan: cannot open the window: no display (DISPLAY and WAYLAND_DISPLAY are unset)\n");
        std::fflush(nullptr);
        std::_Exit(1);
    }
    // Gamepads are a bonus: without SDL's controller support the game plays as before.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Runs the application that `delegate` assembles, and ends the process.
[[noreturn]] void runApplication(const std::shared_ptr<AppDelegate>& delegate) {
    if (!delegate->applicationDidFinishLaunching()) {
        delegate->finish();
        std::fflush(nullptr);
        std::_Exit(1);
    }
    delegate->runLoop();
    delegate->finish();
    std::fflush(nullptr);
    std::_Exit(0);
}

std::shared_ptr<Settings> userSettings() {
    return std::make_shared<Settings>(
        Settings::defaultPath([](const char* name) { return std::getenv(name); }));
}

}  // namespace

void AppDelegate::main(const std::vector<std::string>& arguments) {
    startVideo();
    // Held for the life of the process and never destroyed: the game thread, which is never
    // joined, uses what the delegate owns until the very end, even while exit handlers run (as
    // they do when the display goes away).
    static const auto* const delegate = new std::shared_ptr<AppDelegate>(
        std::make_shared<AppDelegate>(userSettings(), AppHost::savedResourcesURL(), arguments));
    runApplication(*delegate);
}

void AppDelegate::watch(const std::vector<std::string>& arguments, const std::string& script) {
    auto read = LockstepScript::readObject(script);
    Result<LockstepScript> parsed = read.ok() ? LockstepScript::fromJSON(read.value())
                                              : Result<LockstepScript>::failure(read.error());
    if (!parsed.ok()) {
        std::fprintf(stderr, "vorlan: %s: %s\n", script.c_str(), parsed.error().c_str());
        std::fflush(nullptr);
        std::_Exit(2);
    }
    startVideo();
    // Never destroyed, as in main.
    static const auto* const delegate = new std::shared_ptr<AppDelegate>(
        std::make_shared<AppDelegate>(userSettings(), AppHost::savedResourcesURL(), arguments));
    (*delegate)->setReplay(parsed.value());
    runApplication(*delegate);
}

AppDelegate::AppDelegate(std::shared_ptr<Settings> settings,
                         std::filesystem::path savedResourcesFile,
                         std::vector<std::string> arguments)
    : settings(std::move(settings)),
      mainQueue(std::make_shared<MainQueue>()),
      host(std::make_shared<AppHost>(this->settings, std::move(savedResourcesFile), mainQueue)),
      arguments_(std::move(arguments)),
      menuTexture_(std::make_unique<ScreenTexture>()) {
    askRestart = [this](const std::string& message) {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Start Again"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Later"},
        };
        const SDL_MessageBoxData data{SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                      window,
                                      "Vorlan",
                                      message.c_str(),
                                      2,
                                      buttons,
                                      nullptr};
        int chosen = 0;
        if (SDL_ShowMessageBox(&data, &chosen) != 0) return RestartChoice::later;
        return chosen == 1 ? RestartChoice::startAgain : RestartChoice::later;
    };
    askClearScores = [this](const std::string& message) {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Clear"},
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
        };
        const SDL_MessageBoxData data{SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                      window,
                                      "Vorlan",
                                      message.c_str(),
                                      2,
                                      buttons,
                                      nullptr};
        int chosen = 0;
        if (SDL_ShowMessageBox(&data, &chosen) != 0) return false;
        return chosen == 1;
    };
    relaunch = [this] {
        std::vector<char*> argv;
        for (std::string& a : arguments_) argv.push_back(a.data());
        if (argv.empty()) argv.push_back(const_cast<char*>("vorlan"));
        argv.push_back(nullptr);
        // What must outlast this process goes first: the settings reach the disk and the sound
        // stops (the scores are saved as they change). The window goes too, so that the new
        // program's window does not stand beside this one's for a moment.
        finish();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
        if (view) view->window = nullptr;
        SDL_Quit();
        std::fflush(nullptr);
        // The program's own file even when it has been replaced meanwhile; argv[0] stays what
        // it was, so the process is still called what it was.
        execve("/proc/self/exe", argv.data(), environ);
        std::fprintf(stderr, "vorlan: cannot start again: %s\n", std::strerror(errno));
    };
}

void AppDelegate::setReplay(const LockstepScript& script) {
    replay_ = std::make_shared<LockstepScript>(script);
    pacer_ = std::make_shared<ReplayPacer>();
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::buildGame() {
    // A save that was cut short by the end of a process left its temporary file behind.
    AtomicFile::removeTemporaries(host->savedResourcesFile);
    toolbox = Toolbox::create(host, replay_ ? replay_->color : colorMode());
    toolbox->replaceThruSound = !settings->boolean(Settings::originalGateSoundKey).value_or(false);
    host->tickOrigin = toolbox->start;
    if (replay_) {
        // The replay's game is the one `--lockstep` replays: the script's clock, input and date,
        // and the tables the program carries; what it scores is not the player's to keep.
        host->idleWaits = false;
        host->keepsData = false;
        auto clock = std::make_shared<LockstepClock>(replay_->k, replay_->ticks, replay_->events);
        toolbox->lockstep = clock;
        game = std::make_shared<Game>(toolbox);
        game->setDateOverride(replay_->now);
        std::shared_ptr<ReplayPacer> pacer = pacer_;
        clock->onTick = [pacer](int64_t tick, int64_t) { pacer->waitForTick(tick); };
        std::shared_ptr<AppHost> h = host;
        clock->stop = [h] { h->quit(); };
    } else {
        for (const SavedResource& r : AppHost::loadSavedResources(host->savedResourcesFile)) {
            toolbox->resources->restore(r.type, r.id, r.data);
        }
        game = std::make_shared<Game>(toolbox);
    }
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    host->onQuit = [weak] {
        if (auto self = weak.lock()) self->gameQuit();
    };
    // There is no system alert sound to ask for here; the terminal's bell stands in for it.
    host->onBeep = [] { std::fputc('\a', stderr); };
}

bool AppDelegate::applicationDidFinishLaunching() {
    buildGame();
    // The window is made hidden at actual size first, so that its pixels per logical unit are
    // known before its size is chosen.
    window = SDL_CreateWindow("Vorlan", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              int(Screen::width), int(MenuBar::height + Screen::height),
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "vorlan: cannot open the window: %s\n", SDL_GetError());
        return false;
    }
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "vorlan: cannot draw in the window: %s\n", SDL_GetError());
        return false;
    }
    int logicalWidth = 0, logicalHeight = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window, &logicalWidth, &logicalHeight);
    if (SDL_GetRendererOutputSize(renderer, &pixelWidth, &pixelHeight) == 0 && logicalWidth > 0 &&
        pixelWidth > 0)
        pixelRatio_ = double(pixelWidth) / double(logicalWidth);
    // SDL's software renderer draws straight into the window's own pixels, which stay as drawn
    // from one frame to the next; there, a frame only needs its changed rows copied. Other
    // renderers may hand back any buffer after a present and always get whole frames.
    SDL_RendererInfo info{};
    partialDrawing_ = SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                      std::string(info.name) == "software";

    const std::optional<WindowLayout::Area> usable = usableArea();
    const std::optional<std::string> storedText = settings->text(Settings::zoomKey);
    const WindowLayout::Choice choice =
        WindowLayout::choose(settings->integer(Settings::zoomKey), storedText, usable);
    menuBar.reset();
    buildMenus();
    view = std::make_unique<ScreenView>(toolbox->screen, host);
    view->window = window;
    setZoom(choice.zoom);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    if (choice.fullScreen) setFullScreen(true);

    // The game thread wakes the event loop when it posts work for the main thread.
    wakeEvent_ = SDL_RegisterEvents(1);
    if (wakeEvent_ != uint32_t(-1)) {
        const uint32_t type = wakeEvent_;
        mainQueue->wake = [type] {
            SDL_Event e{};
            e.type = type;
            SDL_PushEvent(&e);
        };
    }

    if (!replay_) {
        gamepad = std::make_unique<Gamepad>(host);
        gamepad->onUnplugged = [this] { awayFromGame(); };
        gamepad->openAll();
    }
    sound = std::make_unique<SoundPlayer>(toolbox);
    startGameThread();
    startCaptures();
    return true;
}

std::optional<WindowLayout::Area> AppDelegate::usableArea() const {
    SDL_Rect r{};
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &r) != 0) return std::nullopt;
    return WindowLayout::Area{int64_t(r.w * pixelRatio_), int64_t(r.h * pixelRatio_)};
}

void AppDelegate::startGameThread() {
    struct Body {
        static void* run(void* arg) {
            pthread_setname_np(pthread_self(), "Vorlan");
            static_cast<Game*>(arg)->run();
            return nullptr;
        }
    };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, gameThreadStack);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    // The delegate holds the game for the life of the process, so the raw pointer stays valid.
    const int err = pthread_create(&thread, &attr, &Body::run, game.get());
    pthread_attr_destroy(&attr);
    if (err != 0) {
        std::fprintf(stderr, "vorlan: cannot start the game thread (error %d)\n", err);
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

void AppDelegate::buildMenus() {
    menuBar =
        std::make_unique<MenuBar>(WindowLayout::menuZooms(window ? usableArea() : std::nullopt));
    menuBar->onCommand = [this](MenuBar::Command c) { perform(c); };
    menuBar->setChecked(MenuBar::Command::originalGateSound,
                        settings->boolean(Settings::originalGateSoundKey).value_or(false));
    refreshColorItems();
    refreshZoomItems();
}

// ---- settings and menu actions ----------------------------------------------------------------

bool AppDelegate::colorMode() const { return settings->boolean(Settings::colorKey).value_or(true); }

int64_t AppDelegate::defaultZoom(std::optional<SDL_Rect> usable) {
    if (!usable) return WindowLayout::largestWindowZoom(std::nullopt);
    return WindowLayout::largestWindowZoom(WindowLayout::Area{usable->w, usable->h});
}

int64_t AppDelegate::chooseZoom(std::optional<int64_t> stored, std::optional<SDL_Rect> usable) {
    std::optional<WindowLayout::Area> area;
    if (usable) area = WindowLayout::Area{usable->w, usable->h};
    return WindowLayout::choose(stored, std::nullopt, area).zoom;
}

void AppDelegate::setZoom(int64_t z) {
    z = std::clamp<int64_t>(z, 1, WindowLayout::maxZoom);
    if (fullScreen_) setFullScreen(false);
    zoom_ = z;
    if (view) view->scale = drawZoom();
    if (window) {
        const WindowLayout::Area a = WindowLayout::windowContent(z);
        // The window's size is given in logical units; its drawable pixels are what count.
        resizeAroundCentre(int(std::lround(double(a.width) / pixelRatio_)),
                           int(std::lround(double(a.height) / pixelRatio_)));
    }
    settings->setInteger(Settings::zoomKey, z);
    refreshZoomItems();
    needsDisplay_ = true;
}

void AppDelegate::setFullScreen(bool on) {
    if (on == fullScreen_) return;
    fullScreen_ = on;
    stripShown_ = false;
    if (window) {
        // Switching makes the window manager resize the window: those sizes are not the
        // player's and are not snapped.
        ignoreResizesUntil_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (!on) {
            const WindowLayout::Area a = WindowLayout::windowContent(zoom_);
            SDL_SetWindowSize(window, int(std::lround(double(a.width) / pixelRatio_)),
                              int(std::lround(double(a.height) / pixelRatio_)));
        }
    }
    if (view) view->scale = drawZoom();
    if (on)
        settings->setText(Settings::zoomKey, WindowLayout::fullScreenSetting);
    else
        settings->setInteger(Settings::zoomKey, zoom_);
    refreshZoomItems();
    needsDisplay_ = true;
}

int64_t AppDelegate::drawZoom() const { return placement().zoom; }

AppDelegate::Placement AppDelegate::placement() const {
    Placement p;
    if (!fullScreen_) {
        p.zoom = zoom_;
        p.menu = SDL_Point{0, 0};
        p.game = SDL_Point{0, int(MenuBar::height * zoom_)};
        p.menuShown = true;
        return p;
    }
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        if (window) SDL_GetWindowSize(window, &w, &h);
    }
    const WindowLayout::Box box = WindowLayout::fullScreenGame(WindowLayout::Area{w, h});
    p.zoom = WindowLayout::fullScreenZoom(WindowLayout::Area{w, h});
    p.game = SDL_Point{int(box.x), int(box.y)};
    p.menu = SDL_Point{int(box.x), 0};
    p.menuShown = stripShown_ || (menuBar && menuBar->isOpen()) || !statusLine().empty();
    return p;
}

// Resizes the window for a new zoom while keeping its centre where it was, so that
// switching sizes does not walk the window towards the bottom right of the display.
// The new frame is then pulled back inside the display's usable area where it fits.
void AppDelegate::resizeAroundCentre(int width, int height) {
    int x = 0, y = 0, oldWidth = 0, oldHeight = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &oldWidth, &oldHeight);
    SDL_SetWindowSize(window, width, height);
    x += (oldWidth - width) / 2;
    y += (oldHeight - height) / 2;
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        x = std::max(usable.x, std::min(x, usable.x + usable.w - width));
        y = std::max(usable.y, std::min(y, usable.y + usable.h - height));
    }
    SDL_SetWindowPosition(window, x, y);
}

void AppDelegate::refreshZoomItems() {
    if (!menuBar) return;
    for (int64_t z = 1; z <= WindowLayout::maxZoom; ++z)
        menuBar->setChecked(MenuBar::zoomCommands[z - 1], !fullScreen_ && z == zoom_);
    menuBar->setChecked(MenuBar::Command::fullScreen, fullScreen_);
}

void AppDelegate::windowResized(int width, int height) {
    // A window moved to a display of another density has another ratio of pixels to units.
    int pixelWidth = 0, pixelHeight = 0;
    if (renderer && width > 0 &&
        SDL_GetRendererOutputSize(renderer, &pixelWidth, &pixelHeight) == 0 && pixelWidth > 0)
        pixelRatio_ = double(pixelWidth) / double(width);
    if (fullScreen_ || !window || std::chrono::steady_clock::now() < ignoreResizesUntil_) return;
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) return;
    const WindowLayout::Area pixels{int64_t(std::lround(width * pixelRatio_)),
                                    int64_t(std::lround(height * pixelRatio_))};
    if (pixels.width == WindowLayout::windowContent(zoom_).width &&
        pixels.height == WindowLayout::windowContent(zoom_).height)
        return;
    // A window made larger than any size the display holds (maximised, say) gets the largest.
    const int64_t highest =
        usableArea() ? WindowLayout::largestWindowZoom(usableArea()) : WindowLayout::maxZoom;
    const int64_t z = WindowLayout::nearestZoom(pixels, std::max(highest, zoom_));
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window);
    // The same zoom again still puts the window back to its exact size.
    setZoom(z);
}

void AppDelegate::awayFromGame() {
    // A watched replay is not the player's game: its input is the script's alone.
    if (!toolbox || replay_) return;
    if (toolbox->requestAwayPause()) host->wake();
}

std::string AppDelegate::statusLine() const {
    if (replay_) return pacer_ && pacer_->paused() ? "Paused \u2014 Space goes on" : "";
    return toolbox && toolbox->isPaused() ? "Paused \u2014 click to go on" : "";
}

bool AppDelegate::clearScoresKey(const SDL_KeyboardEvent& key) {
    releaseCapture();
    awayFromGame();
    menuBar->close();
    presentNow();
    const bool clear = askClearScores && askClearScores("Clear both high-score tables?");
    if (clear)
        view->performKeyEquivalent(key);
    else
        view->keyHandledElsewhere();
    return clear;
}

void AppDelegate::refreshColorItems() {
    const bool stored = colorMode();
    menuBar->setChecked(MenuBar::Command::colour, stored);
    menuBar->setChecked(MenuBar::Command::blackAndWhite, !stored);
}

void AppDelegate::setColor(bool want) {
    if (want == colorMode()) return;
    // Stored first, so the choice holds at the next start whatever the answer.
    settings->setBoolean(Settings::colorKey, want);
    releaseCapture();
    awayFromGame();
    // The alert blocks this thread: the window shows the closed menu while it is up.
    presentNow();
    const std::string message =
        std::string("Vorlan will start again ") + (want ? "in colour" : "in black and white") + ".";
    const RestartChoice choice = askRestart ? askRestart(message) : RestartChoice::later;
    refreshColorItems();
    if (choice == RestartChoice::startAgain) {
        if (relaunch) relaunch();
        terminate();
    }
}

void AppDelegate::toggleGateSound() {
    const bool wasOn = menuBar->isChecked(MenuBar::Command::originalGateSound);
    settings->setBoolean(Settings::originalGateSoundKey, !wasOn);
    if (toolbox) toolbox->replaceThruSound = wasOn;
    menuBar->setChecked(MenuBar::Command::originalGateSound, !wasOn);
}

std::string AppDelegate::aboutText() const {
    // The short version string of the 'vers' resource the game runs with; before the game is
    // built, that of the image the program carries. Without one the box names no version.
    const auto resource = toolbox ? toolbox->resources->get("vers", 1) : nullptr;
    const Result<VersionResource> vers =
        resource ? VersionResource::parse(resource->data) : VersionResource::application();
    const std::string version =
        vers && !vers.value().shortVersion.empty() ? " " + vers.value().shortVersion : "";
    return "Vorlan" + version +
           ", an arcade game for one or two players.\n\n"
           "Move the mouse to steer, click to fire, space for a smart bomb.\n"
           "Collect the crystals, then leave through the gate at the bottom.\n"
           "Tab pauses; 0 turns the sound off, 1-9 set the volume (9 the loudest).\n"
           "Hold Alt (Option) as you start a game for turbo mode.\n"
           "Escape lets go of the mouse; a click in the game takes it back.\n\n"
           "On this keyboard Ctrl plays the part of Command, and Alt that of Option.";
}

void AppDelegate::about() {
    releaseCapture();
    awayFromGame();
    presentNow();
    const std::string text = aboutText();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "About Vorlan", text.c_str(), window);
}

void AppDelegate::perform(MenuBar::Command command) {
    using C = MenuBar::Command;
    switch (command) {
        case C::about: about(); break;
        // A window here has no other place to go when hidden than the taskbar.
        case C::hide:
        case C::minimize:
            releaseCapture();
            awayFromGame();
            if (window) SDL_MinimizeWindow(window);
            break;
        case C::quit: quitGame(); break;
        case C::actualSize:
        case C::doubleSize:
        case C::tripleSize:
        case C::quadrupleSize:
        case C::fiveTimesSize:
        case C::sixTimesSize:
        case C::sevenTimesSize:
        case C::eightTimesSize: setZoom(*MenuBar::zoomOf(command)); break;
        case C::fullScreen: setFullScreen(!fullScreen_); break;
        case C::colour: setColor(true); break;
        case C::blackAndWhite: setColor(false); break;
        case C::originalGateSound: toggleGateSound(); break;
    }
}

// ---- quitting ---------------------------------------------------------------------------------

void AppDelegate::quitGame() {
    // A watched replay has no game of the player's to end.
    if (quitting || replay_) {
        terminate();
        return;
    }
    // The game's own quit key, Command-Q, so that it ends its game and stops its sounds.
    host->setToolboxModifiers(Toolbox::cmdKey);
    host->keyDown('q', ScreenView::macKeyCode(SDL_SCANCODE_Q), false);
    timers.schedule(std::chrono::duration<double>(2.0), [this] { terminate(); });
}

void AppDelegate::gameQuit() {
    quitting = true;
    releaseCapture();
    terminate();
}

void AppDelegate::finish() {
    if (sound) sound->stop();
    settings->flush();
}

void AppDelegate::terminate() {
    releaseCapture();
    running_ = false;
}

void AppDelegate::releaseCapture() {
    if (view) view->releaseCapture();
}

void AppDelegate::startCaptures() {
    const char* folder = std::getenv("VR_CAPTURE");
    if (!folder) return;
    const std::filesystem::path dir = folder;
    auto counter = std::make_shared<int64_t>(0);
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    timers.schedule(
        std::chrono::duration<double>(3.0),
        [weak, dir, counter] {
            auto self = weak.lock();
            if (!self || !self->toolbox) return;
            ++*counter;
            char name[32];
            std::snprintf(name, sizeof name, "app%02lld.png", static_cast<long long>(*counter));
            PNG::write(*self->toolbox->screen, dir / name, 1);
        },
        std::chrono::duration<double>(3.0));
}

// ---- the event loop ---------------------------------------------------------------------------

void AppDelegate::runLoop() {
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<clock::duration>(redrawPeriod);
    auto nextPoll = clock::now();
    while (running_) {
        auto now = clock::now();
        const auto nextTimer = timers.run(now);
        if (!running_) break;
        if (now >= nextPoll) {
            nextPoll += period;
            if (nextPoll <= now) nextPoll = now + period;
            // The game's pause is the game thread's; the strip follows it here.
            const bool wasShown = placement().menuShown;
            menuBar->setStatus(statusLine());
            if (placement().menuShown != wasShown) needsDisplay_ = true;
            // A new generation whose pixels came out the same (a sprite erased and drawn again
            // in place) presents nothing.
            std::vector<ScreenTexture::Rows> changed;
            if (view->generationMoved()) changed = view->update(renderer);
            if (!menuTexture_->update(*menuBar->screen, renderer, window, drawZoom()).empty())
                needsDisplay_ = true;
            // Rows drawn alone would cover a strip lying over the game in full screen.
            const bool whole = !partialDrawing_ || (fullScreen_ && placement().menuShown);
            if (needsDisplay_ || (!changed.empty() && whole)) {
                render();
            } else if (!changed.empty()) {
                render(changed);
            }
        }
        const auto wakeAt = std::min(nextPoll, nextTimer);
        now = clock::now();
        const double waitMs = std::chrono::duration<double, std::milli>(wakeAt - now).count();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, waitMs > 0 ? int(std::ceil(waitMs)) : 0)) {
            handle(event);
            while (running_ && SDL_PollEvent(&event)) handle(event);
        }
        mainQueue->runPending();
    }
    releaseCapture();
}

SDL_Point AppDelegate::toPixels(int32_t x, int32_t y) const {
    return SDL_Point{int(std::lround(x * pixelRatio_)), int(std::lround(y * pixelRatio_))};
}

Point AppDelegate::menuPoint(int32_t x, int32_t y) const {
    const Placement p = placement();
    const SDL_Point px = toPixels(x, y);
    const auto div = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((b - 1 - a) / b); };
    return Point(div(px.x - p.menu.x, p.zoom), div(px.y - p.menu.y, p.zoom));
}

bool AppDelegate::overGame(int32_t x, int32_t y) const {
    const Placement p = placement();
    const SDL_Point px = toPixels(x, y);
    return px.x >= p.game.x && px.y >= p.game.y && px.x < p.game.x + Screen::width * p.zoom &&
           px.y < p.game.y + Screen::height * p.zoom;
}

void AppDelegate::updateStrip(int32_t y) {
    if (!fullScreen_) return;
    const bool show = (menuBar && menuBar->isOpen()) ||
                      (!view->captured && toPixels(0, y).y < MenuBar::height * drawZoom());
    if (show != stripShown_) {
        stripShown_ = show;
        needsDisplay_ = true;
    }
}

void AppDelegate::handle(const SDL_Event& event) {
    if (gamepad && gamepad->handle(event)) return;
    switch (event.type) {
        case SDL_QUIT: terminate(); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    releaseCapture();
                    menuBar->close();
                    awayFromGame();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    needsDisplay_ = true;
                    windowResized(event.window.data1, event.window.data2);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED: needsDisplay_ = true; break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN: {
            if (event.button.button != SDL_BUTTON_LEFT) break;
            const uint16_t mod = uint16_t(SDL_GetModState());
            if (view->captured) {
                view->mouseDown(mod);
                break;
            }
            const Point p = menuPoint(event.button.x, event.button.y);
            const bool stripThere = placement().menuShown;
            const bool wasOpen = menuBar->isOpen();
            if ((stripThere || wasOpen) && menuBar->mouseDown(p)) {
                view->flagsChanged(mod);
                // Opening a menu is turning away from the game.
                if (!wasOpen && menuBar->isOpen()) awayFromGame();
                updateStrip(event.button.y);
                break;
            }
            // A watched replay's input is the script's: the mouse stays the player's.
            if (overGame(event.button.x, event.button.y) && !replay_) view->mouseDown(mod);
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && !view->captured && menuBar->isOpen()) {
                menuBar->mouseUp(menuPoint(event.button.x, event.button.y));
                updateStrip(event.button.y);
            }
            break;
        case SDL_MOUSEMOTION: {
            const uint16_t mod = uint16_t(SDL_GetModState());
            if (view->captured) {
                view->mouseMoved(mod, event.motion.xrel, event.motion.yrel);
            } else {
                view->flagsChanged(mod);
                menuBar->mouseMoved(menuPoint(event.motion.x, event.motion.y));
                updateStrip(event.motion.y);
            }
            break;
        }
        case SDL_KEYDOWN: {
            const SDL_KeyboardEvent& key = event.key;
            view->flagsChanged(key.keysym.mod);
            const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
            const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
            const SDL_Scancode code = key.keysym.scancode;
            const std::string text = ScreenView::keyText(key.keysym.sym);
            // F11 and Alt+Return switch full screen, once per press.
            if (code == SDL_SCANCODE_F11 ||
                (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))) {
                if (!key.repeat) setFullScreen(!fullScreen_);
                view->keyHandledElsewhere();
                break;
            }
            // The menus' Ctrl keys work at any time, once per press: their auto-repeat is dropped,
            // so that holding Ctrl+1 does not reach the game as a volume key.
            const bool menuKey = ctrl && text.size() == 1 && menuBar->hasKeyEquivalent(text[0]);
            if (menuBar->isOpen() || menuKey) {
                // An open menu takes the keyboard; Escape closes it.
                if (code == SDL_SCANCODE_ESCAPE) menuBar->close();
                if (menuKey && !key.repeat) menuBar->performKeyEquivalent(text[0]);
                view->keyHandledElsewhere();
                break;
            }
            if (code == SDL_SCANCODE_ESCAPE) {
                // Escape lets the mouse go, and the game pauses; with the mouse free already it
                // leaves full screen.
                if (view->captured) {
                    view->keyDown(key);
                    awayFromGame();
                } else if (fullScreen_) {
                    setFullScreen(false);
                    view->keyHandledElsewhere();
                } else {
                    view->keyDown(key);
                }
                break;
            }
            if (replay_) {
                // Space pauses a watched replay; no key reaches its game.
                if (code == SDL_SCANCODE_SPACE && !key.repeat) pacer_->setPaused(!pacer_->paused());
                view->keyHandledElsewhere();
                break;
            }
            if (ctrl && text == "z" && (key.keysym.mod & KMOD_SHIFT)) {
                if (!key.repeat)
                    clearScoresKey(key);
                else
                    view->keyHandledElsewhere();
                break;
            }
            if (ctrl && view->performKeyEquivalent(key)) break;
            view->keyDown(key);
            break;
        }
        case SDL_KEYUP: view->flagsChanged(event.key.keysym.mod); break;
        case SDL_TEXTINPUT:
            if (!menuBar->isOpen() && !replay_) view->textInput(event.text.text);
            break;
        default: break;
    }
}

void AppDelegate::presentNow() {
    if (renderer) render();
}

void AppDelegate::render(std::optional<std::vector<ScreenTexture::Rows>> only) {
    const Placement place = placement();
    const int z = int(place.zoom);
    view->scale = z;
    SDL_Texture* menus = place.menuShown ? menuTexture_->texture() : nullptr;
    if (only) {
        for (const ScreenTexture::Rows& rows : *only) view->draw(renderer, place.game, rows);
    } else {
        needsDisplay_ = false;
        if (fullScreen_) {
            // Black around the game.
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
        // A whole frame may come before the first poll, after a zoom change or before a dialog:
        // both textures are brought up to date first.
        menuTexture_->update(*menuBar->screen, renderer, window, z);
        view->update(renderer);
        menus = place.menuShown ? menuTexture_->texture() : nullptr;
        view->draw(renderer, place.game);
        if (menus) {
            const SDL_Rect bar{0, 0, int(Screen::width) * z, int(MenuBar::height) * z};
            const SDL_Rect at{place.menu.x, place.menu.y, bar.w, bar.h};
            SDL_RenderCopy(renderer, menus, &bar, &at);
        }
    }
    // An open menu lies over the game and is drawn again over whatever was drawn under it.
    if (menus && menuBar->isOpen()) {
        for (const Rect& a : menuBar->openAreas()) {
            const SDL_Rect area{int(a.left) * z, int(a.top) * z, int(a.width()) * z,
                                int(a.height()) * z};
            const SDL_Rect at{place.menu.x + area.x, place.menu.y + area.y, area.w, area.h};
            SDL_RenderCopy(renderer, menus, &area, &at);
        }
    }
    SDL_RenderPresent(renderer);
}
