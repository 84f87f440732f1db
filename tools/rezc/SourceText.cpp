/*
 * Implements the shared text helpers with string_view slices of the caller's text, so the views
 * that trim and words return live only as long as that text; only splitStatement copies into owned
 * strings.
 */
#include "SourceText.h"

#include <charconv>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

void forEachLine(std::string_view text,
                 const std::function<void(std::string_view, int64_t)>& line) {
    int64_t number = 0;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        line(text.substr(start, end - start), ++number);
        start = end + 1;
    }
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> list;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i])) ++i;
        const size_t start = i;
        while (i < s.size() && !isSpace(s[i])) ++i;
        if (i > start) list.push_back(s.substr(start, i - start));
    }
    return list;
}

std::optional<int64_t> integer(std::string_view text) {
    int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects a partial parse such as "12x" and any overflow; from_chars takes a leading minus but
    // no plus sign or spaces.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

bool splitStatement(std::string_view line, std::vector<LineToken>& tokens, std::string* comment) {
    if (comment) comment->clear();
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (isSpace(c)) {
            ++i;
        } else if (c == ';') {
            // Everything after the semicolon is comment, quotes included; a semicolon inside
            // quotes never gets here, because the quoted loop reads it as text.
            if (comment) *comment = std::string(trim(line.substr(i + 1)));
            break;
        } else if (c == '"') {
            LineToken token{"", true};
            // An unclosed quote returns false at once, dropping the half-read token. A backslash
            // before any character other than a quote or a backslash is kept as text.
            for (++i;; ++i) {
                if (i == line.size()) return false;
                if (line[i] == '"') break;
                if (line[i] == '\\' && i + 1 < line.size() &&
                    (line[i + 1] == '"' || line[i + 1] == '\\'))
                    ++i;
                token.text.push_back(line[i]);
            }
            ++i;
            tokens.push_back(std::move(token));
        } else {
            const size_t start = i;
            while (i < line.size() && !isSpace(line[i]) && line[i] != ';' && line[i] != '"') ++i;
            tokens.push_back({std::string(line.substr(start, i - start)), false});
        }
    }
    return true;
}
