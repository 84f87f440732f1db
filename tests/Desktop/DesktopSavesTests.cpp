// The desktop's saved files under the worst a machine can do to them: a process killed at any
// moment while it saves the high scores and the settings, and a disk that is full or read-only.
// Either way each file must hold its old or its new contents whole, and the program goes on.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AppHost.h"
#include "AtomicFile.h"
#include "MainQueue.h"
#include "Settings.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

// What the saving process writes in round n: a high-score table whose every byte is n's low
// byte, with a date resource holding n; and the settings with the counter "Round" n beside a
// long note of the user's, which every write carries along, so that a write takes long enough
// to be cut short.
constexpr size_t kTableBytes = 4096;
const std::string kNote(16384, 'n');

std::vector<SavedResource> roundSaved(int64_t n) {
    std::vector<uint8_t> date(8);
    for (int i = 0; i < 8; ++i) date[i] = static_cast<uint8_t>(n >> (56 - 8 * i));
    return {SavedResource{"HIGH", 128, std::vector<uint8_t>(kTableBytes, uint8_t(n))},
            SavedResource{"DATE", 128, date}};
}

// The round a saved-resources list holds whole, or -1 when it is not one round's list.
int64_t roundOfScores(const std::vector<SavedResource>& list) {
    if (list.size() != 2 || list[0].type != "HIGH" || list[1].type != "DATE") return -1;
    if (list[1].data.size() != 8 || list[0].data.size() != kTableBytes) return -1;
    int64_t n = 0;
    for (uint8_t b : list[1].data) n = n << 8 | b;
    for (uint8_t b : list[0].data)
        if (b != uint8_t(n)) return -1;
    return n;
}

// The round the settings text holds whole, or -1.
int64_t roundOfSettings(const std::string& text) {
    const auto parsed = Settings::parse(text);
    if (!parsed.ok()) return -1;
    const nlohmann::json& v = parsed.value();
    if (!v.contains("Note") || v["Note"] != kNote || !v.contains("Round")) return -1;
    if (!v["Round"].is_number_integer()) return -1;
    return v["Round"].get<int64_t>();
}

// Saves round after round from `first` on, as the game and the menus would, until killed: the
// high scores on this thread, the settings through their writer thread. Runs in a forked child;
// writes a byte to `done` when it starts and whenever a round is on the disk.
[[noreturn]] void saveForever(const fs::path& dir, int64_t first, int done) {
    auto settings = std::make_shared<Settings>(dir / "settings.json");
    auto host = std::make_shared<AppHost>(settings, dir / "High Scores.plist",
                                          std::make_shared<MainQueue>());
    const char byte = 1;
    if (::write(done, &byte, 1) != 1) _exit(3);
    for (int64_t n = first;; ++n) {
        settings->setInteger("Round", n);
        host->saveResources(roundSaved(n));
        settings->flush();
        if (::write(done, &byte, 1) != 1) _exit(3);
    }
}

// A saving child process, killed and reaped when a failed check leaves the test early.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

}  // namespace

TEST(DesktopSaves, AKillAtAnyMomentLeavesEachFileOldOrNewAndTheNextStartTidiesUp) {
    TempDir dir;
    const fs::path scores = dir.path / "High Scores.plist";
    const fs::path settingsFile = dir.path / "settings.json";
    {
        // Round 0 on the disk, and the user's note, before the first kill.
        Settings settings(settingsFile);
        settings.setInteger("Round", 0);
        settings.flush();
        nlohmann::json withNote = Settings::parse(readFile(settingsFile)).value();
        withNote["Note"] = kNote;
        writeFile(settingsFile, withNote.dump());
    }
    AtomicFile::write(scores, AppHost::propertyList(roundSaved(0)));

    // The moments of the kills: after a fixed sequence of rounds known to be on the disk (none
    // to three), a wait of up to two milliseconds, so that kills land everywhere in a round:
    // before its first write, inside either write, between them.
    std::mt19937 random(20240613);
    std::uniform_int_distribution<int> rounds(0, 3), wait(0, 2000);
    int64_t lastScores = 0, lastSettings = 0;
    for (int kill = 0; kill < 220; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const int64_t first = std::max(lastScores, lastSettings) + 1;
        Child child{fork()};
        ASSERT_GE(child.pid, 0);
        if (child.pid == 0) {
            close(done[0]);
            saveForever(dir.path, first, done[1]);
        }
        close(done[1]);
        const int finished = rounds(random);
        char byte = 0;
        for (int i = 0; i <= finished; ++i) ASSERT_EQ(read(done[0], &byte, 1), 1);
        usleep(static_cast<useconds_t>(wait(random)));
        ASSERT_EQ(::kill(child.pid, SIGKILL), 0);
        const pid_t pid = std::exchange(child.pid, -1);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(done[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const auto parsed = SavedResourcesFile::parse(readFile(scores));
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        // Each file holds one round whole: no older than it held before, nor than the last
        // round the child reported on the disk.
        const int64_t promised = finished > 0 ? first + finished - 1 : 0;
        const int64_t s = roundOfScores(parsed.value());
        ASSERT_GE(s, std::max(lastScores, promised));
        const int64_t t = roundOfSettings(readFile(settingsFile));
        ASSERT_GE(t, std::max(lastSettings, promised));
        lastScores = s;
        lastSettings = t;

        // The next start removes what a cut-short write left behind and reads both files.
        AtomicFile::removeTemporaries(scores);
        EXPECT_EQ(roundOfScores(AppHost::loadSavedResources(scores)), s);
        {
            Settings next(settingsFile);
            EXPECT_EQ(next.integer("Round"), t);
        }
        ASSERT_EQ(namesIn(dir.path), (std::set<std::string>{"High Scores.plist", "settings.json"}));
    }
}

// ---- a full or read-only disk -----------------------------------------------------------------

namespace {

// Calls that fail as a disk does. Only the step a case names fails; the rest are the system's.
int readOnlyTemporary(char*) {
    errno = EROFS;
    return -1;
}
ssize_t fullWrite(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}
// Room for the first few bytes only: the disk fills in the middle of the file.
ssize_t fillingWrite(int fd, const void* bytes, size_t count) {
    static thread_local int calls = 0;
    if (++calls % 2 == 1 && count > 16) return ::write(fd, bytes, 16);
    errno = ENOSPC;
    return -1;
}
int failedSync(int) {
    errno = EIO;
    return -1;
}
int readOnlyRename(const char*, const char*) {
    errno = EROFS;
    return -1;
}

// Puts the system's calls back whatever way a test ends.
struct DiskInUse {
    explicit DiskInUse(const AtomicFile::Disk& disk) { AtomicFile::useDisk(disk); }
    ~DiskInUse() { AtomicFile::useDisk(AtomicFile::systemDisk); }
};

}  // namespace

TEST(DesktopSaves, AFullOrReadOnlyDiskIsReportedOnceAndThePreviousFilesStayWhole) {
    const AtomicFile::Disk system = AtomicFile::systemDisk;
    struct Case {
        const char* name;
        AtomicFile::Disk disk;
        const char* reason;
    };
    const Case cases[] = {
        {"read-only: no temporary file",
         {readOnlyTemporary, system.write, system.sync, system.rename},
         "Read-only file system"},
        {"full at the first byte",
         {system.makeTemporary, fullWrite, system.sync, system.rename},
         "No space left on device"},
        {"full in the middle",
         {system.makeTemporary, fillingWrite, system.sync, system.rename},
         "No space left on device"},
        {"the flush fails",
         {system.makeTemporary, system.write, failedSync, system.rename},
         "Input/output error"},
        {"read-only: no rename",
         {system.makeTemporary, system.write, system.sync, readOnlyRename},
         "Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto settings = std::make_shared<Settings>(dir.path / "settings.json");
        auto host = std::make_shared<AppHost>(settings, dir.path / "High Scores.plist",
                                              std::make_shared<MainQueue>());
        host->saveResources(roundSaved(1));
        settings->setInteger("Round", 1);
        settings->flush();
        const std::string scoresBefore = readFile(host->savedResourcesFile);
        const std::string settingsBefore = readFile(settings->file);

        testing::internal::CaptureStderr();
        {
            DiskInUse failing(c.disk);
            for (int64_t n = 2; n < 5; ++n) {
                host->saveResources(roundSaved(n));
                settings->setInteger("Round", n);
                settings->flush();
            }
        }
        const std::string err = testing::internal::GetCapturedStderr();
        // One line for each file, whatever the number of failed writes, and both saves went on
        // to return.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
        EXPECT_NE(err.find("vorlan: high scores not saved: cannot write " +
                           host->savedResourcesFile.string() + ": " + c.reason + "\n"),
                  std::string::npos)
            << err;
        EXPECT_NE(err.find("vorlan: settings not saved: cannot write " + settings->file.string() +
                           ": " + c.reason + "\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(readFile(host->savedResourcesFile), scoresBefore);
        EXPECT_EQ(readFile(settings->file), settingsBefore);
        EXPECT_EQ(namesIn(dir.path), (std::set<std::string>{"High Scores.plist", "settings.json"}));
        // The values still hold for the rest of the run, and reach the disk once it has room.
        EXPECT_EQ(settings->integer("Round"), 4);
        host->saveResources(roundSaved(5));
        settings->setInteger("Round", 5);
        settings->flush();
        EXPECT_EQ(roundOfScores(AppHost::loadSavedResources(host->savedResourcesFile)), 5);
        EXPECT_EQ(Settings::parse(readFile(settings->file)).value()["Round"], 5);
    }
}
