#pragma once
// WebHost: the browser's MacHost. It stands between the browser's main thread, where the page's
// glue (WebMain) turns key presses, clicks and pointer motion into host input, and the thread
// that runs the game, which takes that input, asks for the time, waits, saves the high scores
// and finally quits. It keeps the sound volume in the WebSettings and the saved resources (the
// high-score tables and their date) in memory as a SavedResourceList, which the glue copies to
// the page's local storage whenever `onResourcesSaved` tells it to.
//
// How the game thread waits is the glue's choice (`pause`): a worker thread sleeps, while a game
// on the browser's own thread must hand control back to the browser to wait. Nothing here
// includes a platform header, so the tests build it natively.
//
// Threads: the input waits in a HostInput between the page's thread and the game's; `lock_`
// guards the saved list and is held for a few instructions only, never while a callback runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Toolbox/HostInput.h"
#include "Toolbox/MacHost.h"

class WebSettings;

class WebHost : public MacHost {
public:
    // `saved` is what the storage held at start (the glue restores it into the toolbox too).
    WebHost(std::shared_ptr<WebSettings> settings, std::vector<SavedResource> saved);

    const std::shared_ptr<WebSettings> settings;

    // How the game thread waits `seconds` (more than 0); the default sleeps the thread. Set
    // before the game starts.
    std::function<void(double seconds)> pause;
    // Called on the game thread after saveResources has changed the list; the glue stores
    // savedResourcesText() from the main thread.
    std::function<void()> onResourcesSaved;
    // Called on the game thread by beep and quit.
    std::function<void()> onBeep;
    std::function<void()> onQuit;

    // ---- the page's side (main thread) -------------------------------------------------------

    // Replaces the held modifiers with Toolbox bits.
    void setModifiers(int64_t bits);
    // Queues a key press or a click with the modifiers held now.
    void keyDown(uint8_t chr, int64_t code, bool isRepeat);
    void mouseDown();
    // Adds pointer motion in CSS pixels (positive right and down); fractions are kept until they
    // add up to whole pixels.
    void addMovement(double dh, double dv);
    // The saved list as storage text.
    std::string savedResourcesText();

    // ---- MacHost (game thread) ---------------------------------------------------------------

    // Seconds on the monotonic clock.
    double now() override;
    // Waits 1 ms: this pause is what paces the game's polling loop.
    void idle() override;
    void sleep(double seconds) override;
    std::optional<HostEvent> takeEvent() override;
    void flushEvents() override;
    // The whole pixels of the movement, truncated toward zero; the fractions stay behind.
    std::pair<int64_t, int64_t> takeMouseMovement() override;
    int64_t modifiers() override;
    // "SpeakerVolume" from the settings, 7 when absent, held to 0...7.
    int64_t soundVolume() override;
    void setSoundVolume(int64_t volume) override;
    // Merges `resources` into the saved list (newest copy wins) and calls onResourcesSaved.
    void saveResources(const std::vector<SavedResource>& resources) override;
    void beep() override;
    // Calls onQuit, then waits for good: the page shows that the game has ended.
    [[noreturn]] void quit() override;

private:
    HostInput input_;
    std::mutex lock_;  // guards saved_
    std::vector<SavedResource> saved_;
};
