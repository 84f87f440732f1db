/*
 * Turns a JSON object into a LockstepScript, and reads such an object from a file within the size
 * and depth limits. readObject reads the bounded file, parses it and rejects any value that is not
 * an object. fromJSON then walks its keys once, fills each field it knows and adds a warning line
 * for each key it sets aside. It fails only on a non-object, a "K" below 1 or an event that cannot
 * be read.
 */
#include "Headless/LockstepScript.h"

#include "BoundedInput.h"

Result<LockstepScript> LockstepScript::fromJSON(const nlohmann::json& object) {
    if (!object.is_object()) return Result<LockstepScript>::failure("not a JSON object");
    LockstepScript s;
    s.object = object;
    auto warn = [&s](std::string line) { s.warnings.push_back(std::move(line)); };
    // The keys come in sorted order, so "K" is checked before "events", as the errors they can
    // give always were.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& value = it.value();
        if (key == "K" || key == "ticks" || key == "now") {
            // An empty result leaves the field at its default and adds a warning, so "ticks": "x"
            // keeps 3000 and the run goes on.
            const auto n = LockstepClock::scriptInteger(value);
            if (!n) {
                warn(LockstepClock::ignoredInteger(key, value));
            } else if (key == "K") {
                if (*n < 1) return Result<LockstepScript>::failure("\"K\" must be 1 or more");
                s.k = *n;
            } else {
                (key == "ticks" ? s.ticks : s.now) = *n;
            }
        } else if (key == "color" || key == "twoPlayer" || key == "turbo") {
            // One reference picks the field, so the three Boolean keys share a single type check.
            bool& flag = key == "color" ? s.color : key == "twoPlayer" ? s.twoPlayer : s.turbo;
            if (value.is_boolean())
                flag = value.get<bool>();
            else
                warn(LockstepClock::ignoredValue(key, value, "true or false"));
        } else if (key == "events") {
            // A non-list "events" is only warned about, which leaves the script with no events.
            if (!value.is_array()) {
                warn(LockstepClock::ignoredValue(key, value, "a list"));
                continue;
            }
            auto where = [](size_t i) { return "events[" + std::to_string(i) + "]: "; };
            // The event warnings are reused and cleared after each event, so every line gets that
            // event's index, such as "events[2]: ".
            std::vector<std::string> eventWarnings;
            for (size_t i = 0; i < value.size(); ++i) {
                auto e = LockstepClock::Event::fromJSON(value[i], &eventWarnings);
                // One unreadable event fails the whole script, and the events read before it are
                // dropped.
                if (!e.ok()) return Result<LockstepScript>::failure(where(i) + e.error());
                for (const std::string& line : eventWarnings) warn(where(i) + line);
                eventWarnings.clear();
                s.events.push_back(std::move(e).value());
            }
        } else {
            warn(LockstepClock::unknownKey(key));
        }
    }
    return s;
}

Result<nlohmann::json> LockstepScript::readObject(const std::string& path) {
    auto text = BoundedInput::readFile(path, maxFileBytes);
    if (!text.ok()) return Result<nlohmann::json>::failure(text.error());
    auto object = BoundedInput::parseJSON(text.value(), maxDepth);
    if (!object.ok()) return object;
    if (!object.value().is_object()) return Result<nlohmann::json>::failure("not a JSON object");
    return object;
}
