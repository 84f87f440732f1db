// The high-score list kept in the browser's local storage: what parses, what is refused with a
// reason, which elements are skipped, and that a save merges with the newest copy winning.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SavedResourceList.h"
#include "TestFiles.h"

namespace {

std::string fixture(const std::string& name) {
    return readFile(std::string(VORLAN_TEST_DATA) + "/web/" + name);
}

bool same(const std::vector<SavedResource>& a, const std::vector<SavedResource>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SavedResource& x, const SavedResource& y) {
                          return x.type == y.type && x.id == y.id && x.data == y.data;
                      });
}

}  // namespace

TEST(SavedResourceList, FormattedListsParseBackUnchanged) {
    const std::vector<std::vector<SavedResource>> cases = {
        {},
        {{"HIGH", 128, {0x00, 0x00, 0xC3, 0x50}}},
        {{"HIGH", 129, {}}, {"DATE", -7, {0xFF, 0x00, 0x7F}}, {"HIGH", 128, {0xAB}}},
    };
    for (const auto& list : cases) {
        const auto parsed = SavedResourceList::parse(SavedResourceList::format(list));
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_TRUE(same(parsed.value(), list)) << SavedResourceList::format(list);
    }
    EXPECT_EQ(SavedResourceList::format({{"HIGH", 128, {0x0A, 0xF0}}}),
              R"([{"data":"0af0","id":128,"type":"HIGH"}])");
}

TEST(SavedResourceList, DamagedTextIsRefusedWithAReason) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {fixture("saved-not-json.txt"), "not valid JSON"},
        {"", "not valid JSON"},
        {fixture("saved-not-array.json"), "not a JSON array"},
        {std::string(SavedResourceList::maxText + 1, ' '), "longer than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        const auto parsed = SavedResourceList::parse(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text.substr(0, 40);
        EXPECT_EQ(parsed.error(), c.error);
    }
}

TEST(SavedResourceList, ElementsOfTheWrongShapeAreSkippedAndTheRestLoad) {
    // Only the first and the last element are whole: a string type, a whole id within 64 bits
    // and data as an even number of hexadecimal digits (either case).
    const auto parsed = SavedResourceList::parse(fixture("saved-mixed-entries.json"));
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const std::vector<SavedResource> expected = {{"HIGH", 128, {0x00, 0x00, 0xC3, 0x50}},
                                                 {"DATE", -1, {0xA4, 0xF0, 0xFF, 0xEE}}};
    EXPECT_TRUE(same(parsed.value(), expected)) << SavedResourceList::format(parsed.value());
}

TEST(SavedResourceList, ASaveReplacesTheSameTypeAndIdAndKeepsTheRestInOrder) {
    const std::vector<SavedResource> old = {
        {"HIGH", 128, {1}}, {"DATE", 128, {2}}, {"HIGH", 129, {3}}};
    const std::vector<SavedResource> list = {{"HIGH", 129, {4}}, {"HIGH", 128, {5}}};
    const std::vector<SavedResource> expected = {
        {"DATE", 128, {2}}, {"HIGH", 129, {4}}, {"HIGH", 128, {5}}};
    EXPECT_TRUE(same(SavedResource::merged(old, list), expected));
    EXPECT_TRUE(same(SavedResource::merged({}, list), list));
    EXPECT_TRUE(same(SavedResource::merged(old, {}), old));
}
