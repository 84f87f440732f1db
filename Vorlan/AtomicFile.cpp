#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string failure(const std::filesystem::path& path, int err) {
    return "cannot write " + path.string() + ": " + std::strerror(err);
}

}  // namespace

std::optional<std::string> AtomicFile::write(const std::filesystem::path& path,
                                             std::string_view contents) {
    // The temporary file lives in the same folder, so the rename never crosses file systems.
    std::string pattern = path.string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return failure(path, errno);

    int err = 0;
    size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // mkstemp makes the file readable by its owner only; settings and scores are not secrets.
    if (err == 0 && fchmod(fd, 0644) != 0) err = errno;
    if (err == 0 && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && std::rename(name.data(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        unlink(name.data());
        return failure(path, err);
    }

    // The rename itself is only durable once the folder's entry is on the disk.
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return std::nullopt;
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}
