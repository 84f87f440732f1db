// Feeds arbitrary bytes to the resource-fork parser. Whatever the input, parsing must return
// either a file or an error without reading out of bounds; a parsed file is walked completely so
// that every resource it claims to hold is really there.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Resources/ResourceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> image(data, data + size);
    const auto result = ResourceFile::parse(image);
    if (!result.ok()) return 0;
    size_t total = 0;
    for (const auto& [type, ids] : result.value()->resources) {
        for (const auto& [id, resource] : ids) {
            if (!resource || resource->type != type || resource->id != id) __builtin_trap();
            total += resource->data.size();
        }
    }
    // The parser promises that no image yields more resource data than its own size.
    if (total > size) __builtin_trap();
    return 0;
}
