// The version resource: every field of a hand-made one (tests/data/vers, written by
// make-fixtures.py there), one malformed resource for every way one is refused, and the
// program's own, which must say the version the build read from the same source.

#include <gtest/gtest.h>

#include "Resources/VersionResource.h"
#include "TestFiles.h"

namespace {

std::vector<uint8_t> fixture(const std::string& name) {
    const auto bytes = readBytes(std::string(VORLAN_TEST_DATA) + "/vers/" + name + ".vers");
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

}  // namespace

TEST(VersionResource, ReadsEveryField) {
    const auto vers = VersionResource::parse(fixture("good"));
    ASSERT_TRUE(vers.ok()) << vers.error();
    VersionResource expected;
    expected.major = 12;
    expected.minor = 3;
    expected.bugFix = 4;
    expected.stage = 0x60;
    expected.prerelease = 7;
    expected.region = 0x0102;
    expected.shortVersion = "12.3.4b7";
    expected.longVersion = "12.3.4b7 \u00a9 the makers";
    EXPECT_EQ(vers.value(), expected);
}

TEST(VersionResource, RefusesEveryMalformedResource) {
    const std::pair<const char*, const char*> cases[] = {
        {"header-short", "version resource shorter than its header"},
        {"short-version-past-end", "short version string past end of data"},
        {"long-version-missing", "long version string missing"},
        {"long-version-past-end", "long version string past end of data"},
    };
    for (const auto& [name, message] : cases) {
        const auto vers = VersionResource::parse(fixture(name));
        ASSERT_FALSE(vers.ok()) << name;
        EXPECT_EQ(vers.error(), message) << name;
    }
    EXPECT_FALSE(VersionResource::parse({}).ok());
}

TEST(VersionResource, TheProgramsVersionIsTheOneTheBuildRead) {
    const auto vers = VersionResource::application();
    ASSERT_TRUE(vers.ok()) << vers.error();
    EXPECT_EQ(vers.value().shortVersion, VORLAN_VERSION);
    // The numbers of the binary-coded fields say the same version.
    const std::string numbers =
        std::to_string(vers.value().major) + "." + std::to_string(vers.value().minor);
    EXPECT_EQ(std::string(VORLAN_VERSION).rfind(numbers, 0), 0u) << numbers;
}
