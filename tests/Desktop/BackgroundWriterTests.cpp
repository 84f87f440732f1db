// The writer that keeps a file up to date from a thread of its own: a change returns without
// waiting for the write, changes made during a write are gathered into one more write, flush
// waits for the last change, and the destructor flushes.

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "BackgroundWriter.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

// The contents a writer writes, with a gate that can hold the writer inside `contents` until
// the test opens it: the test knows a write is under way without timing anything.
struct GatedContents {
    std::mutex lock;
    std::condition_variable changed;
    std::string value;
    int calls = 0;
    bool held = false;  // the gate is closed
    bool inside = false;

    std::string operator()() {
        std::unique_lock<std::mutex> hold(lock);
        ++calls;
        inside = true;
        changed.notify_all();
        changed.wait(hold, [&] { return !held; });
        inside = false;
        return value;
    }
    void set(const std::string& v) {
        std::lock_guard<std::mutex> hold(lock);
        value = v;
    }
    void close() {
        std::lock_guard<std::mutex> hold(lock);
        held = true;
    }
    void open() {
        {
            std::lock_guard<std::mutex> hold(lock);
            held = false;
        }
        changed.notify_all();
    }
    void waitUntilInside() {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return inside; });
    }
};

}  // namespace

TEST(BackgroundWriter, ChangesDoNotWaitForTheWriteAndTheLastOneReachesTheFile) {
    TempDir dir;
    const fs::path file = dir.path / "made" / "settings.json";  // the folder is created
    GatedContents contents;
    BackgroundWriter writer(
        file, [&] { return contents(); }, "settings");

    contents.close();
    contents.set("1");
    writer.changed();
    contents.waitUntilInside();  // the first write is under way, held at the gate
    // These return although the writer is stuck: the calling thread never waits for it.
    for (int i = 2; i <= 5; ++i) {
        contents.set(std::to_string(i));
        writer.changed();
    }
    contents.open();
    writer.flush();
    EXPECT_EQ(readFile(file), "5");
    EXPECT_EQ(contents.calls, 2) << "the changes made during a write go into one more write";
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1)
        << "no temporary file is left";
}

TEST(BackgroundWriter, TheDestructorPutsTheLastChangeOnTheDisk) {
    TempDir dir;
    const fs::path file = dir.path / "settings.json";
    std::string value;
    {
        BackgroundWriter writer(
            file, [&] { return value; }, "settings");
        for (int i = 0; i < 100; ++i) {
            value = std::to_string(i);
            writer.changed();
            writer.flush();
        }
        value = "last";
        writer.changed();
    }
    EXPECT_EQ(readFile(file), "last");
    // A writer that never saw a change writes nothing.
    {
        BackgroundWriter idle(
            dir.path / "idle.json", [] { return std::string("x"); }, "idle");
    }
    EXPECT_FALSE(fs::exists(dir.path / "idle.json"));
}

TEST(BackgroundWriter, AFailedWriteIsReportedOnceAndFlushStillReturns) {
    TempDir dir;
    writeFile(dir.path / "blocker", "a file where the folder should be");
    BackgroundWriter writer(
        dir.path / "blocker" / "settings.json", [] { return std::string("x"); }, "settings");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        writer.changed();
        writer.flush();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("vorlan: settings not saved: cannot write ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}
