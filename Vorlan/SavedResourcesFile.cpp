#include "SavedResourcesFile.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include <plist/plist.h>

#include "AtomicFile.h"
#include "PlistBounds.h"

namespace {

// Owns a parsed property list for the length of one load.
struct PlistHolder {
    plist_t node = nullptr;
    ~PlistHolder() {
        if (node) plist_free(node);
    }
};

std::optional<SavedResource> savedResource(plist_t entry) {
    if (plist_get_node_type(entry) != PLIST_DICT) return std::nullopt;
    plist_t type = plist_dict_get_item(entry, "type");
    plist_t id = plist_dict_get_item(entry, "id");
    plist_t data = plist_dict_get_item(entry, "data");
    if (!type || plist_get_node_type(type) != PLIST_STRING) return std::nullopt;
    if (!id || plist_get_node_type(id) != PLIST_UINT) return std::nullopt;
    if (!data || plist_get_node_type(data) != PLIST_DATA) return std::nullopt;

    // The string is read with its length: the library's own copy asserts (and so ends the
    // program) when a damaged file puts a NUL byte inside a string. A type with a NUL in it is
    // none this program writes, so its entry is skipped like any other of the wrong shape.
    SavedResource resource;
    uint64_t typeLength = 0;
    const char* text = plist_get_string_ptr(type, &typeLength);
    if (!text) return std::nullopt;
    resource.type.assign(text, typeLength);
    if (resource.type.find('\0') != std::string::npos) return std::nullopt;

    // Property-list integers are signed; this library keeps them as their 64-bit pattern.
    uint64_t bits = 0;
    plist_get_uint_val(id, &bits);
    resource.id = static_cast<int64_t>(bits);

    char* bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(data, &bytes, &length);
    if (bytes) {
        resource.data.assign(reinterpret_cast<const uint8_t*>(bytes),
                             reinterpret_cast<const uint8_t*>(bytes) + length);
        std::free(bytes);
    }
    return resource;
}

}  // namespace

Result<std::vector<SavedResource>> SavedResourcesFile::parse(std::string_view bytes) {
    using R = Result<std::vector<SavedResource>>;
    if (bytes.size() > maxFileBytes)
        return R::failure("larger than " + std::to_string(maxFileBytes) + " bytes");
    auto bounds = PlistBounds::measure(bytes, maxDepth, maxObjects);
    if (!bounds.ok()) return R::failure(bounds.error());
    PlistHolder root;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root.node);
    if (!root.node) return R::failure("not a property list");
    if (plist_get_node_type(root.node) != PLIST_ARRAY) return R::failure("not a list of resources");

    std::vector<SavedResource> resources;
    const uint32_t count = plist_array_get_size(root.node);
    for (uint32_t i = 0; i < count; ++i) {
        if (auto resource = savedResource(plist_array_get_item(root.node, i)))
            resources.push_back(std::move(*resource));
    }
    return resources;
}

std::vector<SavedResource> SavedResourcesFile::load(const std::filesystem::path& file) {
    const std::optional<std::string> text = AtomicFile::read(file, maxFileBytes + 1);
    if (!text || text->empty()) return {};
    auto parsed = parse(*text);
    if (!parsed.ok()) {
        AtomicFile::setAside(file, parsed.error());
        return {};
    }
    return std::move(parsed).value();
}

std::string SavedResourcesFile::propertyList(const std::vector<SavedResource>& resources) {
    PlistHolder root;
    root.node = plist_new_array();
    for (const SavedResource& r : resources) {
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "type", plist_new_string(r.type.c_str()));
        plist_dict_set_item(entry, "id", plist_new_uint(static_cast<uint64_t>(r.id)));
        plist_dict_set_item(
            entry, "data",
            plist_new_data(reinterpret_cast<const char*>(r.data.data()), r.data.size()));
        plist_array_append_item(root.node, entry);
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.node, &xml, &length);
    if (!xml) return {};
    std::string text(xml, length);
    plist_to_xml_free(xml);
    return text;
}
