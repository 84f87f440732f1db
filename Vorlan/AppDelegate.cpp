#include "AppDelegate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <pthread.h>
#include <spawn.h>
#include <unistd.h>

#include "AppHost.h"
#include "AtomicFile.h"
#include "Draw/Screen.h"
#include "Game/Game.h"
#include "Headless/PNG.h"
#include "MainQueue.h"
#include "Resources/ResourceManager.h"
#include "Resources/VersionResource.h"
#include "ScreenTexture.h"
#include "ScreenView.h"
#include "Settings.h"
#include "SoundPlayer.h"
#include "Toolbox/Toolbox.h"

extern char** environ;

namespace {

constexpr auto redrawPeriod = std::chrono::duration<double>(1.0 / 60.0);
constexpr int64_t gameThreadStack = 16 * 1024 * 1024;

}  // namespace

// ---- entry and start-up -----------------------------------------------------------------------

void AppDelegate::main(const std::vector<std::string>& arguments) {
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
    auto settings = std::make_shared<Settings>(
        Settings::defaultPath([](const char* name) { return std::getenv(name); }));
    // Held for the life of the process: the game thread uses what the delegate owns until the
    // very end.
    static std::shared_ptr<AppDelegate> delegate =
        std::make_shared<AppDelegate>(settings, AppHost::savedResourcesURL(), arguments);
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
    relaunch = [this] {
        std::vector<char*> argv;
        for (std::string& a : arguments_) argv.push_back(a.data());
        if (argv.empty()) argv.push_back(const_cast<char*>("vorlan"));
        argv.push_back(nullptr);
        // The program's own file by name, so that the new process is called what this one is;
        // /proc/self/exe itself when the file has been replaced meanwhile.
        std::error_code error;
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error || !std::filesystem::exists(self, error)) self = "/proc/self/exe";
        pid_t child = 0;
        if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "vorlan: cannot start again\n");
        }
    };
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::buildGame() {
    // A save that was cut short by the end of a process left its temporary file behind.
    AtomicFile::removeTemporaries(host->savedResourcesFile);
    toolbox = Toolbox::create(host, colorMode());
    toolbox->replaceThruSound = !settings->boolean(Settings::originalGateSoundKey).value_or(false);
    for (const SavedResource& r : AppHost::loadSavedResources(host->savedResourcesFile)) {
        toolbox->resources->restore(r.type, r.id, r.data);
    }
    game = std::make_shared<Game>(toolbox);
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    host->onQuit = [weak] {
        if (auto self = weak.lock()) self->gameQuit();
    };
    // There is no system alert sound to ask for here; the terminal's bell stands in for it.
    host->onBeep = [] { std::fputc('\a', stderr); };
}

bool AppDelegate::applicationDidFinishLaunching() {
    buildGame();
    buildMenus();
    view = std::make_unique<ScreenView>(toolbox->screen, host);

    std::optional<SDL_Rect> usable;
    if (SDL_Rect r; SDL_GetDisplayUsableBounds(0, &r) == 0) usable = r;
    const int64_t z = chooseZoom(settings->integer(Settings::zoomKey), usable);
    window = SDL_CreateWindow("Vorlan", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              int(Screen::width * z), int((MenuBar::height + Screen::height) * z),
                              SDL_WINDOW_HIDDEN);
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
    // SDL's software renderer draws straight into the window's own pixels, which stay as drawn
    // from one frame to the next; there, a frame only needs its changed rows copied. Other
    // renderers may hand back any buffer after a present and always get whole frames.
    SDL_RendererInfo info{};
    partialDrawing_ = SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                      std::string(info.name) == "software";
    view->window = window;
    setZoom(z);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);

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

    sound = std::make_unique<SoundPlayer>(toolbox);
    startGameThread();
    startCaptures();
    return true;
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
    menuBar = std::make_unique<MenuBar>();
    menuBar->onCommand = [this](MenuBar::Command c) { perform(c); };
    menuBar->setChecked(MenuBar::Command::originalGateSound,
                        settings->boolean(Settings::originalGateSoundKey).value_or(false));
    refreshColorItems();
}

// ---- settings and menu actions ----------------------------------------------------------------

bool AppDelegate::colorMode() const { return settings->boolean(Settings::colorKey).value_or(true); }

int64_t AppDelegate::defaultZoom(std::optional<SDL_Rect> usable) {
    if (!usable) return 2;
    // The usable area leaves out the desktop's panels but not the window's own title bar, which
    // the window manager adds above the content.
    return usable->w >= Screen::width * 2 &&
                   usable->h >= (MenuBar::height + Screen::height) * 2 + titleBarAllowance
               ? 2
               : 1;
}

int64_t AppDelegate::chooseZoom(std::optional<int64_t> stored, std::optional<SDL_Rect> usable) {
    if (stored && (*stored == 1 || *stored == 2)) return *stored;
    return defaultZoom(usable);
}

void AppDelegate::setZoom(int64_t z) {
    zoom_ = z;
    if (view) view->scale = z;
    if (window)
        resizeAroundCentre(int(Screen::width * z), int((MenuBar::height + Screen::height) * z));
    if (menuBar) {
        menuBar->setChecked(MenuBar::Command::actualSize, z == 1);
        menuBar->setChecked(MenuBar::Command::doubleSize, z == 2);
    }
    settings->setInteger(Settings::zoomKey, z);
    needsDisplay_ = true;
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
            if (window) SDL_MinimizeWindow(window);
            break;
        case C::quit: quitGame(); break;
        case C::actualSize: setZoom(1); break;
        case C::doubleSize: setZoom(2); break;
        case C::colour: setColor(true); break;
        case C::blackAndWhite: setColor(false); break;
        case C::originalGateSound: toggleGateSound(); break;
    }
}

// ---- quitting ---------------------------------------------------------------------------------

void AppDelegate::quitGame() {
    if (quitting) {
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
            // A new generation whose pixels came out the same (a sprite erased and drawn again
            // in place) presents nothing.
            std::vector<ScreenTexture::Rows> changed;
            if (view->generationMoved()) changed = view->update(renderer);
            if (!menuTexture_->update(*menuBar->screen, renderer, window, zoom_).empty())
                needsDisplay_ = true;
            if (needsDisplay_ || (!changed.empty() && !partialDrawing_)) {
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

Point AppDelegate::menuPoint(int32_t x, int32_t y) const { return Point(x / zoom_, y / zoom_); }

void AppDelegate::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: terminate(); break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    releaseCapture();
                    menuBar->close();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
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
            if (menuBar->mouseDown(p)) {
                view->flagsChanged(mod);
                break;
            }
            if (p.v >= MenuBar::height) view->mouseDown(mod);
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && !view->captured && menuBar->isOpen()) {
                menuBar->mouseUp(menuPoint(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION: {
            const uint16_t mod = uint16_t(SDL_GetModState());
            if (view->captured) {
                view->mouseMoved(mod, event.motion.xrel, event.motion.yrel);
            } else {
                view->flagsChanged(mod);
                menuBar->mouseMoved(menuPoint(event.motion.x, event.motion.y));
            }
            break;
        }
        case SDL_KEYDOWN: {
            const SDL_KeyboardEvent& key = event.key;
            view->flagsChanged(key.keysym.mod);
            const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
            const std::string text = ScreenView::keyText(key.keysym.sym);
            // The menus' Ctrl keys work at any time, once per press: their auto-repeat is dropped,
            // so that holding Ctrl+1 does not reach the game as a volume key.
            const bool menuKey = ctrl && text.size() == 1 && menuBar->hasKeyEquivalent(text[0]);
            if (menuBar->isOpen() || menuKey) {
                // An open menu takes the keyboard; Escape closes it.
                if (key.keysym.scancode == SDL_SCANCODE_ESCAPE) menuBar->close();
                if (menuKey && !key.repeat) menuBar->performKeyEquivalent(text[0]);
                view->keyHandledElsewhere();
                break;
            }
            if (ctrl && view->performKeyEquivalent(key)) break;
            view->keyDown(key);
            break;
        }
        case SDL_KEYUP: view->flagsChanged(event.key.keysym.mod); break;
        case SDL_TEXTINPUT:
            if (!menuBar->isOpen()) view->textInput(event.text.text);
            break;
        default: break;
    }
}

void AppDelegate::presentNow() {
    if (renderer) render();
}

void AppDelegate::render(std::optional<std::vector<ScreenTexture::Rows>> only) {
    const int z = int(zoom_);
    const SDL_Point gameOrigin{0, int(MenuBar::height) * z};
    SDL_Texture* menus = menuTexture_->texture();
    if (only) {
        for (const ScreenTexture::Rows& rows : *only) view->draw(renderer, gameOrigin, rows);
    } else {
        needsDisplay_ = false;
        // A whole frame may come before the first poll, after a zoom change or before a dialog:
        // both textures are brought up to date first.
        menuTexture_->update(*menuBar->screen, renderer, window, z);
        view->update(renderer);
        menus = menuTexture_->texture();
        if (menus) {
            const SDL_Rect bar{0, 0, int(Screen::width) * z, int(MenuBar::height) * z};
            SDL_RenderCopy(renderer, menus, &bar, &bar);
        }
        view->draw(renderer, gameOrigin);
    }
    // An open menu lies over the game and is drawn again over whatever was drawn under it.
    if (menus && menuBar->isOpen()) {
        for (const Rect& a : menuBar->openAreas()) {
            const SDL_Rect area{int(a.left) * z, int(a.top) * z, int(a.width()) * z,
                                int(a.height()) * z};
            SDL_RenderCopy(renderer, menus, &area, &area);
        }
    }
    SDL_RenderPresent(renderer);
}
