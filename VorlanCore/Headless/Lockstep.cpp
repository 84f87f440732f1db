#include "Headless/Lockstep.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Game/Game.h"
#include "Headless/Bot.h"
#include "Headless/LockstepScript.h"
#include "Headless/ScriptHost.h"
#include "Toolbox/Toolbox.h"

namespace {

// Reports bad input or a failed write as "vorlan: <path>: <reason>"; the mode then returns
// status 2.
int fail(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "vorlan: %s: %s\n", path.c_str(), reason.c_str());
    return 2;
}

// Prints what the script's reader left aside as "vorlan: <path>: <line>" on stderr: the first
// kMaxWarnings lines and then how many more there were, so that a slip repeated in every event
// of a long script does not bury the rest. The run goes on with the defaults.
void warn(const std::string& path, const std::vector<std::string>& warnings) {
    constexpr size_t kMaxWarnings = 20;
    for (size_t i = 0; i < warnings.size() && i < kMaxWarnings; ++i)
        std::fprintf(stderr, "vorlan: %s: %s\n", path.c_str(), warnings[i].c_str());
    if (warnings.size() > kMaxWarnings)
        std::fprintf(stderr, "vorlan: %s: %zu more warnings not shown\n", path.c_str(),
                     warnings.size() - kMaxWarnings);
}

// The script in the file at `path`, with its defaults; `object`, when given, replaces what the
// file held once it has been read (the bot drops the events, unread). An error names what is
// wrong; a script that can run has its warnings printed.
Result<LockstepScript> readScript(const std::string& path, nlohmann::json* object = nullptr) {
    auto read = LockstepScript::readObject(path);
    if (!read.ok()) return Result<LockstepScript>::failure(read.error());
    nlohmann::json value = std::move(read).value();
    if (object) {
        value["events"] = nlohmann::json::array();
        *object = value;
    }
    auto script = LockstepScript::fromJSON(value);
    if (script.ok()) warn(path, script.value().warnings);
    return script;
}

// A game set up as a script asks: on the scripted host, its toolbox in the script's colour mode
// with time and input from the script's clock, and the high-score tables seeing the script's
// date. Both modes install the clock's callbacks before `run`; `stop` ends the game thread
// (ScriptHost::quit), so `run` returns once the tick limit is passed or the game quits.
struct ScriptedGame {
    std::shared_ptr<ScriptHost> host = std::make_shared<ScriptHost>();
    std::shared_ptr<Toolbox> toolbox;
    std::shared_ptr<LockstepClock> clock;
    std::shared_ptr<Game> game;

    explicit ScriptedGame(const LockstepScript& s) {
        toolbox = Toolbox::create(host, s.color);
        clock = std::make_shared<LockstepClock>(s.k, s.ticks, s.events);
        toolbox->lockstep = clock;
        game = std::make_shared<Game>(toolbox);
        game->setDateOverride(s.now);
    }

    // Runs the game on the host's game thread; returns when that thread has ended.
    void run() {
        host->run([game = game] { game->run(); });
    }
};

// The recording's output. The game thread gathers lines in one buffer; a writer thread puts
// the previous buffer into the file meanwhile, so on a machine with a second core the game
// does not wait for the kernel's copy of every megabyte. A failed write ends the game thread
// through `stopGame`; finish() then reports it.
class Recording {
public:
    Recording(std::FILE* file, std::string path, std::function<void()> stopGame)
        : file_(file), path_(std::move(path)), stopGame_(std::move(stopGame)) {
        buffer_.reserve(kFlushAt + 64 * 1024);
        writing_.reserve(kFlushAt + 64 * 1024);
        writer_ = std::thread([this] { writerMain(); });
    }

    // Called on the game thread at every announced tick.
    void line(int64_t tick, int64_t calls, const Game& game) {
        buffer_ += "{\"calls\":";
        number(calls);
        buffer_ += ",\"state\":";
        game.appendLockstepState(buffer_);
        buffer_ += ",\"tick\":";
        number(tick);
        buffer_ += "}\n";
        if (buffer_.size() >= kFlushAt) handOff();
    }

    // Writes what is buffered and closes the file, once the game thread has ended. Returns the
    // mode's status: 0, or 2 with a message when the bytes could not be written.
    int finish() {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !pending_; });
            if (error_ == 0 && !buffer_.empty()) {
                buffer_.swap(writing_);
                pending_ = true;
            }
            closing_ = true;
        }
        changed_.notify_all();
        writer_.join();
        if (error_ != 0) {
            std::fclose(file_);
            return fail(path_, std::strerror(error_));
        }
        if (std::fclose(file_) != 0) return fail(path_, std::strerror(errno));
        return 0;
    }

private:
    static constexpr size_t kFlushAt = 1 << 20;

    void number(int64_t v) {
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        (void)ec;
        buffer_.append(buf, end);
    }

    // Gives the filled buffer to the writer once it has finished the previous one, and stops
    // the run if that one could not be written.
    void handOff() {
        if (buffer_.empty()) return;
        bool failed = false;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !pending_; });
            failed = error_ != 0;
            if (!failed) {
                buffer_.swap(writing_);
                pending_ = true;
            }
        }
        if (failed) stopGame_();
        changed_.notify_all();
        buffer_.clear();
    }

    void writerMain() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return pending_ || closing_; });
            if (!pending_) return;
            // The game thread does not touch `writing_` while pending_ is set.
            lock.unlock();
            int error = 0;
            if (std::fwrite(writing_.data(), 1, writing_.size(), file_) != writing_.size())
                error = errno != 0 ? errno : EIO;
            lock.lock();
            if (error != 0 && error_ == 0) error_ = error;
            pending_ = false;
            changed_.notify_all();
        }
    }

    std::FILE* file_;
    std::string path_;
    std::function<void()> stopGame_;
    std::string buffer_;   // filled by the game thread
    std::string writing_;  // being written by the writer thread while pending_
    std::mutex mutex_;
    std::condition_variable changed_;
    bool pending_ = false;  // writing_ holds bytes for the writer
    bool closing_ = false;  // no more bytes will come
    int error_ = 0;         // the errno of the first failed write
    std::thread writer_;
};

}  // namespace

namespace Lockstep {

int run(const std::string& scriptPath, const std::string& outPath) {
    auto script = readScript(scriptPath);
    if (!script.ok()) return fail(scriptPath, script.error());
    const LockstepScript s = std::move(script).value();

    std::FILE* file = std::fopen(outPath.c_str(), "wb");
    if (!file) return fail(outPath, std::strerror(errno));

    ScriptedGame scripted(s);
    ScriptHost* host = scripted.host.get();
    Recording recording(file, outPath, [host] { host->quit(); });
    const Game* g = scripted.game.get();
    scripted.clock->onTick = [&recording, g](int64_t tick, int64_t calls) {
        recording.line(tick, calls, *g);
    };
    scripted.clock->stop = [host] { host->quit(); };
    scripted.run();
    return recording.finish();
}

// The bot's events on their way to the output. They are moved out of the clock's recording a
// batch at a time into an unnamed temporary file, as text, so that a run of any length holds
// only the last batch in memory; the output is put together from it at the end.
class EventSpool {
public:
    // Events gathered in the recording before they are moved to the file.
    static constexpr size_t batch = 4096;

    EventSpool() : file_(std::tmpfile(), &std::fclose) {
        if (!file_) error_ = std::string("cannot make a temporary file: ") + std::strerror(errno);
    }

    // Moves `recorded` into the file, leaving it empty.
    void take(std::vector<LockstepClock::Event>& recorded) {
        text_.clear();
        for (const LockstepClock::Event& e : recorded) {
            if (count_++ > 0) text_ += ',';
            Bot::appendEvent(text_, e);
        }
        recorded.clear();
        if (error_.empty() &&
            std::fwrite(text_.data(), 1, text_.size(), file_.get()) != text_.size())
            error_ = std::string("cannot write the events aside: ") + std::strerror(errno);
    }

    // Copies every event taken, in order, to `out`. An error names what failed.
    std::string copyTo(std::FILE* out) {
        if (!error_.empty()) return error_;
        if (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0)
            return std::string("cannot read the events back: ") + std::strerror(errno);
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_.get())) > 0)
            if (std::fwrite(buffer, 1, n, out) != n) return std::strerror(errno);
        if (std::ferror(file_.get()))
            return std::string("cannot read the events back: ") + std::strerror(errno);
        return {};
    }

    const std::string& error() const { return error_; }
    size_t count() const { return count_; }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    std::string text_;  // one batch's text, kept for its capacity
    std::string error_;
    size_t count_ = 0;
};

int bot(const std::string& optionsPath, const std::string& outPath) {
    nlohmann::json options;
    auto script = readScript(optionsPath, &options);
    if (!script.ok()) return fail(optionsPath, script.error());
    const LockstepScript s = std::move(script).value();

    // The output is opened now, so that a run of many ticks does not end in an unwritable
    // file, but in append mode, so that its old contents stay until the run has something to
    // put in their place.
    std::error_code ignored;
    const bool outExisted = std::filesystem::exists(outPath, ignored);
    std::FILE* file = std::fopen(outPath.c_str(), "ab");
    if (!file) return fail(outPath, std::strerror(errno));

    EventSpool spool;
    if (!spool.error().empty()) return fail(outPath, spool.error());

    ScriptedGame scripted(s);
    auto player = std::make_shared<Bot>(scripted.game, scripted.toolbox, scripted.clock,
                                        s.twoPlayer, s.turbo);

    int64_t maxWave = 0;
    bool reachedLimit = false;
    // The callbacks hold plain pointers: the objects outlive the game thread.
    Bot* b = player.get();
    const Game* g = scripted.game.get();
    ScriptHost* host = scripted.host.get();
    LockstepClock* clock = scripted.clock.get();
    scripted.clock->onTick = [b, g, clock, &maxWave, &spool](int64_t tick, int64_t) {
        b->onTick(tick);
        maxWave = std::max(maxWave, g->state().gWave);
        if (clock->recorded.size() >= EventSpool::batch) spool.take(clock->recorded);
    };
    scripted.clock->stop = [host, &reachedLimit] {
        reachedLimit = true;
        host->quit();
    };
    scripted.run();

    if (!reachedLimit) {
        // The game quit by itself before the tick limit: nothing is written, and an output file
        // this run created is taken away again.
        std::fclose(file);
        if (!outExisted) std::remove(outPath.c_str());
        return 0;
    }
    spool.take(scripted.clock->recorded);
    if (!spool.error().empty()) return fail(outPath, spool.error());
    const auto [before, after] = Bot::scriptAround(options);
    // A regular file loses its old contents now; a device or a pipe is simply written to.
    struct stat info {};
    if (::fstat(fileno(file), &info) != 0) return fail(outPath, std::strerror(errno));
    if (S_ISREG(info.st_mode) && ::ftruncate(fileno(file), 0) != 0)
        return fail(outPath, std::strerror(errno));
    if (std::fwrite(before.data(), 1, before.size(), file) != before.size())
        return fail(outPath, std::strerror(errno));
    if (const std::string error = spool.copyTo(file); !error.empty()) return fail(outPath, error);
    if (std::fwrite(after.data(), 1, after.size(), file) != after.size())
        return fail(outPath, std::strerror(errno));
    if (std::fclose(file) != 0) return fail(outPath, std::strerror(errno));
    std::printf("%zu events; wave %lld reached; score %lld\n", spool.count(),
                static_cast<long long>(maxWave), static_cast<long long>(g->state().gScore));
    return 0;
}

}  // namespace Lockstep
