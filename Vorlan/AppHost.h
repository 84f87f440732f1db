#pragma once
// AppHost: the desktop application's MacHost. It stands between the main thread, where the
// screen view turns the user's keys, clicks and mouse motion into host input, and the game
// thread, where the Toolbox takes that input, asks for the time, sleeps, saves the high scores
// and finally quits. It keeps the sound volume in the settings file and the saved resources (the
// high-score tables and their date) in "High Scores.plist" in the user's data folder for
// "Vorlan" (~/.local/share/Vorlan/), an XML property list: an array of dictionaries with the
// keys "type" (string), "id" (integer) and "data" (data), as SavedResourcesFile reads and
// writes it.
//
// Sections: construction; the view's side (main thread); the MacHost side (game thread); the
// saved-resources file.
//
// Idling. When the game finds no input it calls idle, and a game that idles has nothing to do
// until its next tick or the player's next click or key: idle sleeps until then (HostInput's
// wait, which keyDown, mouseDown and wake end), instead of waking every millisecond. The
// wave loop spreads its jobs over four passes, so idle lets four passes of a tick go by before
// it sleeps, and every job still runs in the tick it is due.
//
// Threads: the input waits in a HostInput between the main thread and the game thread; `lock_`
// guards the volume of a host that keeps no data. Each is held for a few instructions only,
// never together. beep and quit hand their work to the main thread through the MainQueue.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Result.h"
#include "SavedResourcesFile.h"
#include "Toolbox/HostInput.h"
#include "Toolbox/MacHost.h"

class MainQueue;
class Settings;

class AppHost : public MacHost {
public:
    // ---- construction ------------------------------------------------------------------------

    // `settings` keeps "SpeakerVolume"; `savedResourcesFile` is where saveResources merges (the
    // delegate passes savedResourcesURL()); `mainQueue` takes beep and quit to the main thread.
    AppHost(std::shared_ptr<Settings> settings, std::filesystem::path savedResourcesFile,
            std::shared_ptr<MainQueue> mainQueue);

    const std::shared_ptr<Settings> settings;
    const std::filesystem::path savedResourcesFile;
    const std::shared_ptr<MainQueue> mainQueue;

    // What quit runs on the main thread (the delegate ends the application there), and what beep
    // runs there. Set on the main thread before the game thread starts.
    std::function<void()> onQuit;
    std::function<void()> onBeep;

    // The toolbox's start on this host's clock (Toolbox::start), from which its ticks count; idle
    // sleeps until the next of them. Set on the main thread before the game thread starts.
    double tickOrigin = 0;
    // False for a watched replay: its clock counts calls, so idling would only slow it down, and
    // its pace is set tick by tick instead. Its scores and volume are the replay's and are not
    // kept (saveResources does nothing, the volume lives in memory from the stored one). Set
    // before the game thread starts.
    bool idleWaits = true;
    bool keepsData = true;
    // Empty polls of one tick that idle lets go by before it sleeps: the wave loop's passes.
    static constexpr int64_t passesPerTick = 4;

    // ---- the view's side (main thread) -------------------------------------------------------

    // The Toolbox modifier bits for SDL's modifier state. Ctrl plays the part of Command on this
    // platform; Shift, Caps Lock and Alt (Option) map to their own bits; nothing else is kept.
    static int64_t toolboxModifiers(uint16_t sdlModifiers);
    // Replaces the held modifiers with the translation of SDL's modifier state.
    void setModifiers(uint16_t sdlModifiers);
    // Replaces the held modifiers with Toolbox bits (the quit handshake holds Command alone).
    void setToolboxModifiers(int64_t bits);
    // Queues a key press with the modifiers held now, or with `modifiers` (Toolbox bits) when
    // given (a gamepad's buttons stand for keys with modifiers of their own).
    void keyDown(uint8_t chr, int64_t code, bool isRepeat,
                 std::optional<int64_t> modifiers = std::nullopt);
    // Queues a click with the modifiers held now.
    void mouseDown();
    // Adds mouse motion in screen pixels (positive right and down); fractions are kept until
    // they add up to whole pixels.
    void addMovement(double dh, double dv);
    // A gamepad's stick moved to this deflection (see MacHost::takeStick); the game takes the
    // latest one at its next move of the ship.
    void setStick(double h, double v);
    // Ends the game thread's idle sleep at once (a pause was asked for).
    void wake();
    // Sleeps the calling thread until `deadline` on the host's clock (seconds, as now()), or
    // until wake; for a watched replay's pace.
    void sleepUntil(double deadline);

    // ---- MacHost (game thread) ---------------------------------------------------------------

    // Seconds on the monotonic clock since the machine started.
    double now() override;
    // Sleeps until the next tick or the next click or key (see Idling above).
    void idle() override;
    void sleep(double seconds) override;
    // Sleeps until the tick's deadline in one go (or until wake): the wall clock needs no
    // steps.
    void sleepTowards(double deadline, double step) override;
    std::optional<HostEvent> takeEvent() override;
    void flushEvents() override;
    // The whole pixels of the movement, truncated toward zero; the fractions stay behind.
    std::pair<int64_t, int64_t> takeMouseMovement() override;
    int64_t modifiers() override;
    std::optional<std::pair<double, double>> takeStick() override;
    // "SpeakerVolume" from the settings, 7 when absent. A value outside 0...7 (edited by hand)
    // reads as the nearest end of that range, so the audio gain never leaves 0...1.
    int64_t soundVolume() override;
    // Stores the volume clamped to 0...7 as "SpeakerVolume".
    void setSoundVolume(int64_t volume) override;
    // Merges `resources` into the saved-resources file (see merged) and writes it atomically. A
    // failure leaves the old file in place and is reported once on standard error.
    void saveResources(const std::vector<SavedResource>& resources) override;
    // Runs onBeep on the main thread, later; returns at once.
    void beep() override;
    // Runs onQuit on the main thread, later, and parks the calling (game) thread for good: the
    // process ends by the application's termination while it sleeps.
    [[noreturn]] void quit() override;

    // ---- the saved-resources file ------------------------------------------------------------

    // "High Scores.plist" in the user's data folder for "Vorlan", which is created if needed.
    static std::filesystem::path savedResourcesURL();

    // The file's format, for the delegate and the tests (see SavedResourcesFile, which holds
    // it apart from the window system).
    static Result<std::vector<SavedResource>> parseSavedResources(std::string_view bytes) {
        return SavedResourcesFile::parse(bytes);
    }
    static std::vector<SavedResource> loadSavedResources(const std::filesystem::path& file) {
        return SavedResourcesFile::load(file);
    }
    static std::vector<SavedResource> merged(const std::vector<SavedResource>& old,
                                             const std::vector<SavedResource>& list) {
        return SavedResource::merged(old, list);
    }
    static std::string propertyList(const std::vector<SavedResource>& resources) {
        return SavedResourcesFile::propertyList(resources);
    }

private:
    // Blocks until `deadline` on the host's clock, until input is queued, or until wake.
    void waitUntil(double deadline, bool forInput);

    HostInput input_;
    std::mutex lock_;                      // guards memoryVolume_
    std::optional<int64_t> memoryVolume_;  // the volume of a host that keeps no data
    int64_t idleTick_ = -1;                // game thread only: the tick of the last idle
    int64_t idlesInTick_ = 0;              // game thread only
    bool saveFailureReported_ = false;     // game thread only
};
