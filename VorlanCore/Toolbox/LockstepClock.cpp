/*
 * Reads script entries into timed events and words the warnings for values it skips. Events are
 * sorted once into a deque. Per counted call the Toolbox runs enterNewTick, takeDueMove and
 * announce, while takeEvent and flushEvents consume or drop due clicks and keys from the same
 * front.
 */
#include "Toolbox/LockstepClock.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Truncate.h"

std::optional<int64_t> LockstepClock::scriptInteger(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        // An unsigned value above INT64_MAX does not fit, so it gives nothing; Booleans are not
        // integers here and fall through to nothing.
        if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX))
            return std::nullopt;
        return value.get<int64_t>();
    }
    // Example: 5.0 gives 5, while 5.5 and 1e19 give nothing; -2^63 is accepted and 2^63 is not,
    // matching the int64 range.
    if (value.is_number_float()) {
        double d = value.get<double>();
        // 2^63 is exactly representable, so the comparison is exact at both ends.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 &&
            d < 9223372036854775808.0)
            return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

namespace {

// A key or a value as a warning shows it: as JSON (a string quoted and escaped; bytes that are
// not UTF-8, which only a value built in code can hold, replaced), cut at a character boundary
// past 40 bytes, so that a huge value makes a short line.
std::string shown(const nlohmann::json& value) {
    constexpr size_t kMaxBytes = 40;
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() <= kMaxBytes) return text;
    // Steps back over UTF-8 continuation bytes so the cut lands on a character start: if byte 40
    // continues a three-byte character begun at byte 38, 38 bytes are kept.
    size_t end = kMaxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "...";
}

}  // namespace

std::string LockstepClock::unknownKey(const std::string& key) {
    return "unknown key " + shown(key) + " ignored";
}

std::string LockstepClock::ignoredValue(const std::string& key, const nlohmann::json& value,
                                        std::string_view wanted) {
    return shown(key) + " ignored: " + shown(value) + " is not " + std::string(wanted);
}

std::string LockstepClock::ignoredInteger(const std::string& key, const nlohmann::json& value) {
    // Only the wording depends on this: 1e30 or an unsigned 2^64-1 is whole and reads as out of
    // range, while 2.5, true or a string reads as not a whole number.
    const bool whole = value.is_number_integer() ||
                       (value.is_number_float() && std::isfinite(value.get<double>()) &&
                        value.get<double>() == std::trunc(value.get<double>()));
    if (whole) return shown(key) + " ignored: " + shown(value) + " is out of range";
    return ignoredValue(key, value, "a whole number");
}

Result<LockstepClock::Event> LockstepClock::Event::fromJSON(const nlohmann::json& entry,
                                                            std::vector<std::string>* warnings) {
    if (!entry.is_object()) return Result<Event>::failure("an event is not a JSON object");
    Event event;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& value = it.value();
        // The five integer keys share one path through a pointer to the field they fill; null
        // sends the key on to the kind check or the unknown-key warning.
        int64_t* number = key == "tick"   ? &event.tick
                          : key == "char" ? &event.chr
                          : key == "mods" ? &event.mods
                          : key == "dh"   ? &event.dh
                          : key == "dv"   ? &event.dv
                                          : nullptr;
        std::string warning;
        if (number) {
            if (auto n = scriptInteger(value))
                *number = *n;
            else
                warning = ignoredInteger(key, value);
        } else if (key == "kind") {
            if (value.is_string())
                event.kind = value.get<std::string>();
            else
                warning = ignoredValue(key, value, "a string");
        } else {
            warning = unknownKey(key);
        }
        if (warnings && !warning.empty()) warnings->push_back(std::move(warning));
    }
    return event;
}

nlohmann::json LockstepClock::Event::toJSON() const {
    return nlohmann::json{{"tick", tick}, {"kind", kind}, {"char", chr},
                          {"mods", mods}, {"dh", dh},     {"dv", dv}};
}

LockstepClock::LockstepClock(int64_t k, int64_t limit, std::vector<Event> events)
    : k(k), limit(limit) {
    assert(k >= 1 && "LockstepClock: k (counted calls per tick) must be 1 or more");
    // stable_sort keeps script order within a tick, so same-tick keys reach takeEvent in the order
    // written.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    this->events.assign(events.begin(), events.end());
}

bool LockstepClock::enterNewTick() {
    const int64_t t = tick();
    // tick() can jump several ticks at once through delayTicks; only the new value is announced.
    // Example: k 3 and 7 calls give tick 2, new only if lastTick is not already 2.
    if (t == lastTick) return false;
    lastTick = t;
    return true;
}

std::optional<LockstepClock::Event> LockstepClock::takeDueMove() {
    // Only the front is examined, so a due move queued behind a due click or key waits there.
    if (events.empty() || events.front().tick > lastTick || events.front().kind != "move")
        return std::nullopt;
    Event move = std::move(events.front());
    events.pop_front();
    return move;
}

void LockstepClock::announce() {
    if (onTick) onTick(lastTick, calls);
    // The limit tick itself still runs: with limit 100, tick 101 reaches onTick and then stop is
    // called.
    if (lastTick > limit) stop();
}

std::optional<HostEvent> LockstepClock::takeEvent(int64_t tick) {
    while (!events.empty() && events.front().tick <= tick) {
        Event event = std::move(events.front());
        events.pop_front();
        if (event.kind == "click") return HostEvent::mouseDown(event.mods);
        if (event.kind == "key")
            return HostEvent::keyDown(static_cast<uint8_t>(u8(event.chr)), 0, event.mods, false);
    }
    return std::nullopt;
}

void LockstepClock::flushEvents(int64_t tick) {
    // Due moves survive, so takeDueMove still applies them on the next new tick.
    std::erase_if(
        events, [tick](const Event& event) { return event.tick <= tick && event.kind != "move"; });
}
