#pragma once
// VersionResource: the program's version as its 'vers' resource states it. The resource is the
// one place the version is written (assets/app/Metadata.fields); `vorlan --version`, the about
// box and the installed metadata all take it from there.
//
// The layout (7 bytes and two strings): major version (1 byte, binary-coded decimal), minor and
// bug-fix version (1 byte, a decimal digit in each half), development stage (1 byte: 0x20
// development, 0x40 alpha, 0x60 beta, 0x80 final), pre-release number (1 byte), region code
// (2 bytes, big-endian), then the short version string and the long version string, each a
// length byte followed by that many Mac OS Roman bytes.

#include <cstdint>
#include <span>
#include <string>

#include "Result.h"

struct VersionResource {
    int64_t major = 0;  // decoded from binary-coded decimal: 0x01 is 1, 0x12 is 12
    int64_t minor = 0;
    int64_t bugFix = 0;
    int64_t stage = 0;  // the stage byte as it stands
    int64_t prerelease = 0;
    int64_t region = 0;
    std::string shortVersion;  // UTF-8, e.g. "1.0"
    std::string longVersion;   // UTF-8, e.g. "1.0, made for Vorlan"

    bool operator==(const VersionResource&) const = default;

    // Reads the resource's bytes. Fails when they end before the short version's length byte
    // or inside either string; bytes after the long version are ignored, as the classic system
    // ignores them.
    static Result<VersionResource> parse(std::span<const uint8_t> data);

    // The 'vers' 1 resource of the image the program carries inside itself. Fails only when
    // that resource is missing or malformed, which the build's tests rule out.
    static Result<VersionResource> application();
};
