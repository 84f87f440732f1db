#pragma once
// Files for tests: a folder of the running test's own, a fresh folder per use, and whole-file
// reads and writes.
//
// testDir(): a folder of the running test's own under the system's temporary folder, made on
// first use and ending with '/'. CTest runs tests in parallel, so tests that write files (and
// the program they start) must never share a name with another test. The folders are removed
// when the test program ends.
//
// TempDir: a new, empty folder for each object (a fixture that is made several times in one
// test gets a clean one every time), removed with the object.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace testfiles_detail {
struct Made {
    std::set<std::filesystem::path> folders;
    ~Made() {
        std::error_code ignored;
        for (const auto& f : folders) std::filesystem::remove_all(f, ignored);
    }
};
inline Made made;
}  // namespace testfiles_detail

inline std::string testDir() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vorlan-tests" /
                                      (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    testfiles_detail::made.folders.insert(dir);
    return dir.string() + "/";
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlan-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// The whole file at `path`; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same as bytes.
inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// Replaces the file at `path` with `text`.
inline void writeFile(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Writes `text` to the file `name` in the test's own folder and returns the file's path.
inline std::string writeTestFile(const std::string& name, std::string_view text) {
    const std::string path = testDir() + name;
    writeFile(path, text);
    return path;
}
