/*
 * Formats each error as "file:line: message" and appends it to the list.
 */
#include "Diagnostics.h"

void Diagnostics::error(const std::string& file, int64_t line, const std::string& message) {
    std::string where = file.empty() ? "rezc" : file;
    // A line of 0 or less adds no number; an empty file gives "rezc: message".
    if (line > 0) where += ":" + std::to_string(line);
    messages.push_back(where + ": " + message);
}
