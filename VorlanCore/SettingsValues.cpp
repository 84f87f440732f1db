/*
 * Holds preferences as one JSON object behind a mutex. Each accessor locks, looks up one key and
 * returns a typed copy, so no reference into the object escapes the lock. set writes only when the
 * value actually changes, and dump serialises the whole object under the same lock.
 */
#include "SettingsValues.h"

#include <cassert>
#include <cmath>
#include <utility>

void SettingsValues::replace(nlohmann::json object) {
    assert(object.is_object() && "SettingsValues holds a JSON object; check what was read");
    std::lock_guard<std::mutex> hold(lock_);
    values_ = std::move(object);
}

std::optional<int64_t> SettingsValues::integer(const std::string& key) const {
    std::lock_guard<std::mutex> hold(lock_);
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (it->is_number_integer()) {
        // Unsigned values past the signed range are not whole numbers this program could mean.
        if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX))
            return std::nullopt;
        return it->get<int64_t>();
    }
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // Only finite whole floats below 9.0e15 in magnitude are taken, a range where doubles
        // still hold every integer exactly: 2.0 gives 2, while 2.5 and NaN give nothing.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<bool> SettingsValues::boolean(const std::string& key) const {
    std::lock_guard<std::mutex> hold(lock_);
    const auto it = values_.find(key);
    if (it == values_.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

std::optional<std::string> SettingsValues::text(const std::string& key) const {
    std::lock_guard<std::mutex> hold(lock_);
    const auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Returns true for a new key, a new value, or the same number stored with a different
// integer-or-float kind.
bool SettingsValues::set(const std::string& key, nlohmann::json value) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto it = values_.find(key);
    // A stored whole number reads back unsigned, a written one signed; both are the same
    // setting. A whole number written over an equal 2.0 replaces it.
    if (it != values_.end() && *it == value && it->is_number_integer() == value.is_number_integer())
        return false;
    // operator[] inserts the key when it is absent.
    values_[key] = std::move(value);
    return true;
}

std::string SettingsValues::dump(int indent) const {
    std::lock_guard<std::mutex> hold(lock_);
    // With ensure_ascii false, non-ASCII UTF-8 is written as it stands; the replace handler turns
    // invalid UTF-8 into U+FFFD instead of throwing.
    return values_.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}
