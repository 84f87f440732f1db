// Fuzzes the reading of a version resource ('vers'). Whatever the bytes hold, reading gives a
// version or an error; a version's numbers come from their bytes (a binary-coded decimal major
// version, one digit each for the minor and bug-fix versions), and each string decodes to
// exactly as many characters as its length byte counts, from bytes inside the data.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "Resources/VersionResource.h"

namespace {

// Characters in UTF-8 text: every byte that does not continue a character.
size_t characters(const std::string& text) {
    size_t n = 0;
    for (const char c : text) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parsed = VersionResource::parse(std::span<const uint8_t>(data, size));
    const size_t shortEnd = size > 6 ? 7 + data[6] : 0;
    const bool whole = size > 6 && shortEnd < size && shortEnd + 1 + data[shortEnd] <= size;
    if (parsed.ok() != whole) abort();
    if (!parsed.ok()) return 0;
    const VersionResource& v = parsed.value();
    if (v.major != (data[0] >> 4) * 10 + (data[0] & 15)) abort();
    if (v.minor != data[1] >> 4 || v.bugFix != (data[1] & 15)) abort();
    if (v.stage != data[2] || v.prerelease != data[3] || v.region != (data[4] << 8 | data[5]))
        abort();
    if (characters(v.shortVersion) != data[6]) abort();
    if (characters(v.longVersion) != data[shortEnd]) abort();
    return 0;
}
