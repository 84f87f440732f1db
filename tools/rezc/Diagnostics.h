#pragma once
// Diagnostics: the resource compiler's error list. Every format module reports problems here
// with the source file and line, carries on to find more, and the compiler writes no image when
// any error was reported. Messages read "app/WPRM.fields:12: word value 70000 out of range".

#include <cstdint>
#include <string>
#include <vector>

class Diagnostics {
public:
    // `line` is 1-based; 0 when the problem concerns the whole file or no file.
    void error(const std::string& file, int64_t line, const std::string& message);

    bool failed() const { return !messages.empty(); }

    std::vector<std::string> messages;
};
