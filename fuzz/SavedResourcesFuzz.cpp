// Fuzzes the reading of the saved high scores ("High Scores.plist", XML or binary property list)
// and their return into the game's resources. Whatever the bytes hold, reading gives a list or
// an error without an exception; a list written out again reads back the same; and once the
// list is restored into a resource manager holding the program's own image, every resource it
// names with bytes of the stored length holds the last such bytes, and every other resource is
// untouched.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Resources/ResourceManager.h"
#include "SavedResourcesFile.h"

namespace {

using Key = std::pair<std::string, int64_t>;

bool same(const std::vector<SavedResource>& a, const std::vector<SavedResource>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || a[i].id != b[i].id || a[i].data != b[i].data) return false;
    return true;
}

// The manager is built once (it parses the program's image) and every resource's bytes are
// kept, so that each input starts from the image as built and is checked against it.
ResourceManager& manager() {
    static ResourceManager resources;
    return resources;
}
const std::map<Key, std::vector<uint8_t>>& pristine() {
    static const auto copies = [] {
        std::map<Key, std::vector<uint8_t>> c;
        for (const auto& file : manager().files)
            for (const auto& [type, ids] : file->resources)
                for (const auto& [id, resource] : ids) {
                    const auto found = manager().get(type, id);
                    c.emplace(Key{type, id}, found->data);
                }
        return c;
    }();
    return copies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = SavedResourcesFile::parse(bytes);
    if (!parsed.ok()) return 0;
    const std::vector<SavedResource>& list = parsed.value();

    const auto again = SavedResourcesFile::parse(SavedResourcesFile::propertyList(list));
    if (!again.ok() || !same(again.value(), list)) abort();

    ResourceManager& resources = manager();
    const auto& original = pristine();
    // A saved copy replaces a resource only with bytes of the stored length; the last such
    // copy wins.
    std::map<Key, const std::vector<uint8_t>*> expected;
    for (const SavedResource& r : list) {
        resources.restore(r.type, r.id, r.data);
        const auto found = original.find({r.type, r.id});
        if (found != original.end() && found->second.size() == r.data.size())
            expected[{r.type, r.id}] = &r.data;
    }
    for (const auto& [key, before] : original) {
        const auto saved = expected.find(key);
        const auto& now = resources.get(key.first, key.second)->data;
        if (now != (saved != expected.end() ? *saved->second : before)) abort();
    }
    // Back to the image as built, for the next input.
    for (const auto& [key, saved] : expected)
        resources.get(key.first, key.second)->data = original.at(key);
    return 0;
}
