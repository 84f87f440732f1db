// The smart bomb, the play-field flash, the shrapnel burst and the screen wipe.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"
#include "FakeHost.h"
#include "GameFixture.h"
#include "HandRandom.h"
#include "Resources/ResourceFile.h"
#include "Resources/ResourceManager.h"
#include "Sound/SquareWaveSynth.h"

namespace {

// A solid 4 x 4 shape.
std::shared_ptr<BitMap> block() {
    return std::make_shared<BitMap>(std::vector<uint8_t>{0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0}, 0, 2,
                                    tlbr(0, 0, 4, 4));
}

struct Started : StartedGame {
    explicit Started(bool color = true) : StartedGame(color) {}
    const std::vector<uint8_t>& pixels() const { return run.tb->screen->pixels; }
    // The play field: the screen below the 21-row score bar.
    std::vector<uint8_t> field() const { return {pixels().begin() + 21 * 512, pixels().end()}; }

    // Plays every sound through the synthesiser from a file of our own, in which sound `id` is
    // one tone of period count `id`; lastSound() then tells which one was started last.
    void probeSounds() {
        auto file = std::make_shared<ResourceFile>();
        for (int64_t id = 1; id <= 25; ++id)
            file->resources["SOND"][id] = std::make_shared<Resource>(
                "SOND", id, std::nullopt, std::vector<uint8_t>{0, 0, 0, uint8_t(id), 0, 255, 0, 1});
        run.tb->resources->files.push_back(file);
        g.gSampled = false;
        g.gSoundOn = true;
        g.stopSounds();
        run.tb->synth->tones.clear();
        startsBefore = run.tb->synth->generation;
    }
    int64_t lastSound() const {
        if (run.tb->synth->generation == startsBefore || run.tb->synth->tones.empty()) return 0;
        return run.tb->synth->tones.front().count;
    }
    int64_t startsBefore = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Smart bomb
// ---------------------------------------------------------------------------------------------

TEST(GameEffects, SmartBombFiresOnlyInAWaveWithBombsAndNoBombActive) {
    struct Case {
        const char* what;
        int64_t flash;
        int64_t bombs;
        bool inWave;
        bool fires;
        int64_t sound;  // last sound started (0: none)
    };
    const Case cases[] = {
        {"fires", 0, 2, true, true, 18},
        {"no bombs in a wave: the empty sound", 0, 0, true, false, 19},
        {"no bombs outside a wave: silent", 0, 0, false, false, 0},
        {"bombs outside a wave: nothing", 0, 2, false, false, 0},
        {"a bomb is active: nothing", 6, 2, true, false, 0},
        {"a bomb is active and none left: the empty sound", 6, 0, true, false, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started s;
        s.probeSounds();
        s.g.gBombFlash = c.flash;
        s.g.gBombs = c.bombs;
        s.g.gInWave = c.inWave;
        s.g.smartBomb();
        EXPECT_EQ(s.g.gBombFlash, c.fires ? 10 : c.flash);
        EXPECT_EQ(s.g.gBombs, c.fires ? c.bombs - 1 : c.bombs);
        EXPECT_EQ(s.lastSound(), c.sound);
    }
}

TEST(GameEffects, TheBombCounterShowsAtMostFourIcons) {
    for (bool color : {true, false}) {
        SCOPED_TRACE(color ? "colour" : "monochrome");
        Started s(color);
        GameRules& g = s.g;
        g.gShapes[55] = block();
        g.gShapeColors[55] = RGBColor::white;
        g.gBarX = 57;
        g.gInWave = true;
        g.gBombs = 6;
        const uint8_t background = s.px(57 + 194, 0);
        g.smartBomb();
        // Icons at h 251, 267, 283 and 299 of the score bar; the box ends at h 315.
        for (int64_t k = 0; k < 4; ++k) EXPECT_NE(s.px(57 + 194 + 16 * k, 0), background) << k;
        EXPECT_EQ(s.px(57 + 194 + 4, 0), background);
        EXPECT_EQ(s.px(57 + 194 + 16 * 4, 0), background);
        EXPECT_EQ(s.px(57 + 194 + 16 * 4 - 1, 16), background);
    }
}

TEST(GameEffects, TheFirstBombStepClearsAndScoresEveryNastyBulletAndFragment) {
    Started s;
    GameRules& g = s.g;
    g.gWaveRec.maxNasties = 6;
    g.gWaveRec.maxBullets = 3;
    for (int64_t i = 1; i <= 6; ++i) g.gNasties[i].r.top = -2;
    for (int64_t j = 1; j <= 3; ++j) g.gBullets[j].r.top = -2;
    // Kinds 0, 1, 9 and 16 score 25, 50, 0 and 0; slot 3 stays free.
    const int64_t kinds[] = {0, 1, -1, 9, 16};
    for (int64_t i = 1; i <= 5; ++i) {
        if (kinds[i - 1] < 0) continue;
        g.gNasties[i] = NastyRec{};
        g.gNasties[i].r = tlbr(20 * i, 40, 20 * i + 10, 50);
        g.gNasties[i].kind = kinds[i - 1];
        g.gNasties[i].frame = 1;
    }
    g.gNum9 = 1;
    g.gNum12 = 2;
    g.gBullets[2] = BulletRec{tlbr(200, 200, 204, 204), 1, 1, 3};
    g.gBurstTime = 100;
    g.gScore = 1000;
    g.gNextLife = 1000000;
    g.gBombFlash = 10;

    g.updateSmartBomb();
    EXPECT_EQ(g.gScore, 1075);
    for (int64_t i = 1; i <= 6; ++i) EXPECT_EQ(g.gNasties[i].r.top, -2) << i;
    for (int64_t j = 1; j <= 3; ++j) EXPECT_EQ(g.gBullets[j].r.top, -2) << j;
    EXPECT_EQ(g.gNum9, 0);
    EXPECT_EQ(g.gNum12, 0);
    EXPECT_EQ(g.gBurstTime, 0);
    EXPECT_EQ(g.gBombFlash, 9);

    // The later steps only flash.
    g.gNasties[1].r = tlbr(20, 40, 30, 50);
    g.updateSmartBomb();
    EXPECT_EQ(g.gNasties[1].r.top, 20);
    EXPECT_EQ(g.gScore, 1075);
}

TEST(GameEffects, AMonochromeBombLeavesTheFieldAsItWas) {
    Started s(false);
    GameRules& g = s.g;
    g.setGamePort();
    g.qd().fillRect(tlbr(30, 40, 90, 200), Pattern::gray);
    const auto before = s.field();
    g.initTasks();
    for (auto& t : g.gTasks) t.next = -7;
    g.gBombFlash = 10;
    int64_t calls = 0;
    while (g.gBombFlash > 0) {
        g.updateSmartBomb();
        ++calls;
        if (g.gBombFlash % 2 == 1) {
            EXPECT_NE(s.field(), before) << "after an odd number of flashes, call " << calls;
        }
    }
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(s.field(), before);
    for (const auto& t : g.gTasks) EXPECT_EQ(t.next, -7);  // the task timers run on
}

TEST(GameEffects, AColourBombFlashesNineTimesAndEndsOnACleanField) {
    Started s(true);
    GameRules& g = s.g;
    g.setGamePort();
    g.qd().fillCRect(tlbr(30, 40, 90, 200), *g.gPat1);
    g.initTasks();
    ASSERT_EQ(g.gTasks.size(), 14u);
    for (auto& t : g.gTasks) t.next = -7;
    s.run.tb->randSeed = 99;
    g.gBombFlash = 10;
    for (int i = 0; i < 10; ++i) g.updateSmartBomb();
    EXPECT_EQ(g.gBombFlash, 0);
    EXPECT_EQ(s.run.tb->randSeed, advanced(99, 9));  // one random hue per flash
    // The whole field (screen rows 21...341) is the background colour.
    for (int64_t v = 21; v < 342; v += 7) {
        for (int64_t h = 0; h < 512; h += 5) ASSERT_EQ(s.px(h, v), g.gPat2->index) << h << "," << v;
    }
    // The wave's task timers start again from now.
    const int64_t now = s.run.clock->tick();
    for (const auto& t : g.gTasks) EXPECT_EQ(t.next, now + t.start);
}

TEST(GameEffects, AColourBombEndsWithTheShipStillOnTheField) {
    Started s(true);
    GameRules& g = s.g;
    g.setGamePort();
    g.gInWave = true;
    g.gShip = tlbr(100, 200, 116, 216);  // at rest: moveShip would not draw it again
    g.drawShape(1, g.gShip.topLeft());
    g.gBombFlash = 10;
    for (int i = 0; i < 10; ++i) g.updateSmartBomb();
    int64_t inked = 0;
    for (int64_t v = 100; v < 116; ++v)
        for (int64_t h = 200; h < 216; ++h) inked += s.px(h, v + 21) != g.gPat2->index;
    EXPECT_GT(inked, 10) << "the ship's pixels are back after the final clear";
}

// ---------------------------------------------------------------------------------------------
// Burst
// ---------------------------------------------------------------------------------------------

TEST(GameEffects, ABurstHasABudgetForTheFartherEdges) {
    struct Case {
        int64_t top, left, budget;
    };
    const Case cases[] = {
        {100, 200, 538},  // 213 + 304 + 21
        {200, 400, 637},  // 208 + 408 + 21
        {-50, -30, 918},  // 363 + 534 + 21: past the edges, the larger magnitude wins
    };
    for (const Case& c : cases) {
        Started s;
        s.g.hitKind10(c.top, c.left);
        EXPECT_EQ(s.g.gBurstTime, c.budget) << c.top << "," << c.left;
        for (int64_t j = 1; j <= 16; ++j) EXPECT_EQ(s.g.gBurst[j], Point(c.left + 4, c.top + 4));
    }
}

TEST(GameEffects, ABurstFromTheMiddleLasts26MovesOf42Pixels) {
    Started s;
    GameRules& g = s.g;
    g.gShip = tlbr(30000, 30000, 30016, 30016);  // out of reach
    g.gLives = 3;
    g.hitKind10(100, 200);
    int64_t moves = 0;
    while (g.gBurstTime >= 1) {
        g.moveBurst();
        ++moves;
        ASSERT_LE(moves, 100);
    }
    EXPECT_EQ(moves, 26);
    EXPECT_EQ(g.gLives, 3);
    // Fragment 1 flies right, fragment 5 down, each two steps per move.
    EXPECT_EQ(g.gBurst[1], Point(204 + 26 * 2 * g.gBurstDir[1].h, 104));
    EXPECT_EQ(g.gBurst[5], Point(204, 104 + 26 * 2 * g.gBurstDir[5].v));
    // Once spent, a move does nothing.
    const Point p = g.gBurst[1];
    g.moveBurst();
    EXPECT_EQ(g.gBurst[1], p);
}

TEST(GameEffects, AFragmentKillsTheShipAfterEitherStep) {
    struct Case {
        const char* what;
        Rect ship;
        bool dies;
    };
    // Fragments start at (v 100, h 100); the rightward one reaches h 121, then h 142.
    const Case cases[] = {
        {"met after the first step only", tlbr(100, 121, 116, 137), true},
        {"met after the second step only", tlbr(96, 145, 112, 161), true},
        {"passed over between the two steps", tlbr(100, 130, 116, 141), false},
        {"missed", tlbr(0, 300, 16, 316), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started s;
        GameRules& g = s.g;
        g.gDemo = true;  // a death ends here: no new life, no tables
        g.gLives = 1;
        for (int64_t j = 1; j <= 16; ++j) g.gBurst[j] = Point(100, 100);
        g.gBurstTime = 100;
        g.gShip = c.ship;
        g.moveBurst();
        EXPECT_EQ(g.gLives, c.dies ? 0 : 1);
        EXPECT_EQ(g.gBurstTime, 79);
    }
}

TEST(GameEffects, ANewBurstCallsBackTheFragmentsStillFlying) {
    // Monochrome: the fragments of the first burst are rubbed out, so the screen shows only
    // the second one, as if it were the only burst.
    Started once(false), twice(false);
    for (Started* s : {&once, &twice}) s->g.gShapes[54] = block();
    twice.g.hitKind10(40, 60);
    twice.g.moveBurst();
    twice.g.hitKind10(150, 300);
    once.g.hitKind10(150, 300);
    EXPECT_EQ(twice.pixels(), once.pixels());
    EXPECT_EQ(twice.g.gBurstTime, once.g.gBurstTime);
}

// ---------------------------------------------------------------------------------------------
// Wipe
// ---------------------------------------------------------------------------------------------

TEST(GameEffects, WipeFrameCounts) {
    // On the wall clock with the 68020 timing, each monochrome frame and each closing frame
    // pauses once (5 ms); the colour opening runs at full speed, one random step per frame
    // plus two for its start.
    for (bool color : {true, false}) {
        SCOPED_TRACE(color ? "colour" : "monochrome");
        auto host = std::make_shared<FakeHost>();
        auto tb = Toolbox::create(host, color);
        GameRules g(tb);
        g.dateOverride = 2752646391;
        tb->randSeed = 1;
        g.initSound();
        g.initGame();
        ASSERT_TRUE(g.gIs020);
        host->sleeps.clear();
        tb->randSeed = 5;
        g.wipeScreen();
        EXPECT_EQ(host->sleeps.size(), color ? 49u : 98u);
        for (double d : host->sleeps) EXPECT_DOUBLE_EQ(d, 0.005);
        EXPECT_EQ(tb->randSeed, color ? advanced(5, 100) : 5);
    }
}

TEST(GameEffects, WipeEndsOnABlackScreen) {
    for (bool color : {true, false}) {
        SCOPED_TRACE(color ? "colour" : "monochrome");
        Started s(color);
        s.g.setGamePort();
        s.g.qd().fillRect(s.g.gPlayRect, Pattern::gray);
        s.g.wipeScreen();
        const uint8_t black = color ? uint8_t(s.g.gPat2->index) : uint8_t(1);
        for (int64_t v = 21; v < 342; v += 3) {
            for (int64_t h = 0; h < 512; h += 3) ASSERT_EQ(s.px(h, v), black) << h << "," << v;
        }
    }
}
