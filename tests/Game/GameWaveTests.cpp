// Wave play: the item layout of a wave, the wave records past the last one, the ship's speed
// limit and edge clamps, firing and the shots' flight, item pick-up, the gate (its exit rule,
// its opening by the last crystal and its bounce) and the task timer's catching up.
//
// The games run on the headless host with a lockstep clock; single operations are called
// directly and their effect read from the fields. Shapes are hand-made where their size matters.

#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Draw/Screen.h"
#include "GameFixture.h"
#include "HandRandom.h"
#include "Resources/ResourceManager.h"

namespace {

constexpr int64_t kFixed = 65536;

bool overlap(const Rect& a, const Rect& b) {
    return a.top < b.bottom && b.top < a.bottom && a.left < b.right && b.left < a.right;
}

// A started game in a wave: shapes 1, 2 and 4 are 16 x 16 blocks, the ship at its start box,
// every table cleared as a new life clears it.
struct InWave : StartedGame {
    explicit InWave(bool color = false, int64_t wave = 1) : StartedGame(color) {
        g.gShapes[1] = solidShape(16, 16);
        g.gShapes[2] = solidShape(2, 2);
        g.gShapes[4] = solidShape(16, 16);
        g.gWave = wave;
        g.gLives = 3;
        g.gNextLife = 15000;
        g.loadWave();
        g.resetObjects();
        g.setDeadlyRects();
        g.gNumItems = 0;
    }
    int64_t liveShots() const {
        int64_t n = 0;
        for (int64_t s = 1; s < GameState::kShots; ++s) n += g.gShots[s].pos.v != -2;
        return n;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The wave's items
// ---------------------------------------------------------------------------------------------

TEST(WaveLayout, ItemsMatchTheRecordAndNeverOverlapEachOtherOrTheShip) {
    for (int64_t wave : {1, 2, 3, 20, 40}) {
        SCOPED_TRACE(wave);
        InWave w(true, wave);
        GameRules& g = w.g;
        g.placeItems();
        const WaveRec& r = g.gWaveRec;

        std::set<int64_t> extraCounts(g.gExtraTable.begin(), g.gExtraTable.end());
        int64_t crystals = 0, mines = 0, bonuses = 0, bombs = 0;
        for (int64_t k = 1; k <= g.gNumItems; ++k) {
            const ItemRec& it = g.gItems[k];
            if (it.kind == 4) ++crystals;
            if (it.kind == 5) ++mines;
            if (it.kind == 55) ++bombs;
            if (it.kind >= 100) {
                ++bonuses;
                EXPECT_EQ(it.r.width(), 24);
                EXPECT_EQ(it.r.height(), 7);
                EXPECT_GE(it.kind, r.bonusValue / 10 * 100);
                EXPECT_LT(it.kind, r.bonusValue * 100);
            } else {
                EXPECT_EQ(it.r.width(), 16);
            }
            EXPECT_GE(it.r.left, 40);
            EXPECT_LE(it.r.left, 469);
            EXPECT_GE(it.r.top, 30);
            EXPECT_LE(it.r.top, 260);
            EXPECT_FALSE(overlap(it.r, tlbr(150, 250, 166, 266))) << "item " << k << " on the ship";
            for (int64_t j = 1; j < k; ++j)
                EXPECT_FALSE(overlap(it.r, g.gItems[j].r)) << "items " << j << " and " << k;
        }
        EXPECT_EQ(crystals, r.crystals);
        EXPECT_EQ(g.gZodivors, r.crystals);
        EXPECT_EQ(mines, r.mines);
        EXPECT_LT(bonuses, std::max<int64_t>(r.maxBonus, 1));
        EXPECT_TRUE(extraCounts.count(bombs));
        EXPECT_EQ(g.gNumItems, crystals + mines + bonuses + bombs);
        // Items are placed in order: crystals, mines, bonuses, pick-ups.
        for (int64_t k = 1; k <= g.gNumItems; ++k)
            EXPECT_EQ(g.gItems[k].kind == 4, k <= r.crystals) << "item " << k;
    }
}

TEST(WaveLayout, WithTheShippedShapesNoItemEverOverlapsAnotherOrTheShipsStartBox) {
    // Waves 7 and later lay out bonus items, 24 x 7, wider than the other items' shape. Every
    // wave from there to the last record, each laid out from many seeds.
    StartedGame game(false);
    GameRules& g = game.g;
    g.gLives = 3;
    const Rect startBox = tlbr(150, 250, 166, 266);
    int64_t bonusesPlaced = 0;
    for (int64_t wave = 7; wave <= 40; ++wave) {
        g.gWave = wave;
        g.loadWave();
        g.resetObjects();
        ASSERT_EQ(g.gShip, startBox);
        for (int64_t seed = 1; seed <= 150; ++seed) {
            g.tb->randSeed = seed * 7919 + wave;
            g.placeItems();
            for (int64_t k = 1; k <= g.gNumItems; ++k) {
                const ItemRec& it = g.gItems[k];
                bonusesPlaced += it.kind >= 100;
                ASSERT_FALSE(overlap(it.r, startBox))
                    << "wave " << wave << ", seed " << seed << ": item " << k << " (kind "
                    << it.kind << ") on the ship's start box";
                for (int64_t j = 1; j < k; ++j)
                    ASSERT_FALSE(overlap(it.r, g.gItems[j].r))
                        << "wave " << wave << ", seed " << seed << ": items " << j << " (kind "
                        << g.gItems[j].kind << ") and " << k << " (kind " << it.kind << ")";
            }
        }
    }
    EXPECT_GT(bonusesPlaced, 1000) << "the waves tested lay out bonus items";
}

TEST(WaveLayout, FirstWavesHoldExactlyTheirCrystalsAndMinesAfterTwoSpentDraws) {
    // Waves 1 and 2 have no bonus items and no pick-ups, yet both counts are drawn: the first
    // item's position comes from the third and fourth draws.
    for (int64_t wave : {1, 2}) {
        SCOPED_TRACE(wave);
        InWave w(false, wave);
        GameRules& g = w.g;
        g.tb->randSeed = 4242;
        g.placeItems();
        EXPECT_EQ(g.gNumItems, g.gWaveRec.crystals + g.gWaveRec.mines);

        Draws d{4242};
        d.next();
        d.next();
        Rect first;
        do {
            const int64_t dh = ((std::abs(d.next()) * 430) >> 15) + 40;
            const int64_t dv = std::abs(d.next()) * 231 / 32768 + 30;
            first = tlbr(dv, dh, dv + 16, dh + 16);
        } while (overlap(first, g.gShip));
        EXPECT_EQ(g.gItems[1].r, first);
    }
}

TEST(WaveLayout, ItemsWithoutAShapeStillCountAndTheCrystalColourRestarts) {
    InWave w(true, 1);
    GameRules& g = w.g;
    g.gShapes[4] = nullptr;
    g.gHue = 5;
    g.gCycleIndex = 7;
    g.placeItems();
    EXPECT_EQ(g.gNumItems, 10);
    EXPECT_EQ(g.gZodivors, 10);
    EXPECT_EQ(g.gHue, 11000);
    EXPECT_EQ(g.gCycleIndex, 1);
}

TEST(WaveLayout, CustomCountsBeyondTheItemTableAreHeldToIt) {
    InWave w(false, 1);
    GameRules& g = w.g;
    g.gShapes[4] = solidShape(2, 2);
    g.gWaveRec.crystals = 150;
    g.gWaveRec.mines = 30;
    g.gWaveRec.extraRange = 500;  // far past the table of pick-up counts
    g.placeItems();
    EXPECT_EQ(g.gNumItems, GameState::kItems - 1);
    EXPECT_EQ(g.gZodivors, GameState::kItems - 1);
}

TEST(WaveLayout, AFieldWithNoRoomEndsTheLayoutInsteadOfLoopingForEver) {
    InWave w(false, 1);
    GameRules& g = w.g;
    g.gShapes[4] = solidShape(200, 200);  // hardly one fits beside the ship's box
    g.placeItems();
    EXPECT_LT(g.gNumItems, 10);
    EXPECT_EQ(g.gZodivors, g.gNumItems);
}

TEST(WaveRecords, WavesPastTheLastRepeatItAndAMissingRecordKeepsTheCurrentOne) {
    InWave w;
    GameRules& g = w.g;
    ASSERT_EQ(g.gNumWaves, 40);
    const auto last = WaveRec::read(g.tb->resources->get("WPRM", 40)->data);
    ASSERT_TRUE(last);
    for (int64_t wave : {40, 41, 100}) {
        g.gWave = wave;
        g.gWaveRec = WaveRec{};
        g.loadWave();
        EXPECT_EQ(g.gWaveRec, *last) << "wave " << wave;
    }
    g.gWave = 0;
    g.gWaveRec.crystals = 77;
    g.loadWave();
    EXPECT_EQ(g.gWaveRec.crystals, 77);
}

// ---------------------------------------------------------------------------------------------
// Ship and shots
// ---------------------------------------------------------------------------------------------

TEST(Ship, MouseOffsetSetsTheSpeedUpToTheLimitAndTheFieldClampsThePosition) {
    struct Case {
        int64_t mouseH, mouseV, startH, startV;
        int64_t dh, dv, h, v;  // expected velocity and position, 16.16
    };
    const Case cases[] = {
        {200, 0, 250, 150, 9 * kFixed, 0, 259 * kFixed, 150 * kFixed},    // limit
        {0, -200, 250, 150, 0, -9 * kFixed, 250 * kFixed, 141 * kFixed},  // limit, negative
        {-5, 0, 250, 150, -kFixed / 2, 0, 250 * kFixed - kFixed / 2, 150 * kFixed},
        {100, 0, 490, 150, 9 * kFixed, 0, 496 * kFixed, 150 * kFixed},  // right edge
        {-100, 0, 3, 150, -9 * kFixed, 0, 0, 150 * kFixed},             // left edge
        {0, 100, 250, 300, 0, 9 * kFixed, 250 * kFixed, 305 * kFixed},  // bottom
        {0, -100, 250, 4, 0, -9 * kFixed, 250 * kFixed, 0},             // top
    };
    for (const Case& c : cases) {
        InWave w;
        GameRules& g = w.g;
        g.gShipH = c.startH * kFixed;
        g.gShipV = c.startV * kFixed;
        g.tb->moveRawMouse(c.mouseH, c.mouseV);
        g.moveShip();
        SCOPED_TRACE(testing::Message() << "mouse " << c.mouseH << "," << c.mouseV);
        EXPECT_EQ(g.gShipDH, c.dh);
        EXPECT_EQ(g.gShipDV, c.dv);
        EXPECT_EQ(g.gShipH, c.h);
        EXPECT_EQ(g.gShipV, c.v);
        EXPECT_EQ(g.gShip, tlbr(c.v >> 16, c.h >> 16, (c.v >> 16) + 16, (c.h >> 16) + 16));
    }
}

TEST(Ship, MovingShipIsRedrawnAndAShipAtRestIsLeftAlone) {
    InWave w;  // black and white: the ship is drawn with exclusive-or
    GameRules& g = w.g;
    const auto& px = g.tb->screen->pixels;
    g.drawShape(1, g.gShip.topLeft());
    const auto before = px;
    g.moveShip();  // mouse at the centre: no move, nothing drawn
    EXPECT_EQ(px, before);
    g.tb->moveRawMouse(40, 0);
    g.moveShip();
    EXPECT_EQ(g.gShip.left, 254);
    // The old box's left strip is back to the field; the new box's right strip holds the ship.
    EXPECT_EQ(px[size_t((150 + 21) * 512 + 250)], before[size_t((150 + 21) * 512 + 250)] ^ 1);
    EXPECT_EQ(px[size_t((150 + 21) * 512 + 269)], before[size_t((150 + 21) * 512 + 269)] ^ 1);
}

TEST(Shots, FiringNeedsSpeedAndAShipAgainstAnEdgeDoesNotFireIntoIt) {
    struct Case {
        const char* what;
        int64_t shipDH, shipDV;
        Rect ship;
        bool fires;
        int64_t dh, dv;
    };
    const Rect mid = tlbr(150, 250, 166, 266);
    const Case cases[] = {
        {"at rest", 0, 0, mid, false, 0, 0},
        {"a quarter pixel", 16384, -16384, mid, false, 0, 0},
        {"just above a quarter pixel", 16385, 0, mid, true, 1, 0},
        {"full speed", 9 * kFixed, -9 * kFixed, mid, true, 36, -36},
        {"left edge, up", -2 * kFixed, -kFixed, tlbr(150, 0, 166, 16), true, 0, -4},
        {"left edge, level", -2 * kFixed, 0, tlbr(150, 0, 166, 16), false, 0, 0},
        {"right edge", 2 * kFixed, 0, tlbr(150, 496, 166, 512), false, 0, 0},
        {"top edge", kFixed, -kFixed, tlbr(0, 250, 16, 266), true, 4, 0},
        {"bottom edge", 0, kFixed, tlbr(305, 250, 321, 266), false, 0, 0},
        {"bottom edge, going up", 0, -kFixed, tlbr(305, 250, 321, 266), true, 0, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InWave w;
        GameRules& g = w.g;
        g.gShip = c.ship;
        g.gShipDH = c.shipDH;
        g.gShipDV = c.shipDV;
        g.fireShot();
        ASSERT_EQ(w.liveShots(), c.fires ? 1 : 0);
        if (!c.fires) continue;
        const ShotRec& s = g.gShots[5];  // the highest free slot is taken first
        EXPECT_EQ(s.pos, Point(c.ship.left + 7, c.ship.top + 7));
        EXPECT_EQ(s.dh, c.dh);
        EXPECT_EQ(s.dv, c.dv);
    }
}

TEST(Shots, FiveShotsFillTheTableAndASixthIsNotFired) {
    InWave w;
    GameRules& g = w.g;
    g.gShipDH = kFixed;
    for (int k = 0; k < 6; ++k) g.fireShot();
    EXPECT_EQ(w.liveShots(), 5);
    EXPECT_NE(g.gShots[1].pos.v, -2);
}

TEST(Shots, ShotsAreFreedWhenTheyLeaveTheField) {
    struct Case {
        int64_t v, h, dv, dh;
        bool freed;
    };
    const Case cases[] = {
        {0, 100, -1, 0, true},  {1, 100, -1, 0, false},   // top
        {320, 100, 1, 0, true}, {319, 100, 1, 0, false},  // bottom (321 rows)
        {100, 0, 0, -1, true},  {100, 1, 0, -1, false},   // left
        {100, 511, 0, 1, true}, {100, 510, 0, 1, false},  // right
    };
    for (const Case& c : cases) {
        InWave w;
        GameRules& g = w.g;
        g.gShots[2] = ShotRec{Point(c.h, c.v), c.dh, c.dv};
        g.moveAllShots();
        SCOPED_TRACE(testing::Message() << "from " << c.v << "," << c.h);
        if (c.freed) {
            EXPECT_EQ(g.gShots[2].pos.v, -2);
        } else {
            EXPECT_EQ(g.gShots[2].pos, Point(c.h + c.dh, c.v + c.dv));
        }
    }
}

TEST(Shots, AShotThatMeetsTheBonusCarrierLosesItAndStaleSlotsAreNoTarget) {
    InWave w;
    GameRules& g = w.g;
    g.gWaveRec.maxNasties = 3;
    // Slot 1 is free but keeps its old box across the shot's path; slot 2 is the carrier.
    g.gNasties[1].r = tlbr(-2, 90, 120, 130);
    g.gNasties[1].kind = 0;
    g.gNasties[2].r = tlbr(100, 100, 116, 116);
    g.gNasties[2].kind = 16;
    g.gNasties[2].frame = 1;
    g.gShots[1] = ShotRec{Point(104, 105), 0, 4};
    g.moveAllShots();
    EXPECT_EQ(g.gShots[1].pos.v, -2);
    EXPECT_EQ(g.gNasties[2].r.top, -2);
    EXPECT_EQ(g.gSparks[1].shape, 49);  // the "Lost !" pop-up
    EXPECT_EQ(g.gSparks[1].pos, Point(100 - 8, 100 + 4));

    // A shot past the carrier's box flies on.
    g.gNasties[2].r = tlbr(100, 100, 116, 116);
    g.gShots[1] = ShotRec{Point(116, 104), 0, 4};
    g.moveAllShots();
    EXPECT_EQ(g.gShots[1].pos, Point(116, 108));
    EXPECT_EQ(g.gNasties[2].r.top, 100);
}

// ---------------------------------------------------------------------------------------------
// Items and the gate
// ---------------------------------------------------------------------------------------------

TEST(Items, ItemsTouchedTogetherAreTakenOnePerCallLowestFirst) {
    InWave w;
    GameRules& g = w.g;
    g.gBombs = 0;
    g.gNumItems = 3;
    g.gItems[1] = ItemRec{tlbr(10, 10, 26, 26), 55};      // away from the ship
    g.gItems[2] = ItemRec{tlbr(160, 255, 176, 271), 55};  // under the ship
    g.gItems[3] = ItemRec{tlbr(145, 245, 161, 261), 55};  // under the ship
    g.gDemoHasTarget = true;
    g.checkItems();
    EXPECT_EQ(g.gItems[2].r.top, -2);
    EXPECT_EQ(g.gItems[3].r.top, 145);
    EXPECT_EQ(g.gBombs, 1);
    EXPECT_FALSE(g.gDemoHasTarget);
    g.checkItems();
    EXPECT_EQ(g.gItems[3].r.top, -2);
    EXPECT_EQ(g.gItems[1].r.top, 10);
    EXPECT_EQ(g.gBombs, 2);
    g.checkItems();  // nothing left under the ship
    EXPECT_EQ(g.gBombs, 2);
}

TEST(Gate, LastCrystalOpensTheGateAndTheShipMayThenPassTheOpening) {
    InWave w;
    GameRules& g = w.g;
    g.gZodivors = 2;
    g.gNumItems = 2;
    g.gItems[1] = ItemRec{tlbr(150, 250, 166, 266), 4};
    g.gItems[2] = ItemRec{tlbr(10, 10, 26, 26), 4};
    g.checkItems();
    EXPECT_EQ(g.gZodivors, 1);
    EXPECT_EQ(g.gScore, 200);
    EXPECT_EQ(g.gDeadly[3], tlbr(312, 240, 321, 272));

    g.gShip = g.gItems[2].r;
    g.checkItems();
    EXPECT_EQ(g.gZodivors, 0);
    EXPECT_EQ(g.gScore, 400);
    EXPECT_EQ(g.gDeadly[3], Rect());

    // In the opening, clear of both posts: the ship lives.
    g.gShip = tlbr(305, 248, 321, 264);
    g.checkDeadly();
    EXPECT_EQ(g.gLives, 3);
}

TEST(Gate, ExitNeedsTheOpenGateTheBottomRowAndTheWholeShipInTheOpening) {
    struct Case {
        const char* what;
        int64_t zodivors;
        Rect ship;
        bool exits;
    };
    const Case cases[] = {
        {"through the opening", 0, tlbr(305, 248, 321, 264), true},
        {"flush with the left post", 0, tlbr(305, 240, 321, 256), true},
        {"flush with the right post", 0, tlbr(305, 256, 321, 272), true},
        {"gate still closed", 1, tlbr(305, 248, 321, 264), false},
        {"one row short of the bottom", 0, tlbr(304, 248, 320, 264), false},
        {"over the left post", 0, tlbr(305, 239, 321, 255), false},
        {"over the right post", 0, tlbr(305, 257, 321, 273), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InWave w;
        GameRules& g = w.g;
        g.gZodivors = c.zodivors;
        g.gShip = c.ship;
        g.checkGateExit();
        EXPECT_EQ(g.gWaveDone, c.exits);
        // Leaving, the ship sinks twenty rows out of the field.
        EXPECT_EQ(g.gShip.top, c.ship.top + (c.exits ? 20 : 0));
    }
}

TEST(Gate, GateTurnsBeforeItsPostsLeaveTheFieldAndTheDeadlyZonesFollow) {
    struct Case {
        int64_t gateX, gateDH;
        int64_t newX, newDH;
    };
    const Case cases[] = {
        {461, 3, 464, 3},  // lands exactly on the limit
        {462, 3, 459, -3},
        {19, -3, 16, -3},
        {17, -3, 20, 3},
    };
    for (const Case& c : cases) {
        InWave w;  // black and white
        GameRules& g = w.g;
        g.gGateX = c.gateX;
        g.setDeadlyRects();
        const auto deadly = g.gDeadly;
        g.gWaveRec.gateDH = c.gateDH;
        g.moveGate();
        SCOPED_TRACE(c.gateX);
        EXPECT_EQ(g.gGateX, c.newX);
        EXPECT_EQ(g.gWaveRec.gateDH, c.newDH);
        for (int e = 1; e <= 3; ++e) EXPECT_EQ(g.gDeadly[e], deadly[e].offsetBy(c.newDH, 0));
        EXPECT_EQ(g.gDeadly[4], deadly[4]);
    }
}

TEST(Gate, MovingGateIsDrawnWithExclusiveOrSoNothingOfTheOldOneStays) {
    InWave w;
    GameRules& g = w.g;
    g.gShapes[6] = solidShape(9, 32);
    g.gShapes[7] = solidShape(9, 16);
    g.gShapes[8] = solidShape(9, 16);
    g.gZodivors = 5;
    g.gWaveRec.gateDH = 3;
    g.setGamePort();
    const auto blank = g.tb->screen->pixels;
    g.drawShape(6, Point(240, 312));
    g.drawShape(7, Point(224, 312));
    g.drawShape(8, Point(272, 312));
    g.moveGate();
    // The same gate drawn fresh at its new place on a blank field.
    const auto moved = g.tb->screen->pixels;
    g.tb->screen->pixels = blank;
    g.drawShape(6, Point(243, 312));
    g.drawShape(7, Point(227, 312));
    g.drawShape(8, Point(275, 312));
    EXPECT_EQ(moved, g.tb->screen->pixels);
}

// ---------------------------------------------------------------------------------------------
// The task timer
// ---------------------------------------------------------------------------------------------

TEST(Tasks, AfterAStallADueTaskRunsOncePerCallOneIntervalAtATime) {
    InWave w;
    GameRules& g = w.g;
    g.initTasks();
    const int64_t armed = g.gTasks[size_t(TaskKind::moveShip)].next;
    w.run.clock->delayTicks += 100;  // the loop was held up for 100 ticks

    int64_t runs = 0;
    while (g.taskDue(TaskKind::moveShip)) {
        ++runs;
        EXPECT_EQ(g.gTasks[size_t(TaskKind::moveShip)].next, armed + 2 * runs);
    }
    // It catches up with the clock (which moves a little with every read) and no further.
    EXPECT_GE(runs, 50);
    EXPECT_LE(runs, 60);
    EXPECT_GE(g.gTasks[size_t(TaskKind::moveShip)].next, w.run.clock->tick());

    // A finished wave refuses every task but still moves its time on.
    w.run.clock->delayTicks += 10;
    g.gWaveDone = true;
    const int64_t before = g.gTasks[size_t(TaskKind::moveShip)].next;
    EXPECT_FALSE(g.taskDue(TaskKind::moveShip));
    EXPECT_EQ(g.gTasks[size_t(TaskKind::moveShip)].next, before + 2);
}

// ---------------------------------------------------------------------------------------------
// The frame loop
// ---------------------------------------------------------------------------------------------

TEST(FrameLoop, TheShipMovesOnEveryOtherTickAClickFiresAndCommandQEndsTheWave) {
    InWave w;
    GameRules& g = w.g;
    g.gWaveRec.chance.fill(0);  // no nasties: only the player's side of the loop runs
    const int64_t t0 = w.run.clock->tick();
    w.run.clock->events = {GameRun::move(t0 + 1, 20, 0), GameRun::click(t0 + 90),
                           GameRun::key(t0 + 101, 'q', Toolbox::cmdKey)};
    g.playWave();
    EXPECT_TRUE(g.gQuit);
    EXPECT_FALSE(g.gInWave);
    EXPECT_FALSE(g.gWaveDone);
    // Two pixels a move (20 pixels off centre over a divisor of 10), one move per two ticks.
    const int64_t moved = (g.gShipH >> 16) - 250;
    EXPECT_GE(moved, 2 * 49);
    EXPECT_LE(moved, 2 * 51);
    EXPECT_EQ(g.gShipV >> 16, 150);
    EXPECT_EQ(w.liveShots(), 1);
    EXPECT_EQ(g.gShots[5].dh, 8);
    EXPECT_EQ(g.gShots[5].dv, 0);
}
