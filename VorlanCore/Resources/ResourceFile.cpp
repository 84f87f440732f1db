/*
 * Parses resource-fork images into a two-level map of shared Resource objects. parse walks the
 * header, map, type list, reference lists, names and data in that order. It checks each read with
 * Bytes::contains first and returns a failure on the first fault. The image constructor reuses
 * parse and takes over its resources. find and count then answer look-ups from the built map
 * without touching the image again.
 */
#include "Resources/ResourceFile.h"

#include <cassert>
#include <utility>

#include "Bytes.h"

namespace {

using FileResult = Result<std::shared_ptr<ResourceFile>>;

// Byte counts of the fixed parts of the layout.
constexpr int64_t headerSize = 16;
// Sizes in bytes: the map header up to and including its two list offsets (16 + 4 + 2 + 2 + 2 +
// 2), one type entry, and one reference.
constexpr int64_t mapHeaderSize = 28;
constexpr int64_t typeEntrySize = 8;
constexpr int64_t referenceSize = 12;
// Sentinels in unsigned 16-bit fields: a reference with no name, and a types-minus-one value
// meaning zero types.
constexpr int64_t noName = 0xFFFF;
constexpr int64_t noTypes = 0xFFFF;

// Labels a resource in error messages, for example 'STR ' 128.
std::string describe(const std::string& type, int64_t id) {
    return "'" + type + "' " + std::to_string(id);
}

}  // namespace

// On a bad image the assertion fires in debug builds; without assertions the file is simply left
// empty.
ResourceFile::ResourceFile(const std::vector<uint8_t>& image) {
    FileResult parsed = parse(image);
    assert(parsed.ok() &&
           "ResourceFile(image) is for the program's own well-formed images; "
           "use ResourceFile::parse for anything else");
    if (parsed.ok()) resources = std::move(parsed.value()->resources);
}

FileResult ResourceFile::parse(const std::vector<uint8_t>& image) {
    const Bytes bytes(image);
    const int64_t size = bytes.count();
    if (!bytes.contains(0, headerSize)) return FileResult::failure("truncated header");

    // A data-area offset equal to the image size passes this length-0 check, but then any resource
    // fails its 4-byte length read below.
    const int64_t dataArea = bytes.s32(0);
    const int64_t map = bytes.s32(4);
    if (!bytes.contains(dataArea, 0)) return FileResult::failure("data area past end of image");
    if (!bytes.contains(map, mapHeaderSize))
        return FileResult::failure("resource map past end of image");

    // Both list offsets are unsigned and count from the map's start; the name list is not checked
    // here, because each name is bounds-checked when it is read.
    const int64_t typeList = map + bytes.u16(map + 24);
    const int64_t nameList = map + bytes.u16(map + 26);
    if (!bytes.contains(typeList, 2)) return FileResult::failure("type list past end of image");
    const int64_t typesMinusOne = bytes.u16(typeList);
    // The count is stored minus one, so 0 means one type and 0xFFFF means none; for example, 2
    // gives 3 types, which need 24 bytes after the count.
    const int64_t types = typesMinusOne == noTypes ? 0 : typesMinusOne + 1;
    if (!bytes.contains(typeList + 2, types * typeEntrySize)) {
        return FileResult::failure("type list past end of image");
    }

    auto file = std::make_shared<ResourceFile>();
    int64_t references = 0;  // over all types, against the image size
    int64_t dataBytes = 0;   // likewise
    for (int64_t t = 0; t < types; ++t) {
        const int64_t entry = typeList + 2 + t * typeEntrySize;
        const std::string type = bytes.macRoman(entry, 4);
        // Per-type counts are also stored minus one, with no sentinel, so each type has from 1 to
        // 65536 references.
        const int64_t count = bytes.u16(entry + 4) + 1;
        // Reference lists are offset from the type list's start, not from the map's.
        const int64_t referenceList = typeList + bytes.u16(entry + 6);
        if (!bytes.contains(referenceList, count * referenceSize)) {
            return FileResult::failure("reference list of '" + type + "' past end of image");
        }
        // Lists may overlap, so running totals are checked against the image size; a 1200-byte
        // image accepts at most 100 references in all.
        references += count;
        if (references * referenceSize > size) {
            return FileResult::failure("more references than the image can hold");
        }
        for (int64_t r = 0; r < count; ++r) {
            const int64_t reference = referenceList + r * referenceSize;
            const int64_t id = bytes.s16(reference);
            const int64_t nameOffset = bytes.u16(reference + 2);
            // The 3-byte data offset follows the attribute byte at reference + 4.
            const int64_t dataOffset = bytes.u24(reference + 5);

            std::optional<std::string> name;
            if (nameOffset != noName) {
                const int64_t at = nameList + nameOffset;
                // Checks the length byte first, then the name bytes it counts.
                if (!bytes.contains(at, 1) || !bytes.contains(at + 1, bytes.u8(at))) {
                    return FileResult::failure("name of " + describe(type, id) +
                                               " past end of image");
                }
                name = bytes.macRoman(at + 1, bytes.u8(at));
            }

            const int64_t at = dataArea + dataOffset;
            if (!bytes.contains(at, 4)) {
                return FileResult::failure("data length of " + describe(type, id) +
                                           " past end of image");
            }
            const int64_t length = bytes.s32(at);
            if (length < 0)
                return FileResult::failure("negative data length of " + describe(type, id));
            if (!bytes.contains(at + 4, length)) {
                return FileResult::failure("data of " + describe(type, id) + " past end of image");
            }
            // Several references may point at one data block, so the summed length keeps total
            // allocation within the image size.
            dataBytes += length;
            if (dataBytes > size)
                return FileResult::failure("more resource data than the image can hold");

            const auto begin = image.begin() + (at + 4);
            // Assigning into the map replaces any earlier resource with the same type and id.
            file->resources[type][id] = std::make_shared<Resource>(
                type, id, std::move(name), std::vector<uint8_t>(begin, begin + length));
        }
    }
    return file;
}

// Returns the shared object held in the map, so every caller gets the same Resource.
std::shared_ptr<Resource> ResourceFile::find(const std::string& type, int64_t id) const {
    const auto byType = resources.find(type);
    if (byType == resources.end()) return nullptr;
    const auto byId = byType->second.find(id);
    return byId == byType->second.end() ? nullptr : byId->second;
}

// A type with no entry counts as 0.
int64_t ResourceFile::count(const std::string& type) const {
    const auto byType = resources.find(type);
    return byType == resources.end() ? 0 : static_cast<int64_t>(byType->second.size());
}
