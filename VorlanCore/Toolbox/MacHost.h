#pragma once
// MacHost: everything the Toolbox needs from the platform. AppHost (the desktop window) and
// ScriptHost (the headless modes) implement it. Every call comes from the game thread, except
// soundVolume(), which the audio thread also reads through Toolbox::renderAudio; a host makes
// its methods safe against its own threads adding input meanwhile.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Toolbox/HostEvent.h"
#include "Toolbox/SavedResource.h"

class MacHost {
public:
    virtual ~MacHost() = default;

    // Seconds on a monotonic clock; the Toolbox uses only differences.
    virtual double now() = 0;
    // Called after every getNextEvent that found no input; may yield briefly.
    virtual void idle() = 0;
    // Blocks the game thread for about this long; 0 or less returns at once.
    virtual void sleep(double seconds) = 0;
    // One step of a wait for a tick: the Toolbox's timed waits call this until the tick has
    // come, `deadline` being when it comes on now()'s clock and `step` the step they wait by.
    // A host whose time passes only as the game waits must advance it by `step`, as sleep
    // does (the default); a host on the wall clock may sleep until the deadline at once.
    virtual void sleepTowards(double deadline, double step) {
        (void)deadline;
        sleep(step);
    }
    // Removes and returns the oldest queued input, if any.
    virtual std::optional<HostEvent> takeEvent() = 0;
    // Discards all queued input.
    virtual void flushEvents() = 0;
    // The whole-pixel mouse motion (dh, dv) since the previous call, removed from the host.
    virtual std::pair<int64_t, int64_t> takeMouseMovement() = 0;
    // The modifier bits held now, without the button bit.
    virtual int64_t modifiers() = 0;
    // Where a gamepad's stick has moved since the previous call, if it has: its deflection
    // (h, v), each -1 ... 1 (0 at rest, positive right and down), which the Toolbox turns into
    // the mouse's offset from the centre. Hosts without a gamepad report nothing.
    virtual std::optional<std::pair<double, double>> takeStick() { return std::nullopt; }
    // The sound volume 0 to 7. The Toolbox only ever writes values already in that range.
    virtual int64_t soundVolume() = 0;
    virtual void setSoundVolume(int64_t volume) = 0;
    // Keeps these resources so that a later run can restore them.
    virtual void saveResources(const std::vector<SavedResource>& resources) = 0;
    // An audible alert.
    virtual void beep() = 0;
    // Ends the run; never returns to the caller.
    [[noreturn]] virtual void quit() = 0;
};
