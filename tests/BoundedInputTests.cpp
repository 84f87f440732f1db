// Reading outside files and JSON within limits: a file past its size limit is refused (a
// regular file before it is read, anything else as soon as it is past the limit), and JSON past
// its nesting limit is refused before it is parsed, brackets inside strings not counting.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "BoundedInput.h"
#include "TestFiles.h"

TEST(BoundedInput, JSONDepthCountsBracketsOutsideStringsAndStopsPastTheLimit) {
    struct Case {
        std::string text;
        int64_t depth;  // -1: refused at the limit of 3
    };
    const Case cases[] = {
        {"7", 0},
        {"{}", 1},
        {R"({"a":[{"b":[]}]})", -1},  // four levels
        {R"({"a":[{"b":1}]})", 3},
        {R"({"a":"[[[[{{{{"})", 1},
        {R"({"a":"\"[[[[","b":"\\"})", 1},  // escaped quotes do not end the string
        {R"({"a":"\\","b":[[[]]]})", -1},   // an escaped backslash does
        {"]]]]{}", 1},                      // stray closers are the parser's business
        {std::string(100000, '['), -1},
        {"[[[]][[]]]", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const auto depth = BoundedInput::jsonDepth(c.text, 3);
        if (c.depth < 0) {
            ASSERT_FALSE(depth.ok());
            EXPECT_EQ(depth.error(), "nested deeper than 3 levels");
        } else {
            ASSERT_TRUE(depth.ok()) << depth.error();
            EXPECT_EQ(depth.value(), c.depth);
        }
    }
}

TEST(BoundedInput, ParseJSONRefusesDeepOrBrokenTextWithAReason) {
    struct Case {
        std::string text;
        const char* error;  // nullptr: parses
    };
    const Case cases[] = {
        {R"({"a":[1,{"b":null}]})", nullptr},
        {std::string(200000, '[') + std::string(200000, ']'), "nested deeper than 32 levels"},
        {R"({"a":)", "not valid JSON"},
        {"\"\xff\"", "not valid JSON"},
        {"", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const auto parsed = BoundedInput::parseJSON(c.text, 32);
        if (!c.error) {
            ASSERT_TRUE(parsed.ok()) << parsed.error();
            EXPECT_EQ(parsed.value(), nlohmann::json::parse(c.text));
        } else {
            ASSERT_FALSE(parsed.ok());
            EXPECT_EQ(parsed.error(), c.error);
        }
    }
}

TEST(BoundedInput, ReadFileRefusesFilesPastTheLimitAndSaysWhyOthersCannotBeRead) {
    const std::string dir = testDir();
    struct Case {
        std::string path;
        const char* error;  // nullptr: read whole
    };
    const Case cases[] = {
        {writeTestFile("at-limit.txt", std::string(10, 'x')), nullptr},
        {writeTestFile("empty.txt", ""), nullptr},
        {writeTestFile("past-limit.txt", std::string(11, 'x')), "larger than 10 bytes"},
        {"/dev/zero", "larger than 10 bytes"},  // endless, and not a regular file
        {dir + "missing.txt", "No such file or directory"},
        {dir, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto text = BoundedInput::readFile(c.path, 10);
        if (!c.error) {
            ASSERT_TRUE(text.ok()) << text.error();
            EXPECT_EQ(text.value(), readFile(c.path));
        } else {
            ASSERT_FALSE(text.ok());
            EXPECT_EQ(text.error(), c.error);
        }
    }
}

TEST(BoundedInput, AHugeRegularFileIsRefusedFromItsSizeAlone) {
    // A sparse file of 64 GiB: reading it would take minutes, its size says enough.
    const std::string path = testDir() + "huge.json";
    writeFile(path, "");
    std::filesystem::resize_file(path, uintmax_t{1} << 36);
    const auto text = BoundedInput::readFile(path, 1 << 20);
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), "larger than 1048576 bytes");
}
