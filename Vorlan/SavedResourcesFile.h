#pragma once
// SavedResourcesFile: the format of "High Scores.plist", where the desktop application keeps the
// resources the game saves (the high-score tables and their date) between runs: a property list
// holding an array of dictionaries with the keys "type" (string), "id" (integer) and "data"
// (data). Written as XML; read as XML or binary.
//
// Reading it is a parser of outside bytes (anyone can edit the file), so it is held to a size and
// a nesting limit before the property-list reader sees it. Nothing here needs the window system:
// the application host (AppHost) saves and loads through it, and the fuzz targets and the tests
// of damaged files call it directly.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Result.h"
#include "Toolbox/MacHost.h"

struct SavedResourcesFile {
    // Limits on the file, checked before it is parsed. The file holds the two high-score tables
    // and their date, a few kilobytes; 1 MiB leaves room for far more, while a larger file is not
    // one this program wrote. Its structure nests four elements deep in XML (plist, array, dict,
    // a value) and three objects deep in a binary list; 16 leaves room to spare and keeps the
    // property-list reader, which recurses once per level of a binary list, far from the end of
    // its stack. A binary list that shares its objects would be built out by the reader, one copy
    // per reference; 100,000 objects is far more than the tables need and a few megabytes of
    // memory.
    static constexpr size_t maxFileBytes = size_t{1} << 20;
    static constexpr int64_t maxDepth = 16;
    static constexpr int64_t maxObjects = 100000;

    // The resources in the property list `bytes`, in order; an element that is not a
    // dictionary with a string "type", an integer "id" and data "data" is skipped and the rest
    // still load. An error says why the whole list is unusable: past a limit above, not a
    // property list, or a root that is not an array.
    static Result<std::vector<SavedResource>> parse(std::string_view bytes);

    // The resources saved in `file`, in file order. A missing, empty or unreadable file gives
    // none. So does a damaged one (see parse), which is first moved aside to "<file>.damaged",
    // replacing an older one, so that the scores in it are not lost by the next save; one line
    // on standard error says where it went.
    static std::vector<SavedResource> load(const std::filesystem::path& file);

    // `resources` as an XML property list; parse gives them back.
    static std::string propertyList(const std::vector<SavedResource>& resources);
};
