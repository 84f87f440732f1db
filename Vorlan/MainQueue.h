#pragma once
// MainQueue: work that other threads hand to the main thread. The game thread's beep and quit
// must run where the window and the event loop live; they are posted here and run by the event
// loop between two events.

#include <deque>
#include <functional>
#include <mutex>

class MainQueue {
public:
    // Called after every post, on the posting thread, so that a sleeping event loop wakes up
    // (the delegate pushes an SDL user event). Set once, before any other thread may post.
    std::function<void()> wake;

    // Queues `action` to run on the main thread. Any thread.
    void post(std::function<void()> action);

    // Runs every action queued so far, oldest first; actions they post run on the next call.
    // Main thread only. Returns how many ran.
    int runPending();

private:
    std::mutex lock_;
    std::deque<std::function<void()>> actions_;
};
