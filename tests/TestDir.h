#pragma once
// testDir(): a folder of the running test's own under the system's temporary folder, made on
// first use and ending with '/'. CTest runs tests in parallel, so tests that write files (and
// the program they start) must never share a name with another test. The folders are removed
// when the test program ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

namespace testdir_detail {
struct Made {
    std::set<std::filesystem::path> folders;
    ~Made() {
        std::error_code ignored;
        for (const auto& f : folders) std::filesystem::remove_all(f, ignored);
    }
};
inline Made made;
}  // namespace testdir_detail

inline std::string testDir() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vorlan-tests" /
                                      (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    testdir_detail::made.folders.insert(dir);
    return dir.string() + "/";
}
