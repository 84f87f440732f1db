/*
 * Builds a LockstepScript from a parsed JSON object and reads such an object from a file. fromJSON
 * keeps the whole object and takes the optional K, ticks, color and now fields only when they have
 * the right type. It parses each entry of events through LockstepClock::Event::fromJSON and stops
 * at the first bad one. readObject loads a file's bytes, parses them without exceptions and
 * returns them only when they form an object, which is the input fromJSON expects.
 */
#include "Lockstep/LockstepScript.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// A whole JSON number as an int64_t; anything else (a fraction, a Boolean, a string) is absent.
std::optional<int64_t> wholeNumber(const nlohmann::json& v) {
    // A float counts only when it has no fraction part: 3.0 becomes 3 and is taken, while 3.5
    // becomes 3 and no longer equals itself, so it is dropped; only values within ±9.2e18 are
    // returned.
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d == static_cast<double>(static_cast<int64_t>(d)) && d >= -9.2e18 && d <= 9.2e18)
            return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

}  // namespace

Result<LockstepScript> LockstepScript::fromJSON(const nlohmann::json& object) {
    if (!object.is_object()) return Result<LockstepScript>::failure("not a JSON object");
    LockstepScript s;
    s.object = object;
    // A K that is present but not a whole number is ignored and s.k keeps its initial value; a
    // whole number below 1 fails the whole script.
    if (auto it = object.find("K"); it != object.end()) {
        if (auto k = wholeNumber(*it)) {
            if (*k < 1) return Result<LockstepScript>::failure("\"K\" must be 1 or more");
            s.k = *k;
        }
    }
    // ticks and now take any whole number, negative included, with no range check.
    if (auto it = object.find("ticks"); it != object.end())
        if (auto t = wholeNumber(*it)) s.ticks = *t;
    if (auto it = object.find("color"); it != object.end() && it->is_boolean()) s.color = it->get<bool>();
    if (auto it = object.find("now"); it != object.end())
        if (auto n = wholeNumber(*it)) s.now = *n;
    // An events field that is absent or not an array leaves the list empty; an error names the
    // failing index, as in "events[2]: ...".
    if (auto it = object.find("events"); it != object.end() && it->is_array()) {
        for (size_t i = 0; i < it->size(); ++i) {
            auto e = LockstepClock::Event::fromJSON((*it)[i]);
            if (!e.ok())
                return Result<LockstepScript>::failure("events[" + std::to_string(i) + "]: " + e.error());
            s.events.push_back(e.value());
        }
    }
    return s;
}

Result<nlohmann::json> LockstepScript::readObject(const std::string& path) {
    // Binary mode hands the bytes to the parser unchanged; when the open fails, errno's message
    // becomes the error.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<nlohmann::json>::failure(std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return Result<nlohmann::json>::failure("cannot be read");
    // With no callback and exceptions turned off, bad syntax yields a discarded value instead of a
    // throw.
    nlohmann::json object = nlohmann::json::parse(text.str(), nullptr, false);
    if (object.is_discarded()) return Result<nlohmann::json>::failure("not valid JSON");
    // Valid JSON that is an array, number or string still fails here.
    if (!object.is_object()) return Result<nlohmann::json>::failure("not a JSON object");
    return object;
}
