#pragma once
// One source text compiled by the resource compiler's module for its extension, for the tests of
// the source formats.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SourceFormat.h"

struct Compiled {
    std::vector<Resource> resources;  // the app image's, sorted by type and then id
    std::vector<std::string> errors;  // the diagnostics' messages, in order
    ImageSet images;                  // all of it, for the sounds image and the raw font records
};

// Compiles `text` as the source `name` (the path below assets/ that messages show; its extension
// picks the format). `path` is the file's full path, which a format that reads companion files
// goes by.
inline Compiled compileSource(const std::string& name, const std::filesystem::path& path,
                              const std::string& text) {
    Compiled c;
    Diagnostics diagnostics;
    const SourceFormat* format = formatFor(name);
    EXPECT_NE(format, nullptr) << name;
    if (format) format->compile(SourceFile{name, path, text}, c.images, diagnostics);
    c.resources = c.images.resources(Image::app);
    c.errors = diagnostics.messages;
    return c;
}
