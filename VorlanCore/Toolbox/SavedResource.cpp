/*
 * Merges a save into a kept list: each old entry the save replaces is dropped, and the whole save
 * follows the survivors.
 */
#include "Toolbox/SavedResource.h"

#include <algorithm>

std::vector<SavedResource> SavedResource::merged(const std::vector<SavedResource>& old,
                                                 const std::vector<SavedResource>& list) {
    std::vector<SavedResource> result;
    for (const SavedResource& entry : old) {
        const bool replaced = std::any_of(list.begin(), list.end(), [&](const SavedResource& r) {
            return r.type == entry.type && r.id == entry.id;
        });
        if (!replaced) result.push_back(entry);
    }
    // Entries repeated within the save are all kept, in order.
    result.insert(result.end(), list.begin(), list.end());
    return result;
}
