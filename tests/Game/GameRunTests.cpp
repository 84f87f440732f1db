// Whole games on the headless host under the lockstep clock: the recording of the replay mode,
// a game played to its end with a name entered in today's table, and two players taking turns.
// Input is scheduled from the tick callback, one tick ahead, the way the bot plays.

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "VorlanProgram.h"

namespace {

// Schedules an event on the clock after every event of its tick or earlier.
void schedule(LockstepClock& clock, LockstepClock::Event e) {
    auto at = clock.events.begin();
    while (at != clock.events.end() && at->tick <= e.tick) ++at;
    clock.events.insert(at, e);
}

}  // namespace

TEST(GameRun, EmptyScriptRecordsTicksZeroToTheFirstPastTheLimitTheSameEveryTime) {
    const std::string script = writeTestFile("empty.json", "{}");
    std::string lines[2];
    for (int run = 0; run < 2; ++run) {
        const std::string out = testDir() + "empty-" + std::to_string(run) + ".jsonl";
        const Ran r = vorlan("--lockstep " + script + " " + out);
        ASSERT_EQ(r.status, 0) << r.err;
        lines[run] = readFile(out);
    }
    EXPECT_EQ(lines[0], lines[1]) << "two runs of one script record the same bytes";

    std::istringstream in(lines[0]);
    std::string line, first, last;
    int64_t count = 0;
    while (std::getline(in, line)) {
        if (count++ == 0) first = line;
        last = line;
    }
    const auto head = nlohmann::json::parse(first);
    const auto tail = nlohmann::json::parse(last);
    EXPECT_EQ(head["tick"], 0);
    EXPECT_EQ(tail["tick"], 3001) << "the run ends with the first tick past the limit";
    EXPECT_EQ(count, 3002) << "one line per tick: nothing skips a tick without input";
    EXPECT_TRUE(tail["state"]["gInAttract"]) << "with no input the attract sequence runs on";
}

TEST(GameRun, AGameEndsAndItsScoreIsEnteredInTodaysTable) {
    GameRun run(true, {}, 20000);
    GameRules& g = run.game->rules();
    bool boosted = false, typed = false, left = false;
    int64_t nameEntryTick = -1, finalScore = 0;
    run.play([&](int64_t tick) {
        if (g.gQuit) return;
        // Clicks turn the instruction pages, then start the game.
        if (g.gInAttract && tick % 45 == 0) schedule(*run.clock, GameRun::click(tick + 1));
        if (g.gInWave && !boosted) {
            // One life left and a score worth a place; then steer hard left into the portal.
            boosted = true;
            g.gLives = 1;
            g.gScore = 60000;
        }
        if (g.gInWave && boosted && !left && tick > 400) {
            left = true;
            schedule(*run.clock, GameRun::move(tick + 1, -250, 0));
        }
        if (boosted && g.gLives == 0 && !typed) {
            // The last life is gone: the name entry waits for a name and Return.
            typed = true;
            nameEntryTick = tick;
            finalScore = g.gScore;
            schedule(*run.clock, GameRun::key(tick + 1, 'A'));
            schedule(*run.clock, GameRun::key(tick + 2, 'C'));
            schedule(*run.clock, GameRun::key(tick + 3, 'E'));
            schedule(*run.clock, GameRun::key(tick + 4, 13));
        }
        if (typed && tick > nameEntryTick + 100) g.gQuit = true;
    });
    ASSERT_TRUE(typed) << "the ship never died in the portal";
    ASSERT_TRUE(g.gTodayH.has_value());
    EXPECT_EQ(g.gTodayRank, 1) << "today's table was cleared by the daily reset";
    EXPECT_EQ(g.gAllTimeRank, 0) << "60000 is below the all-time table";
    EXPECT_GE(finalScore, 60000);
    EXPECT_EQ(g.gTodayH->score(1), finalScore);
    EXPECT_EQ(g.gTodayH->name(1), (std::vector<uint8_t>{'A', 'C', 'E'}));
    EXPECT_EQ(g.gTodayH->wave(1), 1);
    bool savedToday = false;
    for (const SavedResource& r : run.host->saved)
        if (r.type == "HIGH" && r.id == 2 && r.data == g.gTodayH->res->data) savedToday = true;
    EXPECT_TRUE(savedToday) << "the edited table went to the host to be kept";
}

TEST(GameRun, TwoPlayersTakeTurnsAndPlayerTwoStartsOnPlayerOnesFirstLayout) {
    GameRun run(true, {}, 20000);
    GameRules& g = run.game->rules();
    std::array<ItemRec, GameState::kItems> firstLayout{};
    bool sawLayout = false, sawPlayer2 = false, player2SameLayout = false;
    int64_t readyClicks = 0, lastReady = -100;
    run.play([&](int64_t tick) {
        if (tick == 50) schedule(*run.clock, GameRun::key(tick + 1, 8));  // Delete: two players
        if (g.gInAttract && tick > 50 && tick % 45 == 0)                  // pages, then start
            schedule(*run.clock, GameRun::click(tick + 1));
        if (g.gPaused && !g.gInWave && tick > lastReady + 30) {  // "ready": click to go
            lastReady = tick;
            ++readyClicks;
            schedule(*run.clock, GameRun::click(tick + 1));
        }
        if (g.gInWave && !g.gPlayer && !sawLayout && g.gNumItems > 0) {
            sawLayout = true;
            firstLayout = g.gItems;
            schedule(*run.clock, GameRun::move(tick + 1, -250, 0));  // into the portal
        }
        if (g.gInWave && g.gPlayer && !sawPlayer2) {
            sawPlayer2 = true;
            player2SameLayout = g.gItems == firstLayout && g.gWave == 1 && g.gLives == 3;
            g.gQuit = true;
        }
    });
    EXPECT_TRUE(g.gTwoPlayer);
    EXPECT_GE(readyClicks, 2) << "each turn opens with a ready screen";
    ASSERT_TRUE(sawPlayer2) << "player 1's death handed the game to player 2";
    EXPECT_TRUE(player2SameLayout)
        << "player 2 starts wave 1 with three lives on player 1's layout";
}
