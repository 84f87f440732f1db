#pragma once
// BoundedInput: reading a file from outside, and parsing JSON from outside, within limits the
// caller names. A damaged or hostile file must not exhaust the memory or the stack: a file
// larger than its limit is refused before it is read in, and JSON nested deeper than its limit
// is refused before it is parsed (the parser itself does not recurse, but copying, comparing
// and writing out a parsed value do, one level per level of nesting).
//
// Each reader keeps its own limits beside it, with the reason for the numbers: the script
// replay and the bot (LockstepScript), the desktop's settings and saved high scores.
//
// Both functions return an error value that says what is wrong ("larger than 65536 bytes",
// "nested deeper than 32 levels", "not valid JSON") and never throw.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Result.h"

struct BoundedInput {
    // The whole file at `path`, when it holds at most `maxBytes` bytes. A regular file's size is
    // checked before anything is read; anything else (a pipe, a device) is read up to one byte
    // past the limit. An error is the system's reason the file cannot be opened or read ("No such
    // file or directory", "Is a directory"), or "larger than N bytes".
    static Result<std::string> readFile(const std::string& path, int64_t maxBytes);

    // The deepest nesting of arrays and objects in the JSON text `text`, counting brackets
    // outside strings only, or an error as soon as it passes `maxDepth`. Brackets that do not
    // pair up are left to the parser to refuse.
    static Result<int64_t> jsonDepth(std::string_view text, int64_t maxDepth);

    // `text` parsed as JSON, once jsonDepth has found it nested no deeper than `maxDepth`.
    static Result<nlohmann::json> parseJSON(std::string_view text, int64_t maxDepth);
};
