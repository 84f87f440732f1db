// The automatic player: its policy tick by tick (prompts, the attract sequence, steering, fire
// and bombs), how it schedules and writes out what it did, the bot mode's errors, and the proof
// that its output replays to the same game.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "Headless/Bot.h"
#include "TestFiles.h"
#include "VorlanProgram.h"

using nlohmann::json;
using Event = LockstepClock::Event;

// Failures show events as their JSON.
void PrintTo(const LockstepClock::Event& e, std::ostream* os) { *os << e.toJSON().dump(); }

namespace {

// A game in the middle of a wave, with nothing on the field but the ship, resting on the gate's
// entry point (the bot's target when no crystal is left), and the raw mouse at the centre.
struct BotInAWave {
    GameRun run;
    GameRules& g;
    Bot bot;

    explicit BotInAWave(bool twoPlayer = false, bool turbo = false)
        : g(run.game->rules()), bot(run.game, run.tb, run.clock, twoPlayer, turbo) {
        g.gInWave = true;
        for (auto& n : g.gNasties) n.r.top = -2;
        for (auto& item : g.gItems) item.r.top = -2;
        g.gNumItems = 0;
        g.gZodivors = 0;
        g.gShipRow = 312;
        g.gGateX = 240;
        g.gShip = tlbr(316, 248, 332, 264);
        g.gMouseDiv = 10;
        g.gBombs = 0;
        g.gBombFlash = 0;
        g.gWaveRec.maxNasties = GameState::kNasties - 1;  // every slot in use
    }
    const std::vector<Event>& scheduled() const { return run.clock->recorded; }
};

Event key(int64_t tick, int64_t chr, int64_t mods = 0) { return {tick, "key", chr, mods, 0, 0}; }
Event click(int64_t tick, int64_t mods = 0) { return {tick, "click", 0, mods, 0, 0}; }
Event move(int64_t tick, int64_t dh, int64_t dv) { return {tick, "move", 0, 0, dh, dv}; }

}  // namespace

TEST(Bot, SchedulesAfterEveryEventOfItsTickAndRecordsOnlyItsOwn) {
    BotInAWave s;
    s.run.clock->events = {click(5), key(7, 1), key(7, 2), key(9, 3)};
    s.bot.schedule(key(7, 99));
    s.bot.schedule(click(4));
    s.bot.schedule(move(12, 1, 1));
    const std::deque<Event> expected = {click(4),   click(5),  key(7, 1),     key(7, 2),
                                        key(7, 99), key(9, 3), move(12, 1, 1)};
    EXPECT_EQ(s.run.clock->events, expected);
    EXPECT_EQ(s.scheduled(), (std::vector<Event>{key(7, 99), click(4), move(12, 1, 1)}));
}

TEST(Bot, SteersTheRawMouseToTheVelocityItWants) {
    // The ship's offset from its target (the gate's entry point, h 248, v 316), the mouse
    // divisor, where the raw mouse is, and the move the bot schedules (none: dh = dv = 0).
    struct Case {
        int64_t dh, dv, div, rawH, rawV, moveH, moveV;
    };
    const Case cases[] = {
        {10, 0, 10, 256, 171, 4, 0},    // 30000 x 10 / 65536 + 256 = 260
        {300, 0, 10, 256, 171, 90, 0},  // capped at nine pixels a move: h 346
        {-10, 0, 10, 256, 171, -4, 0},  // truncated towards zero: h 252, not 251
        {-300, 0, 10, 256, 171, -90, 0},
        {0, 40, 10, 256, 171, 0, 18},      // 120000 x 10 / 65536 = 18.3
        {0, -1, 10, 256, 171, 0, 0},       // -3000 x 10 / 65536 truncates to 0: no move
        {10, 0, 10, 260, 171, 0, 0},       // the raw mouse is already there: no move
        {10, -40, 20, 250, 180, 15, -45},  // h 256 + 9 = 265, v 171 - 36 = 135
    };
    for (const Case& c : cases) {
        BotInAWave s;
        s.g.gShip = tlbr(316 - c.dv, 248 - c.dh, 332 - c.dv, 264 - c.dh);
        s.g.gMouseDiv = c.div;
        s.run.tb->rawMouse = Point(c.rawH, c.rawV);
        s.bot.onTick(1);  // not a firing tick
        std::vector<Event> expected;
        if (c.moveH != 0 || c.moveV != 0) expected.push_back(move(2, c.moveH, c.moveV));
        EXPECT_EQ(s.scheduled(), expected) << "offset " << c.dh << "," << c.dv << " raw " << c.rawH;
        EXPECT_EQ(s.bot.nextAction, 2);
    }
}

TEST(Bot, FlysToTheNearestCrystalBombOrBonusWhileCrystalsAreLeft) {
    BotInAWave s;
    GameRules& g = s.g;
    g.gShip = tlbr(150, 250, 166, 266);
    g.gZodivors = 1;
    // Offsets from the ship's top-left corner; a mine and a collected crystal lie nearest but
    // do not count, the bonus and the bomb tie and the first found wins.
    g.gItems[1] = ItemRec{tlbr(150, 255, 156, 261), 5};
    g.gItems[2] = ItemRec{tlbr(-2, 252, 4, 258), 4};
    g.gItems[3] = ItemRec{tlbr(150, 350, 156, 356), 4};    // 100 to the right
    g.gItems[4] = ItemRec{tlbr(150, 300, 157, 324), 300};  // 50 to the right
    g.gItems[5] = ItemRec{tlbr(150, 200, 156, 206), 55};   // 50 to the left
    g.gNumItems = 5;
    // 50 x 3000 x 10 / 65536 = 22.9 and 100 x 3000 x 10 / 65536 = 45.8.
    const Event toBonus = move(2, 22, 0);
    const Event toCrystal = move(2, 45, 0);
    // The gate's entry point is 2 to the left (-0.9 truncates to 0) and 166 down (75.99).
    const Event toGate = move(2, 0, 75);

    s.bot.onTick(1);
    EXPECT_EQ(s.scheduled(), std::vector<Event>{toBonus});

    BotInAWave fewer;
    fewer.g.gShip = g.gShip;
    fewer.g.gZodivors = 1;
    fewer.g.gItems = g.gItems;
    fewer.g.gNumItems = 3;  // items past gNumItems are not looked at
    fewer.bot.onTick(1);
    EXPECT_EQ(fewer.scheduled(), std::vector<Event>{toCrystal});

    BotInAWave none;
    none.g.gShip = g.gShip;
    none.g.gItems = g.gItems;
    none.g.gNumItems = 5;
    none.g.gZodivors = 0;  // every crystal taken: the gate
    none.bot.onTick(1);
    EXPECT_EQ(none.scheduled(), std::vector<Event>{toGate});
}

TEST(Bot, FiresEverySeventhTickAndBombsEveryThirteenthWhileANastyIsNear) {
    struct Case {
        int64_t tick;
        int64_t nastyDistance;  // 0: no nasty
        int64_t bombs, flash;
        bool fires, bombs_;
        int64_t slot = 30;        // where the near nasty's record is
        int64_t maxNasties = 30;  // the slots the wave uses
    };
    const Case cases[] = {
        {91, 30, 1, 0, true, true},   // a multiple of 7 and of 13
        {91, 50, 1, 0, true, false},  // 50 away is not near
        {91, 30, 0, 0, true, false},  // no bomb left
        {91, 30, 1, 4, true, false},  // a bomb is still flashing
        {26, 30, 1, 0, false, true},
        {14, 0, 1, 0, true, false},
        {15, 30, 1, 0, false, false},
        {91, 30, 1, 0, true, true, 5, 5},    // the wave's last slot
        {91, 30, 1, 0, true, false, 6, 5},   // a stale record above the wave's slots
        {91, 30, 1, 0, true, false, 30, 0},  // a wave without nasties
    };
    for (const Case& c : cases) {
        BotInAWave s;
        s.g.gWaveRec.maxNasties = c.maxNasties;
        if (c.nastyDistance > 0) {
            s.g.gNasties[c.slot].r =
                tlbr(316 + 5, 248 - c.nastyDistance, 332 + 5, 264 - c.nastyDistance);
        }
        s.g.gNasties[2].r = tlbr(0, 0, 16, 16);  // live, but far away
        s.g.gBombs = c.bombs;
        s.g.gBombFlash = c.flash;
        s.bot.onTick(c.tick);
        std::vector<Event> expected;
        if (c.fires) expected.push_back(click(c.tick + 1));
        if (c.bombs_) expected.push_back(key(c.tick + 1, 32));
        EXPECT_EQ(s.scheduled(), expected) << "tick " << c.tick << " distance " << c.nastyDistance
                                           << " slot " << c.slot << " of " << c.maxNasties;
    }
}

TEST(Bot, TypesANameAtAPromptAndClicksThroughTheAttractSequence) {
    BotInAWave prompt;
    prompt.g.gInWave = false;
    prompt.g.gInAttract = false;
    prompt.bot.onTick(100);
    EXPECT_EQ(prompt.scheduled(), (std::vector<Event>{key(101, 'B'), key(102, 'O'), key(103, 'T'),
                                                      key(105, 13), click(108)}));
    prompt.bot.onTick(139);
    EXPECT_EQ(prompt.scheduled().size(), 5u) << "quiet until tick 140";
    prompt.bot.onTick(140);
    EXPECT_EQ(prompt.scheduled().size(), 10u);

    BotInAWave turbo(false, true);
    turbo.g.gInWave = false;
    turbo.g.gInAttract = true;
    turbo.bot.onTick(400);
    EXPECT_EQ(turbo.scheduled(), std::vector<Event>{click(401, 2048)})
        << "Option held: turbo timing";
}

TEST(Bot, TwoPlayersAreSetBeforeAnythingCanStartAGame) {
    // Two players asked for: the player-count key is the first action in the attract sequence,
    // and comes again while the game has not taken it; the starting click follows 45 ticks
    // after the game is set for two. Before the attract sequence is up nothing is typed.
    struct Case {
        const char* name;
        bool inAttract;
        int64_t takenAt;  // the tick from which the game counts two players; -1: never
        std::vector<Event> expected;
    };
    const Case cases[] = {
        {"taken at once", true, 1, {key(1, 8), click(46), click(91)}},
        {"lost once", true, 50, {key(1, 8), key(46, 8), click(91)}},
        {"at the very start", false, -1, {}},
    };
    for (const Case& c : cases) {
        BotInAWave two(true, false);
        two.g.gInWave = false;
        two.g.gInAttract = c.inAttract;
        two.g.gTwoPlayer = false;
        for (int64_t tick = 0; tick <= 100; ++tick) {
            if (c.takenAt >= 0 && tick == c.takenAt) two.g.gTwoPlayer = true;
            two.bot.onTick(tick);
        }
        EXPECT_EQ(two.scheduled(), c.expected) << c.name;
        EXPECT_EQ(two.bot.toggled, c.inAttract) << c.name;
    }
}

TEST(Bot, TheFirstGameOfATwoPlayerRunIsATwoPlayerGame) {
    for (int64_t k : {7, 20}) {
        GameRun run(false, {}, 600, k);
        Bot bot(run.game, run.tb, run.clock, true, false);
        std::optional<bool> twoPlayersInTheFirstWave;
        const GameRules& g = run.game->rules();
        run.play([&](int64_t tick) {
            bot.onTick(tick);
            if (g.gInWave && !twoPlayersInTheFirstWave) twoPlayersInTheFirstWave = g.gTwoPlayer;
        });
        ASSERT_TRUE(twoPlayersInTheFirstWave) << "K " << k << ": a game started";
        EXPECT_TRUE(*twoPlayersInTheFirstWave) << "K " << k;
    }
}

TEST(Bot, ScriptTextIsWhatAJSONWriterMakesOfTheOptionsWithTheEvents) {
    const std::vector<Event> events = {
        key(1, 66), move(2, -3, 400), click(9, 2048), {4, "od\"d", 1, 2, 3, 4}};
    json eventsJSON = json::array();
    for (const Event& e : events) eventsJSON.push_back(e.toJSON());
    for (const char* text :
         {R"({})", R"({"ticks":0})", R"({"events":[1,2],"K":4.0,"a b":"\u00e9\n"})",
          R"({"event":1,"eventsX":{"z":[true,null]},"f":-1.5,"ticks":70})",
          R"({"zz":"last","twoPlayer":true})"}) {
        json options = json::parse(text);
        const std::string made = Bot::scriptText(options, events);
        options["events"] = eventsJSON;
        EXPECT_EQ(made, options.dump()) << text;
    }
    EXPECT_EQ(Bot::scriptText(json::object(), {}), R"({"events":[]})");
}

TEST(BotMode, TicksZeroWritesTheOptionsWithTheFirstTicksEvents) {
    const std::string dir = testDir();
    const std::string options =
        writeTestFile("bot-zero.json",
                      R"({"ticks":0,"note":"kept","events":[{"tick":1,"kind":"key","char":120}]})");
    const std::string out =
        writeTestFile("bot-zero-out.json", std::string(5000, 'x'));  // replaced whole
    const Ran r = vorlan("--bot " + options + " " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = readFile(out);
    const json written = json::parse(text);
    EXPECT_EQ(text, written.dump()) << "compact, keys sorted";
    EXPECT_EQ(written["ticks"], 0);
    EXPECT_EQ(written["note"], "kept");
    ASSERT_TRUE(written["events"].is_array());
    const size_t n = written["events"].size();
    EXPECT_GE(n, 1u) << "the first tick schedules something";
    for (const auto& e : written["events"])
        EXPECT_NE(e["char"], 120) << "the options' own events are dropped";
    EXPECT_EQ(r.out, std::to_string(n) + " events; wave 0 reached; score 0\n");
    EXPECT_EQ(r.err, "vorlan: " + options + ": unknown key \"note\" ignored\n")
        << "a note is kept, and named as a key the bot does not use";
}

TEST(BotMode, BadOptionsOrAnUnwritableOutputStopWithStatusTwoAndAMessage) {
    const std::string dir = testDir();
    const std::string good = writeTestFile("bot-good.json", R"({"ticks":5})");
    const std::string kept = writeTestFile("bot-kept.json", "old contents");
    struct Case {
        std::string options, out, blamed, reason;
    };
    const Case cases[] = {
        {dir + "bot-missing.json", kept, dir + "bot-missing.json", "No such file or directory"},
        {writeTestFile("bot-array.json", "[1]"), kept, dir + "bot-array.json", "not a JSON object"},
        {writeTestFile("bot-broken.json", "{\"ticks\":"), kept, dir + "bot-broken.json",
         "not valid JSON"},
        {writeTestFile("bot-k0.json", R"({"K":0})"), kept, dir + "bot-k0.json",
         "\"K\" must be 1 or more"},
        {good, dir + "no-such-dir/out.json", dir + "no-such-dir/out.json",
         "No such file or directory"},
        {good, dir, dir, "Is a directory"},
        {good, "/dev/full", "/dev/full", "No space left on device"},  // fails at the end
    };
    for (const Case& c : cases) {
        const Ran r = vorlan("--bot " + c.options + " " + c.out);
        EXPECT_EQ(r.status, 2) << c.options << " " << c.out;
        EXPECT_EQ(r.err, "vorlan: " + c.blamed + ": " + c.reason + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readFile(kept), "old contents") << "nothing is written on bad options";
    }
}

// A run long enough that the mode moves its events aside in several batches (a batch is 4,096
// events) writes exactly the script a bot playing the same game in one piece would write.
TEST(BotMode, ALongRunWritesTheWholeScriptItPlayed) {
    const std::string options = writeTestFile("bot-long.json", R"({"ticks":20000,"note":[1]})");
    const std::string out = testDir() + "bot-long-out.json";
    const Ran r = vorlan("--bot " + options + " " + out);
    ASSERT_EQ(r.status, 0) << r.err;

    GameRun run(true, {}, 20000);
    Bot bot(run.game, run.tb, run.clock, false, false);
    run.play([&bot](int64_t tick) { bot.onTick(tick); });
    const std::vector<Event>& played = run.clock->recorded;
    ASSERT_GT(played.size(), 2u * 4096) << "too few events to need several batches";
    EXPECT_EQ(readFile(out), Bot::scriptText(json::parse(R"({"ticks":20000,"note":[1]})"), played));
    EXPECT_EQ(r.out.substr(0, r.out.find(' ')), std::to_string(played.size()));
}

// The bot's output is a script: replayed, it plays the same game, reaching the same wave and
// ending on the same score at the same tick as the bot reported.
TEST(BotMode, ReplayingTheOutputReachesTheSameWaveAndScoreAtTheSameTick) {
    const std::string dir = testDir();
    struct Case {
        const char* options;
        bool scores;  // the score at the end is not 0 (in a two-player game it may be the
                      // other player's turn)
    };
    const Case cases[] = {
        {R"({"ticks":3000})", true},
        {R"({"ticks":3000,"K":7,"twoPlayer":true,"turbo":true,"color":false})", false},
    };
    for (const Case& c : cases) {
        const std::string options = writeTestFile("bot-play.json", c.options);
        const std::string script = dir + "bot-play-out.json";
        const std::string recording = dir + "bot-play.jsonl";
        const Ran bot = vorlan("--bot " + options + " " + script);
        ASSERT_EQ(bot.status, 0) << bot.err;
        long long events = -1, wave = -1, score = -1;
        ASSERT_EQ(std::sscanf(bot.out.c_str(), "%lld events; wave %lld reached; score %lld",
                              &events, &wave, &score),
                  3)
            << bot.out;
        EXPECT_EQ(bot.out, std::to_string(events) + " events; wave " + std::to_string(wave) +
                               " reached; score " + std::to_string(score) + "\n");
        EXPECT_GE(wave, 2) << c.options << ": the bot should get past the first wave";
        if (c.scores) {
            EXPECT_GT(score, 0) << c.options;
        }

        const Ran replay = vorlan("--lockstep " + script + " " + recording);
        ASSERT_EQ(replay.status, 0) << replay.err;
        std::ifstream in(recording);
        std::string line;
        long long maxWave = 0, lastTick = -1, lastScore = -1;
        // Read two values straight out of each line; a whole parse of every line would only
        // slow the test down.
        auto valueOf = [&line](const std::string& key) {
            const auto at = line.find("\"" + key + "\":");
            return at == std::string::npos ? -1 : std::stoll(line.substr(at + key.size() + 3, 24));
        };
        while (std::getline(in, line)) {
            maxWave = std::max(maxWave, valueOf("gWave"));
            lastScore = valueOf("gScore");
            lastTick = valueOf("tick");
        }
        EXPECT_EQ(lastTick, 3001) << c.options;
        EXPECT_EQ(maxWave, wave) << c.options;
        EXPECT_EQ(lastScore, score) << c.options;
        EXPECT_EQ(static_cast<long long>(json::parse(readFile(script))["events"].size()), events)
            << c.options;
    }
}
