#pragma once
// SettingsValues: a program's preferences as one JSON object of plain values, read and changed
// by several threads. The desktop's Settings keeps them in a file and the browser's WebSettings
// in local storage; both read and change them through this class, so a value means the same on
// either.
//
// A value of the wrong type reads as absent; keys this program does not know are kept, and
// written back with the rest.
//
// Threads: any thread may call any method; each takes one short lock.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class SettingsValues {
public:
    // Empty, until replace gives it what was read.
    SettingsValues() = default;
    // Replaces every value by those of `object`, which must be a JSON object (the caller has
    // checked what it read).
    void replace(nlohmann::json object);

    // The stored whole number, or nothing when the key is absent or holds anything else. A
    // number written as 2.0 (as JavaScript writes every number) is the whole number 2.
    std::optional<int64_t> integer(const std::string& key) const;
    // The stored boolean, or nothing when the key is absent or holds anything else.
    std::optional<bool> boolean(const std::string& key) const;
    // The stored text, or nothing when the key is absent or holds anything else.
    std::optional<std::string> text(const std::string& key) const;

    // Stores `value` under `key`; false when that value was stored already, so that the caller
    // writes nothing.
    bool set(const std::string& key, nlohmann::json value);

    // The object as JSON text: on one line when `indent` is -1, else indented by that many
    // spaces. Text that is not UTF-8 is written with replacement characters.
    std::string dump(int indent) const;

private:
    mutable std::mutex lock_;
    nlohmann::json values_ = nlohmann::json::object();  // always an object
};
