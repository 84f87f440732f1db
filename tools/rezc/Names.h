#pragma once
// Names: what the labels in the sources say. A label is a word "@name" written on the line that
// defines a thing (a shape, a sound, a resource, a record, a field); it gives that thing's number
// a name in a group, and it never changes a compiled byte. The compiler gathers the names of
// every source into one NameTable and writes them out as a C++ header, one namespace a group,
// so that the game addresses its content by names that come from the same lines as the data.
//
// The rules, checked as the names arrive:
//   - a name is a lowerCamelCase C++ identifier that is not a keyword ("crystal", "shot2");
//   - a name stands for one value in its group: giving it again with another value is an error;
//   - a value has the names of one line: several labels on one line are names for the same
//     thing, and another line may repeat one of them, but a new name for a value that another
//     line has already named is an error.
// Every error names the file and line of the label and of the one it conflicts with.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Diagnostics.h"

// Whether a word of a source line is a label: it starts with "@".
inline bool isLabel(std::string_view word) { return !word.empty() && word.front() == '@'; }

// What is wrong with a label word ("@name"); absent when it is well formed.
std::optional<std::string> labelProblem(std::string_view word);

// Whether `group` is a well-formed group name: an UpperCamelCase C++ identifier ("ShapeId").
bool isGroupName(std::string_view group);

// One name of a group, as the header declares it.
struct NameEntry {
    std::string name;
    int64_t value = 0;
    std::string comment;  // the comment of the line that gave the name; may be empty
};

class NameTable {
public:
    // Records that `name` (a label without its "@") stands for `value` in `group`, given at
    // `file`:`line` with that line's comment. Breaking one of the rules above is reported at
    // `file`:`line` and leaves the table as it was.
    void add(const std::string& group, const std::string& name, int64_t value,
             const std::string& comment, const std::string& file, int64_t line,
             Diagnostics& diagnostics);

    // Sets the sentence that introduces a group in the header; the first one set stays.
    void describe(const std::string& group, const std::string& description);

    // The groups by name; each group's names sorted by value, then by name.
    std::vector<std::string> groups() const;
    std::vector<NameEntry> entries(const std::string& group) const;
    std::string description(const std::string& group) const;

private:
    struct Named {
        int64_t value = 0;
        std::string comment, origin;
    };
    struct Group {
        std::string description;
        std::map<std::string, Named> byName;
        std::map<int64_t, std::pair<std::string, std::string>>
            byValue;  // value -> (origin, first name)
    };
    std::map<std::string, Group> groups_;
};

// The C++ header that declares every name of `names`: a comment saying it is generated, then
// one namespace per group in the order of groups(), each name an `inline constexpr int64_t`
// with its line's comment. The same table always gives the same text.
std::string namesHeader(const NameTable& names);
