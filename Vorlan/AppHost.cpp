/*
 * Main-thread input calls pass straight into the HostInput, and the game thread's MacHost calls
 * read the monotonic clock, wait in that same HostInput, keep the volume and merge the high scores
 * into the saved-resources file. Idle counts the empty passes of each tick and blocks only once
 * the last allowed pass has gone by, waiting until the next tick boundary counted from tickOrigin,
 * or until input or wake. beep and quit post to the MainQueue instead of calling back, so onBeep
 * and onQuit always run on the main thread.
 */
#include "AppHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "MainQueue.h"
#include "Settings.h"
#include "Toolbox/Toolbox.h"

// ---- construction -----------------------------------------------------------------------------

AppHost::AppHost(std::shared_ptr<Settings> settings, std::filesystem::path savedResourcesFile,
                 std::shared_ptr<MainQueue> mainQueue)
    : settings(std::move(settings)),
      savedResourcesFile(std::move(savedResourcesFile)),
      mainQueue(std::move(mainQueue)) {}

// ---- the view's side --------------------------------------------------------------------------

int64_t AppHost::toolboxModifiers(uint16_t sdl) {
    // Each SDL group (left or right key) sets one Toolbox bit, and Ctrl becomes cmdKey. Other SDL
    // modifiers, such as GUI or Num Lock, are dropped.
    int64_t bits = 0;
    if (sdl & KMOD_CTRL) bits |= Toolbox::cmdKey;
    if (sdl & KMOD_SHIFT) bits |= Toolbox::shiftKey;
    if (sdl & KMOD_CAPS) bits |= Toolbox::alphaLock;
    if (sdl & KMOD_ALT) bits |= Toolbox::optionKey;
    return bits;
}

void AppHost::setModifiers(uint16_t sdlModifiers) {
    setToolboxModifiers(toolboxModifiers(sdlModifiers));
}

void AppHost::setToolboxModifiers(int64_t bits) { input_.setModifiers(bits); }

void AppHost::keyDown(uint8_t chr, int64_t code, bool isRepeat, std::optional<int64_t> modifiers) {
    input_.keyDown(chr, code, isRepeat, modifiers);
}

void AppHost::mouseDown() { input_.mouseDown(); }

void AppHost::setStick(double h, double v) { input_.setStick(h, v); }

void AppHost::wake() { input_.wake(); }

void AppHost::addMovement(double dh, double dv) { input_.addMovement(dh, dv); }

// ---- MacHost ----------------------------------------------------------------------------------

double AppHost::now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Only differences of this value mean anything, since the monotonic clock's origin is
    // arbitrary; idle and waitUntil compare it with tickOrigin and deadlines taken from the same
    // clock.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void AppHost::idle() {
    // With idleWaits off, idle returns at once and leaves the tick counters untouched.
    if (!idleWaits) return;
    const double rate = Toolbox::tickRate;
    // The tick number since tickOrigin, truncated. If tickRate were 60, 1.51 s after the origin
    // gives trunc(90.6) = 90, and a wait would end at tickOrigin + 91/60.
    const int64_t tick = int64_t(std::trunc((now() - tickOrigin) * rate));
    // A new tick starts the pass count again from zero.
    if (tick != idleTick_) {
        idleTick_ = tick;
        idlesInTick_ = 0;
    }
    // The first passes of a tick go round at once, so that each of the wave loop's passes runs
    // in every tick.
    if (++idlesInTick_ < passesPerTick) return;
    waitUntil(tickOrigin + double(tick + 1) / rate, true);
}

void AppHost::sleepUntil(double deadline) { waitUntil(deadline, false); }

void AppHost::sleepTowards(double deadline, double /*step*/) {
    // A little past the deadline, so that the tick has surely begun when the Toolbox looks.
    waitUntil(deadline + 1e-4, false);
}

void AppHost::waitUntil(double deadline, bool forInput) {
    const double seconds = deadline - now();
    // Written this way so that a deadline already past, and a NaN, both return without waiting.
    if (!(seconds > 0)) return;
    // The host's clock is CLOCK_MONOTONIC, which is the steady clock's on this platform.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(seconds));
    input_.waitUntil(until, forInput);
}

void AppHost::sleep(double seconds) {
    if (!(seconds > 0)) return;
    // A plain thread sleep, outside HostInput, so wake does not cut it short.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::optional<HostEvent> AppHost::takeEvent() { return input_.takeEvent(); }

void AppHost::flushEvents() { input_.flushEvents(); }

std::pair<int64_t, int64_t> AppHost::takeMouseMovement() { return input_.takeMouseMovement(); }

int64_t AppHost::modifiers() { return input_.modifiers(); }

std::optional<std::pair<double, double>> AppHost::takeStick() { return input_.takeStick(); }

int64_t AppHost::soundVolume() {
    // A host that keeps no data reads its in-memory volume first; until setSoundVolume runs, that
    // is empty and the stored setting is read instead.
    std::optional<int64_t> stored;
    if (!keepsData) {
        std::lock_guard<std::mutex> hold(lock_);
        stored = memoryVolume_;
    }
    if (!stored) stored = settings->integer(Settings::speakerVolumeKey);
    if (!stored) return 7;
    // A stored 12 reads as 7, and a stored -3 as 0.
    return std::clamp<int64_t>(*stored, 0, 7);
}

void AppHost::setSoundVolume(int64_t volume) {
    // A replay's volume changes stay in memory and never reach the settings.
    if (!keepsData) {
        std::lock_guard<std::mutex> hold(lock_);
        memoryVolume_ = std::clamp<int64_t>(volume, 0, 7);
        return;
    }
    settings->setInteger(Settings::speakerVolumeKey, std::clamp<int64_t>(volume, 0, 7));
}

void AppHost::saveResources(const std::vector<SavedResource>& resources) {
    if (!keepsData) return;
    // The file is read anew at each save and the new resources are merged into what it holds.
    const std::vector<SavedResource> all =
        merged(loadSavedResources(savedResourcesFile), resources);
    const std::string xml = propertyList(all);
    // An empty serialisation is not written, so the old file stays as it was.
    if (xml.empty()) return;
    std::error_code ignored;
    // A failure to create the folder is ignored here and surfaces as AtomicFile::write's error.
    std::filesystem::create_directories(savedResourcesFile.parent_path(), ignored);
    const std::optional<std::string> error = AtomicFile::write(savedResourcesFile, xml);
    // Only the first failure is reported; later ones stay silent.
    if (error && !saveFailureReported_) {
        std::fprintf(stderr, "vorlan: high scores not saved: %s\n", error->c_str());
        saveFailureReported_ = true;
    }
}

void AppHost::beep() {
    // The posted work runs later on the main thread; when onBeep is unset it does nothing.
    mainQueue->post([this] {
        if (onBeep) onBeep();
    });
}

void AppHost::quit() {
    mainQueue->post([this] {
        if (onQuit) onQuit();
    });
    // The game thread never returns from quit. It sleeps until the process ends.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
}

// ---- the saved-resources file -----------------------------------------------------------------

std::filesystem::path AppHost::savedResourcesURL() {
    std::filesystem::path folder;
    // The returned string is copied and then released with SDL_free.
    if (char* pref = SDL_GetPrefPath(nullptr, "Vorlan")) {
        folder = pref;
        SDL_free(pref);
    } else {
        // SDL finds no home folder without HOME; the user database still knows it.
        const passwd* pw = getpwuid(getuid());
        // XDG_DATA_HOME counts only when it is an absolute path. Otherwise the home folder from
        // the user database is used, or the current folder when there is no entry.
        const char* data = std::getenv("XDG_DATA_HOME");
        if (data && *data == '/') {
            folder = std::filesystem::path(data) / "Vorlan";
        } else {
            folder = std::filesystem::path(pw && pw->pw_dir ? pw->pw_dir : ".") / ".local" /
                     "share" / "Vorlan";
        }
        std::error_code ignored;
        // SDL made no folder on this path, so it is created here; errors are ignored.
        std::filesystem::create_directories(folder, ignored);
    }
    return folder / "High Scores.plist";
}
