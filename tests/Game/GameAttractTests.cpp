// The main loop, the attract sequence and the keyboard: the key table in and out of the attract
// sequence, pause, what interrupts the attract sequence (input, the idle time-out), the
// two-player "ready" wait, the demo pilot, the hall of fame's score tables with their longest
// entries, and whole runs for the turbo key, the demo key and the silent demo.

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Draw/Fonts.h"
#include "Draw/QuickDraw.h"
#include "GameFixture.h"
#include "Headless/ScriptHost.h"
#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"

namespace {

using Event = LockstepClock::Event;

// A started colour game whose next key is `chr` with `mods`.
void pressKey(GameRules& game, uint8_t chr, int64_t mods = 0) {
    game.gEvent.what = Toolbox::keyDown;
    game.gEvent.message = chr;
    game.gEvent.modifiers = mods;
}

int64_t channels(GameRun& run) {
    std::lock_guard<std::mutex> hold(run.tb->soundKit->lock);
    return run.tb->soundKit->numChannels;
}

// The tick the next counted read will see after `calls` more counted calls.
int64_t tickAfter(GameRun& run, int64_t calls) {
    return (run.clock->calls + calls) / run.clock->k + run.clock->delayTicks;
}

constexpr int64_t cmd = Toolbox::cmdKey;
constexpr int64_t shift = Toolbox::shiftKey;

// ---- the keyboard -----------------------------------------------------------------------------

TEST(GameAttract, KeyTable) {
    // What a key changes, against a start of: sound off, volume 5, volume mode 3, one channel,
    // one player, score bar at 11, no flags.
    struct Outcome {
        bool consumed = false;
        bool demo = false;
        bool twoPlayer = false;
        int64_t barX = 11;
        bool abort = false;
        bool quit = false;
        bool returnKey = false;
        bool soundOn = false;
        int64_t volume = 5;
        int64_t volMode = 3;
        int64_t channels = 1;
    };
    struct Case {
        const char* name;
        uint8_t chr;
        int64_t mods;
        bool attract;
        bool inGame;
        Outcome out;
    } cases[] = {
        {"D in the attract sequence", 'D', 0, true, false, {.demo = true, .barX = 57}},
        {"d in the attract sequence", 'd', 0, true, false, {.demo = true, .barX = 57}},
        {"option-d (0xB6)", 0xB6, 0, true, false, {.demo = true, .barX = 57}},
        {"option-D (0xEB)", 0xEB, 0, true, false, {.demo = true, .barX = 57}},
        {"D during a wave", 'D', 0, false, true, {}},
        {"D on the ready screen", 'd', 0, false, false, {}},
        {"command-D in the attract sequence", 'd', cmd, true, false, {}},
        {"Delete in the attract sequence",
         8,
         0,
         true,
         false,
         {.consumed = true, .twoPlayer = true, .barX = 0}},
        {"Delete during a wave", 8, 0, false, true, {}},
        {"Delete on the ready screen", 8, 0, false, false, {}},
        {"command-shift-Z", 'Z', cmd | shift, true, false, {.consumed = true, .abort = true}},
        {"command-Z", 'z', cmd, true, false, {.consumed = true}},
        {"command-A", 'a', cmd, false, true, {.consumed = true, .abort = true}},
        {"command-Q", 'Q', cmd, false, true, {.consumed = true, .quit = true}},
        {"command-[", '[', cmd, true, false, {.consumed = true}},
        {"command-X", 'x', cmd, true, false, {}},
        {"0", '0', 0, false, true, {.consumed = true}},
        {"1",
         '1',
         0,
         false,
         true,
         {.consumed = true, .soundOn = true, .volume = 0, .volMode = 4, .channels = 4}},
        {"8",
         '8',
         0,
         true,
         false,
         {.consumed = true, .soundOn = true, .volume = 7, .volMode = 4, .channels = 4}},
        {"9",
         '9',
         0,
         true,
         false,
         {.consumed = true, .soundOn = true, .volume = 7, .volMode = 2, .channels = 2}},
        {"Return", 13, 0, true, false, {.returnKey = true}},
        {"Tab in the attract sequence", 9, 0, true, false, {}},
        {"an unlisted key", 'x', 0, true, false, {}},
    };
    for (const Case& c : cases) {
        GameRun run(true);
        run.startUp();
        GameRules& game = run.game->rules();
        game.gSoundOn = false;
        run.tb->setSoundVolume(5);
        game.gSndVolMode = 3;
        {
            std::lock_guard<std::mutex> hold(run.tb->soundKit->lock);
            run.tb->soundKit->numChannels = 1;
        }
        game.gBarX = 11;
        game.gInAttract = c.attract;
        pressKey(game, c.chr, c.mods);

        EXPECT_EQ(game.handleKey(c.inGame), c.out.consumed) << c.name;
        EXPECT_EQ(game.gDemo, c.out.demo) << c.name;
        EXPECT_EQ(game.gTwoPlayer, c.out.twoPlayer) << c.name;
        EXPECT_EQ(game.gBarX, c.out.barX) << c.name;
        EXPECT_EQ(game.gAbort, c.out.abort) << c.name;
        EXPECT_EQ(game.gQuit, c.out.quit) << c.name;
        EXPECT_EQ(game.gReturnKey, c.out.returnKey) << c.name;
        EXPECT_EQ(game.gSoundOn, c.out.soundOn) << c.name;
        EXPECT_EQ(run.tb->soundVolume(), c.out.volume) << c.name;
        EXPECT_EQ(game.gSndVolMode, c.out.volMode) << c.name;
        EXPECT_EQ(channels(run), c.out.channels) << c.name;
        EXPECT_EQ(game.gLastInput, run.clock->tick()) << c.name << ": every key counts as input";
    }
}

TEST(GameAttract, CommandShiftZClearsBothTablesAndSavesThemWhileCommandZAloneDoesNot) {
    for (bool withShift : {false, true}) {
        GameRun run(true);
        run.startUp();
        GameRules& game = run.game->rules();
        game.gAllTimeH->setScore(30, 1234);
        game.gTodayH->setScore(9, 4321);
        const std::vector<uint8_t> allTime = game.gAllTimeH->res->data;
        run.host->saved.clear();  // what the start-up's daily reset saved
        game.gInAttract = true;
        pressKey(game, 'Z', withShift ? cmd | shift : cmd);

        EXPECT_TRUE(game.handleKey(false));
        if (!withShift) {
            EXPECT_EQ(game.gAllTimeH->res->data, allTime);
            EXPECT_TRUE(run.host->saved.empty());
            EXPECT_FALSE(game.gAbort);
            continue;
        }
        for (int64_t rank = 1; rank <= 30; ++rank)
            EXPECT_EQ(game.gAllTimeH->score(rank), 0) << rank;
        for (int64_t rank = 1; rank <= 9; ++rank) EXPECT_EQ(game.gTodayH->score(rank), 0) << rank;
        EXPECT_EQ(game.gAllTimeH->name(1),
                  std::vector<uint8_t>(allTime.begin() + 9, allTime.begin() + 9 + allTime[8]))
            << "only the scores go";
        ASSERT_EQ(run.host->saved.size(), 2u);
        EXPECT_EQ(run.host->saved[0].type, "HIGH");
        EXPECT_EQ(run.host->saved[0].data, game.gAllTimeH->res->data);
        EXPECT_EQ(run.host->saved[1].data, game.gTodayH->res->data);
        EXPECT_TRUE(game.gAbort);
    }
}

TEST(GameAttract, CommandRQuitsAtOnceWithTheVolumePutBack) {
    GameRun run(true);
    run.startUp();
    GameRules& game = run.game->rules();
    game.gSavedVolume = 3;
    pressKey(game, 'r', cmd);
    EXPECT_THROW(game.handleKey(false), GameThreadEnd);
    EXPECT_EQ(run.tb->soundVolume(), 3);
    EXPECT_TRUE(run.host->finished);
}

// ---- pause ------------------------------------------------------------------------------------

TEST(GameAttract, PauseEndsOnAClickOrAnUnconsumedKeyAndLeavesOutThePausedTime) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        size_t left;  // events still queued afterwards
        int64_t volume;
        bool quit;
    } cases[] = {
        {"a consumed key, then a click",
         {GameRun::key(0, '3'), GameRun::click(0), GameRun::click(0)},
         1,
         2,
         false},
        {"an unconsumed key", {GameRun::key(0, 'x'), GameRun::click(0)}, 1, 7, false},
        {"command-Q", {GameRun::key(0, 'q', cmd), GameRun::click(0)}, 1, 7, true},
    };
    for (const Case& c : cases) {
        GameRun run(true);
        run.startUp();
        GameRules& game = run.game->rules();
        game.gInWave = true;
        game.gPaused = false;
        game.gWaveStart = 1000;
        game.gClockTick = 900;
        for (const Event& e : c.events) run.clock->events.push_back(e);

        const int64_t start = run.clock->tick();
        game.pause(true);
        EXPECT_EQ(run.clock->events.size(), c.left) << c.name;
        EXPECT_EQ(run.tb->soundVolume(), c.volume) << c.name;
        EXPECT_EQ(game.gQuit, c.quit) << c.name;
        EXPECT_TRUE(game.gInWave) << c.name;
        EXPECT_FALSE(game.gPaused) << c.name;
        EXPECT_EQ(game.gWaveStart, 1000 + run.clock->tick() - start) << c.name;
        // The tasks were re-armed at the end of the pause (a read or two before this one).
        EXPECT_GE(game.gTasks[0].next - game.gTasks[0].start, run.clock->tick() - 1) << c.name;
    }
}

TEST(GameAttract, APauseLeavesTheWaveTimeAsItWasWhateverTheClockLastShowed) {
    // The wave has run 40 ticks when Tab pauses it; a click 100 ticks later goes on. The clock's
    // last update may be recent, not yet made in this turn, or the other player's.
    struct Case {
        const char* name;
        int64_t clockTickBack;  // how far before the pause the clock was last updated
        bool clockNotYetUpdated;
    } cases[] = {
        {"the clock updated 10 ticks ago", 10, false},
        {"the turn's first tick: the clock not updated yet", 0, true},
        {"the other player's clock, 2000 ticks on", -2000, false},
    };
    for (const Case& c : cases) {
        GameRun run(true);
        run.startUp();
        GameRules& game = run.game->rules();
        run.clock->delayTicks = 3000;  // well into a game
        const int64_t start = run.clock->tick();
        game.gInWave = true;
        game.gWaveStart = start - 40;
        game.gClockTick = c.clockNotYetUpdated ? 0 : start - c.clockTickBack;
        run.clock->events.push_back(GameRun::click(start + 100));

        game.pause(true);
        const int64_t now = run.clock->tick();
        EXPECT_GE(now - start, 100) << c.name;
        EXPECT_EQ(now - game.gWaveStart, 40) << c.name << ": the paused ticks are not wave time";
    }
}

TEST(GameAttract, TabPausesOnlyInAWave) {
    for (bool inGame : {false, true}) {
        GameRun run(true);
        run.startUp();
        GameRules& game = run.game->rules();
        run.clock->events.push_back(GameRun::click(0));
        run.clock->events.push_back(GameRun::click(0));
        pressKey(game, 9);
        EXPECT_FALSE(game.handleKey(inGame));
        EXPECT_EQ(run.clock->events.size(), inGame ? 1u : 2u) << "the pause waits for a click";
    }
}

TEST(GameAttract, AnAwayPauseHoldsAWaveInPlayUntilAClickAndLeavesTheRestAlone) {
    // Return skips the instructions and a click starts a game. At tick 200 the player turns
    // away (the desktop asks from its own thread; here the clock's callback asks); at 400 a
    // click goes on, and at 420 the mouse steers right.
    GameRun run(
        true,
        {GameRun::key(5, 13), GameRun::click(30), GameRun::click(400), GameRun::move(420, 60, 0)},
        520);
    GameRules& g = run.game->rules();
    struct Seen {
        bool paused = false, shown = false;
        int64_t shipH = 0, clock = 0, lives = 0, waveStart = 0;
    };
    std::map<int64_t, Seen> seen;
    bool keptInAttract = true, kept = false;
    run.play([&](int64_t tick) {
        if (tick == 10) keptInAttract = run.tb->requestAwayPause();
        if (tick == 200) kept = run.tb->requestAwayPause();
        if (tick == 210 || tick == 390 || tick == 460)
            seen[tick] = {g.gPaused,    run.tb->isPaused(), g.gShipH,
                          g.gClockTick, g.gLives,           g.gWaveStart};
    });
    EXPECT_FALSE(keptInAttract) << "outside a wave nothing changes";
    EXPECT_TRUE(kept);
    const Seen &early = seen[210], &late = seen[390], &after = seen[460];
    EXPECT_TRUE(early.paused && early.shown);
    EXPECT_TRUE(late.paused && late.shown);
    EXPECT_EQ(late.shipH, early.shipH);
    EXPECT_EQ(late.clock, early.clock) << "the wave's clock stands still";
    EXPECT_FALSE(after.paused || after.shown) << "the click went on";
    EXPECT_GT(after.shipH, late.shipH) << "the ship steers again";
    EXPECT_EQ(after.lives, early.lives);
    EXPECT_GE(after.waveStart - early.waveStart, 190) << "the paused ticks are not wave time";

    // A demo is the attract sequence's: it plays on.
    GameRun demo(true, {GameRun::key(5, 'd')}, 300);
    bool askedInDemo = false, keptInDemo = false, pausedInDemo = false;
    demo.play([&](int64_t tick) {
        const GameRules& d = demo.game->rules();
        if (tick >= 100 && !askedInDemo && d.gDemo && d.gInWave) {
            askedInDemo = true;
            keptInDemo = demo.tb->requestAwayPause();
        }
        pausedInDemo = pausedInDemo || d.gPaused;
    });
    ASSERT_TRUE(askedInDemo) << "the demo's wave was reached";
    EXPECT_FALSE(keptInDemo);
    EXPECT_FALSE(pausedInDemo);
}

// ---- what interrupts the attract sequence -----------------------------------------------------

TEST(GameAttract, AttractInterruptedByInputOrByTheIdleTimeOut) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        int64_t idle;  // ticks since the last input, as the poll will see them
        bool returnKey;
        bool startGame;
        bool interrupted;
        bool demo;
    } cases[] = {
        {"a click", {GameRun::click(0)}, 0, false, false, true, false},
        {"a click after Return", {GameRun::click(0)}, 0, true, false, false, false},
        {"an unconsumed key", {GameRun::key(0, 'x')}, 0, false, false, true, false},
        {"a consumed key", {GameRun::key(0, '4')}, 0, false, false, false, false},
        {"the demo key", {GameRun::key(0, 'd')}, 0, false, false, true, true},
        {"Return", {GameRun::key(0, 13)}, 0, false, false, false, false},
        {"a game already asked for", {}, 0, false, true, true, false},
        {"idle 7200 ticks", {}, 7200, false, false, false, false},
        {"idle 7201 ticks", {}, 7201, false, false, true, true},
        {"idle 7201 ticks after Return", {}, 7201, true, false, false, true},
    };
    for (const Case& c : cases) {
        GameRun run(true);
        run.startUp();
        GameRules& game = run.game->rules();
        game.gInAttract = true;
        game.gReturnKey = c.returnKey;
        game.gStartGame = c.startGame;
        game.gBarX = 0;
        for (const Event& e : c.events) run.clock->events.push_back(e);
        // The poll makes two counted reads when no event comes: the event, then the tick.
        game.gLastInput = tickAfter(run, 2) - c.idle;
        const int64_t calls = run.clock->calls;

        EXPECT_EQ(game.attractInterrupted(), c.interrupted) << c.name;
        EXPECT_EQ(game.gDemo, c.demo) << c.name;
        EXPECT_EQ(game.gSilentDemo, c.demo && c.idle > 0)
            << c.name << ": only the time-out's demo is silent";
        if (c.demo) {
            EXPECT_EQ(game.gBarX, 57) << c.name;
        }
        if (c.startGame) {
            EXPECT_EQ(run.clock->calls, calls) << c.name << ": nothing polled";
        }
    }
}

// ---- the two-player ready screen --------------------------------------------------------------

TEST(GameAttract, TheReadyWaitEndsOnAClickOrByItselfAfter7200Ticks) {
    for (bool click : {false, true}) {
        GameRun run(true);
        run.startUp();
        GameRules& game = run.game->rules();
        game.gTwoPlayer = true;
        game.gSavedLives[0] = 3;
        game.gWaveStart = 50;
        game.gInWave = true;
        // Input already waiting is flushed when the screen appears, so the click comes later.
        if (click) run.clock->events.push_back(GameRun::click(run.clock->tick() + 5));

        game.playerReady();
        // The wait, as added to the wave's start (the count of reads may add a tick).
        const int64_t waited = game.gWaveStart - 50;
        if (click) {
            EXPECT_GE(waited, 5);
            EXPECT_LE(waited, 6);
        } else {
            EXPECT_GE(waited, 7200);
            EXPECT_LE(waited, 7201);
        }
        EXPECT_FALSE(game.gPaused);
        EXPECT_TRUE(game.gInWave);
    }
}

TEST(GameAttract, TheReadyScreenIsSkippedInDemosAndSinglePlayerAndOnceAPlayerIsOut) {
    struct Case {
        const char* name;
        bool demo, twoPlayer;
        int64_t waitingLives;
        bool firstLife;
        bool shown;
    } cases[] = {
        {"one player", false, false, 3, true, false},
        {"a demo", true, true, 3, true, false},
        {"the other player has lives", false, true, 3, false, true},
        {"the other player is out, first turn", false, true, 0, true, true},
        {"the other player is out", false, true, 0, false, false},
    };
    for (const Case& c : cases) {
        GameRun run(true);
        run.startUp();
        GameRules& game = run.game->rules();
        game.gDemo = c.demo;
        game.gTwoPlayer = c.twoPlayer;
        game.gPlayer = true;
        game.gSavedLives[1] = c.waitingLives;
        game.gFirstLife = c.firstLife;
        run.clock->events.push_back(GameRun::click(run.clock->tick() + 5));

        game.playerReady();
        EXPECT_EQ(run.clock->events.empty(), c.shown) << c.name << ": the click ends a shown wait";
        if (c.waitingLives <= 0 && c.shown) {
            EXPECT_FALSE(game.gFirstLife) << c.name;
        }
    }
}

// ---- the demo pilot ---------------------------------------------------------------------------

struct Pilot {
    GameRun run;
    GameRules& game;
    Pilot() : run(true), game(run.game->rules()) {
        run.startUp();
        game.gShip = tlbr(100, 100, 116, 116);
        game.gZodivors = 5;
        game.gGateX = 240;
        game.gDemoStart = game.tick();
        game.gDemoTick = game.tick() + 1000;  // no shot this time
    }
};

TEST(GameAttract, TheDemoPilotEndsAfter9600Ticks) {
    for (int64_t age : {9599, 9600}) {
        Pilot p;
        p.game.gDemoStart = tickAfter(p.run, 1) - age;
        p.game.demoControl();
        EXPECT_EQ(p.game.gAbort, age >= 9600) << age;
    }
}

TEST(GameAttract, TheDemoPilotAimsAtTheNearestPrizeOrTheOpenGate) {
    Pilot p;
    p.game.gNumItems = 5;
    p.game.gItems[1] = {tlbr(110, 110, 120, 120), 5};    // a mine, the nearest: never a target
    p.game.gItems[2] = {tlbr(300, 300, 310, 310), 4};    // a far crystal
    p.game.gItems[3] = {tlbr(-2, 101, 0, 0), 4};         // collected
    p.game.gItems[4] = {tlbr(100, 150, 107, 174), 500};  // a bonus at distance 50
    p.game.gItems[5] = {tlbr(150, 100, 160, 110), 55};  // a bomb, also at distance 50: later, loses
    p.game.gShipDH = 77;
    p.game.demoControl();
    EXPECT_TRUE(p.game.gDemoHasTarget);
    EXPECT_EQ(p.game.gDemoTarget, Point(150, 100));
    EXPECT_EQ(p.game.gShipDH, 77) << "the ship keeps its velocity on the move that picks a target";

    Pilot gate;
    gate.game.gZodivors = 0;
    gate.game.demoControl();
    EXPECT_EQ(gate.game.gDemoTarget, Point(248, 296));
}

TEST(GameAttract, TheDemoPilotSteersTowardsItsTargetAndSpeedsUpWhenClose) {
    struct Case {
        const char* name;
        Point target;
        int64_t dh, dv;
    } cases[] = {
        {"far: the gain alone", Point(150, 90), 50 * 4500, -10 * 4500},
        {"close: scaled by the exact ratio of the smaller component", Point(107, 103),
         int64_t{31500} * 131072 / 13500, 131072},
        {"close, a ratio under 2 still speeds up", Point(120, 119), int64_t{90000} * 131072 / 85500,
         131072},
        {"close, leftwards and up: truncated toward zero", Point(93, 97),
         int64_t{-31500} * 131072 / 13500, -131072},
        {"close in line: the zero component counts as 256", Point(110, 100), 45000 * 512, 0},
        {"close in line, leftwards", Point(90, 100), -45000 * 512, 0},
    };
    for (const Case& c : cases) {
        Pilot p;
        p.game.gDemoHasTarget = true;
        p.game.gDemoTarget = c.target;
        p.game.demoControl();
        EXPECT_EQ(p.game.gShipDH, c.dh) << c.name;
        EXPECT_EQ(p.game.gShipDV, c.dv) << c.name;
    }
}

// ---- text helpers -----------------------------------------------------------------------------

// A FONT record in which every character draws as its missing glyph: a solid 2 x 5 box standing
// on the baseline above one empty descent row, advancing 3.
std::vector<uint8_t> boxFont() {
    std::vector<uint8_t> out;
    auto put16 = [&out](int64_t x) {
        out.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
        out.push_back(static_cast<uint8_t>(x & 0xFF));
    };
    // Header: type, first and last character, widest advance, kern, -descent, rectangle width
    // and height, offset/width table location, ascent, descent, leading, row words.
    for (int64_t x : {0x9000, 1, 1, 3, 0, -1, 3, 6, 14, 5, 1, 0, 1}) put16(x);
    for (int r = 0; r < 6; ++r) put16(r < 5 ? 0xC000 : 0);  // the strike: two columns
    for (int64_t x : {0, 0, 2}) put16(x);                   // locations
    for (int64_t x : {-1, 3, -1}) put16(x);                 // offsets and widths
    return out;
}

TEST(GameAttract, DrawNumRightClearsItsFieldAndAlignsTheNumberToItsRightEdge) {
    for (bool italic : {false, true}) {
        GameRun run(false);
        run.startUp();
        GameRules& game = run.game->rules();
        game.qd().fonts = std::make_shared<FontManager>(FontManager::Install::none);
        ASSERT_TRUE(game.qd().fonts->add(0, 12, boxFont()).ok());
        game.setScorePort();  // screen coordinates, filled black
        GrafPort& p = game.port();
        p.txFont = 0;
        p.txSize = 12;
        p.txMode = Mode::srcOr;
        p.txFace = italic ? Style::italic : Style();
        p.pnLoc = Point(100, 50);

        game.drawNumRight(42, 20, true);
        // An italic field is 4 wider.
        const int64_t width = italic ? 24 : 20;
        EXPECT_EQ(p.pnLoc, Point(100 + width, 50)) << "the pen ends at the field's right edge";
        // The cell runs from row 45 (ascent 5) to row 50 (the descent row) and is cleared white
        // (0); the two 2-wide boxes of "42" end at the field's right edge. Outside it stays black.
        for (int64_t h = 96; h < 130; ++h) {
            const bool inField = h >= 100 && h < 100 + width;
            EXPECT_EQ(game.tb->screen->value(h, 50), inField ? 0 : 1) << "descent row at h " << h;
            if (italic) continue;  // slanted glyphs: only the field is checked
            const int64_t at = h - (100 + width - 6);
            const bool ink = inField && at >= 0 && at % 3 != 2;
            EXPECT_EQ(game.tb->screen->value(h, 47), ink ? 1 : (inField ? 0 : 1)) << "h " << h;
        }
    }
}

// ---- the hall of fame -------------------------------------------------------------------------

// One row of a score table as the hall of fame draws it: the columns that carry ink in the row's
// own rows (9 above the baseline to 1 below; the rows above and below reach none of them).
struct TableRow {
    const StartedGame& s;
    int64_t v;
    uint8_t paper;

    bool inked(int64_t h) const {
        for (int64_t y = v - 9; y <= v + 1; ++y)
            if (s.px(h, y) != paper) return true;
        return false;
    }
    // The first and the last inked column in [from, to), or -1.
    int64_t firstInk(int64_t from, int64_t to) const {
        for (int64_t h = from; h < to; ++h)
            if (inked(h)) return h;
        return -1;
    }
    int64_t lastInk(int64_t from, int64_t to) const {
        for (int64_t h = to - 1; h >= from; --h)
            if (inked(h)) return h;
        return -1;
    }
};

TEST(GameAttract, ScoreTableRowsKeepTheirFieldsApartWithTheLongestScores) {
    // The widest entries a table shows, at the two-digit ranks that end the all-time table's
    // columns and the last of today's: the rank's ")" must stay whole beside the score's
    // field, and the score and the name must stand at least a word space from what comes
    // before them.
    struct Case {
        bool allTime;
        int64_t rank, score, wave;
        const char* name;
    };
    const Case cases[] = {
        {true, 10, 9999999, 41, "Marla Q."},
        {true, 20, 12345678, 99, "Wren H."},
        {true, 30, 8888888, -88, "Ottilie B."},  // turbo: the name in italic
        {false, 9, 9999999, 40, "Mel"},
    };
    const FontManager fonts;
    const int64_t space = fonts.width(" ", 3, 9, Style());
    for (bool color : {true, false}) {
        StartedGame s(color);
        for (const Case& c : cases) {
            ScoreTable& table = c.allTime ? *s.g.gAllTimeH : *s.g.gTodayH;
            table.setScore(c.rank, c.score);
            table.setWave(c.rank, c.wave);
            table.setName(c.rank, std::vector<uint8_t>(c.name, c.name + std::strlen(c.name)));
        }
        s.g.setGamePort();
        s.g.drawInstructionFrame();
        s.g.drawHallOfFame();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(color ? "colour" : "black and white") + ", rank " +
                         std::to_string(c.rank) + (c.allTime ? " all-time" : " today"));
            // The layout: three columns 151 apart of 10 (all-time) or 3 (today) rows; rank at
            // +30 in 12 pixels and its ")", the score in 44 pixels from +45, the wave from +89,
            // the name from +113.
            const int64_t rows = c.allTime ? 10 : 3;
            const int64_t column = (c.rank - 1) / rows;
            const int64_t x0 = 151 * column;
            const int64_t v = (c.allTime ? 184 : 129) + 11 * (c.rank - column * rows) - 14;
            const TableRow row{s, v, s.px(x0 + 30, v - 9)};  // the rank's cleared cell

            for (const Point& p : fonts.render(")", 3, 9, Style(), Point(x0 + 42, v)).ink)
                EXPECT_NE(s.px(p.h, p.v), row.paper)
                    << "the rank's ')' lost (" << p.h - x0 << ", " << p.v << ")";
            const int64_t rankEnd = row.lastInk(x0 + 30, x0 + 45);
            const int64_t scoreStart = row.firstInk(x0 + 45, x0 + 89);
            const int64_t waveEnd = row.lastInk(x0 + 89, x0 + 113);
            const int64_t nameStart = row.firstInk(x0 + 113, x0 + 178);
            ASSERT_TRUE(rankEnd >= 0 && scoreStart >= 0 && waveEnd >= 0 && nameStart >= 0);
            EXPECT_GE(scoreStart - rankEnd - 1, space) << "between the rank and the score";
            EXPECT_GE(nameStart - waveEnd - 1, space) << "between the wave and the name";
        }
    }
}

// ---- whole runs -------------------------------------------------------------------------------

// Runs the game from its start with the given input until `limit` and reports, for the first
// tick at which a game (not the attract sequence) is running, its turbo and demo flags.
struct FirstGame {
    bool turbo = false;
    bool demo = false;
    int64_t tick = -1;
};
FirstGame firstGame(std::vector<Event> events, bool is68020, int64_t limit) {
    GameRun run(true, std::move(events), limit);
    run.tb->is68020 = is68020;
    FirstGame seen;
    run.play([&](int64_t tick) {
        if (seen.tick < 0 && run.game->rules().gInWave && !run.game->rules().gInAttract) {
            seen = {run.game->rules().gTurbo, run.game->rules().gDemo, tick};
        }
    });
    return seen;
}

TEST(GameAttract, OptionAtTheStartOfAGameSelectsTurboOnlyOnAFastMachine) {
    // Return skips the instructions; the click on the title starts the game.
    for (bool is68020 : {true, false}) {
        for (int64_t mods : {int64_t(0), Toolbox::optionKey}) {
            const FirstGame g =
                firstGame({GameRun::key(5, 13), GameRun::click(30, mods)}, is68020, 300);
            ASSERT_GE(g.tick, 30) << "a game started";
            EXPECT_EQ(g.turbo, is68020 && mods != 0) << is68020 << " " << mods;
            EXPECT_FALSE(g.demo);
        }
    }
}

TEST(GameAttract, TheDemoKeyStartsADemoAtOnce) {
    const FirstGame g = firstGame({GameRun::key(5, 'd')}, true, 300);
    ASSERT_GE(g.tick, 5);
    EXPECT_LT(g.tick, 60);
    EXPECT_TRUE(g.demo);
}

TEST(GameAttract, LeftAloneTheAttractSequenceRunsASilentDemoThatEndsAfter9600Ticks) {
    GameRun run(true, {}, 7300 + 9700);
    std::optional<int64_t> demoFrom, demoUntil;
    run.play([&](int64_t tick) {
        GameRules& g = run.game->rules();
        if (!demoFrom && g.gDemo && g.gSilentDemo && !g.gInAttract) demoFrom = tick;
        if (demoFrom && !demoUntil && g.gInAttract && !g.gDemo) demoUntil = tick;
        // Keep the pilot in the game, so that only its time limit can end the demo.
        if (g.gDemo && g.gLives == 1) g.gLives = 2;
    });
    ASSERT_TRUE(demoFrom);
    EXPECT_GT(*demoFrom, 7200);
    EXPECT_LT(*demoFrom, 7300);
    ASSERT_TRUE(demoUntil) << "the demo ended by itself";
    EXPECT_GE(*demoUntil - *demoFrom, 9600);
    EXPECT_LE(*demoUntil - *demoFrom, 9610);
}

}  // namespace
