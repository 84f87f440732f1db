#pragma once
// Small text helpers the source formats share: splitting a source into numbered lines, trimming,
// splitting a line into words or into the tokens of a statement, and reading a decimal integer.
// White space is spaces, tabs and the carriage return of a file saved with CRLF line ends.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Calls `line(text, number)` for every line of `text`, numbered from 1, without its line feed.
// A text that ends with a line feed has a last, empty line.
void forEachLine(std::string_view text, const std::function<void(std::string_view, int64_t)>& line);

// `s` without white space at either end.
std::string_view trim(std::string_view s);

// The white-space-separated words of `s`.
std::vector<std::string_view> words(std::string_view s);

// A whole decimal integer with an optional minus sign, and nothing else; absent otherwise.
std::optional<int64_t> integer(std::string_view text);

// A word or a "quoted" text of a statement line.
struct LineToken {
    std::string text;  // a quoted text without its quotes and with its escapes read
    bool quoted = false;
};

// Splits a line of the statement sources (.picture, .sound) into words and "quoted" texts,
// dropping the comment from ";" to the end of the line; when `comment` is given, it is set to
// the comment's text (trimmed, empty when there is none). Inside quotes a backslash before " or
// before another backslash makes that character plain text. Returns false when a quote is not
// closed; `tokens` then holds the tokens before it.
bool splitStatement(std::string_view line, std::vector<LineToken>& tokens,
                    std::string* comment = nullptr);
