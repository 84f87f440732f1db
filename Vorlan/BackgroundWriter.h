#pragma once
// BackgroundWriter: keeps one file up to date from a thread of its own, so that whoever changes
// what the file holds never waits for the disk. A write replaces the file atomically
// (AtomicFile: a temporary file, flushed, renamed over the old one), so the file on the disk is
// always a whole one. Changes made while a write is under way are gathered into the next write,
// and each write takes the contents as they are when it starts: the last change always reaches
// the disk, earlier ones may be skipped.
//
// Threads: changed and flush may be called from any thread. The writer's thread calls
// `contents`, which must therefore take whatever lock guards what it reads; no lock of the
// writer is held while it runs. The thread starts with the first change and is stopped, after a
// last flush, by the destructor.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class BackgroundWriter {
public:
    // `file` is the file kept up to date (its folder is created when missing); `contents` gives
    // the text to write; `what` names the file in the one line on standard error that reports
    // the first failed write ("vorlan: settings not saved: ...").
    BackgroundWriter(std::filesystem::path file, std::function<std::string()> contents,
                     std::string what);
    // Flushes, then ends the writer's thread.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // The contents have changed: a write follows soon. Returns at once.
    void changed();
    // Returns once every change made before the call has been written (or its write has
    // failed). Called before the program ends.
    void flush();

    const std::filesystem::path file;

private:
    void run();

    const std::function<std::string()> contents_;
    const std::string what_;
    std::mutex lock_;                  // guards everything below
    std::condition_variable wake_;     // a change, or the end
    std::condition_variable written_;  // a write has finished
    uint64_t changes_ = 0;             // changes made so far
    uint64_t writtenChanges_ = 0;      // changes the last finished write included
    bool stopping_ = false;
    bool reported_ = false;
    std::thread thread_;
};
