#pragma once
// LockstepClock: the Toolbox's time and input while a run must repeat exactly. Attached to a
// Toolbox (its `lockstep` field), it replaces the wall clock by a count of Toolbox calls and
// the host's input by a list of timed events, so the same events always meet the game at the
// same tick, however fast the machine is. The headless replay and bot modes build one, attach
// it before the game is created and hook onTick (one callback per new tick) and stop (the tick
// limit was passed).
//
// The clock is data and bookkeeping only; the Toolbox drives it. After every counted call (and
// after an announced delay) the Toolbox asks enterNewTick(), moves its mouse by the due moves
// (takeDueMove) and then calls announce(). The clock knows nothing of the Toolbox.
//
// Contents: Event (one timed input, and its JSON form), a script's numbers and the warnings its
// readers give, the clock's fields, the per-tick steps, takeEvent and flushEvents (how the
// Toolbox reads and drops input).
//
// Everything here runs on the game thread; the clock has no lock.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Result.h"
#include "Toolbox/HostEvent.h"

class LockstepClock {
public:
    // One timed input. Kinds with a meaning are "move" (mouse motion dh, dv), "click" (mods
    // held) and "key" (character chr, mods held); any other kind is carried along and skipped
    // when it comes due.
    struct Event {
        int64_t tick = 0;
        std::string kind;
        int64_t chr = 0;
        int64_t mods = 0;
        int64_t dh = 0;
        int64_t dv = 0;

        bool operator==(const Event&) const = default;

        // Reads one entry of a script's "events" array. Every key is optional ("tick", "kind",
        // "char", "mods", "dh", "dv"); a missing key, or one holding a value of another type,
        // takes its default (0, or the empty kind). A number counts as an integer when it is
        // whole and fits in 64 bits (5 and 5.0 alike); a fraction, a Boolean or a number out of
        // range counts as mistyped. An entry that is not a JSON object is an error. With
        // `warnings`, each key beyond the six and each mistyped one adds a line to it, in the
        // order of the keys (unknownKey, ignoredValue, ignoredInteger).
        static Result<Event> fromJSON(const nlohmann::json& entry,
                                      std::vector<std::string>* warnings = nullptr);
        // The same six values as a JSON object, as a recorded script holds them.
        nlohmann::json toJSON() const;
    };

    // A script's number as an integer: present when it is whole and fits in 64 bits (5 and
    // 5.0 alike), absent for a fraction, a number out of range or any other JSON value. The
    // events and the script's own keys ("K", "ticks", "now") read their numbers through it.
    static std::optional<int64_t> scriptInteger(const nlohmann::json& value);

    // The lines a script's readers give for what they leave aside, which the headless modes
    // print as warnings while the run goes on with the defaults: 'unknown key "tik" ignored'
    // for a key the format does not have; '"color" ignored: 1 is not true or false' for a known
    // key holding a value it cannot use, `wanted` naming what the key takes; and for a key that
    // takes a whole number, '"ticks" ignored: "lots" is not a whole number' or, for a whole
    // number past 64 bits, '... is out of range'. Keys and values are shown as JSON, cut short
    // past 40 bytes.
    static std::string unknownKey(const std::string& key);
    static std::string ignoredValue(const std::string& key, const nlohmann::json& value,
                                    std::string_view wanted);
    static std::string ignoredInteger(const std::string& key, const nlohmann::json& value);

    // `k` counted calls make one tick and must be 1 or more; `limit` is the last tick to run.
    // The events are ordered by tick, events of the same tick keeping their given order.
    LockstepClock(int64_t k, int64_t limit, std::vector<Event> events);

    const int64_t k;
    const int64_t limit;
    int64_t calls = 0;       // counted Toolbox calls so far
    int64_t delayTicks = 0;  // ticks added by Toolbox::delay and Toolbox::delayUnannounced
    int64_t lastTick = -1;   // the tick last announced; only grows
    // Input not yet delivered, ordered by tick. Whoever adds to it (the bot, during onTick)
    // keeps that order: a new event goes after every event of its tick or earlier.
    std::deque<Event> events;
    // Called once for every new tick with (tick, calls).
    std::function<void(int64_t tick, int64_t calls)> onTick;
    // The events the bot scheduled, in scheduling order, as it writes them out at the end
    // (each in its toJSON form); empty in a replay.
    std::vector<Event> recorded;
    // Called when the tick passes `limit`. The modes end the process here.
    std::function<void()> stop = [] {};

    // The current tick: counted calls / k + delayed ticks.
    int64_t tick() const { return calls / k + delayTicks; }

    // The per-tick steps, run by the Toolbox after each counted call and after an announced
    // delay, in this order:
    //  - enterNewTick: true when tick() differs from the tick last announced, which it then
    //    becomes; false otherwise, and the other two steps are skipped;
    //  - takeDueMove, until it gives nothing: the "move" event at the front of the list when it
    //    is due, removed (the first event that is not a due move stops the moves);
    //  - announce: onTick with (tick, calls), then stop when the tick is past the limit.
    bool enterNewTick();
    std::optional<Event> takeDueMove();
    void announce();

    // The next due click or key (tick <= `tick`) as a host event, removing it. Due events of
    // other kinds met on the way (a move left behind a click or key, an unknown kind) are
    // dropped. Nothing when the first event is not yet due.
    std::optional<HostEvent> takeEvent(int64_t tick);

    // Drops every due (tick <= `tick`) event that is not a "move"; moves and later events
    // stay, so a scripted mouse path survives the game flushing its input.
    void flushEvents(int64_t tick);
};
