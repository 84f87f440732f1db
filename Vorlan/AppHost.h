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
// Threads: `lock` guards the event queue, the mouse movement and the modifiers, and is held for a
// few instructions only, never together with another lock. beep and quit hand their work to the
// main thread through the MainQueue.

#include <cstdint>
#include <deque>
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

    // ---- the view's side (main thread) -------------------------------------------------------

    // The Toolbox modifier bits for SDL's modifier state. Ctrl plays the part of Command on this
    // platform; Shift, Caps Lock and Alt (Option) map to their own bits; nothing else is kept.
    static int64_t toolboxModifiers(uint16_t sdlModifiers);
    // Replaces the held modifiers with the translation of SDL's modifier state.
    void setModifiers(uint16_t sdlModifiers);
    // Replaces the held modifiers with Toolbox bits (the quit handshake holds Command alone).
    void setToolboxModifiers(int64_t bits);
    // Queues a key press with the modifiers held now.
    void keyDown(uint8_t chr, int64_t code, bool isRepeat);
    // Queues a click with the modifiers held now.
    void mouseDown();
    // Adds mouse motion in screen pixels (positive right and down); fractions are kept until
    // they add up to whole pixels.
    void addMovement(double dh, double dv);

    // ---- MacHost (game thread) ---------------------------------------------------------------

    // Seconds on the monotonic clock since the machine started.
    double now() override;
    // Sleeps 1 ms: this pause is what paces the game's polling loop.
    void idle() override;
    void sleep(double seconds) override;
    std::optional<HostEvent> takeEvent() override;
    void flushEvents() override;
    // The whole pixels of the movement, truncated toward zero; the fractions stay behind.
    std::pair<int64_t, int64_t> takeMouseMovement() override;
    int64_t modifiers() override;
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
        return SavedResourcesFile::merged(old, list);
    }
    static std::string propertyList(const std::vector<SavedResource>& resources) {
        return SavedResourcesFile::propertyList(resources);
    }

private:
    std::mutex lock_;
    std::deque<HostEvent> events_;
    std::pair<double, double> movement_{0, 0};
    int64_t modifiers_ = 0;
    bool saveFailureReported_ = false;  // game thread only
};
