#include "TimerQueue.h"

#include <algorithm>
#include <utility>

void TimerQueue::schedule(std::chrono::duration<double> delay, std::function<void()> action,
                          std::optional<std::chrono::duration<double>> interval) {
    Timer t;
    t.due = Clock::now() + std::chrono::duration_cast<Clock::duration>(delay);
    if (interval) t.interval = std::chrono::duration_cast<Clock::duration>(*interval);
    t.action = std::move(action);
    timers_.push_back(std::move(t));
}

TimerQueue::Clock::time_point TimerQueue::run(Clock::time_point now) {
    // Actions may schedule new timers, so the due ones are taken out before any runs.
    std::vector<std::function<void()>> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        due.push_back(it->action);
        if (it->interval) {
            // A repeating timer that fell behind skips the missed ticks instead of bunching them.
            do it->due += *it->interval;
            while (it->due <= now);
            ++it;
        } else {
            it = timers_.erase(it);
        }
    }
    for (auto& action : due) action();
    auto next = Clock::time_point::max();
    for (const Timer& t : timers_) next = std::min(next, t.due);
    return next;
}
