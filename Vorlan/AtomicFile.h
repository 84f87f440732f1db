#pragma once
// AtomicFile: replaces a file's contents so that a reader, or the next start after a crash or a
// power cut, sees either the whole old file or the whole new one. The desktop application keeps
// its settings and the saved high scores this way.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

struct AtomicFile {
    // The system calls a write goes through. Each has the signature and the errno convention of
    // the call it stands for (mkstemp, write, fsync, rename). Tests put calls that fail in their
    // place to see what a full or read-only disk does to the program.
    struct Disk {
        int (*makeTemporary)(char* pattern);
        ssize_t (*write)(int fd, const void* bytes, size_t count);
        int (*sync)(int fd);
        int (*rename)(const char* from, const char* to);
    };
    // The system's own calls.
    static const Disk systemDisk;
    // Makes every later write go through `disk`, which must outlive its use; systemDisk puts
    // the system's calls back. Called while no write is under way (a test calls it before it
    // starts anything that saves, and after that has ended).
    static void useDisk(const Disk& disk);

    // Writes `contents` to a temporary file beside `path`, flushes it to the disk, renames it over
    // `path` and flushes the folder. The folder must exist. Returns nothing on success, or what
    // failed ("cannot write /x/settings.json: No space left on device"); on failure the old file
    // is left as it was and no temporary file remains. Never throws.
    static std::optional<std::string> write(const std::filesystem::path& path,
                                            std::string_view contents);

    // The file's first `limit` bytes (the whole file when it is no longer), or nothing when it
    // cannot be opened or read. A reader with a size limit asks for one byte more than it
    // accepts, so that it can tell a file past its limit without reading all of it.
    static std::optional<std::string> read(const std::filesystem::path& path, size_t limit);

    // Removes the temporary files that write leaves beside `path` when the process ends in the
    // middle of a write ("High Scores.plist.Ab3xZ9"). Called at start-up, before the file is
    // first written.
    static void removeTemporaries(const std::filesystem::path& path);

    // Moves a damaged file out of the way, to `path` + ".damaged" (replacing an older one), so
    // that what it holds is not lost when the file is next written, and says so in one line on
    // standard error: "vorlan: <path>: <reason>; moved to <path>.damaged". Returns whether the
    // file was moved.
    static bool setAside(const std::filesystem::path& path, const std::string& reason);
};
