// The settings file: where it lives, reading it tolerantly, writing it through atomically and
// in order when several threads change it.

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <unistd.h>

#include "Settings.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Parses with exceptions turned off, so a file that is not valid JSON gives a discarded value
// instead of throwing, and a check such as is_object() then fails the test.
nlohmann::json readJSON(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace

// Settings::defaultPath takes the lookup function as a parameter, and here it answers from each
// case's map. XDG_CONFIG_HOME is used only when it is set, non-empty and absolute. Otherwise HOME
// is used, and when HOME is absent too the home directory from the password database is used.
TEST(Settings, DefaultPathFollowsXDGThenHome) {
    // The password-database home gives the expected path for the last case, where both variables
    // are absent.
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const std::string userHome = pw->pw_dir;
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/Vorlan/settings.json"},
        {nullptr, "/home/u", "/home/u/.config/Vorlan/settings.json"},
        {"", "/home/u", "/home/u/.config/Vorlan/settings.json"},
        {"relative/cfg", "/home/u", "/home/u/.config/Vorlan/settings.json"},
        {nullptr, nullptr, userHome + "/.config/Vorlan/settings.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A nullptr value in the map is found and returned as nullptr, which reads the same as a
        // variable that is not set.
        const std::map<std::string, const char*> env = {{"XDG_CONFIG_HOME", c.xdg},
                                                        {"HOME", c.home}};
        const auto getenv = [&](const char* name) -> const char* {
            const auto it = env.find(name);
            return it == env.end() ? nullptr : it->second;
        };
        EXPECT_EQ(Settings::defaultPath(getenv), fs::path(c.expected));
    }
}

// Each text must read as holding no values. The cases are an empty file, a cut-off object, an
// array, null, bytes that are not valid UTF-8, values of the wrong JSON type, a non-whole float, a
// null value, and an integer past the int64 range.
TEST(Settings, DamagedOrWrongTypedFilesFallBackToDefaults) {
    const std::string files[] = {
        "",
        "{",
        "[1, 2]",
        "null",
        "\xff\xfe{}",
        R"({"Zoom": "2", "Color": 1, "OriginalGateSound": "yes"})",
        R"({"Zoom": 1.5, "Color": null})",
        R"({"Zoom": 18446744073709551615})",
    };
    for (const std::string& text : files) {
        SCOPED_TRACE(text);
        TempDir dir;
        writeFile(dir.path / "settings.json", text);
        Settings settings(dir.path / "settings.json");
        // Every key reads as nullopt, whether the whole file failed to parse or only its value had
        // the wrong type.
        EXPECT_EQ(settings.integer("Zoom"), std::nullopt);
        EXPECT_EQ(settings.boolean("Color"), std::nullopt);
        EXPECT_EQ(settings.boolean("OriginalGateSound"), std::nullopt);
        // A later change rewrites the file as a proper object.
        settings.setInteger("Zoom", 1);
        settings.flush();
        const nlohmann::json stored = readJSON(dir.path / "settings.json");
        ASSERT_TRUE(stored.is_object());
        EXPECT_EQ(stored["Zoom"], 1);
        // A fresh Settings reads the rewritten file, so the value survives a reload and not only
        // the in-memory copy.
        EXPECT_EQ(Settings(dir.path / "settings.json").integer("Zoom"), 1);
    }
}

TEST(Settings, ValuesSurviveARestartAndUnknownKeysAreKept) {
    TempDir dir;
    const fs::path file =
        dir.path / "deeper" / "Vorlan" / "settings.json";  // folders made on write
    {
        Settings settings(file);
        EXPECT_EQ(settings.integer("Zoom"), std::nullopt);
        settings.setInteger("Zoom", 2);
        settings.setBoolean("Color", false);
        settings.setInteger("SpeakerVolume", 3);
    }
    // The file is edited between the two sessions, adding a key the game never sets and a whole
    // number stored as 4.0.
    nlohmann::json stored = readJSON(file);
    stored["SomethingElse"] = "kept";
    stored["Whole"] = 4.0;
    writeFile(file, stored.dump());

    Settings again(file);
    EXPECT_EQ(again.integer("Zoom"), 2);
    EXPECT_EQ(again.boolean("Color"), false);
    EXPECT_EQ(again.integer("SpeakerVolume"), 3);
    EXPECT_EQ(again.integer("Whole"), 4);  // a whole number written as a float still counts
    // After this rewrite "SomethingElse" is still on disk, so writing merges into what was read
    // rather than keeping only the keys that were set.
    again.setBoolean("OriginalGateSound", true);
    again.flush();
    EXPECT_EQ(readJSON(file)["SomethingElse"], "kept");
    EXPECT_EQ(readJSON(file)["OriginalGateSound"], true);
}

// A read of one type returns nullopt for a value of another type, and a set of one type replaces a
// value of another.
TEST(Settings, AKeyHoldsANumberOrATextAndEachReadSeesOnlyItsOwnType) {
    // "Zoom" holds a whole number or the text "fullscreen", and a file of either kind reads back.
    TempDir dir;
    const fs::path file = dir.path / "settings.json";
    {
        Settings settings(file);
        settings.setText("Zoom", "fullscreen");
        EXPECT_EQ(settings.text("Zoom"), "fullscreen");
        EXPECT_EQ(settings.integer("Zoom"), std::nullopt);
    }
    EXPECT_EQ(readJSON(file)["Zoom"], "fullscreen");
    Settings again(file);
    EXPECT_EQ(again.text("Zoom"), "fullscreen");
    again.setInteger("Zoom", 3);
    EXPECT_EQ(again.text("Zoom"), std::nullopt);
    EXPECT_EQ(again.integer("Zoom"), 3);
    EXPECT_EQ(again.text("Absent"), std::nullopt);
}

TEST(Settings, WritingAnUnchangedValueDoesNotTouchTheFile) {
    TempDir dir;
    const fs::path file = dir.path / "settings.json";
    Settings settings(file);
    settings.setInteger("Zoom", 2);
    settings.flush();
    // The file is removed behind the object's back. Setting the same value again then flushes
    // nothing, which shows an unchanged set does not mark the settings as changed.
    fs::remove(file);
    settings.setInteger("Zoom", 2);
    settings.flush();
    EXPECT_FALSE(fs::exists(file));
    settings.setInteger("Zoom", 1);
    settings.flush();
    EXPECT_TRUE(fs::exists(file));
    // A boolean is not the same value as the integer 1.
    settings.setBoolean("Zoom", true);
    settings.flush();
    EXPECT_EQ(readJSON(file)["Zoom"], true);
}

// Two threads each set their own key 40 times. After the joins and a flush both final values must
// be on disk, with no lost update.
TEST(Settings, ConcurrentWritersLeaveEveryLastValueInTheFile) {
    TempDir dir;
    const fs::path file = dir.path / "settings.json";
    Settings settings(file);
    constexpr int rounds = 40;
    std::thread a([&] {
        for (int i = 1; i <= rounds; ++i) settings.setInteger("SpeakerVolume", i);
    });
    std::thread b([&] {
        for (int i = 1; i <= rounds; ++i) settings.setInteger("Zoom", 100 + i);
    });
    a.join();
    b.join();
    settings.flush();
    const nlohmann::json stored = readJSON(file);
    EXPECT_EQ(stored["SpeakerVolume"], rounds);
    EXPECT_EQ(stored["Zoom"], 100 + rounds);
    // Only settings.json remains, so no temporary file from the concurrent writes is left in the
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// The size limit is checked before depth: 100000 bracket pairs exceed 65536 bytes, while 30000
// pairs stay under it and fail on depth. The enclosing object counts as a level, so an object
// holding seven nested arrays is eight levels and passes, and eight arrays fail.
TEST(Settings, ADamagedFileIsMovedAsideWholeAndCountsAsEmpty) {
    auto nested = [](size_t levels) {
        return "{\"Zoom\": 1, \"Mine\": " + std::string(levels, '[') + std::string(levels, ']') +
               "}";
    };
    const std::string large = R"({"Zoom": 1, "Note": ")" + std::string(70000, 'x') + "\"}";
    struct Case {
        std::string text;
        // A nullptr reason means the file is left where it is and nothing is printed.
        const char* reason;  // nullptr: kept in place
    };
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[1, 2]", "not a JSON object"},
        {"null", "not a JSON object"},
        {nested(100000), "larger than 65536 bytes"},
        {nested(30000), "nested deeper than 8 levels"},
        {R"({"Zoom": 1, "Mine": [[[[[[[[1]]]]]]]]})", "nested deeper than 8 levels"},
        {large, "larger than 65536 bytes"},
        {"", nullptr},                                         // empty: nothing to keep
        {R"({"Zoom": 1, "Mine": [[[[[[[1]]]]]]]})", nullptr},  // eight levels: within the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        TempDir dir;
        const fs::path file = dir.path / "settings.json";
        const fs::path damaged = dir.path / "settings.json.damaged";
        writeFile(file, c.text);
        // An older .damaged file is present beforehand, and a newly moved file replaces it.
        writeFile(damaged, "an older damaged file");
        // Standard error is captured so the one-line message can be compared exactly.
        testing::internal::CaptureStderr();
        Settings settings(file);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.reason) {
            EXPECT_EQ(err, "vorlan: " + file.string() + ": " + c.reason + "; moved to " +
                               damaged.string() + "\n");
            EXPECT_FALSE(fs::exists(file));
            EXPECT_EQ(readFile(damaged), c.text) << "kept byte for byte";
            EXPECT_EQ(settings.integer("Zoom"), std::nullopt);
        } else {
            // An empty file is not moved aside and prints nothing. It simply reads as empty.
            EXPECT_EQ(err, "");
            EXPECT_EQ(readFile(file), c.text);
            EXPECT_EQ(readFile(damaged), "an older damaged file");
        }
        // The next change writes a small, proper file.
        settings.setInteger("Zoom", 2);
        settings.flush();
        EXPECT_EQ(readJSON(file)["Zoom"], 2);
        // The rewritten file stays small, so none of the moved-aside contents are carried into it.
        EXPECT_LT(fs::file_size(file), 200u);
    }
}

// A sibling file with an extra suffix holding partial JSON is deleted by the constructor, and the
// real file still reads normally.
TEST(Settings, ATemporaryFileLeftByAnInterruptedWriteIsRemovedAtStart) {
    TempDir dir;
    const fs::path file = dir.path / "settings.json";
    writeFile(file, R"({"Zoom": 1})");
    writeFile(dir.path / "settings.json.q8Rt2M", R"({"Zoo)");
    Settings settings(file);
    EXPECT_EQ(settings.integer("Zoom"), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}
