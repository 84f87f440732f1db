/*
 * Plays timed input steps into a game running on its own thread, and blocks the caller until that
 * thread ends. The game's calls to idle, sleep and takeEvent move a script clock, which plays the
 * steps that come due. Moves add up for takeMouseMovement, keys and clicks queue events for
 * takeEvent, looks call onLook, and a stop ends the thread through finish. The `finished` flag
 * makes the semaphore that frees run's caller get released once, whether by finish or by the
 * thread returning.
 */
#include "Headless/ScriptHost.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include <pthread.h>

ScriptHost::ScriptHost(std::vector<TimedStep> steps) : script(std::move(steps)) {
    // Sorting once lets advance play the script by moving a single index forward.
    std::stable_sort(script.begin(), script.end(),
                     [](const TimedStep& a, const TimedStep& b) { return a.time < b.time; });
}

namespace {

struct ThreadStart {
    ScriptHost* host;
    // Points at run's argument; it stays valid because run joins the thread before returning.
    const std::function<void()>* body;
};

}  // namespace

void ScriptHost::run(const std::function<void()>& body) {
    // The game thread runs the body, then signals the caller unless a stop step or quit has
    // already done so. GameThreadEnd is how those end the thread from deep inside the game.
    struct Runner {
        static void* main(void* arg) {
            auto* start = static_cast<ThreadStart*>(arg);
            try {
                (*start->body)();
            } catch (const GameThreadEnd&) {}
            // After a GameThreadEnd, finish has already released the semaphore, so this check
            // skips a second release.
            if (!start->host->finished) {
                start->host->finished = true;
                start->host->done_.release();
            }
            return nullptr;
        }
    };

    // `start` lives on run's stack, which outlasts the thread because run joins it before
    // returning.
    ThreadStart start{this, &body};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
    pthread_t thread;
    const int err = pthread_create(&thread, &attr, &Runner::main, &start);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        std::fprintf(stderr, "vorlan: cannot start the game thread (error %d)\n", err);
        // Without the thread nothing would ever release done_, so the process exits instead of
        // waiting forever.
        std::exit(1);
    }
    done_.acquire();
    // The thread signals just before it unwinds and returns; joining makes "run has returned"
    // mean "the game thread has ended".
    pthread_join(thread, nullptr);
}

void ScriptHost::advance(double seconds) {
    clock += seconds;
    while (nextStep_ < script.size() && script[nextStep_].time <= clock) {
        // The index moves on before the step is handled, so a stop step that throws out of this
        // loop is never played again.
        const Step step = script[nextStep_++].step;
        if (auto* m = std::get_if<Move>(&step)) {
            movementDH += m->dh;
            movementDV += m->dv;
        } else if (auto* k = std::get_if<Key>(&step)) {
            events.push_back(HostEvent::keyDown(k->chr, 0, k->modifiers, false));
        } else if (auto* l = std::get_if<Look>(&step)) {
            if (onLook) onLook(l->name);
        } else if (std::holds_alternative<Click>(step)) {
            // A click carries the modifiers last given to setModifiers; a key step brings its own.
            events.push_back(HostEvent::mouseDown(modifiers_));
        } else {
            // Stop is the only alternative left.
            finish();
        }
    }
}

void ScriptHost::finish() {
    if (!finished) {
        finished = true;
        done_.release();
    }
    throw GameThreadEnd{};
}

double ScriptHost::now() { return clock; }

void ScriptHost::idle() { advance(0.001); }

// The floor keeps a zero or negative sleep from stalling the script clock.
void ScriptHost::sleep(double seconds) { advance(std::max(seconds, 0.0005)); }

std::optional<HostEvent> ScriptHost::takeEvent() {
    // Each poll costs 0.2 ms of script time, so a loop that only polls still reaches the next
    // step.
    advance(0.0002);
    if (events.empty()) return std::nullopt;
    HostEvent e = events.front();
    events.erase(events.begin());
    return e;
}

void ScriptHost::flushEvents() { events.clear(); }

std::pair<int64_t, int64_t> ScriptHost::takeMouseMovement() {
    const std::pair<int64_t, int64_t> m{movementDH, movementDV};
    movementDH = 0;
    movementDV = 0;
    return m;
}

int64_t ScriptHost::modifiers() { return modifiers_; }

void ScriptHost::setModifiers(int64_t bits) { modifiers_ = bits; }

int64_t ScriptHost::soundVolume() { return soundVolume_; }

void ScriptHost::setSoundVolume(int64_t volume) { soundVolume_ = volume; }

void ScriptHost::saveResources(const std::vector<SavedResource>& resources) {
    saved.insert(saved.end(), resources.begin(), resources.end());
}

void ScriptHost::beep() {}

void ScriptHost::quit() { finish(); }
