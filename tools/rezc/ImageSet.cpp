/*
 * Keeps each image's resources in a map keyed by (type, id) and the raw font records in a map
 * keyed by name. Each stored entry carries the "file:line" it came from, so a later duplicate can
 * be refused with an error that cites the first. Reads come back in map order, so the output never
 * depends on the order of adds.
 */
#include "ImageSet.h"

#include <algorithm>

namespace {
std::string origin(const std::string& file, int64_t line) {
    return file + ":" + std::to_string(line);
}
}  // namespace

bool ImageSet::add(Image image, Resource resource, const std::string& file, int64_t line,
                   Diagnostics& diagnostics) {
    // Any image other than Image::app goes to sounds_.
    auto& table = image == Image::app ? app_ : sounds_;
    const auto key = std::make_pair(resource.type, resource.id);
    const auto existing = table.find(key);
    if (existing != table.end()) {
        diagnostics.error(file, line,
                          "resource '" + resource.type + "' " + std::to_string(resource.id) +
                              " is already defined at " + existing->second.origin);
        return false;
    }
    table.emplace(key, Entry{std::move(resource), origin(file, line)});
    return true;
}

bool ImageSet::setFontRecord(const std::string& name, std::vector<uint8_t> bytes,
                             const std::string& file, int64_t line, Diagnostics& diagnostics) {
    // The name is checked against the known records before the duplicate check, so an unknown name
    // is never stored.
    if (std::find(fontRecordNames.begin(), fontRecordNames.end(), name) == fontRecordNames.end()) {
        diagnostics.error(file, line, "unknown font record '" + name + "'");
        return false;
    }
    const auto existing = fonts_.find(name);
    if (existing != fonts_.end()) {
        diagnostics.error(
            file, line, "font record '" + name + "' is already set at " + existing->second.origin);
        return false;
    }
    // The bytes ride in a Resource with an empty type and id 0 only to reuse Entry; fontRecord
    // reads back just its data.
    fonts_.emplace(name,
                   Entry{Resource("", 0, std::nullopt, std::move(bytes)), origin(file, line)});
    return true;
}

std::vector<Resource> ImageSet::resources(Image image) const {
    const auto& table = image == Image::app ? app_ : sounds_;
    std::vector<Resource> list;
    // Map order sorts by type string, then id: ("CENT", 3), ("PICT", 1), ("PICT", 2).
    for (const auto& [key, entry] : table) list.push_back(entry.resource);
    return list;
}

std::vector<uint8_t> ImageSet::fontRecord(const std::string& name) const {
    const auto found = fonts_.find(name);
    // An unset name and a record set to no bytes both give an empty vector.
    return found == fonts_.end() ? std::vector<uint8_t>{} : found->second.resource.data;
}
