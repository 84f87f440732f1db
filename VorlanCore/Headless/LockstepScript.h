#pragma once
// A lockstep script: the JSON object that drives the script replay, and (without its events)
// the bot's options. The headless modes read it from a file with `readObject` and apply its
// defaults with `fromJSON`.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Result.h"
#include "Toolbox/LockstepClock.h"

// A lockstep script (also the bot's options) with its defaults applied. A key holding a value
// of the wrong type, or a number that is not whole or lies outside 64 bits, counts as missing.
// Both modes know the same keys: the bot writes its "twoPlayer" and "turbo" into the script it
// makes, where the replay takes them as notes (the events it replays already start the game
// that way).
struct LockstepScript {
    int64_t k = 20;                            // "K": counted calls per tick, 1 or more
    int64_t ticks = 3000;                      // "ticks": the last tick to run
    std::vector<LockstepClock::Event> events;  // "events", in script order
    bool color = true;                         // "color"
    int64_t now = 2752646391;  // "now": the date override, seconds since 1904 (24 March 1991)
    bool twoPlayer = false;    // "twoPlayer": the bot sets up a game for two
    bool turbo = false;        // "turbo": the bot starts its games at turbo speed
    nlohmann::json object;     // the whole object as read
    // A line for each key the format does not have and each known key holding a value that
    // counts as missing, in key order ('unknown key "tick" ignored', 'events[2]: "dh" ignored:
    // "x" is not a whole number'; LockstepClock::unknownKey and its neighbours). The modes print
    // them as warnings and run on.
    std::vector<std::string> warnings;

    // The limits on a script file, checked before it is parsed. The bot's own output for a run
    // of 300,000 ticks is about 8 MB, and a replay holds about 26 bytes of memory for each byte
    // of script; 64 MiB leaves room for runs eight times as long, while a file past it is
    // damaged or hostile and would need gigabytes. The format nests three levels (the script,
    // its event list, an event); 32 leaves room for notes a person keeps under keys of their
    // own (the bot writes them back out), while every walk over the value that recurses (a
    // copy, a comparison, writing it out) stays shallow.
    static constexpr int64_t maxFileBytes = int64_t{64} << 20;
    static constexpr int64_t maxDepth = 32;

    static Result<LockstepScript> fromJSON(const nlohmann::json& object);
    // Reads and parses a file that must hold one JSON object within the limits above.
    static Result<nlohmann::json> readObject(const std::string& path);
};
