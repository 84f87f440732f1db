/*
 * Keeps a file saved from a worker thread with two counters under one mutex: changed counts a
 * change and wakes the thread, run writes and records how many changes that write covered, and
 * flush waits for that record to catch up.
 */
#include "BackgroundWriter.h"

#include <cstdio>
#include <optional>
#include <system_error>

#include "AtomicFile.h"

BackgroundWriter::BackgroundWriter(std::filesystem::path file,
                                   std::function<std::string()> contents, std::string what)
    : file(std::move(file)), contents_(std::move(contents)), what_(std::move(what)) {}

BackgroundWriter::~BackgroundWriter() {
    flush();
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BackgroundWriter::changed() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ++changes_;
        // The thread is started lazily, inside the lock, so two first changes at once start only
        // one thread.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

void BackgroundWriter::flush() {
    std::unique_lock<std::mutex> hold(lock_);
    const uint64_t wanted = changes_;
    written_.wait(hold, [&] { return writtenChanges_ >= wanted; });
}

void BackgroundWriter::run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [&] { return stopping_ || changes_ > writtenChanges_; });
        if (changes_ == writtenChanges_) return;  // stopping, with nothing left to write
        // Changes counted after this snapshot (say 3, then a fourth during the write) leave
        // changes_ ahead, so the loop writes again.
        const uint64_t including = changes_;
        hold.unlock();

        const std::string text = contents_();
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        const std::optional<std::string> error = AtomicFile::write(file, text);

        hold.lock();
        if (error && !reported_) {
            std::fprintf(stderr, "vorlan: %s not saved: %s\n", what_.c_str(), error->c_str());
            reported_ = true;
        }
        // Recorded even when the write failed, so flush never waits forever on it.
        writtenChanges_ = including;
        written_.notify_all();
    }
}
