#pragma once
// ImageSet: what the resource compiler builds from assets/ — the resources of the two
// resource-fork images, the bytes of the two raw font records, and the names the sources'
// labels give (Names.h), which become the generated header. Format modules add to it; the
// compiler then writes it out.
//
// The insertion order does not matter: each image keeps its resources sorted by type code and
// id, so the same sources always give the same bytes.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Diagnostics.h"
#include "Names.h"
#include "Resources/Resource.h"

enum class Image { app, sounds };

// The raw font records, in the order the compiler writes them.
inline const std::vector<std::string> fontRecordNames = {"chicago12", "geneva9"};

class ImageSet {
public:
    // Adds a resource to an image. A second resource with the same type and id in the same
    // image is an error reported at `file`:`line`, naming where the first came from; the first
    // stays. Returns whether the resource was added.
    bool add(Image image, Resource resource, const std::string& file, int64_t line,
             Diagnostics& diagnostics);

    // Sets one of the raw font records (a name of `fontRecordNames`); setting one twice, or an
    // unknown name, is an error.
    bool setFontRecord(const std::string& name, std::vector<uint8_t> bytes, const std::string& file,
                       int64_t line, Diagnostics& diagnostics);

    // The resources of an image, sorted by type and then id.
    std::vector<Resource> resources(Image image) const;

    // The bytes of a raw font record; empty when no source set it.
    std::vector<uint8_t> fontRecord(const std::string& name) const;

    // The names given by the labels of every source compiled into this set. They are kept
    // apart from the resources: no name changes a byte of an image.
    NameTable& names() { return names_; }
    const NameTable& names() const { return names_; }

private:
    struct Entry {
        Resource resource;
        std::string origin;  // "file:line", for the duplicate message
    };
    std::map<std::pair<std::string, int64_t>, Entry> app_, sounds_;
    std::map<std::string, Entry> fonts_;
    NameTable names_;
};
