#include "Toolbox/Toolbox.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"
#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"
#include "Sound/SquareWaveSynth.h"
#include "Toolbox/LockstepClock.h"
#include "Truncate.h"

std::shared_ptr<Toolbox> Toolbox::create(std::shared_ptr<MacHost> host, bool color) {
    assert(host && "Toolbox::create: a Toolbox needs a host");
    auto toolbox = std::make_shared<Toolbox>(Private{}, std::move(host), color);
    // The game may keep the resource manager after the Toolbox is gone; the action holds the
    // Toolbox weakly and then drops the save.
    std::weak_ptr<Toolbox> weak = toolbox;
    toolbox->resources->save = [weak](const std::vector<std::shared_ptr<Resource>>& changed) {
        auto self = weak.lock();
        if (!self) return;
        std::vector<SavedResource> list;
        list.reserve(changed.size());
        for (const auto& resource : changed)
            list.push_back(SavedResource{resource->type, resource->id, resource->data});
        self->host->saveResources(list);
    };
    return toolbox;
}

Toolbox::Toolbox(Private, std::shared_ptr<MacHost> host, bool color)
    : resources(std::make_shared<ResourceManager>()),
      soundKit(std::make_shared<SoundKit>()),
      synth(std::make_shared<SquareWaveSynth>()),
      host(std::move(host)),
      screen(std::make_shared<Screen>(color)),
      qd(std::make_shared<QuickDraw>(screen)),
      start(this->host->now()) {}

Toolbox::~Toolbox() = default;

// ---- Time ------------------------------------------------------------------------------------

int64_t Toolbox::currentTick() const {
    if (lockstep) return lockstep->tick();
    return static_cast<int64_t>(std::trunc((host->now() - start) * tickRate));
}

int64_t Toolbox::tickCount() {
    if (LockstepClock* clock = lockstep.get()) countCall(*clock);
    return currentTick();
}

void Toolbox::delay(int64_t ticks) {
    if (LockstepClock* clock = lockstep.get()) {
        // Time under the clock only moves forward: a negative delay waits nothing, as it does
        // on the wall clock, instead of turning the tick back.
        clock->delayTicks += std::max<int64_t>(ticks, 0);
        announceTick(*clock);
        return;
    }
    if (ticks <= 0) return;
    int64_t target = currentTick() + ticks;
    // currentTick() looks for a clock on every pass: one attached meanwhile takes over.
    while (currentTick() < target) host->sleepTowards(start + double(target) / tickRate, 0.002);
}

void Toolbox::delayUnannounced(int64_t ticks, double step) {
    assert(ticks >= 0 && "Toolbox::delayUnannounced: the game cannot wait a negative time");
    if (lockstep) {
        lockstep->delayTicks += ticks;
        return;
    }
    const int64_t target = currentTick() + ticks;
    while (currentTick() < target) host->sleepTowards(start + double(target) / tickRate, step);
}

void Toolbox::waitMillis(int64_t ms) {
    if (lockstep) return;
    host->sleep(static_cast<double>(std::max<int64_t>(ms, 0)) / 1000.0);
}

// ---- Random numbers --------------------------------------------------------------------------

int64_t Toolbox::random() {
    // The product wraps instead of overflowing when the game has put a seed of more than 44
    // bits into randSeed; every seed the generator itself makes stays far below that.
    int64_t seed = static_cast<int64_t>(static_cast<uint64_t>(randSeed) * 16807u);
    seed %= 2147483647;
    randSeed = seed;
    int64_t low = s16(seed);
    return low == -32768 ? 0 : low;
}

// ---- Events ----------------------------------------------------------------------------------

bool Toolbox::getNextEvent(int64_t /*mask*/, EventRecord& event) {
    LockstepClock* clock = lockstep.get();
    if (clock) countCall(*clock);
    event.when = currentTick();
    event.where = rawMouse;
    event.message = 0;
    std::optional<HostEvent> input = clock ? clock->takeEvent(event.when) : host->takeEvent();
    if (!input) {
        event.what = nullEvent;
        event.modifiers = clock ? btnState : (host->modifiers() | btnState);
        host->idle();
        return false;
    }
    if (input->kind == HostEvent::Kind::keyDown) {
        event.what = input->isRepeat ? autoKey : keyDown;
        event.message = (input->code << 8) | input->chr;
        event.modifiers = input->modifiers | btnState;
    } else {
        event.what = mouseDown;
        event.modifiers = input->modifiers;
    }
    return true;
}

void Toolbox::flushEvents() {
    if (lockstep)
        lockstep->flushEvents(currentTick());
    else
        host->flushEvents();
}

// ---- Pausing while the player is away ---------------------------------------------------------

bool Toolbox::requestAwayPause() {
    if (!awayPausable_.load()) return false;
    awayRequested_.store(true);
    // The wave may have closed meanwhile; then it has dropped, or the next wave will drop, the
    // request (setAwayPausable), so the answer can only err towards a pause that is not kept.
    return awayPausable_.load();
}

bool Toolbox::takeAwayPause() { return awayRequested_.exchange(false); }

void Toolbox::setAwayPausable(bool pausable) {
    // A request made before the window opened, or left when it closes, belongs to no wave. The
    // order keeps a request made while the window opens: it is dropped before the window opens
    // and after it closes.
    if (pausable) {
        awayRequested_.store(false);
        awayPausable_.store(true);
    } else {
        awayPausable_.store(false);
        awayRequested_.store(false);
    }
}

void Toolbox::setPaused(bool paused) { paused_.store(paused); }

// ---- Lockstep bookkeeping -------------------------------------------------------------------

void Toolbox::countCall(LockstepClock& clock) {
    clock.calls += 1;
    announceTick(clock);
}

void Toolbox::announceTick(LockstepClock& clock) {
    if (!clock.enterNewTick()) return;
    while (auto move = clock.takeDueMove()) moveRawMouse(move->dh, move->dv);
    clock.announce();
}

// ---- Mouse -----------------------------------------------------------------------------------

namespace {

// value + delta kept within [0, high], without overflowing on an absurd delta.
int64_t clampedAdd(int64_t value, int64_t delta, int64_t high) {
    int64_t sum;
    if (__builtin_add_overflow(value, delta, &sum)) return delta < 0 ? 0 : high;
    return std::clamp<int64_t>(sum, 0, high);
}

}  // namespace

void Toolbox::moveRawMouse(int64_t dh, int64_t dv) {
    rawMouse.h = clampedAdd(rawMouse.h, dh, 511);
    rawMouse.v = clampedAdd(rawMouse.v, dv, 341);
}

Point Toolbox::getMouseDelta() {
    if (!lockstep) {
        if (const auto stick = host->takeStick()) {
            const auto offset = [this](double d, int64_t centre, int64_t high) {
                const double reach = std::clamp(d, -1.0, 1.0) * double(stickReach);
                return std::clamp<int64_t>(centre + std::lround(reach), 0, high);
            };
            rawMouse =
                Point(offset(stick->first, centerH, 511), offset(stick->second, centerV, 341));
        }
        auto [dh, dv] = host->takeMouseMovement();
        moveRawMouse(dh, dv);
    }
    return Point(rawMouse.h - centerH, rawMouse.v - centerV);
}

void Toolbox::centerMouse() {
    host->takeMouseMovement();
    rawMouse = Point(centerH, centerV);
}

// ---- Sound -----------------------------------------------------------------------------------

int64_t Toolbox::soundVolume() { return host->soundVolume(); }

void Toolbox::setSoundVolume(int64_t volume) {
    host->setSoundVolume(std::clamp<int64_t>(volume, 0, 7));
}

void Toolbox::renderAudio(float* buffer, int64_t count, double sampleRate) {
    float gain = static_cast<float>(host->soundVolume()) / 7.0f;
    soundKit->render(buffer, count, sampleRate, gain);
    synth->mix(buffer, count, sampleRate, gain);
}
