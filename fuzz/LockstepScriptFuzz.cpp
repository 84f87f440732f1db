// Fuzzes the reading of a lockstep script and of the bot's options: the bounded JSON reader,
// then the script's keys and events. Whatever the text holds, reading gives a value or an error
// without an exception; a value is nested no deeper than the limit; a script's events are read
// one for one; and the script the bot writes from options and events is the text the JSON
// writer makes of the same object, which reads back to the same events.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "BoundedInput.h"
#include "FuzzChecks.h"
#include "Headless/Bot.h"
#include "Headless/LockstepScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = BoundedInput::parseJSON(text, LockstepScript::maxDepth);
    if (!parsed.ok()) return 0;
    if (FuzzChecks::depth(parsed.value()) > LockstepScript::maxDepth) abort();
    if (!parsed.value().is_object()) {
        if (LockstepScript::fromJSON(parsed.value()).ok()) abort();
        return 0;
    }

    const auto script = LockstepScript::fromJSON(parsed.value());
    if (!script.ok()) return 0;
    const LockstepScript& s = script.value();
    if (s.k < 1) abort();
    const auto events = parsed.value().find("events");
    const size_t listed = events != parsed.value().end() && events->is_array() ? events->size() : 0;
    if (s.events.size() != listed) abort();

    // The bot's options are the script without its events; its output puts its own back.
    nlohmann::json options = parsed.value();
    options["events"] = nlohmann::json::array();
    if (!LockstepScript::fromJSON(options).ok()) abort();
    const std::string written = Bot::scriptText(options, s.events);
    nlohmann::json expected = options;
    for (const LockstepClock::Event& e : s.events) expected["events"].push_back(e.toJSON());
    if (written != expected.dump()) abort();
    const auto replay = BoundedInput::parseJSON(written, LockstepScript::maxDepth);
    if (!replay.ok()) abort();
    const auto again = LockstepScript::fromJSON(replay.value());
    if (!again.ok() || again.value().events != s.events || again.value().k != s.k ||
        again.value().ticks != s.ticks || again.value().now != s.now)
        abort();
    return 0;
}
