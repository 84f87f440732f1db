#pragma once
// ResourceFile: one resource-fork image, parsed whole into resources keyed by type and then id.
//
// The image layout (all integers big-endian):
//   header at 0      data-area offset (4), map offset (4), data length (4), map length (4)
//   data area        per resource: a 4-byte signed length, then that many bytes
//   map              16-byte header copy, 4 + 2 + 2 reserved/attributes, then the type-list
//                    offset (2, unsigned) and the name-list offset (2, unsigned), both from the
//                    map's start
//   type list        types minus one (2; 0xFFFF means no types), then 8 bytes per type: the
//                    code (4, Mac OS Roman), resources minus one (2), offset of its reference
//                    list from the type list's start (2)
//   reference list   12 bytes per resource: id (2, signed), name offset from the name list's
//                    start (2; 0xFFFF = no name), attributes (1), data offset from the data
//                    area's start (3), reserved (4)
//   name list        per name: a length byte, then that many Mac OS Roman bytes
// The attributes and reserved fields are ignored. A later reference with the same type and id
// replaces an earlier one.
//
// `parse` checks every read against the image and reports the first fault as a ParseError. It
// also refuses images that describe more references or more resource data than their own size
// could hold (only possible when lists overlap), so a hostile image cannot make the parser
// build an unbounded number of resources.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Resources/Resource.h"
#include "Result.h"

class ResourceFile {
public:
    // type -> id -> resource. The maps are ordered, which gives a stable iteration order;
    // callers must not read any meaning into it.
    std::map<std::string, std::map<int64_t, std::shared_ptr<Resource>>> resources;

    // An empty file, holding no resources.
    ResourceFile() = default;

    // Parses an image that is known to be well formed: the images the program carries inside
    // itself. Passing anything else is the caller's mistake; use `parse` for outside bytes.
    explicit ResourceFile(const std::vector<uint8_t>& image);

    static Result<std::shared_ptr<ResourceFile>> parse(const std::vector<uint8_t>& image);

    // The resource of that type and id in this file, or null.
    std::shared_ptr<Resource> find(const std::string& type, int64_t id) const;

    // The number of resources of that type in this file.
    int64_t count(const std::string& type) const;
};
