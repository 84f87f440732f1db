#pragma once
// FakeHost: a MacHost for tests that records every call and plays back what a test queued.
// Its clock moves only when the Toolbox sleeps, by exactly the time asked for, so a test can
// reason about ticks without wall time. `onSleep` lets a test act in the middle of a wait.

#include <deque>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Toolbox/MacHost.h"

class FakeHost : public MacHost {
public:
    // Thrown by quit(), which must not return.
    struct Quit : std::runtime_error {
        Quit() : std::runtime_error("FakeHost::quit") {}
    };

    double clock = 0;
    int64_t idleCount = 0;
    std::vector<double> sleeps;
    std::function<void()> onSleep;
    std::deque<HostEvent> events;
    int64_t flushCount = 0;
    std::deque<std::pair<int64_t, int64_t>> movements;  // handed out one per takeMouseMovement
    int64_t takeMovementCount = 0;
    int64_t heldModifiers = 0;
    int64_t volume = 7;
    std::vector<std::vector<SavedResource>> saved;
    int64_t beepCount = 0;
    std::vector<double> deadlines;                 // of every sleepTowards
    std::deque<std::pair<double, double>> sticks;  // handed out one per takeStick

    double now() override { return clock; }
    void idle() override { ++idleCount; }
    void sleep(double seconds) override {
        sleeps.push_back(seconds);
        if (seconds > 0) clock += seconds;
        if (onSleep) onSleep();
    }
    void sleepTowards(double deadline, double step) override {
        deadlines.push_back(deadline);
        sleep(step);
    }
    std::optional<std::pair<double, double>> takeStick() override {
        if (sticks.empty()) return std::nullopt;
        auto stick = sticks.front();
        sticks.pop_front();
        return stick;
    }
    std::optional<HostEvent> takeEvent() override {
        if (events.empty()) return std::nullopt;
        HostEvent event = events.front();
        events.pop_front();
        return event;
    }
    void flushEvents() override {
        ++flushCount;
        events.clear();
    }
    std::pair<int64_t, int64_t> takeMouseMovement() override {
        ++takeMovementCount;
        if (movements.empty()) return {0, 0};
        auto movement = movements.front();
        movements.pop_front();
        return movement;
    }
    int64_t modifiers() override { return heldModifiers; }
    int64_t soundVolume() override { return volume; }
    void setSoundVolume(int64_t v) override { volume = v; }
    void saveResources(const std::vector<SavedResource>& resources) override {
        saved.push_back(resources);
    }
    void beep() override { ++beepCount; }
    [[noreturn]] void quit() override { throw Quit(); }
};
