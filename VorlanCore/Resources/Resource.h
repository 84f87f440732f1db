#pragma once
// Resource: one resource of a resource-fork image. It is an identity object, always held as a
// std::shared_ptr: the manager hands out the same object on every look-up, so when the game edits
// a high-score table in place every holder sees the change. `type`, `id` and `name` never change
// after the resource is built; `data` may be replaced or edited (restored saved tables, the
// game's score tables).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Resource {
    std::string type;                 // the four-character type code, e.g. "WPRM", "STR "
    int64_t id = 0;                   // signed 16-bit in the image: 0xFFFF is -1
    std::optional<std::string> name;  // absent when the image gives none (not the same as "")
    std::vector<uint8_t> data;

    Resource() = default;
    Resource(std::string type, int64_t id, std::optional<std::string> name,
             std::vector<uint8_t> data)
        : type(std::move(type)), id(id), name(std::move(name)), data(std::move(data)) {}
};
