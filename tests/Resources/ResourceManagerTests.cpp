// The resource manager (look-up order, counting, change tracking, saving, restoring, the sound
// file) and the game's tables as the manager serves them from the application image.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Bytes.h"
#include "Resources/OriginalResources.h"
#include "Resources/ResourceManager.h"

namespace {

using Bytes8 = std::vector<uint8_t>;

// Builds an in-memory ResourceFile by filling its type-then-id map directly. A later resource with
// the same type and id overwrites an earlier one.
std::shared_ptr<ResourceFile> fileWith(const std::vector<std::shared_ptr<Resource>>& resources) {
    auto file = std::make_shared<ResourceFile>();
    for (const auto& r : resources) file->resources[r->type][r->id] = r;
    return file;
}

// Every resource made here is unnamed and holds the given bytes.
std::shared_ptr<Resource> resource(const std::string& type, int64_t id, Bytes8 data) {
    return std::make_shared<Resource>(type, id, std::nullopt, std::move(data));
}

// ---- the manager ------------------------------------------------------------------------

TEST(ResourceManager, StartsWithTheApplicationImageAlone) {
    // A fresh manager holds only the application image, has nothing marked and no save callback,
    // and flags the sound file as present. SMSD resources only appear after openSoundFile.
    ResourceManager manager;
    ASSERT_EQ(manager.files.size(), 1u);
    EXPECT_TRUE(manager.changed.empty());
    EXPECT_FALSE(manager.save);
    EXPECT_TRUE(manager.soundFilePresent);
    EXPECT_EQ(manager.count("WPRM"), 40);
    EXPECT_EQ(manager.count("SMSD"), 0);
    EXPECT_EQ(manager.get("SMSD", 1), nullptr);
}

TEST(ResourceManager, GetsFromTheNewestFileAndCountsOverAll) {
    ResourceManager manager;
    const auto older = resource("TEST", 1, {1});
    const auto newer = resource("TEST", 1, {2});
    // Files pushed later are searched first by get. Id 2 exists only in the older file.
    manager.files.push_back(fileWith({older, resource("TEST", 2, {})}));
    manager.files.push_back(fileWith({newer}));

    EXPECT_EQ(manager.get("TEST", 1), newer);
    EXPECT_EQ(manager.get("TEST", 2)->data, Bytes8{}) << "found in the older file";
    // get hands back the stored shared_ptr, so repeated calls compare equal as pointers.
    EXPECT_EQ(manager.get("TEST", 1), manager.get("TEST", 1)) << "the same object every time";
    EXPECT_EQ(manager.get("TEST", 3), nullptr);
    EXPECT_EQ(manager.get("test", 1), nullptr) << "types compare exactly";
    // count adds up the per-file counts without merging ids: ids 1 and 2 in the older file plus id
    // 1 in the newer give 3, though only two distinct ids exist.
    EXPECT_EQ(manager.count("TEST"), 3) << "ids are counted per file";
    EXPECT_EQ(manager.count("NONE"), 0);
}

TEST(ResourceManager, SavesEachChangedResourceOnceInMarkingOrder) {
    ResourceManager manager;
    int64_t calls = 0;
    std::vector<std::shared_ptr<Resource>> saved;
    // The callback counts its calls and copies the list it receives.
    manager.save = [&](const std::vector<std::shared_ptr<Resource>>& list) {
        ++calls;
        saved = list;
    };

    manager.updateResFile();
    EXPECT_EQ(calls, 0) << "nothing changed, nothing saved";

    const auto high = manager.get("HIGH", 1);
    // twin matches high's type, id and data but is a separate object.
    const auto twin = resource("HIGH", 1, high->data);  // equal contents, another object
    const auto date = manager.get("DATE", 1);
    // Marking date, high, date, twin yields the saved list date, high, twin. A repeat of the same
    // pointer is dropped and keeps its first position, while twin is kept because duplicates are
    // detected by pointer, not by contents.
    manager.changedResource(date);
    manager.changedResource(high);
    manager.changedResource(date);
    manager.changedResource(twin);
    manager.updateResFile();
    // One update makes one save call with the whole list and then empties changed.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(saved, (std::vector<std::shared_ptr<Resource>>{date, high, twin}));
    EXPECT_TRUE(manager.changed.empty());

    manager.updateResFile();
    EXPECT_EQ(calls, 1) << "the list was emptied";
}

TEST(ResourceManager, ForgetsChangesWhenNoSaveIsInstalled) {
    ResourceManager manager;
    // With no save installed, updateResFile still clears the marks, so those changes are simply
    // dropped.
    manager.changedResource(manager.get("DATE", 1));
    manager.updateResFile();
    EXPECT_TRUE(manager.changed.empty());
}

TEST(ResourceManager, KeepsResourcesMarkedWhileSaving) {
    ResourceManager manager;
    const auto high = manager.get("HIGH", 2);
    // The callback marks another resource while the save is running. After the update, changed
    // holds just high: the mark made inside save survives, and DATE does not return.
    manager.save = [&](const std::vector<std::shared_ptr<Resource>>&) {
        manager.changedResource(high);
    };
    manager.changedResource(manager.get("DATE", 1));
    manager.updateResFile();
    EXPECT_EQ(manager.changed, (std::vector<std::shared_ptr<Resource>>{high}));
}

TEST(ResourceManager, RestoresOnlySavedDataOfTheSameLength) {
    ResourceManager manager;
    // The newer file supplies a 12-byte TEST resource filled with 7s.
    manager.files.push_back(fileWith({resource("TEST", 1, Bytes8(12, 7))}));
    const auto target = manager.get("TEST", 1);

    // restore copies only when the lengths match. Here 10 bytes against 12 leaves the data
    // untouched.
    manager.restore("TEST", 1, Bytes8(10, 1));
    EXPECT_EQ(target->data, Bytes8(12, 7)) << "a shorter table is ignored";
    // A missing id or a missing type is quietly ignored.
    manager.restore("TEST", 2, Bytes8(12, 1));
    manager.restore("NONE", 1, Bytes8(12, 1));
    EXPECT_EQ(target->data, Bytes8(12, 7)) << "nothing to restore into";

    // With equal lengths the bytes go into the existing object, so anyone holding target sees the
    // new data.
    manager.restore("TEST", 1, Bytes8(12, 1));
    EXPECT_EQ(manager.get("TEST", 1)->data, Bytes8(12, 1));
    EXPECT_EQ(manager.get("TEST", 1), target) << "restored in place";

    // 780 bytes is 30 entries of 26 bytes, the all-time table as the scores helper reads it.
    const Bytes8 scores(780, 0);
    manager.restore("HIGH", 1, scores);
    EXPECT_EQ(manager.get("HIGH", 1)->data, scores) << "the embedded tables restore too";
}

TEST(ResourceManager, OpensTheSoundFileOnEveryCallUnlessAbsent) {
    ResourceManager manager;
    // The expected SMSD count comes from parsing the sound image itself, so the check holds
    // whatever number that image contains, zero included.
    const int64_t sounds = ResourceFile(OriginalResources::sounds()).count("SMSD");
    // Each call returns 2 and appends a freshly parsed copy, so a second call grows files to 3
    // with a distinct object.
    EXPECT_EQ(manager.openSoundFile(), 2);
    ASSERT_EQ(manager.files.size(), 2u);
    EXPECT_EQ(manager.count("SMSD"), sounds);
    EXPECT_EQ(manager.openSoundFile(), 2);
    EXPECT_EQ(manager.files.size(), 3u);
    EXPECT_NE(manager.files[1], manager.files[2]) << "another copy";

    ResourceManager silent;
    silent.soundFilePresent = false;
    // Once the sound file is flagged absent, the call returns -1 and adds no file.
    EXPECT_EQ(silent.openSoundFile(), -1);
    EXPECT_EQ(silent.files.size(), 1u);
}

TEST(ResourceManager, ManagersDoNotShareResources) {
    ResourceManager a, b;
    // Flipping a byte in one manager's HIGH 1 leaves the other manager's copy unchanged.
    a.get("HIGH", 1)->data[0] ^= 0xFF;
    EXPECT_NE(a.get("HIGH", 1)->data, b.get("HIGH", 1)->data);
}

// ---- the game's tables ------------------------------------------------------------------

Bytes table(const ResourceManager& manager, const std::string& type, int64_t id, int64_t size) {
    // Fetches a resource and checks its exact size. A missing one fails the expectation and yields
    // an empty Bytes, so the caller keeps running.
    const auto r = manager.get(type, id);
    EXPECT_NE(r, nullptr) << type << " " << id;
    if (!r) return Bytes();
    EXPECT_EQ(static_cast<int64_t>(r->data.size()), size) << type << " " << id;
    return Bytes(r->data);
}

std::vector<int64_t> words(const Bytes& bytes, int64_t from, int64_t count) {
    std::vector<int64_t> out;
    // Reads count signed 16-bit values, two bytes apart, starting at byte from.
    for (int64_t k = 0; k < count; ++k) out.push_back(bytes.s16(from + 2 * k));
    return out;
}

// The fields of a WPRM record in stored order; entries 5 to 21 are the chances of kinds 0-16.
std::vector<int64_t> wave(const ResourceManager& manager, int64_t id) {
    // A WPRM record is 52 bytes, read as 26 words.
    return words(table(manager, "WPRM", id, 52), 0, 26);
}

// Indexes into the word vector. The first five fields are named, chance0 is 5 with kinds 0 to 16
// filling 5 to 21, and maxBullets is pinned at 22 so the last three fields are 22 to 25.
enum Field {
    crystals,
    mines,
    maxBonus,
    bonusValue,
    unused,
    chance0,
    maxBullets = 22,
    maxNasties,
    extraRange,
    gateDH
};

TEST(GameTables, FirstAndLastWavesAreTheSampleRows) {
    ResourceManager manager;
    EXPECT_EQ(wave(manager, 1),
              (std::vector<int64_t>{10, 0, 0, 0, 1200, 400, 0, 0, 0,  0, 0, 0, 0,
                                    0,  0, 0, 0, 0,    0,   0, 0, 50, 5, 5, 0, 0}));
    const auto last = wave(manager, 40);
    // For wave 40 only words 0 to 4 and 22 to 25 are fixed, leaving the chances free.
    const std::vector<int64_t> head(last.begin(), last.begin() + 5),
        tail(last.begin() + 22, last.end());
    EXPECT_EQ(head, (std::vector<int64_t>{60, 20, 10, 100, 15600}));
    EXPECT_EQ(tail, (std::vector<int64_t>{15, 15, 10, 3}));
}

TEST(GameTables, WavesClimbSteadilyAndFitTheObjectTables) {
    ResourceManager manager;
    // previous starts as wave 1, so the first pass compares wave 1 with itself.
    std::vector<int64_t> previous = wave(manager, 1);
    for (int64_t id = 1; id <= 40; ++id) {
        const auto w = wave(manager, id);
        // Only the non-chance fields must never fall from one wave to the next.
        for (int64_t f : {crystals, mines, maxBonus, bonusValue, unused, maxBullets, maxNasties,
                          extraRange, gateDH}) {
            EXPECT_GE(w[f], previous[f]) << "wave " << id << " field " << f;
        }
        // Worked bound for wave 40: 60 + 20 + (10 - 1) + 5 = 94, within 100.
        EXPECT_LE(w[crystals] + w[mines] + (w[maxBonus] - 1) + 5, 100) << "items fit, wave " << id;
        EXPECT_LE(w[maxNasties], 30) << id;
        EXPECT_LE(w[maxBullets], 50) << id;
        EXPECT_LE(w[extraRange], 11) << "stays inside the smart-bomb count table, wave " << id;
        if (w[maxBonus] >= 2) {
            EXPECT_GE(w[bonusValue], 10) << "a bonus is worth at least 100, wave " << id;
        }
        previous = w;
    }
}

TEST(GameTables, EachNastyKindJoinsAtItsWave) {
    ResourceManager manager;
    // Kind -> the first wave with a non-zero chance; 0 = never.
    const int64_t firstWave[17] = {1, 3, 11, 7, 23, 15, 9, 19, 13, 17, 21, 0, 5, 0, 0, 0, 1};
    for (int64_t id = 1; id <= 40; ++id) {
        const auto w = wave(manager, id);
        for (int64_t kind = 0; kind < 17; ++kind) {
            // A kind's chance must be non-zero exactly from its first wave on. For example, kind 2
            // must be 0 in waves 1 to 10 and non-zero from wave 11.
            const bool present = firstWave[kind] != 0 && id >= firstWave[kind];
            EXPECT_EQ(w[chance0 + kind] != 0, present) << "kind " << kind << ", wave " << id;
        }
        // Kind 16 is pinned at 50 up to wave 24; after that it only needs to be non-zero.
        if (id <= 24) {
            EXPECT_EQ(w[chance0 + 16], 50) << "bonus carrier, wave " << id;
        }
    }
}

TEST(GameTables, NastyKindsAreTheKindTable) {
    ResourceManager manager;
    // 180 bytes hold 18 records of 10 bytes each.
    const Bytes nast = table(manager, "NAST", 1, 180);
    // score, size, frames, shape ids of frames 1-6
    const std::vector<std::vector<int64_t>> kinds = {
        {25, 32, 4, 11, 42, 43, 42, 0, 0},     {50, 24, 2, 15, 44, 0, 0, 0, 0},
        {300, 20, 4, 16, 45, 46, 45, 0, 0},    {100, 24, 4, 19, 47, 48, 47, 0, 0},
        {1000, 30, 4, 21, 49, 21, 50, 0, 0},   {250, 20, 3, 22, 22, 51, 0, 0, 0},
        {200, 30, 2, 24, 25, 0, 0, 0, 0},      {200, 30, 4, 27, 26, 28, 26, 0, 0},
        {150, 20, 4, 31, 29, 30, 29, 0, 0},    {0, 20, 6, 33, 34, 35, 36, 37, 38},
        {10000, 20, 2, 52, 53, 0, 0, 0, 0},    {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {2000, 15, 6, 56, 57, 58, 59, 58, 57}, {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},           {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 15, 3, 39, 40, 41, 0, 0, 0},       {0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (int64_t k = 0; k < 18; ++k) {
        // Each record yields a signed word at offset 0, then bytes 2 to 9 one by one, giving the 9
        // values of a kinds row. Bytes 0 and 1 are the word, so no byte is skipped.
        std::vector<int64_t> got = {nast.s16(10 * k)};
        for (int64_t b = 2; b < 10; ++b) got.push_back(nast.u8(10 * k + b));
        EXPECT_EQ(got, kinds[k]) << "kind " << k;
    }
}

TEST(GameTables, GlobalConstants) {
    ResourceManager manager;
    // 44 bytes: twenty words in bytes 0 to 39, then one 32-bit value at byte 40.
    const Bytes glob = table(manager, "GLOB", 1, 44);
    EXPECT_EQ(words(glob, 0, 20),
              (std::vector<int64_t>{600, 300, 3,  0,  0, 3,  6,    10,   9,    9000,
                                    15,  40,  75, 10, 5, 16, 7200, 7200, 9600, 4500}));
    EXPECT_EQ(glob.s32(40), 131072);
}

TEST(GameTables, TaskTimings) {
    ResourceManager manager;
    // interval, start for jobs 0-13
    const std::vector<int64_t> normal = {2, 0, 2, 0, 2, 0, 2, 0, 1, 0, 2, 0, 2, 0,
                                         2, 0, 4, 0, 4, 2, 4, 2, 4, 3, 4, 1, 4, 3};
    const std::vector<int64_t> turbo = {2, 0, 1, 0, 2, 0, 2, 0, 1, 0, 2, 0, 2, 0,
                                        1, 0, 1, 0, 2, 1, 1, 1, 1, 1, 4, 1, 1, 1};
    // Both TASK tables are 112 bytes, 14 jobs of 8 bytes each: two words, collected pairwise into
    // got, then a 32-bit value that must be zero.
    for (const auto& [id, want] : {std::pair{1, normal}, std::pair{2, turbo}}) {
        const Bytes task = table(manager, "TASK", id, 112);
        std::vector<int64_t> got;
        for (int64_t k = 0; k < 14; ++k) {
            got.push_back(task.s16(8 * k));
            got.push_back(task.s16(8 * k + 2));
            EXPECT_EQ(task.s32(8 * k + 4), 0) << "TASK " << id << " job " << k;
        }
        EXPECT_EQ(got, want) << "TASK " << id;
    }
}

TEST(GameTables, ColoursAndColourSelectionsReadOnTheirBackgrounds) {
    ResourceManager manager;
    std::vector<int64_t> brightness;
    for (int64_t id = 0; id < 16; ++id) {
        const Bytes cent = table(manager, "CENT", id, 6);
        // A colour's brightness is the largest of its three 16-bit components.
        brightness.push_back(std::max({cent.u16(0), cent.u16(2), cent.u16(4)}));
    }
    const Bytes white = table(manager, "CENT", 0, 6);
    EXPECT_EQ(std::min({white.u16(0), white.u16(2), white.u16(4)}), 65535) << "0 is white";
    EXPECT_EQ(brightness[15], 0) << "15 is black";
    for (int64_t id = 0; id < 15; ++id)
        EXPECT_GE(brightness[id], 0x8000) << "CENT " << id << " shows on black";

    // MscC is 72 bytes of 36 words, each of which must fall in 0 to 15, the range of CENT ids.
    const auto mscc = words(table(manager, "MscC", 1, 72), 0, 36);
    for (int64_t entry = 0; entry < 36; ++entry)
        EXPECT_TRUE(mscc[entry] >= 0 && mscc[entry] < 16) << entry;
    // Text on the black field must not be black; on the white hall-of-fame panel not white.
    for (int64_t entry :
         {3, 5, 6, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 24, 25, 26, 29, 30, 31}) {
        EXPECT_NE(mscc[entry], 15) << "MscC " << entry;
    }
    for (int64_t entry : {7, 8, 9, 10, 11, 23}) EXPECT_NE(mscc[entry], 0) << "MscC " << entry;
}

// One 26-byte high-score entry as decoded by scores.
struct ScoreEntry {
    int64_t score, reserved;
    std::string name;
    int64_t wave;
    bool padded;  // the bytes after the name are zero
};

std::vector<ScoreEntry> scores(const ResourceManager& manager, int64_t id, int64_t entries) {
    const Bytes high = table(manager, "HIGH", id, 26 * entries);
    std::vector<ScoreEntry> out;
    for (int64_t k = 0; k < entries; ++k) {
        // Layout read here: a 32-bit score at 0, a 32-bit reserved value at 4, a length byte at 8,
        // name bytes from 9, and a 16-bit wave at 24.
        const int64_t at = 26 * k, length = high.u8(at + 8);
        // A length above 15 cannot fit the 15 name bytes, so it counts as unpadded, and the name
        // is clipped to 15.
        bool padded = length <= 15;
        for (int64_t b = length; b < 15; ++b) padded = padded && high.u8(at + 9 + b) == 0;
        out.push_back({high.s32(at), high.s32(at + 4),
                       high.macRoman(at + 9, std::min<int64_t>(length, 15)), high.s16(at + 24),
                       padded});
    }
    return out;
}

TEST(GameTables, HighScoreTablesAreOrderedSamples) {
    ResourceManager manager;
    const auto allTime = scores(manager, 1, 30);
    ASSERT_EQ(allTime.size(), 30u);
    EXPECT_EQ(allTime.front().score, 3248675);
    EXPECT_EQ(allTime.front().wave, 41);
    EXPECT_EQ(allTime.back().score, 500125);
    EXPECT_EQ(allTime.back().wave, 15);
    for (size_t k = 0; k < allTime.size(); ++k) {
        EXPECT_EQ(allTime[k].reserved, 0) << k;
        EXPECT_TRUE(allTime[k].padded) << k;
        EXPECT_FALSE(allTime[k].name.empty()) << k;
        if (k > 0) {
            // All-time scores fall strictly, and waves never rise, down the table.
            EXPECT_LT(allTime[k].score, allTime[k - 1].score) << k;
            EXPECT_LE(allTime[k].wave, allTime[k - 1].wave) << k;
        }
    }

    // The daily table has 9 entries: the first six positive and strictly falling, the last three
    // zero.
    const auto today = scores(manager, 2, 9);
    ASSERT_EQ(today.size(), 9u);
    for (size_t k = 0; k < today.size(); ++k) {
        EXPECT_TRUE(today[k].padded) << k;
        if (k < 6) {
            EXPECT_GT(today[k].score, 0) << k;
        }
        if (k >= 6) {
            EXPECT_EQ(today[k].score, 0) << k;
        }
        if (k > 0 && k < 6) {
            EXPECT_LT(today[k].score, today[k - 1].score) << k;
        }
    }
    // The 4-byte DATE value must be non-zero.
    EXPECT_NE(table(manager, "DATE", 1, 4).u32(0), 0);
}

TEST(GameTables, AttractStrings) {
    ResourceManager manager;
    const std::pair<int64_t, std::string> texts[] = {
        {256, "Return : skip instructions, D : Demo; Mouse button : continue"},
        {257, "Return : instructions, D : demo, Delete : 1/2 player, Mouse button : start game"},
        {258, "Running Vorlan demo.  Hit any key or mouse button to stop."},
    };
    for (const auto& [id, text] : texts) {
        // Each STR is a length byte followed by the text, so its size is the text length plus one.
        const Bytes str = table(manager, "STR ", id, static_cast<int64_t>(text.size()) + 1);
        EXPECT_EQ(str.u8(0), static_cast<int64_t>(text.size())) << id;
        EXPECT_EQ(str.macRoman(1, str.u8(0)), text) << id;
    }
}

}  // namespace
