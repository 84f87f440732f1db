#pragma once
// TimerQueue: actions the main thread runs at a set time, once or again and again at an
// interval. The delegate keeps one for the quit handshake's deadline and the periodic screen
// captures; its event loop runs the due actions and sleeps no longer than until the next one.
//
// Main thread only.

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class TimerQueue {
public:
    using Clock = std::chrono::steady_clock;

    // Runs `action` `delay` from now, and then every `interval` when one is given.
    void schedule(std::chrono::duration<double> delay, std::function<void()> action,
                  std::optional<std::chrono::duration<double>> interval = std::nullopt);
    // Runs the actions due at `now`, in the order they were scheduled. Returns when the next one
    // is due (the latest time point when none is left).
    Clock::time_point run(Clock::time_point now);

private:
    struct Timer {
        Clock::time_point due;
        std::optional<Clock::duration> interval;
        std::function<void()> action;
    };
    std::vector<Timer> timers_;
};
