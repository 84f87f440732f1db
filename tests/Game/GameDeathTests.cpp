// Death, game over and the high-score tables: ranking, name entry, saving both tables, the daily
// reset of today's table, the hand-over between two players and the loss of a life.

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"
#include "GameFixture.h"
#include "Resources/ResourceManager.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Fills a table with entry r holding score step x (rows + 1 - r) and name "P<r>".
void fillTable(ScoreTable& t, int64_t rows, int64_t step) {
    for (int64_t r = 1; r <= rows; ++r) {
        t.setScore(r, step * (rows + 1 - r));
        t.setName(r, bytes("P" + std::to_string(r)));
        t.setWave(r, r);
    }
}

// A game started on the headless host with both tables filled: all-time 300000 down to 10000
// in steps of 10000, today's 90000 down to 10000; nothing saved yet.
struct Started : StartedGame {
    explicit Started(bool color = true) : StartedGame(color) {
        fillTable(*g.gAllTimeH, 30, 10000);
        fillTable(*g.gTodayH, 9, 10000);
        run.host->saved.clear();
    }
    // Scripted keys from the next tick on, one per tick.
    void type(const std::string& keys, int64_t mods = 0) {
        int64_t t = run.clock->tick() + 5;
        for (char c : keys) run.clock->events.push_back(GameRun::key(t++, uint8_t(c), mods));
    }
};

bool sameItems(const std::array<ItemRec, GameState::kItems>& a,
               const std::array<ItemRec, GameState::kItems>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].r != b[i].r || a[i].kind != b[i].kind) return false;
    return true;
}

constexpr int64_t kMidnight1991 = 2752617600;  // 24 March 1991, 00:00:00
constexpr int64_t kHour = 3600;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Ranking
// ---------------------------------------------------------------------------------------------

TEST(GameDeath, FindRankPlacesAScoreAndMakesRoom) {
    struct Case {
        const char* what;
        int64_t score;
        int64_t rank;     // expected result in the all-time table
        int64_t movedTo;  // where the old entry at `rank` went (0: nothing moved)
    };
    const Case cases[] = {
        {"equal to the 30th does not enter", 10000, 0, 0},
        {"one more enters at 30 and moves nothing", 10001, 30, 0},
        {"a tie ranks below the existing entry", 200000, 12, 13},
        {"a new best enters at 1 and shifts all down", 300001, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started s;
        ScoreTable& t = *s.g.gAllTimeH;
        const auto before = t.res->data;
        s.g.gScore = c.score;
        EXPECT_EQ(s.g.findRank(t, 30), c.rank);
        if (c.movedTo == 0) {
            EXPECT_EQ(t.res->data, before);
            continue;
        }
        // Everything from the rank down moved one place; the old last entry is gone.
        for (int64_t r = c.rank; r < 30; ++r)
            EXPECT_EQ(t.name(r + 1), bytes("P" + std::to_string(r)));
        for (int64_t r = 1; r < c.rank; ++r) EXPECT_EQ(t.name(r), bytes("P" + std::to_string(r)));
    }
}

TEST(GameDeath, ScoresBelow5000NeverRank) {
    Started s;
    ScoreTable& t = *s.g.gTodayH;
    for (int64_t r = 1; r <= 9; ++r) t.setScore(r, 0);
    s.g.gScore = 4999;
    EXPECT_EQ(s.g.findRank(t, 9), 0);
    s.g.gScore = 5000;
    EXPECT_EQ(s.g.findRank(t, 9), 1);
}

// ---------------------------------------------------------------------------------------------
// Name entry and saving
// ---------------------------------------------------------------------------------------------

TEST(GameDeath, NameEntry) {
    struct Case {
        const char* what;
        std::string keys;
        int64_t mods;
        std::string name;
        size_t keysLeft;  // scripted keys not taken by the entry
        bool quit;
    };
    const Case cases[] = {
        {"Return at once", "\r", 0, "(Anonymous)", 0, false},
        {"typed then Enter", "Kim\x03", 0, "Kim", 0, false},
        {"backspace takes the last character back",
         "AB\x08"
         "C\t",
         0, "AC", 0, false},
        {"backspace at the start does nothing", "\x08Z\r", 0, "Z", 0, false},
        {"control characters are ignored",
         "A\x01\x1B"
         "B\r",
         0, "AB", 0, false},
        {"15 characters end the entry", "ABCDEFGHIJKLMNOPQ", 0, "ABCDEFGHIJKLMNO", 2, false},
        {"command-Q quits and is not typed", "q", Toolbox::cmdKey, "(Anonymous)", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started s;
        s.g.gScore = 123456;
        s.g.gWave = 7;
        s.type(c.keys, c.mods);
        s.g.enterName(*s.g.gAllTimeH, 4);
        ScoreTable& t = *s.g.gAllTimeH;
        EXPECT_EQ(t.name(4), bytes(c.name));
        EXPECT_EQ(t.score(4), 123456);
        EXPECT_EQ(t.wave(4), 7);
        EXPECT_EQ(s.run.clock->events.size(), c.keysLeft);
        EXPECT_EQ(s.g.gQuit, c.quit);
    }
}

TEST(GameDeath, NameEntryGivesUpAfter3000TicksWithoutAKey) {
    Started s;
    s.g.gScore = 50000;
    const int64_t start = s.run.clock->tick();
    s.g.enterName(*s.g.gTodayH, 2);
    EXPECT_EQ(s.g.gTodayH->name(2), bytes("(Anonymous)"));
    EXPECT_GE(s.run.clock->tick() - start, 3000);
    EXPECT_LE(s.run.clock->tick() - start, 3002);
}

TEST(GameDeath, TurboGamesStoreTheWaveNegative) {
    Started s;
    s.g.gScore = 50000;
    s.g.gWave = 12;
    s.g.gTurbo = true;
    s.type("\r");
    s.g.enterName(*s.g.gTodayH, 3);
    EXPECT_EQ(s.g.gTodayH->wave(3), -12);
}

TEST(GameDeath, AScoreInBothTablesIsEnteredOnceAndSavedInBoth) {
    Started s;
    s.g.gScore = 95000;  // all-time rank 22, today's rank 1
    s.g.gWave = 9;
    s.type("Ola\r");
    s.g.checkHighScores();
    ASSERT_EQ(s.g.gAllTimeRank, 22);
    ASSERT_EQ(s.g.gTodayRank, 1);
    ScoreTable& all = *s.g.gAllTimeH;
    ScoreTable& today = *s.g.gTodayH;
    EXPECT_EQ(all.name(22), bytes("Ola"));
    EXPECT_EQ(today.entry(1), all.entry(22));
    EXPECT_EQ(today.name(2), bytes("P1"));

    // Both tables went to the host, once each, as they now stand.
    ASSERT_EQ(s.run.host->saved.size(), 2u);
    EXPECT_EQ(s.run.host->saved[0].type, "HIGH");
    EXPECT_EQ(s.run.host->saved[0].id, 1);
    EXPECT_EQ(s.run.host->saved[0].data, all.res->data);
    EXPECT_EQ(s.run.host->saved[1].id, 2);
    EXPECT_EQ(s.run.host->saved[1].data, today.res->data);
}

TEST(GameDeath, OnlyTheTablesAScoreRanksInAreEditedAndSaved) {
    struct Case {
        const char* what;
        bool allTimeOutOfReach;
        bool todayOutOfReach;
        int64_t allTimeRank;
        int64_t todayRank;
        std::vector<int64_t> savedIds;
    };
    const Case cases[] = {
        {"all-time only", false, true, 21, 0, {1}},
        {"today only", true, false, 0, 1, {2}},
        {"neither", true, true, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started s;
        // A table full of far better scores cannot take this one.
        if (c.allTimeOutOfReach)
            for (int64_t r = 1; r <= 30; ++r) s.g.gAllTimeH->setScore(r, 1000000 - r);
        if (c.todayOutOfReach)
            for (int64_t r = 1; r <= 9; ++r) s.g.gTodayH->setScore(r, 1000000 - r);
        const auto allBefore = s.g.gAllTimeH->res->data;
        const auto todayBefore = s.g.gTodayH->res->data;
        s.g.gScore = 100005;
        s.type("Al\r");
        s.g.checkHighScores();
        EXPECT_EQ(s.g.gAllTimeRank, c.allTimeRank);
        EXPECT_EQ(s.g.gTodayRank, c.todayRank);
        if (c.allTimeRank) {
            EXPECT_EQ(s.g.gAllTimeH->name(c.allTimeRank), bytes("Al"));
        } else {
            EXPECT_EQ(s.g.gAllTimeH->res->data, allBefore);
        }
        if (c.todayRank) {
            EXPECT_EQ(s.g.gTodayH->name(c.todayRank), bytes("Al"));
        } else {
            EXPECT_EQ(s.g.gTodayH->res->data, todayBefore);
        }
        std::vector<int64_t> ids;
        for (const auto& r : s.run.host->saved) ids.push_back(r.id);
        EXPECT_EQ(ids, c.savedIds);
    }
}

// ---------------------------------------------------------------------------------------------
// Today's table and the calendar
// ---------------------------------------------------------------------------------------------

TEST(GameDeath, DailyResetZeroesTodaysScoresOnANewDayFrom0500) {
    struct Case {
        const char* what;
        int64_t stored;
        int64_t now;
        bool reset;
    };
    const Case cases[] = {
        {"same day, later", kMidnight1991 + 6 * kHour, kMidnight1991 + 23 * kHour, false},
        {"before 05:00 the next morning", kMidnight1991 + 6 * kHour, kMidnight1991 + 29 * kHour - 1,
         false},
        {"05:00 the next morning", kMidnight1991 + 6 * kHour, kMidnight1991 + 29 * kHour, true},
        {"stored before 05:00 belongs to the day before", kMidnight1991 + 4 * kHour,
         kMidnight1991 + 5 * kHour, true},
        {"a year later, same hour", kMidnight1991 + 6 * kHour,
         kMidnight1991 + 6 * kHour + 365 * 86400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started s;
        auto& date = s.g.gDATEH->data;
        date = {uint8_t(c.stored >> 24), uint8_t(c.stored >> 16), uint8_t(c.stored >> 8),
                uint8_t(c.stored)};
        s.g.dateOverride = c.now;
        const auto todayBefore = s.g.gTodayH->res->data;
        s.g.dailyReset();

        ScoreTable& today = *s.g.gTodayH;
        for (int64_t r = 1; r <= 9; ++r) {
            EXPECT_EQ(today.score(r), c.reset ? 0 : 10000 * (10 - r)) << "rank " << r;
            EXPECT_EQ(today.name(r), bytes("P" + std::to_string(r)));
            EXPECT_EQ(today.wave(r), r);
        }
        const int64_t expectDate = c.reset ? c.now : c.stored;
        EXPECT_EQ(date, (std::vector<uint8_t>{uint8_t(expectDate >> 24), uint8_t(expectDate >> 16),
                                              uint8_t(expectDate >> 8), uint8_t(expectDate)}));
        if (c.reset) {
            ASSERT_EQ(s.run.host->saved.size(), 2u);
            EXPECT_EQ(s.run.host->saved[0].type, "HIGH");
            EXPECT_EQ(s.run.host->saved[0].id, 2);
            EXPECT_EQ(s.run.host->saved[1].type, "DATE");
            EXPECT_EQ(s.run.host->saved[1].data, date);
        } else {
            EXPECT_TRUE(s.run.host->saved.empty());
            EXPECT_EQ(today.res->data, todayBefore);
        }
    }
}

TEST(GameDeath, StartingUpOnANewDayResetsTheShippedTable) {
    // The shipped date lies years before the fixture's date, so start-up clears today's scores
    // and saves the table with the new date.
    GameRun run;
    run.startUp();
    for (int64_t r = 1; r <= 9; ++r) EXPECT_EQ(run.game->rules().gTodayH->score(r), 0);
    ASSERT_EQ(run.host->saved.size(), 2u);
    const auto& d = run.host->saved[1].data;
    const int64_t stored = (int64_t(d[0]) << 24) | (d[1] << 16) | (d[2] << 8) | d[3];
    EXPECT_EQ(stored, *run.game->rules().dateOverride);
}

TEST(GameDeath, Secs2DateReadsUnsignedLocalSecondsSince1904) {
    struct Case {
        int64_t seconds;
        std::array<int64_t, 3> date;
    };
    const Case cases[] = {
        {0, {1904, 1, 1}},
        {86399, {1904, 1, 1}},
        {86400, {1904, 1, 2}},
        {2752646391, {1991, 3, 24}},
        {3034670400, {2000, 2, 29}},
        {-1, {2040, 2, 6}},                     // the low 32 bits, unsigned
        {0x100000000LL + 86400, {1904, 1, 2}},  // bits above 32 are ignored
    };
    for (const Case& c : cases) EXPECT_EQ(GameRules::secs2Date(c.seconds), c.date) << c.seconds;
}

TEST(GameDeath, GetDateTimeIsLocalTimeSince1904) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC-2", 1);  // two hours east of Greenwich
    tzset();
    GameRun run;
    const int64_t expected = int64_t(std::time(nullptr)) + 2 * 3600 + 2082844800;
    const int64_t got = run.game->rules().getDateTime();
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    // The value is a signed 32-bit number; compare the bits (a second may have passed).
    const int64_t diff = (got - expected) & 0xFFFFFFFF;
    EXPECT_TRUE(diff == 0 || diff == 1) << got << " vs " << expected;
    EXPECT_GE(got, -2147483648LL);
    EXPECT_LE(got, 2147483647LL);
}

// ---------------------------------------------------------------------------------------------
// Game over
// ---------------------------------------------------------------------------------------------

TEST(GameDeath, GameOverZoomsToTwiceTheImageAndWaits) {
    Started s(false);
    // A white field, so that the black frame of the image shows.
    s.g.setGamePort();
    s.g.qd().fillRect(s.g.gPlayRect, Pattern::white);
    s.g.gScore = 0;
    const int64_t delayBefore = s.run.clock->delayTicks;
    s.g.gameOver();
    EXPECT_EQ(s.run.clock->delayTicks - delayBefore, 10 * 6 + 60);
    // Game-port rectangle (110, 75, 190, 435) is screen rows 131...210. Its corners hold set
    // bits of the image (black); the pixels just outside stay white.
    const uint8_t black = 1, white = 0;
    EXPECT_EQ(s.px(75, 131), black);
    EXPECT_EQ(s.px(434, 131), black);
    EXPECT_EQ(s.px(75, 210), black);
    EXPECT_EQ(s.px(434, 210), black);
    EXPECT_EQ(s.px(74, 131), white);
    EXPECT_EQ(s.px(435, 131), white);
    EXPECT_EQ(s.px(75, 130), white);
    EXPECT_EQ(s.px(75, 211), white);
    EXPECT_EQ(s.g.gAllTimeRank, 0);
    EXPECT_EQ(s.g.gTodayRank, 0);
}

// ---------------------------------------------------------------------------------------------
// Two players
// ---------------------------------------------------------------------------------------------

TEST(GameDeath, PlayersAlternateAndPlayerTwoStartsOnPlayerOnesFirstLayout) {
    Started s;
    GameRules& g = s.g;
    g.gTwoPlayer = true;
    g.gBarX = 0;

    // The start of a game: both players' state is the first wave's, player 1 playing.
    g.gWave = 1;
    g.gLives = 3;
    g.gBombs = 3;
    g.gScore = 0;
    g.gParTime = 600;
    g.gNextLife = 15000;
    g.gWaveRec.crystals = 10;
    g.gNumItems = 2;
    g.gZodivors = 2;
    g.gItems[1] = ItemRec{tlbr(40, 40, 48, 48), 4};
    g.gItems[2] = ItemRec{tlbr(80, 80, 88, 88), 4};
    const auto layout = g.gItems;
    g.gSavedWave[0] = 1;
    g.gSavedLives[0] = 3;
    g.gSavedBombs[0] = 3;
    g.gScores[0] = 0;
    g.gSavedPar[0] = 600;
    g.gSavedNextLife[0] = 15000;
    g.gSavedWaveRec[0] = g.gWaveRec;
    g.gSavedZodivors[0] = 2;
    g.gSavedNumItems[0] = 2;
    g.gSavedItems[0] = layout;
    g.gSavedElapsed[0] = 0;
    g.gSavedClock[0] = 0;

    // Player 1 plays a while: one crystal taken, points scored, a life and a bomb lost.
    s.run.clock->calls = 20 * 500;  // tick 500, well inside a tick for the two reads
    g.gWaveStart = 400;
    g.gClockTick = 96;
    g.gItems[1].r.top = -2;
    g.gZodivors = 1;
    g.gScore = 2200;
    g.gLives = 2;
    g.gBombs = 2;

    g.swapPlayers();
    EXPECT_TRUE(g.gPlayer);
    EXPECT_EQ(g.gLives, 3);
    EXPECT_EQ(g.gBombs, 3);
    EXPECT_EQ(g.gScore, 0);
    EXPECT_EQ(g.gWave, 1);
    EXPECT_EQ(g.gZodivors, 2);
    EXPECT_TRUE(sameItems(g.gItems, layout));
    EXPECT_EQ(g.gClockTick, 0);
    EXPECT_EQ(s.run.clock->tick() - g.gWaveStart, 0);  // player 2's clock starts at 0
    EXPECT_EQ(g.gSavedElapsed[1], 100);
    EXPECT_EQ(g.gScores[1], 2200);
    EXPECT_EQ(g.gSavedLives[1], 2);

    // Player 2 loses a life; player 1 resumes exactly where they left off.
    s.run.clock->calls = 20 * 900;
    g.gLives = 2;
    g.swapPlayers();
    EXPECT_FALSE(g.gPlayer);
    EXPECT_EQ(g.gScore, 2200);
    EXPECT_EQ(g.gLives, 2);
    EXPECT_EQ(g.gBombs, 2);
    EXPECT_EQ(g.gZodivors, 1);
    EXPECT_EQ(g.gItems[1].r.top, -2);
    EXPECT_EQ(g.gClockTick, 96);
    EXPECT_EQ(s.run.clock->tick() - g.gWaveStart, 100);
    EXPECT_TRUE(sameItems(g.gSavedItems[0], layout));  // player 2 waits in entry 0 again
}

TEST(GameDeath, APlayerWithoutLivesIsNotHandedTheGame) {
    Started s;
    GameRules& g = s.g;
    g.gTwoPlayer = true;
    g.gLives = 2;
    g.gScore = 777;
    g.gSavedLives[0] = 0;
    g.gScores[0] = 5;
    g.swapPlayers();
    EXPECT_FALSE(g.gPlayer);
    EXPECT_EQ(g.gLives, 2);
    EXPECT_EQ(g.gScore, 777);
}

// ---------------------------------------------------------------------------------------------
// Losing a life
// ---------------------------------------------------------------------------------------------

TEST(GameDeath, DeathAnimationLeavesTheFieldAsItWas) {
    Started s(false);
    s.g.gShip = tlbr(150, 250, 166, 266);
    const auto before = s.run.tb->screen->pixels;
    const auto generation = s.run.tb->screen->generation.load();
    s.g.deathAnimation();
    EXPECT_GT(s.run.tb->screen->generation.load(), generation);  // it did draw
    EXPECT_EQ(s.run.tb->screen->pixels, before);
}

TEST(GameDeath, ALostLifeRestartsTheShipWithTheItemsLeft) {
    Started s;
    GameRules& g = s.g;
    g.gLives = 3;
    g.gShip = tlbr(10, 10, 26, 26);
    g.gBombFlash = 4;
    g.gNumItems = 1;
    g.gItems[1] = ItemRec{tlbr(40, 40, 48, 48), 4};
    g.shipDies();
    EXPECT_EQ(g.gLives, 2);
    EXPECT_EQ(g.gShip, tlbr(150, 250, 166, 266));
    EXPECT_EQ(g.gBombFlash, 0);
    EXPECT_TRUE(g.gInWave);
    EXPECT_EQ(g.gGateX, 240);
    EXPECT_EQ(g.gItems[1].r, tlbr(40, 40, 48, 48));
}

TEST(GameDeath, TheLastLifeOfOnePlayerHandsTheGameToTheOther) {
    Started s;
    GameRules& g = s.g;
    g.gTwoPlayer = true;
    g.gFirstLife = false;  // no "ready" screen for the player left alone
    g.gLives = 1;
    g.gScore = 100;
    g.gSavedLives[0] = 2;
    g.gScores[0] = 300;
    const int64_t delayBefore = s.run.clock->delayTicks;
    g.shipDies();
    EXPECT_GE(s.run.clock->delayTicks - delayBefore, 120);  // the game-over zoom ran
    EXPECT_TRUE(g.gPlayer);
    EXPECT_EQ(g.gLives, 2);
    EXPECT_EQ(g.gScore, 300);
    EXPECT_EQ(g.gSavedLives[1], 0);
    EXPECT_EQ(g.gScores[1], 100);
}

TEST(GameDeath, ADeathDuringAMonochromeBombFlashUndoesTheFlash) {
    // The last life of a demo: no game over, no new life, so the field is left as the death
    // found it, less the inversion of the flash in progress.
    Started s(false);
    GameRules& g = s.g;
    g.gDemo = true;
    g.gLives = 1;
    g.gShip = tlbr(150, 250, 166, 266);
    g.setGamePort();
    g.qd().fillRect(tlbr(20, 30, 60, 90), Pattern::white);
    const auto before = s.run.tb->screen->pixels;
    g.drawShape(1, g.gShip.topLeft());  // the ship, which the death takes off the field
    g.gBombFlash = 9;                   // one flash shown: the field is inverted
    g.flashPlayfield();
    g.shipDies();
    EXPECT_EQ(g.gLives, 0);
    EXPECT_EQ(s.run.tb->screen->pixels, before);
}
