/*
 * Keeps the values in a SettingsValues store and pairs it with a BackgroundWriter that asks back
 * for the file's text through fileText. The constructor clears leftovers from interrupted writes,
 * reads the file, checks it with parse, and then either loads it or sets it aside. After that,
 * getters read the store, and setters tell the writer about a change only when the store reports
 * that a value differed.
 */
#include "Settings.h"

#include <cstdio>

#include <pwd.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "BoundedInput.h"

Settings::Settings(std::filesystem::path path)
    : file(std::move(path)),
      writer_(
          file, [this] { return fileText(); }, "settings") {
    AtomicFile::removeTemporaries(file);
    // Asking for one byte more than maxFileBytes lets parse see that a file is over the limit.
    const std::optional<std::string> read = AtomicFile::read(file, maxFileBytes + 1);
    if (!read || read->empty()) return;
    auto parsed = parse(*read);
    if (parsed.ok())
        values_.replace(std::move(parsed).value());
    else
        AtomicFile::setAside(file, parsed.error());
}

Settings::~Settings() { writer_.flush(); }

Result<nlohmann::json> Settings::parse(std::string_view text) {
    if (text.size() > maxFileBytes)
        return Result<nlohmann::json>::failure("larger than " + std::to_string(maxFileBytes) +
                                               " bytes");
    auto parsed = BoundedInput::parseJSON(text, maxDepth);
    if (!parsed.ok()) return parsed;
    // A top-level array or plain value is refused, since every lookup is by key.
    if (!parsed.value().is_object()) return Result<nlohmann::json>::failure("not a JSON object");
    return parsed;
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
    return values_.integer(key);
}

std::optional<bool> Settings::boolean(const std::string& key) const { return values_.boolean(key); }

std::optional<std::string> Settings::text(const std::string& key) const {
    return values_.text(key);
}

void Settings::setInteger(const std::string& key, int64_t value) { set(key, value); }

void Settings::setText(const std::string& key, const std::string& value) { set(key, value); }

void Settings::setBoolean(const std::string& key, bool value) { set(key, value); }

void Settings::set(const std::string& key, nlohmann::json value) {
    // values_.set reports whether the value differed, so storing the same value starts no write.
    if (values_.set(key, std::move(value))) writer_.changed();
}

void Settings::flush() { writer_.flush(); }

// Indented by two spaces, with a final newline.
std::string Settings::fileText() const { return values_.dump(2) + "\n"; }
