#pragma once
// SavedResource: one resource the game hands to its host for keeping between runs (the
// high-score tables and their date). The desktop keeps them in a property list file, the
// browser in local storage; both merge a save into what they hold by the same rule.

#include <cstdint>
#include <string>
#include <vector>

struct SavedResource {
    std::string type;  // four characters, e.g. "HIGH"
    int64_t id = 0;
    std::vector<uint8_t> data;

    // The kept list after a save of `list`: the entries of `old`, in order, whose (type, id)
    // matches no entry of `list`, then all of `list` in order. The newest copy wins.
    static std::vector<SavedResource> merged(const std::vector<SavedResource>& old,
                                             const std::vector<SavedResource>& list);
};
