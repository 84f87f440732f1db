#include "Names.h"

#include <algorithm>
#include <sstream>

namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A letter of the first kind, then letters and digits: the identifiers names and groups use.
// Underscores are left out, so no name is one of the identifiers C++ reserves.
bool isCamelCase(std::string_view text, bool upperFirst) {
    if (text.empty() || !(upperFirst ? isUpper(text.front()) : isLower(text.front()))) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return isLower(c) || isUpper(c) || isDigit(c); });
}

// The C++ keywords a lowerCamelCase name could spell; a name must not be one of them, or the
// header would not compile.
bool isKeyword(std::string_view name) {
    static const char* const keywords[] = {
        "alignas",  "alignof",  "and",       "asm",       "auto",      "bitand",    "bitor",
        "bool",     "break",    "case",      "catch",     "char",      "class",     "compl",
        "concept",  "const",    "consteval", "constexpr", "constinit", "continue",  "decltype",
        "default",  "delete",   "do",        "double",    "else",      "enum",      "explicit",
        "export",   "extern",   "false",     "float",     "for",       "friend",    "goto",
        "if",       "inline",   "int",       "long",      "mutable",   "namespace", "new",
        "noexcept", "not",      "nullptr",   "operator",  "or",        "private",   "protected",
        "public",   "register", "requires",  "return",    "short",     "signed",    "sizeof",
        "static",   "struct",   "switch",    "template",  "this",      "throw",     "true",
        "try",      "typedef",  "typeid",    "typename",  "union",     "unsigned",  "using",
        "virtual",  "void",     "volatile",  "while",     "xor"};
    return std::find(std::begin(keywords), std::end(keywords), name) != std::end(keywords);
}

std::string origin(const std::string& file, int64_t line) {
    return file + ":" + std::to_string(line);
}

// A source comment as one header line: white space runs become one space, and a backslash at
// the end (which would join the next line to a // comment) is dropped.
std::string headerComment(std::string_view comment) {
    std::string out;
    for (char c : comment) {
        const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (space) {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\\')) out.pop_back();
    return out;
}

}  // namespace

std::optional<std::string> labelProblem(std::string_view word) {
    const std::string_view name = word.substr(1);
    if (name.empty()) return "a label needs a name after '@'";
    if (!isCamelCase(name, false)) {
        return "label '" + std::string(word) +
               "' is not a lowerCamelCase name (a small letter, then letters and digits)";
    }
    if (isKeyword(name)) return "label '" + std::string(word) + "' is a C++ keyword";
    return std::nullopt;
}

bool isGroupName(std::string_view group) { return isCamelCase(group, true); }

void NameTable::add(const std::string& group, const std::string& name, int64_t value,
                    const std::string& comment, const std::string& file, int64_t line,
                    Diagnostics& diagnostics) {
    Group& table = groups_[group];
    const std::string here = origin(file, line);
    const auto named = table.byName.find(name);
    if (named != table.byName.end()) {
        if (named->second.value != value) {
            diagnostics.error(file, line,
                              "'" + name + "' in " + group + " is " + std::to_string(value) +
                                  " here but " + std::to_string(named->second.value) + " at " +
                                  named->second.origin);
        } else if (named->second.comment.empty()) {
            named->second.comment = comment;
        }
        return;
    }
    const auto valued = table.byValue.find(value);
    if (valued != table.byValue.end() && valued->second.first != here) {
        diagnostics.error(file, line,
                          group + " " + std::to_string(value) + " is already named '" +
                              valued->second.second + "' at " + valued->second.first +
                              " (more names for one thing go on that line)");
        return;
    }
    table.byName.emplace(name, Named{value, comment, here});
    table.byValue.emplace(value, std::make_pair(here, name));
}

void NameTable::describe(const std::string& group, const std::string& description) {
    Group& table = groups_[group];
    if (table.description.empty()) table.description = description;
}

std::vector<std::string> NameTable::groups() const {
    std::vector<std::string> list;
    for (const auto& [group, table] : groups_) {
        if (!table.byName.empty()) list.push_back(group);
    }
    return list;
}

std::vector<NameEntry> NameTable::entries(const std::string& group) const {
    std::vector<NameEntry> list;
    const auto found = groups_.find(group);
    if (found == groups_.end()) return list;
    for (const auto& [name, named] : found->second.byName)
        list.push_back({name, named.value, named.comment});
    std::stable_sort(list.begin(), list.end(),
                     [](const NameEntry& a, const NameEntry& b) { return a.value < b.value; });
    return list;
}

std::string NameTable::description(const std::string& group) const {
    const auto found = groups_.find(group);
    return found == groups_.end() ? std::string() : found->second.description;
}

std::string namesHeader(const NameTable& names) {
    std::ostringstream out;
    out << "// Names for the numbers the game's content is addressed by: shape and sound ids, "
           "resource\n"
           "// ids, offsets and indexes into tables. Generated by rezc, the resource compiler, "
           "from the\n"
           "// labels in the sources under assets/ (assets/README.md, \"Labels\"). Do not edit it: "
           "change\n"
           "// the labels in the sources instead.\n\n"
           "#pragma once\n\n"
           "#include <cstdint>\n";
    for (const std::string& group : names.groups()) {
        out << "\n";
        const std::string description = headerComment(names.description(group));
        if (!description.empty()) out << "// " << group << ": " << description << "\n";
        out << "namespace " << group << " {\n";
        const std::vector<NameEntry> entries = names.entries(group);
        std::vector<std::string> declarations;
        size_t width = 0;
        for (const NameEntry& entry : entries) {
            declarations.push_back("inline constexpr int64_t " + entry.name + " = " +
                                   std::to_string(entry.value) + ";");
            width = std::max(width, declarations.back().size());
        }
        for (size_t k = 0; k < entries.size(); ++k) {
            const std::string comment = headerComment(entries[k].comment);
            out << declarations[k];
            if (!comment.empty())
                out << std::string(width - declarations[k].size() + 2, ' ') << "// " << comment;
            out << "\n";
        }
        out << "}  // namespace " << group << "\n";
    }
    return out.str();
}
