/*
 * Queues actions under a mutex for the main thread; runPending swaps the queue out first, so the
 * actions run unlocked and may post again.
 */
#include "MainQueue.h"

#include <utility>

void MainQueue::post(std::function<void()> action) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        actions_.push_back(std::move(action));
    }
    if (wake) wake();
}

int MainQueue::runPending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> hold(lock_);
        batch.swap(actions_);
    }
    for (auto& action : batch) action();
    return static_cast<int>(batch.size());
}
