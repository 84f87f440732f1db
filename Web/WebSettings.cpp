#include "WebSettings.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "BoundedInput.h"

WebSettings::WebSettings(std::string_view stored) : values_(nlohmann::json::object()) {
    if (stored.empty() || stored.size() > maxText) return;
    auto parsed = BoundedInput::parseJSON(stored, maxDepth);
    if (parsed.ok() && parsed.value().is_object()) values_ = std::move(parsed).value();
}

std::optional<int64_t> WebSettings::integer(const std::string& key) const {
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
        // JavaScript writes every number as a double; 2.0 is still the whole number 2.
        const double d = it->get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<bool> WebSettings::boolean(const std::string& key) const {
    std::lock_guard<std::mutex> hold(lock_);
    const auto it = values_.find(key);
    if (it == values_.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

void WebSettings::setInteger(const std::string& key, int64_t value) { set(key, value); }

void WebSettings::setBoolean(const std::string& key, bool value) { set(key, value); }

void WebSettings::set(const std::string& key, nlohmann::json value) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        const auto it = values_.find(key);
        // A stored whole number reads back unsigned, a written one signed; both are the same
        // setting. A whole number written over an equal 2.0 replaces it.
        if (it != values_.end() && *it == value &&
            it->is_number_integer() == value.is_number_integer())
            return;
        values_[key] = std::move(value);
    }
    if (onChange) onChange();
}

std::string WebSettings::text() const {
    std::lock_guard<std::mutex> hold(lock_);
    return values_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
