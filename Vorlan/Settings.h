#pragma once
// Settings: the desktop application's user preferences, kept as one JSON object in
// $XDG_CONFIG_HOME/Vorlan/settings.json (~/.config/Vorlan/settings.json when that variable is
// unset). The keys in use are "SpeakerVolume" (integer 0 to 7, kept by the application host),
// "Zoom" (1 or 2), "Color" and "OriginalGateSound" (booleans, kept by the delegate).
//
// The file is read once, at construction; a missing, unreadable or damaged file, or one whose
// root is not an object, counts as empty, so every key takes its default. Each change is written
// straight through, atomically, and keys this program does not know are kept. A value of the
// wrong type reads as absent.
//
// Threads: the main thread (zoom, colour, gate sound), the game thread (the volume keys) and the
// audio thread (the volume of every buffer) all use one Settings; reads take a short lock and
// never wait for the disk.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class Settings {
public:
    static constexpr const char* speakerVolumeKey = "SpeakerVolume";
    static constexpr const char* zoomKey = "Zoom";
    static constexpr const char* colorKey = "Color";
    static constexpr const char* originalGateSoundKey = "OriginalGateSound";

    // Reads `file` now; nothing is written until a value changes.
    explicit Settings(std::filesystem::path file);

    // Where the settings live, from the environment as `getenv` reports it: XDG_CONFIG_HOME when
    // it is set to an absolute path, else HOME/.config, else the user database's home folder;
    // then Vorlan/settings.json below it.
    static std::filesystem::path defaultPath(const std::function<const char*(const char*)>& getenv);

    const std::filesystem::path file;

    // The stored integer (a whole number in the file), or nothing when the key is absent or
    // holds anything else.
    std::optional<int64_t> integer(const std::string& key) const;
    // The stored boolean, or nothing when the key is absent or holds anything else.
    std::optional<bool> boolean(const std::string& key) const;

    // Store a value and write the file, creating its folder if needed; writing a value that is
    // already stored does nothing. A write failure is reported on standard error once and
    // otherwise ignored: the value still holds for the rest of the run.
    void setInteger(const std::string& key, int64_t value);
    void setBoolean(const std::string& key, bool value);

private:
    void set(const std::string& key, nlohmann::json value);

    mutable std::mutex lock_;  // guards values_ and reported_
    nlohmann::json values_;    // always an object
    bool reported_ = false;
    std::mutex writeLock_;  // one writer at a time, each writing the newest values
};
