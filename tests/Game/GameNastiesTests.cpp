// Nasty spawning and start rules: the caps, the number of random draws per spawn call, the
// bonus carrier's window, the entry side, the aim's guard and 16-bit arithmetic, the order of
// the draws in the start rules, the swerves and the frame table.

#include "NastyFixture.h"

namespace {

using nasty::NastyTest;

class Spawn : public NastyTest {
protected:
    void SetUp() override {
        NastyTest::SetUp();
        g.gEarlyWave = false;
        g.gZodivors = 10;
    }
    // The tick the next counted read will see.
    int64_t nextTick() const {
        const auto& c = *run.clock;
        return (c.calls + 1) / c.k + c.delayTicks;
    }
};

// However high the chances, a kind stops at its cap and the wave at its slot count; and every
// call, full or not, draws one number per kind.
TEST_F(Spawn, CapsHoldAndEveryCallDrawsSeventeenNumbers) {
    struct Case {
        int64_t kind, maxNasties, expected;
        const int64_t GameState::*counter;
    };
    const Case cases[] = {
        {0, 5, 5, nullptr},
        {9, 30, 5, &GameState::gNum9},
        {12, 30, 8, &GameState::gNum12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        g.gWaveRec.maxNasties = 30;
        g.resetObjects();
        g.gWaveRec.chance = {};
        g.gWaveRec.chance[c.kind] = 32767;
        g.gWaveRec.maxNasties = c.maxNasties;
        for (int k = 0; k < 20; ++k) g.spawnNasties();
        EXPECT_EQ(liveNasties(), c.expected);
        EXPECT_EQ(liveNasties(c.kind), c.expected);
        if (c.counter) {
            EXPECT_EQ(g.*c.counter, c.expected);
        }

        soundsPlayed();
        const int64_t seed = g.tb->randSeed;
        g.spawnNasties();
        EXPECT_EQ(g.tb->randSeed, advanced(seed, 17));
        EXPECT_EQ(liveNasties(), c.expected);
        EXPECT_EQ(soundsPlayed(), 0);
    }
}

// The bonus carrier comes only in the early part of the wave (900 ticks at most since the last
// crystal) and only while crystals are left; once the window closes it stays closed.
TEST_F(Spawn, BonusCarrierWindow) {
    struct Case {
        const char* name;
        bool early;
        int64_t sinceCrystal, crystals;
        int64_t expectedLive;
        bool earlyAfter;
    };
    const Case cases[] = {
        {"900 ticks since the last crystal", true, 900, 5, 1, true},
        {"901 ticks since the last crystal", true, 901, 5, 0, false},
        {"window closed, crystal just collected", false, 0, 5, 0, false},
        {"last crystal collected", true, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.resetObjects();
        g.gWaveRec.chance = {};
        g.gWaveRec.chance[16] = 32767;
        g.gEarlyWave = c.early;
        g.gZodivors = c.crystals;
        g.gZodivorTick = nextTick() - c.sinceCrystal;
        g.spawnNasties();
        EXPECT_EQ(liveNasties(16), c.expectedLive);
        EXPECT_EQ(g.gEarlyWave, c.earlyAfter);
    }
}

// A new nasty enters at vertical 135 plus its shape's top, on the right (h 478) when the side
// draw is 0 or more and on the left (h 11) when it is negative; it stands still until its start
// rule runs, and the carrier has none at spawn.
TEST_F(Spawn, EntrySideAndPlacement) {
    g.gShapes[11] = solidShape(12, 10);  // kind 0, frame 1
    g.gShapes[39] = solidShape(8, 8);    // kind 16, frame 1
    g.gEarlyWave = true;
    g.gZodivorTick = nextTick();
    struct Case {
        int64_t kind, sideDraw, left;
    };
    const Case cases[] = {{0, 0, 478}, {0, 1, 478}, {0, -1, 11}, {0, 32767, 478}, {16, -32767, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " side draw " << c.sideDraw);
        g.resetObjects();
        g.gEarlyWave = true;
        g.gZodivorTick = nextTick();
        g.gWaveRec.chance = {};
        g.gWaveRec.chance[c.kind] = 32767;
        // Draws: 16 - kind chances up to this kind, then the side.
        g.tb->randSeed = seedBefore(c.sideDraw, 16 - c.kind + 1 + 1);
        soundsPlayed();
        g.spawnNasties();
        const NastyRec& n = g.gNasties[1];
        ASSERT_EQ(liveNasties(), 1);
        EXPECT_EQ(n.kind, c.kind);
        EXPECT_EQ(n.frame, 1);
        EXPECT_EQ(n.r.top, 135);
        EXPECT_EQ(n.r.left, c.left);
        EXPECT_EQ(n.r.height(), c.kind == 0 ? 12 : 8);
        EXPECT_EQ(lastSound(), 10);
        if (c.kind == 16) {
            EXPECT_EQ(n.dh, 0);
            EXPECT_EQ(n.dv, 0);
            // 17 chance draws and the side: no start rule.
            EXPECT_EQ(g.tb->randSeed, advanced(seedBefore(c.sideDraw, 2), 18));
        }
    }
}

// The hit points of an armoured nasty come from the draw after its chance: 2 to 9.
TEST_F(Spawn, ArmouredNastyHitPoints) {
    for (int64_t draw : {0, 4095, 4096, -32767, 32767}) {
        SCOPED_TRACE(draw);
        g.resetObjects();
        g.gWaveRec.chance = {};
        g.gWaveRec.chance[12] = 32767;
        // Kinds 16...12 draw their chances, then the hit points.
        g.tb->randSeed = seedBefore(draw, 6);
        g.spawnNasties();
        EXPECT_EQ(g.gNasties[1].turnH, (std::abs(draw) >> 12) + 2);
        EXPECT_EQ(g.gNum12, 1);
    }
}

// ---- start rules ------------------------------------------------------------------------------

// The aim of kind 4: no draws; a nasty on the ship's corner (distance 0 or 1) stands still; the
// products are 16-bit before the division, which truncates towards zero.
TEST_F(NastyTest, AimAtTheShip) {
    struct Case {
        int64_t dx, dy, dh, dv;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 0, 0, 0},
        {0, -1, 0, 0},
        {2, 0, 12, 0},
        {-3, -3, -6, -6},
        {100, 50, 8, 4},
        {-7, 2, -10, 3},
        // 6 x 6000 = 36000 wraps to -29536 in 16 bits: the aim points the wrong way.
        {6000, 0, -9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        NastyRec& n = place(1, 4, 100, 100);
        n.dh = 99;
        n.dv = 99;
        g.gShip = tlbr(100 + c.dy, 100 + c.dx, 116 + c.dy, 116 + c.dx);
        const int64_t seed = g.tb->randSeed;
        g.start4(1);
        EXPECT_EQ(n.dh, c.dh);
        EXPECT_EQ(n.dv, c.dv);
        EXPECT_EQ(g.tb->randSeed, seed);
    }
}

// Kind 7 charges a nearly still ship at double the aim's speed, and wanders when it moves;
// kind 8 flees at that speed.
TEST_F(NastyTest, ChargeAndFlee) {
    g.gShip = tlbr(100, 200, 116, 216);
    NastyRec& n = place(1, 7, 100, 100);
    g.gShipDH = -60000;
    g.gShipDV = 60000;
    const int64_t seed = g.tb->randSeed;
    g.start7(1);
    EXPECT_EQ(n.dh, 24);
    EXPECT_EQ(n.dv, 0);
    EXPECT_EQ(g.tb->randSeed, seed);

    g.gShipDH = 60001;
    Draws d{g.tb->randSeed};
    g.start7(1);
    EXPECT_EQ(n.dh, d.scaled(21) - 10);
    EXPECT_EQ(n.dv, d.scaled(21) - 10);
    EXPECT_EQ(g.tb->randSeed, d.seed);

    place(1, 8, 100, 100);
    g.tb->randSeed = seedBefore(16001);
    g.start8(1);
    EXPECT_EQ(n.dh, -24);
    EXPECT_EQ(n.dv, 0);
    EXPECT_EQ(g.tb->randSeed, advanced(seedBefore(16001), 1));
}

// The rules that draw several numbers draw them in a fixed order: the vertical speed of the
// carrier first, the laser's vertical turn first, kind 9's direction from two fresh draws.
TEST_F(NastyTest, StartRulesDrawInOrder) {
    g.gShip = tlbr(100, 100, 116, 116);
    const int64_t seed = 4242;

    NastyRec& n = place(1, 16, 200, 300);
    g.tb->randSeed = seed;
    Draws d{seed};
    g.start16(1);
    EXPECT_EQ(n.dv, d.scaled(40) - 20);
    EXPECT_EQ(n.dh, d.scaled(40) - 20);
    EXPECT_EQ(g.tb->randSeed, d.seed);

    place(1, 5, 200, 300);
    n.beamLen = 77;
    n.beam = tlbr(1, 2, 3, 4);
    g.tb->randSeed = seed;
    d = Draws{seed};
    g.start5(1);
    EXPECT_EQ(n.turnV, d.next() <= 0 ? -1 : 1);
    EXPECT_EQ(n.turnH, d.next() <= 0 ? -1 : 1);
    const int64_t dh = d.scaled(31) - 15;
    EXPECT_EQ(n.dh, dh);
    EXPECT_EQ(n.dv, d.next() > 0 ? -(15 - std::abs(dh)) : 15 - std::abs(dh));
    EXPECT_EQ(g.tb->randSeed, d.seed);
    EXPECT_EQ(n.beamLen, 0);
    EXPECT_EQ(n.beam, Rect::zero);

    // Kind 9 with a random direction (first draw above 12000): the axis and sign come from the
    // next two draws, the speed from the fourth.
    place(1, 9, 200, 300);
    g.tb->randSeed = seedBefore(12001);
    Draws k9{g.tb->randSeed};
    k9.next();
    const int64_t a = k9.next();
    const int64_t b = k9.next();
    const int64_t speed = k9.scaled(10) + 7;
    g.start9(1);
    if (std::abs(b) >= std::abs(a)) {
        EXPECT_EQ(n.dh, 0);
        EXPECT_EQ(n.dv, b < 0 ? -speed : speed);
    } else {
        EXPECT_EQ(n.dv, 0);
        EXPECT_EQ(n.dh, a < 0 ? -speed : speed);
    }
    EXPECT_EQ(g.tb->randSeed, k9.seed);

    // Kind 9 towards the ship (draw <= 12000): the ship is far above, so it heads straight up.
    place(1, 9, 300, 110);
    g.tb->randSeed = seedBefore(12000);
    g.start9(1);
    EXPECT_EQ(n.dh, 0);
    EXPECT_GE(-n.dv, 7);
    EXPECT_LE(-n.dv, 16);
    EXPECT_EQ(g.tb->randSeed, advanced(seedBefore(12000), 2));
}

// The gunners' second branch points each axis at the ship's side of the nasty.
TEST_F(NastyTest, GunnersTurnTowardsTheShip) {
    g.gShip = tlbr(10, 10, 26, 26);  // up and to the left
    for (int64_t kind : {1, 6}) {
        for (int64_t trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " trial " << trial);
            NastyRec& n = place(1, kind, 200, 300);
            g.tb->randSeed = seedBefore(1 + trial * 1000);  // > 0: the towards branch
            kind == 1 ? g.start1(1) : g.start6(1);
            EXPECT_LE(n.dh, 0);
            EXPECT_LE(n.dv, 0);
            EXPECT_GE(n.dh, kind == 1 ? -7 : -9);
            EXPECT_GE(n.dv, kind == 1 ? -7 : -9);
            EXPECT_EQ(g.tb->randSeed, advanced(seedBefore(1 + trial * 1000), 3));
        }
    }
}

// The armoured nasty's course is a nudge of its velocity, each axis held within -7...7.
TEST_F(NastyTest, ArmouredNudgeIsClamped) {
    NastyRec& n = place(1, 12, 100, 100);
    for (int64_t k = 0; k < 200; ++k) {
        g.start12(1);
        ASSERT_LE(std::abs(n.dh), 7);
        ASSERT_LE(std::abs(n.dv), 7);
    }
    n.dh = 7;
    n.dv = -7;
    Draws d{g.tb->randSeed};
    const int64_t nh = 7 + d.scaled(11) - 5;
    const int64_t nv = -7 + d.scaled(11) - 5;
    g.start12(1);
    EXPECT_EQ(n.dh, nh >= 8 ? 7 : nh);
    EXPECT_EQ(n.dv, nv <= -8 ? -7 : nv);
}

// ---- swerves ----------------------------------------------------------------------------------

// A component that reaches the limit turns back at once; kind 5 pairs dh with turnV.
TEST_F(NastyTest, Swerves) {
    struct Case {
        const char* name;
        void (*swerve)(GameRules&, int64_t);
        int64_t dh, dv, turnH, turnV;
        int64_t dhAfter, dvAfter, turnHAfter, turnVAfter;
    };
    const Case cases[] = {
        {"3: below the limit", [](GameRules& game, int64_t i) { game.swerve3(i); }, 9, -9, 1, -1,
         10, -10, 1, -1},
        {"3: at the limit", [](GameRules& game, int64_t i) { game.swerve3(i); }, 10, -10, 1, -1, 10,
         -10, -1, 1},
        {"5: crossed turns", [](GameRules& game, int64_t i) { game.swerve5(i); }, 15, 0, -1, 1, 15,
         -1, -1, -1},
        {"5: dv at the limit", [](GameRules& game, int64_t i) { game.swerve5(i); }, 0, -15, -1, 1,
         1, -15, 1, 1},
        {"10: at the limit", [](GameRules& game, int64_t i) { game.swerve10(i); }, -20, 20, -1, 1,
         -20, 20, 1, -1},
        {"10: below the limit", [](GameRules& game, int64_t i) { game.swerve10(i); }, -19, 19, -1,
         1, -20, 20, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NastyRec& n = place(1, 3, 100, 100);
        n.dh = c.dh;
        n.dv = c.dv;
        n.turnH = c.turnH;
        n.turnV = c.turnV;
        c.swerve(g, 1);
        EXPECT_EQ(n.dh, c.dhAfter);
        EXPECT_EQ(n.dv, c.dvAfter);
        EXPECT_EQ(n.turnH, c.turnHAfter);
        EXPECT_EQ(n.turnV, c.turnVAfter);
    }
}

// ---- frames -----------------------------------------------------------------------------------

TEST_F(NastyTest, FrameShapes) {
    EXPECT_EQ(g.nastFrame(9, 4), 36);  // the small form of kind 9
    EXPECT_EQ(g.nastFrame(11, 1), 0);  // a kind without shapes
    EXPECT_EQ(g.nastFrame(0, 1), 11);
    EXPECT_EQ(g.nastFrame(16, 3), 41);
    // Outside the record table: nothing, never a read past the data.
    EXPECT_EQ(g.nastFrame(-1, 1), 0);
    EXPECT_EQ(g.nastFrame(17, 6), 0);
    EXPECT_EQ(g.nastFrame(18, 1), 0);
    EXPECT_EQ(g.nastFrame(1000000, 1), 0);
}

}  // namespace
