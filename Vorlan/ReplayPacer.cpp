/*
 * Blocks the game thread until each tick's wall-clock time, counted from the first tick and pushed
 * back by all the time spent paused; setPaused keeps that paused total and wakes the waiter.
 */
#include "ReplayPacer.h"

#include "Toolbox/Toolbox.h"

ReplayPacer::Clock::time_point ReplayPacer::dueTime(Clock::time_point origin, int64_t first,
                                                    int64_t tick, Clock::duration paused) {
    // Ticks since the first, divided by Toolbox::tickRate, give seconds.
    const auto sinceOrigin = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(tick - first) / Toolbox::tickRate));
    return origin + sinceOrigin + paused;
}

void ReplayPacer::waitForTick(int64_t tick) {
    std::unique_lock<std::mutex> hold(lock_);
    if (!started_) {
        started_ = true;
        origin_ = Clock::now();
        firstTick_ = tick;
    }
    for (;;) {
        if (paused_) {
            changed_.wait(hold, [this] { return !paused_; });
            // Recheck the due time, which pausedTotal_ has just moved.
            continue;
        }
        const auto due = dueTime(origin_, firstTick_, tick, pausedTotal_);
        if (Clock::now() >= due) return;
        // A pause meanwhile moves the due time: wait again.
        changed_.wait_until(hold, due, [this] { return paused_; });
    }
}

void ReplayPacer::setPaused(bool paused) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // A repeated call is ignored, so pausedSince_ is not reset.
        if (paused == paused_) return;
        paused_ = paused;
        if (paused) {
            pausedSince_ = Clock::now();
        } else {
            pausedTotal_ += Clock::now() - pausedSince_;
        }
    }
    // Wakes the waiter after unlocking, so it can take the mutex.
    changed_.notify_all();
}

bool ReplayPacer::paused() const {
    std::lock_guard<std::mutex> hold(lock_);
    return paused_;
}
