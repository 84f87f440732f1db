#include "Toolbox/LockstepClock.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Truncate.h"

std::optional<int64_t> LockstepClock::scriptInteger(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX))
            return std::nullopt;
        return value.get<int64_t>();
    }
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

int64_t integerField(const nlohmann::json& entry, const char* key) {
    auto found = entry.find(key);
    if (found == entry.end()) return 0;
    return LockstepClock::scriptInteger(*found).value_or(0);
}

}  // namespace

Result<LockstepClock::Event> LockstepClock::Event::fromJSON(const nlohmann::json& entry) {
    if (!entry.is_object()) return Result<Event>::failure("an event is not a JSON object");
    Event event;
    event.tick = integerField(entry, "tick");
    auto kind = entry.find("kind");
    if (kind != entry.end() && kind->is_string()) event.kind = kind->get<std::string>();
    event.chr = integerField(entry, "char");
    event.mods = integerField(entry, "mods");
    event.dh = integerField(entry, "dh");
    event.dv = integerField(entry, "dv");
    return event;
}

nlohmann::json LockstepClock::Event::toJSON() const {
    return nlohmann::json{{"tick", tick}, {"kind", kind}, {"char", chr},
                          {"mods", mods}, {"dh", dh},     {"dv", dv}};
}

LockstepClock::LockstepClock(int64_t k, int64_t limit, std::vector<Event> events)
    : k(k), limit(limit) {
    assert(k >= 1 && "LockstepClock: k (counted calls per tick) must be 1 or more");
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    this->events.assign(events.begin(), events.end());
}

bool LockstepClock::enterNewTick() {
    const int64_t t = tick();
    if (t == lastTick) return false;
    lastTick = t;
    return true;
}

std::optional<LockstepClock::Event> LockstepClock::takeDueMove() {
    if (events.empty() || events.front().tick > lastTick || events.front().kind != "move")
        return std::nullopt;
    Event move = std::move(events.front());
    events.pop_front();
    return move;
}

void LockstepClock::announce() {
    if (onTick) onTick(lastTick, calls);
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
    std::erase_if(
        events, [tick](const Event& event) { return event.tick <= tick && event.kind != "move"; });
}
