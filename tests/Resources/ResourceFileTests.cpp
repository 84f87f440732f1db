// The resource-fork parser: the program's own images, the hand-made images of tests/data/rsrc
// (written by make-fixtures.py there, independently of the resource compiler), and one
// malformed image for every way an image is refused.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Resources/OriginalResources.h"
#include "Resources/ResourceFile.h"

namespace {

// Reads a fixture whole. A missing file fails the EXPECT_TRUE but still returns an empty vector,
// so the later parse fails on no bytes and the test does not crash.
std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(VORLAN_TEST_DATA) + "/rsrc/" + name + ".rsrc", std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Parses and expects success. On failure it reports the error text and returns a
// default-constructed ResourceFile, so the test goes on with an empty file instead of reading a
// missing value.
std::shared_ptr<ResourceFile> parsed(const std::vector<uint8_t>& image) {
    auto result = ResourceFile::parse(image);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
    return result.ok() ? result.value() : std::make_shared<ResourceFile>();
}

TEST(ResourceFile, ParsesTheApplicationImage) {
    const auto file = parsed(OriginalResources::app());
    // Counts per four-character type, matched exactly, so the trailing space of "STR " is part of
    // the key.
    const std::pair<const char*, int64_t> counts[] = {
        {"WPRM", 40}, {"NAST", 1}, {"GLOB", 1}, {"TASK", 2}, {"MscC", 1}, {"CENT", 16},
        {"HIGH", 2},  {"DATE", 1}, {"STR ", 3}, {"SIZE", 1}, {"ZMBR", 1}, {"vers", 1},
    };
    for (const auto& [type, count] : counts) EXPECT_EQ(file->count(type), count) << type;
    EXPECT_EQ(file->count("STR"), 0) << "the space of \"STR \" is part of the type";

    // Ids are read as signed 16-bit values. The stored 0xFFFF therefore comes back as -1, and a
    // lookup by 65535 finds nothing.
    ASSERT_NE(file->find("SIZE", -1), nullptr) << "id 0xFFFF is -1";
    EXPECT_EQ(file->find("SIZE", 65535), nullptr);
    // Every id from 1 to 40 is present, and the count above is 40, so the WPRM ids are exactly 1
    // to 40.
    for (int64_t id = 1; id <= 40; ++id) EXPECT_NE(file->find("WPRM", id), nullptr) << id;

    ASSERT_NE(file->find("HIGH", 1), nullptr);
    EXPECT_EQ(file->find("HIGH", 1)->name, "All-Time High Scores");
    ASSERT_NE(file->find("WPRM", 1), nullptr);
    EXPECT_FALSE(file->find("WPRM", 1)->name.has_value()) << "no name is absent, not empty";
}

TEST(ResourceFile, ParsesTheSoundImage) {
    // Until sampled sounds are authored the sound image holds no resources, and must still be a
    // well-formed image for openSoundFile.
    EXPECT_TRUE(ResourceFile::parse(OriginalResources::sounds()).ok());
}

TEST(ResourceFile, ReadsEveryFieldOfAHandMadeImage) {
    const auto file = parsed(fixture("small"));
    // resources is keyed by type first, so its size of 2 counts types, while count gives the
    // resources within one type.
    ASSERT_EQ(file->resources.size(), 2u);
    EXPECT_EQ(file->count("STR "), 1);
    EXPECT_EQ(file->count("TEST"), 2);

    const auto str = file->find("STR ", 128);
    ASSERT_NE(str, nullptr);
    EXPECT_EQ(str->type, "STR ");
    EXPECT_EQ(str->id, 128);
    EXPECT_EQ(str->name, "Caf\u00E9") << "names are Mac OS Roman";
    // Data comes back as the stored bytes, uninterpreted: here a leading length byte 5 followed by
    // "hello".
    EXPECT_EQ(str->data, (std::vector<uint8_t>{5, 'h', 'e', 'l', 'l', 'o'}));

    const auto one = file->find("TEST", 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->name, std::string()) << "an empty name is present";
    EXPECT_EQ(one->data, (std::vector<uint8_t>{'a', 'b', 'c'}));

    const auto minusOne = file->find("TEST", -1);
    ASSERT_NE(minusOne, nullptr);
    EXPECT_FALSE(minusOne->name.has_value());
    // A resource may hold zero bytes of data.
    EXPECT_TRUE(minusOne->data.empty());

    // An absent id within a present type and an absent type both give null.
    EXPECT_EQ(file->find("TEST", 2), nullptr);
    EXPECT_EQ(file->find("NONE", 1), nullptr);
}

TEST(ResourceFile, ReadsAnImageWithoutResourcesAsEmpty) {
    EXPECT_TRUE(parsed(fixture("empty"))->resources.empty()) << "type count 0xFFFF means none";
}

// The fixture has two references with the same type and id. Only the later one survives, so the
// count stays 1 and the data is "new".
TEST(ResourceFile, LetsALaterReferenceReplaceAnEarlierOne) {
    const auto file = parsed(fixture("duplicate"));
    EXPECT_EQ(file->count("TEST"), 1);
    ASSERT_NE(file->find("TEST", 5), nullptr);
    EXPECT_EQ(file->find("TEST", 5)->data, (std::vector<uint8_t>{'n', 'e', 'w'}));
}

TEST(ResourceFile, BuildsTheProgramsOwnImagesDirectly) {
    // Constructing straight from bytes gives the same contents as parse, here both TEST resources.
    const ResourceFile file(fixture("small"));
    EXPECT_EQ(file.count("TEST"), 2);
}

TEST(ResourceFile, RefusesEveryMalformedImage) {
    // Each fixture is paired with a fragment of its expected error, matched as a substring. Two
    // pairs of fixtures share a message: both type-list cases report the type list, and both name
    // cases report the name.
    const std::pair<const char*, const char*> cases[] = {
        {"truncated-header", "truncated header"},
        {"data-area-past-end", "data area past end"},
        {"map-past-end", "resource map past end"},
        {"type-list-past-end", "type list past end"},
        {"type-entries-past-end", "type list past end"},
        {"reference-past-end", "reference list of 'STR ' past end"},
        {"name-past-end", "name of 'STR ' 128 past end"},
        {"name-length-past-end", "name of 'STR ' 128 past end"},
        {"length-past-end", "data length of 'STR ' 128 past end"},
        {"data-past-end", "data of 'STR ' 128 past end"},
        {"negative-length", "negative data length of 'STR ' 128"},
        {"overlapping-references", "more references than the image can hold"},
        {"overlapping-data", "more resource data than the image can hold"},
    };
    for (const auto& [name, message] : cases) {
        const auto result = ResourceFile::parse(fixture(name));
        // An accepted image is reported and skipped, because result.error() is only read when
        // parsing failed.
        if (result.ok()) {
            ADD_FAILURE() << name << " was accepted";
            continue;
        }
        EXPECT_NE(result.error().find(message), std::string::npos)
            << name << ": " << result.error();
    }
    EXPECT_FALSE(ResourceFile::parse({}).ok()) << "no bytes at all";
}

}  // namespace
