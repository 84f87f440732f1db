/*
 * Wraps one JSON object in a SettingsValues. Construction filters the stored text by size, nesting
 * depth and root type, the getters simply delegate, and both setters go through `set`, which calls
 * onChange only when values_.set reports a change.
 */
#include "WebSettings.h"

#include <cstdint>
#include <utility>

#include "BoundedInput.h"

WebSettings::WebSettings(std::string_view stored) {
    if (stored.empty() || stored.size() > maxText) return;
    auto parsed = BoundedInput::parseJSON(stored, maxDepth);
    if (parsed.ok() && parsed.value().is_object()) values_.replace(std::move(parsed).value());
}

std::optional<int64_t> WebSettings::integer(const std::string& key) const {
    return values_.integer(key);
}

std::optional<bool> WebSettings::boolean(const std::string& key) const {
    return values_.boolean(key);
}

void WebSettings::setInteger(const std::string& key, int64_t value) { set(key, value); }

void WebSettings::setBoolean(const std::string& key, bool value) { set(key, value); }

void WebSettings::set(const std::string& key, nlohmann::json value) {
    if (values_.set(key, std::move(value)) && onChange) onChange();
}

// An indent of -1 gives compact single-line text.
std::string WebSettings::text() const { return values_.dump(-1); }
