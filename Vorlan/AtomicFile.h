#pragma once
// AtomicFile: replaces a file's contents so that a reader, or the next start after a crash or a
// power cut, sees either the whole old file or the whole new one. The desktop application keeps
// its settings and the saved high scores this way.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct AtomicFile {
    // Writes `contents` to a temporary file beside `path`, flushes it to the disk, renames it over
    // `path` and flushes the folder. The folder must exist. Returns nothing on success, or what
    // failed ("cannot write /x/settings.json: No space left on device"); on failure the old file
    // is left as it was and no temporary file remains. Never throws.
    static std::optional<std::string> write(const std::filesystem::path& path,
                                            std::string_view contents);

    // The whole file, or nothing when it cannot be opened or read.
    static std::optional<std::string> read(const std::filesystem::path& path);
};
