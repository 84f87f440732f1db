#pragma once
// ReplayPacer: holds a watched replay to the game's own speed. The replay's clock counts the
// game's calls, so left alone it would run as fast as the machine allows; at every new tick the
// game thread waits here until that tick's time has come on the wall clock, 60.15 ticks a
// second from the first tick on, so that the tick never runs ahead of wall time. While the
// player has it paused, the game thread waits here, and the paused time does not count.
//
// Threads: the game thread calls waitForTick; the main thread calls setPaused. A mutex guards
// the state and a condition variable carries the changes.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class ReplayPacer {
public:
    using Clock = std::chrono::steady_clock;

    // When `tick` is due: `origin` (when tick `first` was reached) plus the ticks since then
    // at 60.15 a second, plus the time spent paused.
    static Clock::time_point dueTime(Clock::time_point origin, int64_t first, int64_t tick,
                                     Clock::duration paused);

    // Game thread: returns once `tick` is due and the replay is not paused. The first call
    // sets the origin and returns at once.
    void waitForTick(int64_t tick);
    // Main thread: pauses or goes on.
    void setPaused(bool paused);
    bool paused() const;

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool started_ = false;
    bool paused_ = false;
    Clock::time_point origin_{};
    int64_t firstTick_ = 0;
    Clock::time_point pausedSince_{};
    Clock::duration pausedTotal_{};
};
