/*
 * Reads outside input within caller-given limits. readFile loads a file through a descriptor that
 * closes itself, refusing a regular file by its size and anything else once the bytes read pass
 * the limit. parseJSON runs jsonDepth's bracket count first and only then hands the text to the
 * parser.
 */
#include "BoundedInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both the size check before reading and the check inside the read loop use this text, so the two
// failures read alike.
std::string tooLarge(int64_t maxBytes) {
    return "larger than " + std::to_string(maxBytes) + " bytes";
}

// Closes the descriptor on every way out of readFile.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

Result<std::string> BoundedInput::readFile(const std::string& path, int64_t maxBytes) {
    // The descriptor is wrapped as soon as it is opened, so its destructor closes it on each early
    // return below. A failed open leaves fd negative, and nothing is closed.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return Result<std::string>::failure(std::strerror(errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return Result<std::string>::failure(std::strerror(errno));
    if (S_ISREG(info.st_mode) && info.st_size > maxBytes)
        return Result<std::string>::failure(tooLarge(maxBytes));

    std::string text;
    if (S_ISREG(info.st_mode)) text.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            // A read interrupted by a signal is retried rather than reported as a failure.
            if (errno == EINTR) continue;
            return Result<std::string>::failure(std::strerror(errno));
        }
        if (n == 0) break;
        // A file that grows while it is read, or a pipe, stops one chunk past the limit.
        if (static_cast<int64_t>(text.size()) + n > maxBytes)
            return Result<std::string>::failure(tooLarge(maxBytes));
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

Result<int64_t> BoundedInput::jsonDepth(std::string_view text, int64_t maxDepth) {
    int64_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // Inside a string a backslash shields the next character. In ["\"]"] the escaped quote
            // does not close the string, so the inner ] is skipped and the depth stays 1.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return Result<int64_t>::failure("nested deeper than " + std::to_string(maxDepth) +
                                                " levels");
            deepest = std::max(deepest, depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

Result<nlohmann::json> BoundedInput::parseJSON(std::string_view text, int64_t maxDepth) {
    auto depth = jsonDepth(text, maxDepth);
    if (!depth.ok()) return Result<nlohmann::json>::failure(depth.error());
    nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return Result<nlohmann::json>::failure("not valid JSON");
    return value;
}
