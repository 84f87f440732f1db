/*
 * Writes a file by way of a temporary in the same folder, which is synced and then renamed over
 * the target, so a reader finds the old contents or the new but not a partial file. The Disk table
 * holds the four calls write uses (make a temporary, write, sync, rename) behind an atomic
 * pointer, which useDisk swaps. read loads a file up to a limit, removeTemporaries deletes
 * leftovers named as write names them, and setAside renames a damaged file out of the way with a
 * message.
 */
#include "AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string failure(const std::filesystem::path& path, int err) {
    return "cannot write " + path.string() + ": " + std::strerror(err);
}

ssize_t systemWrite(int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); }

// useDisk keeps only a pointer, so a replacement Disk must outlive every later write.
std::atomic<const AtomicFile::Disk*> disk{&AtomicFile::systemDisk};

}  // namespace

const AtomicFile::Disk AtomicFile::systemDisk{mkstemp, systemWrite, fsync, std::rename};

void AtomicFile::useDisk(const Disk& replacement) { disk.store(&replacement); }

std::optional<std::string> AtomicFile::write(const std::filesystem::path& path,
                                             std::string_view contents) {
    // The temporary file lives in the same folder, so the rename never crosses file systems.
    const Disk& calls = *disk.load();
    // mkstemp rewrites the trailing six X's in place, so the name is held in a writable buffer.
    // For example, "High Scores.plist.XXXXXX" becomes "High Scores.plist.a1B2c3".
    std::string pattern = path.string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = calls.makeTemporary(name.data());
    if (fd < 0) return failure(path, errno);

    int err = 0;
    size_t done = 0;
    // A short write continues from where it stopped, and EINTR retries. Any other error ends the
    // loop, and the later steps are skipped.
    while (done < contents.size()) {
        const ssize_t n = calls.write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // mkstemp makes the file readable by its owner only; settings and scores are not secrets.
    if (err == 0 && fchmod(fd, 0644) != 0) err = errno;
    if (err == 0 && calls.sync(fd) != 0) err = errno;
    // close runs even after an error, so the descriptor is always released; its error counts only
    // when there was none before.
    if (close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && calls.rename(name.data(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        // On any failure the temporary is deleted and the target is left untouched.
        unlink(name.data());
        return failure(path, err);
    }

    // The rename itself is only durable once the folder's entry is on the disk.
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // Errors opening or syncing the folder are ignored, since the new file is already in place by
    // then.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return std::nullopt;
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[65536];
    // Reads in chunks of at most 64 KiB until the limit or the end of the file. A longer file is
    // cut at `limit` bytes rather than refused.
    while (text.size() < limit && in) {
        in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, limit - text.size())));
        text.append(buffer, static_cast<size_t>(in.gcount()));
    }
    // The end of the file sets only failbit, so only a real read error returns nothing; a file
    // that cannot be opened also returns nothing.
    if (in.bad()) return std::nullopt;
    return text;
}

void AtomicFile::removeTemporaries(const std::filesystem::path& path) {
    // The names write makes: the file's own name, a dot and mkstemp's six letters or digits.
    const std::string prefix = path.filename().string() + ".";
    std::error_code error;
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The name must be exactly the prefix plus six characters, all of them letters or digits.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const bool temporary =
            std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                        [](char c) { return std::isalnum(uint8_t(c)); });
        std::error_code ignored;
        // Only regular files are removed, and their errors are ignored; the loop stops at the
        // first directory error.
        if (temporary && it->is_regular_file(ignored)) std::filesystem::remove(it->path(), ignored);
    }
}

bool AtomicFile::setAside(const std::filesystem::path& path, const std::string& reason) {
    // The ".damaged" name is fixed, so a later setAside of the same file renames over an earlier
    // damaged copy.
    const std::filesystem::path damaged = path.string() + ".damaged";
    if (std::rename(path.c_str(), damaged.c_str()) != 0) {
        std::fprintf(stderr, "vorlan: %s: %s; cannot move it aside: %s\n", path.c_str(),
                     reason.c_str(), std::strerror(errno));
        return false;
    }
    std::fprintf(stderr, "vorlan: %s: %s; moved to %s\n", path.c_str(), reason.c_str(),
                 damaged.c_str());
    return true;
}
