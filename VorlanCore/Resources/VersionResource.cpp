/*
 * Decodes a 'vers' resource's bytes into a VersionResource and fetches the program's own one.
 * parse copies the span into a Bytes reader. It reads the six fixed bytes, then two
 * length-prefixed strings, checking each length before reading.
 */
#include "Resources/VersionResource.h"

#include <vector>

#include "Bytes.h"
#include "Resources/OriginalResources.h"
#include "Resources/ResourceFile.h"

namespace {

// The fixed fields before the short version's length byte.
constexpr int64_t kHeaderSize = 6;

// Each half-byte is one decimal digit: 0x12 gives 1 * 10 + 2 = 12.
int64_t fromBCD(int64_t byte) { return (byte >> 4) * 10 + (byte & 15); }

}  // namespace

Result<VersionResource> VersionResource::parse(std::span<const uint8_t> data) {
    const Bytes in(std::vector<uint8_t>(data.begin(), data.end()));
    // Requires the six fixed bytes plus the short version's length byte.
    if (!in.contains(0, kHeaderSize + 1)) {
        return Result<VersionResource>::failure("version resource shorter than its header");
    }
    VersionResource vers;
    vers.major = fromBCD(in.u8(0));
    // The high half-byte is the minor version and the low half-byte the bug fix, so 0x23 gives 2
    // and 3; each is a single digit and needs no further decoding.
    vers.minor = in.u8(1) >> 4;
    vers.bugFix = in.u8(1) & 15;
    vers.stage = in.u8(2);
    vers.prerelease = in.u8(3);
    vers.region = in.u16(4);

    int64_t at = kHeaderSize;
    const int64_t shortLength = in.u8(at);
    if (!in.contains(at + 1, shortLength)) {
        return Result<VersionResource>::failure("short version string past end of data");
    }
    vers.shortVersion = in.macRoman(at + 1, shortLength);
    // For example, a short length of 3 puts the long version's length byte at 6 + 1 + 3 = 10.
    at += 1 + shortLength;
    if (!in.contains(at, 1)) {
        return Result<VersionResource>::failure("long version string missing");
    }
    const int64_t longLength = in.u8(at);
    if (!in.contains(at + 1, longLength)) {
        return Result<VersionResource>::failure("long version string past end of data");
    }
    vers.longVersion = in.macRoman(at + 1, longLength);
    return vers;
}

Result<VersionResource> VersionResource::application() {
    // Parses the whole application image again on every call, through the asserting constructor.
    const ResourceFile image(OriginalResources::app());
    const auto vers = image.find("vers", 1);
    if (!vers) return Result<VersionResource>::failure("no version resource in the program");
    return parse(vers->data);
}
