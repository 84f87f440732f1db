#pragma once
// HostInput: the input a window or a page hands to the game thread, held between the two. The
// platform's thread (the desktop's main thread, the browser's) posts key presses and clicks,
// adds pointer motion, sets the held modifiers and the gamepad's stick; the game thread, through
// its host's MacHost methods, takes them in order and may wait for them.
//
// Threads: any thread may call any method; each takes one short lock and never calls out while
// holding it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "Toolbox/HostEvent.h"

class HostInput {
public:
    // ---- the platform's side -----------------------------------------------------------------

    // Replaces the held modifiers (Toolbox bits: cmdKey, shiftKey, alphaLock, optionKey).
    void setModifiers(int64_t bits);
    // Queues a key press with `modifiers`, or the modifiers held now when none are given, and
    // wakes a waiting game thread.
    void keyDown(uint8_t chr, int64_t code, bool isRepeat,
                 std::optional<int64_t> modifiers = std::nullopt);
    // Queues a click with the modifiers held now and wakes a waiting game thread.
    void mouseDown();
    // Adds pointer motion in screen pixels (positive right and down); fractions are kept until
    // they add up to whole pixels. Motion that is not finite is no motion.
    void addMovement(double dh, double dv);
    // The stick's deflection, each axis -1...1; replaces the one not yet taken.
    void setStick(double h, double v);
    // Ends the game thread's current wait (waitUntil) at once.
    void wake();

    // ---- the game thread's side --------------------------------------------------------------

    // Removes and returns the oldest queued input, if any.
    std::optional<HostEvent> takeEvent();
    // Drops every queued input.
    void flushEvents();
    // The whole pixels of the motion, truncated toward zero; the fractions stay behind.
    std::pair<int64_t, int64_t> takeMouseMovement();
    int64_t modifiers();
    // The stick's deflection set since the last call, if it was set.
    std::optional<std::pair<double, double>> takeStick();
    // Blocks until `until`, or until wake, or (when `forInput`) until input is queued.
    void waitUntil(std::chrono::steady_clock::time_point until, bool forInput);

private:
    std::mutex lock_;
    std::condition_variable wakeup_;
    std::deque<HostEvent> events_;
    std::pair<double, double> movement_{0, 0};
    int64_t modifiers_ = 0;
    std::optional<std::pair<double, double>> stick_;
    bool woken_ = false;
};
