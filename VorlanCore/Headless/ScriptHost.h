#pragma once
// ScriptHost: the headless host. Instead of a window, a keyboard and a mouse it plays a list of
// timed steps, and instead of a wall clock it keeps a script clock that moves only when the
// game asks for the time to pass: idling after an empty poll (1 ms), sleeping (at least
// 0.5 ms) and taking an event (0.2 ms). A game loop that polls and sleeps therefore walks
// through the script the same way on every machine.
//
// It also owns the game thread: `run` starts the game on a thread with an 8 MiB stack and
// returns when that thread has ended, which happens when the game returns, quits, or reaches a
// `stop` step. Quitting and stopping end the game thread by throwing GameThreadEnd, which only
// the top of that thread catches.
//
// Threads: the caller of `run` waits on a semaphore while the game thread makes every other
// call, so the fields need no lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Toolbox/MacHost.h"

// Thrown on the game thread to end it (a stop step, or the game quitting); caught only by the
// thread body that ScriptHost::run starts.
struct GameThreadEnd {};

class ScriptHost : public MacHost {
public:
    struct Move {
        int64_t dh = 0;
        int64_t dv = 0;
    };
    struct Key {
        uint8_t chr = 0;
        int64_t modifiers = 0;
    };
    struct Look {
        std::string name;
    };
    struct Click {};
    struct Stop {};
    using Step = std::variant<Move, Key, Look, Click, Stop>;
    struct TimedStep {
        double time = 0;
        Step step;
    };

    // The steps are played in time order; steps with equal times keep their given order.
    explicit ScriptHost(std::vector<TimedStep> script = {});

    // Runs `body` (the game) on a new thread with an 8 MiB stack and blocks until that thread
    // has ended. Called once.
    void run(const std::function<void()>& body);

    // The host's side of the toolbox.
    double now() override;
    void idle() override;
    void sleep(double seconds) override;
    std::optional<HostEvent> takeEvent() override;
    void flushEvents() override;
    std::pair<int64_t, int64_t> takeMouseMovement() override;
    int64_t modifiers() override;
    void setModifiers(int64_t bits);
    int64_t soundVolume() override;
    void setSoundVolume(int64_t volume) override;
    void saveResources(const std::vector<SavedResource>& resources) override;
    void beep() override;
    [[noreturn]] void quit() override;

    // Called by a `look` step with its name, on the game thread between two game steps.
    std::function<void(const std::string&)> onLook;

    // Script time in seconds.
    double clock = 0;
    // Steps not yet played, in time order.
    std::vector<TimedStep> script;
    // Queued input for takeEvent.
    std::vector<HostEvent> events;
    // Mouse motion not yet taken.
    int64_t movementDH = 0;
    int64_t movementDV = 0;
    // Every resource the game asked to save, in order; nothing is written anywhere.
    std::vector<SavedResource> saved;
    // True once `done` has been signalled.
    bool finished = false;

private:
    // Moves the script clock and plays every step that has come due.
    void advance(double seconds);
    // Signals the waiting caller once, then ends the game thread.
    [[noreturn]] void finish();

    std::size_t nextStep_ = 0;
    int64_t modifiers_ = 0;
    int64_t soundVolume_ = 7;
    std::binary_semaphore done_{0};
};
