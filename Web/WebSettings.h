#pragma once
// WebSettings: the browser game's preferences, one JSON object kept in the page's local storage
// under "Vorlan.settings". The keys are the desktop's: "SpeakerVolume" (integer 0 to 7, kept by
// the web host), "Zoom" (the canvas's scale, 1 to 3), "Color" and "OriginalGateSound"
// (booleans, kept by the page's menu).
//
// The stored text is read once, at construction; text that is not a JSON object (damaged,
// missing, longer than maxText or nested deeper than maxDepth) counts as empty, so every key
// takes its default. A value of
// the wrong type reads as absent, and keys this program does not know are kept.
//
// Writing: each change calls `onChange` after the lock is released; the page's glue then, on
// the browser's main thread, stores `text()` (the newest values, whichever change asked), so
// changes from the game thread and the menu never wait for each other or for the storage.
//
// Threads: the main thread (menu, audio), the game thread (the volume keys) and their readers all
// use one WebSettings; every method takes a short lock.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "SettingsValues.h"

class WebSettings {
public:
    static constexpr const char* storageKey = "Vorlan.settings";
    static constexpr const char* speakerVolumeKey = "SpeakerVolume";
    static constexpr const char* zoomKey = "Zoom";
    static constexpr const char* colorKey = "Color";
    static constexpr const char* originalGateSoundKey = "OriginalGateSound";
    // Local storage holds a few megabytes per page; settings never need more than this.
    static constexpr size_t maxText = 64 * 1024;
    // The settings are one object of plain values; 8 levels leave room for values of a person's
    // own. Deeper text is refused before it is parsed: writing a value back out recurses once
    // per level, and 64 KiB of brackets would run the page's stack out.
    static constexpr int64_t maxDepth = 8;

    // `stored` is the storage's text, empty when it has none.
    explicit WebSettings(std::string_view stored);

    // The stored integer (a whole number), or nothing when the key is absent or holds anything
    // else.
    std::optional<int64_t> integer(const std::string& key) const;
    // The stored boolean, or nothing when the key is absent or holds anything else.
    std::optional<bool> boolean(const std::string& key) const;

    // Store a value and call onChange; storing the value already there does nothing.
    void setInteger(const std::string& key, int64_t value);
    void setBoolean(const std::string& key, bool value);

    // The object as text for the storage.
    std::string text() const;

    std::function<void()> onChange;

private:
    void set(const std::string& key, nlohmann::json value);

    SettingsValues values_;
};
