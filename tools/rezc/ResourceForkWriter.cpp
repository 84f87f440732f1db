/*
 * Builds a classic resource-fork image from a list of resources in two passes. The first pass
 * checks each resource's type code, id and name, and groups the resources in a map keyed by the
 * four code bytes and then by id, refusing duplicates. The second pass walks that order, appending
 * each resource's length-prefixed data to the output while filling the reference and name lists in
 * separate buffers. The 16-byte header is then written over the zeroed start of the image and
 * copied again at the start of the map, followed by the map fields, the type list, the references
 * and the names.
 */
#include "ResourceForkWriter.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "Bytes.h"
#include "Truncate.h"

namespace {

using Image = Result<std::vector<uint8_t>>;

// Big-endian, high byte first; put32 writes two such halves, so 0x01020304 becomes 01 02 03 04.
void put16(std::vector<uint8_t>& out, int64_t value) {
    out.push_back(static_cast<uint8_t>(u8(value >> 8)));
    out.push_back(static_cast<uint8_t>(u8(value)));
}

void put32(std::vector<uint8_t>& out, int64_t value) {
    put16(out, u16(value >> 16));
    put16(out, u16(value));
}

std::string describe(const Resource& r) { return "'" + r.type + "' " + std::to_string(r.id); }

}  // namespace

Image writeResourceFork(const std::vector<Resource>& resources) {
    using Code = std::array<uint8_t, 4>;
    struct Entry {
        const Resource* resource;
        std::vector<uint8_t> name;  // Mac OS Roman; meaningful only when resource->name is set
    };
    // Ordered maps sort types by code bytes and ids ascending, so the same set of resources gives
    // the same bytes whatever order it arrives in.
    std::map<Code, std::map<int64_t, Entry>> byType;
    for (const Resource& r : resources) {
        const auto code = Bytes::encodeMacRoman(r.type);
        if (!code || code->size() != 4)
            return Image::failure("type code of " + describe(r) + " is not four characters");
        if (r.id < -32768 || r.id > 32767)
            return Image::failure("id of " + describe(r) + " is not a 16-bit value");
        Entry entry{&r, {}};
        if (r.name) {
            const auto name = Bytes::encodeMacRoman(*r.name);
            if (!name || name->size() > 255)
                return Image::failure("name of " + describe(r) + " cannot be written");
            entry.name = *name;
        }
        const Code key{(*code)[0], (*code)[1], (*code)[2], (*code)[3]};
        // The second member of emplace's result is false when this id already exists under this
        // type.
        if (!byType[key].emplace(r.id, std::move(entry)).second) {
            return Image::failure("resource " + describe(r) + " appears twice");
        }
    }

    std::vector<uint8_t> out(resourceForkDataStart, 0);
    std::vector<uint8_t> references, names;
    int64_t count = 0;
    for (const auto& [code, ids] : byType) count += static_cast<int64_t>(ids.size());
    const int64_t types = static_cast<int64_t>(byType.size());
    for (const auto& [code, ids] : byType) {
        for (const auto& [id, entry] : ids) {
            // Offsets count from the data start, so the first resource gets 0 and a following one
            // gets 4 plus the first resource's length.
            const int64_t dataOffset = static_cast<int64_t>(out.size()) - resourceForkDataStart;
            // The reference keeps this offset in three bytes, written below as one byte and then a
            // 16-bit half.
            if (dataOffset > 0xFFFFFF)
                return Image::failure("data area past 16 MiB at " + describe(*entry.resource));
            const int64_t length = static_cast<int64_t>(entry.resource->data.size());
            if (length > 0x7FFFFFFF)
                return Image::failure("data of " + describe(*entry.resource) + " too long");
            put32(out, length);
            out.insert(out.end(), entry.resource->data.begin(), entry.resource->data.end());

            put16(references, id);
            if (entry.resource->name) {
                // Name offsets are 16-bit and 0xFFFF marks "no name", so a name must start below
                // it.
                if (static_cast<int64_t>(names.size()) >= 0xFFFF)
                    return Image::failure("name list past 64 KiB");
                put16(references, static_cast<int64_t>(names.size()));
                names.push_back(static_cast<uint8_t>(entry.name.size()));
                names.insert(names.end(), entry.name.begin(), entry.name.end());
            } else {
                put16(references, 0xFFFF);
            }
            references.push_back(0);  // attributes
            references.push_back(static_cast<uint8_t>(u8(dataOffset >> 16)));
            put16(references, u16(dataOffset));
            put32(references, 0);  // reserved handle
        }
    }

    constexpr int64_t mapHeaderSize = 28;
    const int64_t typeListSize = 2 + 8 * types;
    // Each reference takes 12 bytes: id 2, name offset 2, attributes 1, data offset 3, handle 4.
    // With 2 types and 3 resources, this is 28 + 18 + 36 = 82.
    const int64_t nameListOffset = mapHeaderSize + typeListSize + 12 * count;
    if (nameListOffset > 0xFFFF) return Image::failure("resource map past 64 KiB");

    const int64_t dataLength = static_cast<int64_t>(out.size()) - resourceForkDataStart;
    const int64_t mapOffset = static_cast<int64_t>(out.size());
    const int64_t mapLength = nameListOffset + static_cast<int64_t>(names.size());

    std::vector<uint8_t> header;
    put32(header, resourceForkDataStart);
    put32(header, mapOffset);
    put32(header, dataLength);
    put32(header, mapLength);
    std::copy(header.begin(), header.end(), out.begin());

    out.insert(out.end(), header.begin(), header.end());
    put32(out, 0);               // next map
    put16(out, 0);               // file reference
    put16(out, 0);               // map attributes
    put16(out, mapHeaderSize);   // type list offset
    put16(out, nameListOffset);  // name list offset
    // The type count is stored minus one, so an empty set wraps to 0xFFFF.
    put16(out, types == 0 ? 0xFFFF : types - 1);
    // Reference-list offsets count from the type list, so the first list starts just past the
    // 2-byte count and the 8-byte type entries.
    int64_t referenceListOffset = typeListSize;
    for (const auto& [code, ids] : byType) {
        out.insert(out.end(), code.begin(), code.end());
        // As with the type count, the number of resources of a type is stored minus one.
        put16(out, static_cast<int64_t>(ids.size()) - 1);
        put16(out, referenceListOffset);
        referenceListOffset += 12 * static_cast<int64_t>(ids.size());
    }
    out.insert(out.end(), references.begin(), references.end());
    out.insert(out.end(), names.begin(), names.end());
    return out;
}
