#include "Headless/LockstepScript.h"

#include "BoundedInput.h"

Result<LockstepScript> LockstepScript::fromJSON(const nlohmann::json& object) {
    if (!object.is_object()) return Result<LockstepScript>::failure("not a JSON object");
    LockstepScript s;
    s.object = object;
    if (auto it = object.find("K"); it != object.end()) {
        if (auto k = LockstepClock::scriptInteger(*it)) {
            if (*k < 1) return Result<LockstepScript>::failure("\"K\" must be 1 or more");
            s.k = *k;
        }
    }
    if (auto it = object.find("ticks"); it != object.end())
        if (auto t = LockstepClock::scriptInteger(*it)) s.ticks = *t;
    if (auto it = object.find("color"); it != object.end() && it->is_boolean())
        s.color = it->get<bool>();
    if (auto it = object.find("now"); it != object.end())
        if (auto n = LockstepClock::scriptInteger(*it)) s.now = *n;
    if (auto it = object.find("events"); it != object.end() && it->is_array()) {
        for (size_t i = 0; i < it->size(); ++i) {
            auto e = LockstepClock::Event::fromJSON((*it)[i]);
            if (!e.ok())
                return Result<LockstepScript>::failure("events[" + std::to_string(i) +
                                                       "]: " + e.error());
            s.events.push_back(e.value());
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
