// Whole-file replacement and its helpers: reading no more than a limit, removing the temporary
// files an interrupted write leaves behind, and moving a damaged file aside.

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

}  // namespace

TEST(AtomicFile, ReadStopsAtItsLimit) {
    TempDir dir;
    const fs::path file = dir.path / "f";
    writeFile(file, "0123456789");
    EXPECT_EQ(AtomicFile::read(file, 4), "0123");
    EXPECT_EQ(AtomicFile::read(file, 10), "0123456789");
    EXPECT_EQ(AtomicFile::read(file, 11), "0123456789");
    EXPECT_EQ(AtomicFile::read(dir.path / "missing", 11), std::nullopt);
}

TEST(AtomicFile, RemoveTemporariesTakesOnlyWhatAnInterruptedWriteLeaves) {
    TempDir dir;
    const fs::path file = dir.path / "High Scores.plist";
    const std::string names[] = {
        "High Scores.plist",         "High Scores.plist.Ab3xZ9",  // a temporary file
        "High Scores.plist.damaged", "High Scores.plist.Ab3x-9", "High Scores.plist.Ab3xZ",
        "High Scores.plist.Ab3xZ90", "settings.json.Ab3xZ9",     "High Scores.plistXAb3xZ9",
    };
    for (const std::string& name : names) writeFile(dir.path / name, "x");
    fs::create_directory(dir.path / "High Scores.plist.Qq1Qq1");  // not a file: kept
    AtomicFile::removeTemporaries(file);
    std::set<std::string> expected(std::begin(names), std::end(names));
    expected.erase("High Scores.plist.Ab3xZ9");
    expected.insert("High Scores.plist.Qq1Qq1");
    EXPECT_EQ(namesIn(dir.path), expected);
    // A folder that does not exist has nothing to remove.
    AtomicFile::removeTemporaries(dir.path / "none" / "settings.json");
}

TEST(AtomicFile, ADamagedFileIsMovedAsideReplacingAnOlderOneAndSaysWhere) {
    TempDir dir;
    const fs::path file = dir.path / "settings.json";
    writeFile(file, "new damage");
    writeFile(dir.path / "settings.json.damaged", "old damage");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(AtomicFile::setAside(file, "not valid JSON"));
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "vorlan: " + file.string() + ": not valid JSON; moved to " + file.string() + ".damaged\n");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readFile(dir.path / "settings.json.damaged"), "new damage");

    // Nothing to move: said so, and nothing changes.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(AtomicFile::setAside(file, "not valid JSON"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot move it aside"),
              std::string::npos);
    EXPECT_EQ(readFile(dir.path / "settings.json.damaged"), "new damage");
}
