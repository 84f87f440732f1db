#include "Settings.h"

#include <cmath>
#include <cstdio>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

#include "AtomicFile.h"

Settings::Settings(std::filesystem::path path)
    : file(std::move(path)), values_(nlohmann::json::object()) {
    const std::optional<std::string> text = AtomicFile::read(file);
    if (!text) return;
    nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) values_ = std::move(parsed);
}

std::filesystem::path Settings::defaultPath(const std::function<const char*(const char*)>& getenv) {
    std::filesystem::path base;
    const char* config = getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and must be ignored, so the file never lands
    // wherever the program happened to be started.
    if (config && *config == '/') {
        base = config;
    } else {
        const char* home = getenv("HOME");
        if (home && *home) {
            base = std::filesystem::path(home) / ".config";
        } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
            base = std::filesystem::path(pw->pw_dir) / ".config";
        } else {
            base = ".config";
        }
    }
    return base / "Vorlan" / "settings.json";
}

std::optional<int64_t> Settings::integer(const std::string& key) const {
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
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<bool> Settings::boolean(const std::string& key) const {
    std::lock_guard<std::mutex> hold(lock_);
    const auto it = values_.find(key);
    if (it == values_.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

void Settings::setInteger(const std::string& key, int64_t value) { set(key, value); }

void Settings::setBoolean(const std::string& key, bool value) { set(key, value); }

void Settings::set(const std::string& key, nlohmann::json value) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        const auto it = values_.find(key);
        if (it != values_.end() && *it == value && it->type() == value.type()) return;
        values_[key] = std::move(value);
    }
    // Writers queue here; each takes the values as they are when its turn comes, so the last
    // file written always holds every change made before it.
    std::lock_guard<std::mutex> writing(writeLock_);
    std::string text;
    {
        std::lock_guard<std::mutex> hold(lock_);
        text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    }
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    const std::optional<std::string> error = AtomicFile::write(file, text);
    if (error) {
        std::lock_guard<std::mutex> hold(lock_);
        if (!reported_) std::fprintf(stderr, "vorlan: settings not saved: %s\n", error->c_str());
        reported_ = true;
    }
}
