#pragma once
// Settings: the desktop application's user preferences, kept as one JSON object in
// $XDG_CONFIG_HOME/Vorlan/settings.json (~/.config/Vorlan/settings.json when that variable is
// unset). The keys in use are "SpeakerVolume" (integer 0 to 7, kept by the application host),
// "Zoom" (1 to 8, or the text "fullscreen"), "Color" and "OriginalGateSound" (booleans, kept by
// the delegate).
//
// The file is read once, at construction; a missing, empty or unreadable file counts as empty,
// so every key takes its default. So does a damaged one: larger or nested deeper than the
// limits below, not JSON, or not an object. It is first moved aside to "settings.json.damaged"
// (replacing an older one), with one line on standard error, so that nothing in it is lost when
// the file is next written. Keys this program does not know are kept and written back; the
// limits keep them small and shallow. A value of the wrong type reads as absent.
//
// Each change is written to the file atomically by a writer thread of its own (BackgroundWriter),
// so a change never waits for the disk; the last change always reaches it. flush() waits for
// that; the application calls it before it ends, and the destructor does too.
//
// Threads: the main thread (zoom, colour, gate sound), the game thread (the volume keys) and the
// audio thread (the volume of every buffer) all use one Settings; reads and changes take a short
// lock and never wait for the disk.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "BackgroundWriter.h"
#include "Result.h"
#include "SettingsValues.h"

class Settings {
public:
    static constexpr const char* speakerVolumeKey = "SpeakerVolume";
    static constexpr const char* zoomKey = "Zoom";
    static constexpr const char* colorKey = "Color";
    static constexpr const char* originalGateSoundKey = "OriginalGateSound";

    // Limits on the file, checked before it is parsed. The four settings take under 100 bytes;
    // 64 KiB leaves room for whatever a person adds, while a larger file is not one this program
    // wrote. The settings are one object of plain values; 8 levels leave room for values of a
    // person's own, and keep writing the file back (indented, so it grows with the depth) small.
    static constexpr size_t maxFileBytes = 64 * 1024;
    static constexpr int64_t maxDepth = 8;

    // Reads `file` now, having removed what an interrupted write left beside it; nothing is
    // written until a value changes.
    explicit Settings(std::filesystem::path file);
    // Puts the last change on the disk first.
    ~Settings();

    // The settings in the text of a settings file: an object. An error says why the text cannot
    // serve: past a limit above, not JSON, or not an object.
    static Result<nlohmann::json> parse(std::string_view text);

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
    // The stored text, or nothing when the key is absent or holds anything else.
    std::optional<std::string> text(const std::string& key) const;

    // Store a value and have the file written, its folder created if needed; storing a value
    // that is already stored does nothing. Returns at once. A write failure is reported on
    // standard error once and otherwise ignored: the value still holds for the rest of the run.
    void setInteger(const std::string& key, int64_t value);
    void setBoolean(const std::string& key, bool value);
    void setText(const std::string& key, const std::string& value);

    // Returns once every change made before the call is on the disk (or its write has failed).
    void flush();

private:
    void set(const std::string& key, nlohmann::json value);
    // The file's text for the values now, as the writer thread asks for it.
    std::string fileText() const;

    SettingsValues values_;
    BackgroundWriter writer_;  // last, so it stops before the values go
};
