// Nasty movement, weapons and kills: the walls, the frame cycle, aimed and bouncing bullets and
// their random draws, the bullet pass against the ship, mines, the laser's length and hit box,
// kills of the special kinds, the hit test and the explosions.

#include <functional>
#include <vector>

#include "NastyFixture.h"

namespace {

using nasty::NastyTest;

// ---- moving -----------------------------------------------------------------------------------

// A nasty that would land exactly on a wall keeps its course; one pixel further turns it round
// before it moves, so it never crosses.
TEST_F(NastyTest, BounceAtTheWalls) {
    struct Case {
        const char* name;
        int64_t top, left, dh, dv;
        int64_t dhAfter, dvAfter, topAfter, leftAfter;
    };
    const Case cases[] = {
        {"up, exactly to the top", 5, 100, 0, -5, 0, -5, 0, 100},
        {"up, one past the top", 5, 100, 0, -6, 0, 6, 11, 100},
        {"down, exactly to the bottom", 300, 100, 0, 5, 0, 5, 305, 100},  // bottom 321
        {"down, one past the bottom", 300, 100, 0, 6, 0, -6, 294, 100},
        {"left, exactly to the edge", 100, 4, -4, 0, -4, 0, 100, 0},
        {"left, one past the edge", 100, 4, -5, 0, 5, 0, 100, 9},
        {"right, exactly to the edge", 100, 490, 6, 0, 6, 0, 100, 496},  // right 512
        {"right, one past the edge", 100, 490, 7, 0, -7, 0, 100, 483},
        {"still, against the corner", 305, 496, 0, 0, 0, 0, 305, 496},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NastyRec& n = place(1, 0, c.top, c.left);
        n.dh = c.dh;
        n.dv = c.dv;
        g.bounceNasty(1);
        EXPECT_EQ(n.dh, c.dhAfter);
        EXPECT_EQ(n.dv, c.dvAfter);
        EXPECT_EQ(n.r, tlbr(c.topAfter, c.leftAfter, c.topAfter + 16, c.leftAfter + 16));
    }
}

// Each move erases the frame drawn last time and draws the next one, so the field always shows
// exactly one frame; kind 9 cycles 1-3 in its normal form and 4-6 when small, the others wrap
// after their last frame.
TEST_F(NastyTest, FramesCycleAndTheFieldShowsOneFrame) {
    // Kind 0's frames are shapes 11 42 43 42, kind 9's 33-38; each gets its own size.
    g.gShapes[11] = solidShape(3, 3);
    g.gShapes[42] = solidShape(4, 4);
    g.gShapes[43] = solidShape(5, 5);
    for (int64_t id = 33; id <= 38; ++id) g.gShapes[id] = solidShape(id - 30, 2);
    const auto area = [this](int64_t kind, int64_t frame) {
        const auto& s = g.gShapes[g.nastFrame(kind, frame)];
        return s ? s->bounds.width() * s->bounds.height() : 0;
    };

    struct Case {
        int64_t kind, turnH, frame;
        std::vector<int64_t> frames;
    };
    const Case cases[] = {
        {0, 0, 1, {2, 3, 4, 1, 2}},
        {9, 0, 1, {2, 3, 1, 2, 3, 1}},
        // Small (a long countdown, so it stays small): 4-6.
        {9, 50, 4, {5, 6, 4, 5, 6, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " turnH " << c.turnH);
        g.resetObjects();
        g.setGamePort();
        const auto blank = pixels();
        NastyRec& n = place(1, c.kind, 100, 100);
        n.turnH = c.turnH;
        n.frame = c.frame;
        g.drawShape(g.nastFrame(c.kind, c.frame), n.r.topLeft());
        for (int64_t expected : c.frames) {
            g.moveNasties();
            EXPECT_EQ(n.frame, expected);
            EXPECT_EQ(differing(blank, pixels()), area(c.kind, n.frame));
        }
    }
}

// A small kind-9 nasty stands still, draws nothing, and after its countdown grows back by 5 on
// every side in its first frame, with nothing of the small form left on the field.
TEST_F(NastyTest, ShrunkenNastyCountsDownThenGrowsBack) {
    for (int64_t id = 33; id <= 38; ++id) g.gShapes[id] = solidShape(id - 28, id - 28);
    const auto blank = pixels();
    NastyRec& n = place(1, 9, 100, 100, 20);
    n.dh = 9;
    g.drawShape(33, n.r.topLeft());
    g.gScore = 0;

    g.killNasty(1);
    EXPECT_EQ(lastSound(), 23);
    EXPECT_EQ(n.r, tlbr(105, 105, 115, 115));
    EXPECT_EQ(n.frame, 4);
    EXPECT_EQ(n.turnH, 60);

    for (int k = 0; k < 10; ++k) g.moveNasties();
    EXPECT_EQ(n.turnH, 50);
    // A second hit while small: the countdown starts again, the box stays.
    g.killNasty(1);
    EXPECT_EQ(n.turnH, 60);
    EXPECT_EQ(n.r, tlbr(105, 105, 115, 115));

    const int64_t seed = g.tb->randSeed;
    for (int k = 0; k < 59; ++k) g.moveNasties();
    EXPECT_EQ(n.turnH, 1);
    EXPECT_EQ(n.r, tlbr(105, 105, 115, 115));
    EXPECT_EQ(g.tb->randSeed, seed);

    g.moveNasties();
    EXPECT_EQ(n.turnH, 0);
    EXPECT_EQ(n.r, tlbr(100, 100, 120, 120));
    EXPECT_EQ(n.frame, 2);
    const int64_t side = 34 - 28;
    EXPECT_EQ(differing(blank, pixels()), side * side);
    EXPECT_EQ(g.gScore, 0);
    EXPECT_EQ(liveNasties(9), 1);
}

// ---- weapons ----------------------------------------------------------------------------------

// Aimed fire: below the threshold one draw and nothing else; at it, a pair of speeds drawn until
// not both 0, a bullet 6 pixels into the nasty's box and sound 12. A full table spends the same
// draws but shows no bullet and plays no sound.
TEST_F(NastyTest, AimedFireAndAFullBulletTable) {
    g.gShapes[18] = solidShape(4, 4);
    g.gShapes[23] = solidShape(5, 5);
    g.gShapes[32] = solidShape(6, 6);
    g.gWaveRec.maxBullets = 5;
    g.gShip = tlbr(10, 10, 26, 26);
    struct Case {
        int64_t kind, threshold, span, shape;
        void (*fire)(GameRules&, int64_t);
    };
    const Case cases[] = {
        {1, 30001, 11, 18, [](GameRules& game, int64_t i) { game.fire1(i); }},
        {6, 28001, 18, 23, [](GameRules& game, int64_t i) { game.fire6(i); }},
        {8, 20001, 13, 32, [](GameRules& game, int64_t i) { game.fire8(i); }},
    };
    for (const Case& c : cases) {
        for (bool full : {false, true}) {
            for (int64_t draw : {c.threshold - 1, c.threshold, int64_t(32767)}) {
                SCOPED_TRACE(testing::Message() << "kind " << c.kind << (full ? " full" : " free")
                                                << " draw " << draw);
                g.clearBullets();
                if (full)
                    for (int64_t j = 1; j <= 5; ++j)
                        g.gBullets[j].r = tlbr(j * 20, 300, j * 20 + 4, 304);
                const auto before = g.gBullets;
                place(1, c.kind, 200, 300);
                g.tb->randSeed = seedBefore(draw);
                Draws d{g.tb->randSeed};
                const bool fires = d.next() >= c.threshold;
                int64_t a = 0, b = 0;
                while (fires && a == 0 && b == 0) {
                    a = d.scaled(c.span);
                    b = d.scaled(c.span);
                }
                soundsPlayed();

                c.fire(g, 1);
                EXPECT_EQ(g.tb->randSeed, d.seed);
                if (!fires || full) {
                    EXPECT_EQ(soundsPlayed(), 0);
                    for (int64_t j = 1; j <= 5; ++j) EXPECT_EQ(g.gBullets[j].r, before[j].r);
                    continue;
                }
                EXPECT_EQ(soundsPlayed(), 1);
                EXPECT_EQ(lastSound(), 12);
                const BulletRec& bullet = g.gBullets[1];
                EXPECT_EQ(bullet.shape, c.shape);
                EXPECT_EQ(bullet.r, g.gShapes[c.shape]->bounds.offsetBy(306, 206));
                // The ship is up and to the left.
                EXPECT_EQ(bullet.dh, -a);
                EXPECT_EQ(bullet.dv, -b);
            }
        }
    }
}

// A gunner level with the ship fires downwards or level, never up.
TEST_F(NastyTest, GunnerLevelWithTheShipFiresDownOrLevel) {
    g.gShip = tlbr(200, 10, 216, 26);
    for (int64_t trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        g.clearBullets();
        place(1, 1, 200, 300);
        g.tb->randSeed = seedBefore(30001 + trial * 50);
        g.fire1(1);
        ASSERT_NE(g.gBullets[1].r.top, -2);
        EXPECT_GE(g.gBullets[1].dv, 0);
        EXPECT_LE(g.gBullets[1].dh, 0);
        EXPECT_FALSE(g.gBullets[1].dh == 0 && g.gBullets[1].dv == 0);
    }
}

// Kind 2's bullets always go down and to the right at a total speed of 20.
TEST_F(NastyTest, BouncingBulletIsFiredDownAndRight) {
    for (int64_t draw : {30500, 30501}) {
        SCOPED_TRACE(draw);
        g.clearBullets();
        place(1, 2, 100, 100);
        g.tb->randSeed = seedBefore(draw);
        Draws d{g.tb->randSeed};
        d.next();
        const int64_t a = d.scaled(21);
        g.fire2(1);
        if (draw < 30501) {
            EXPECT_EQ(g.gBullets[1].r.top, -2);
            EXPECT_EQ(g.tb->randSeed, advanced(seedBefore(draw), 1));
            continue;
        }
        EXPECT_EQ(g.gBullets[1].shape, 17);
        EXPECT_EQ(g.gBullets[1].dh, a);
        EXPECT_EQ(g.gBullets[1].dv, 20 - a);
        EXPECT_EQ(g.tb->randSeed, d.seed);
    }
}

// A mine goes into the first free item slot with the nasty's box, never on top of another item.
TEST_F(NastyTest, MinesAreLaidOnlyOnFreeGround) {
    g.gNumItems = 3;
    const NastyRec& n = place(1, 3, 100, 100, 24);
    struct Case {
        const char* name;
        Rect other;
        bool laid;
    };
    const Case cases[] = {
        {"clear ground", tlbr(100, 124, 110, 134), true},          // touches the right edge only
        {"overlapping an item", tlbr(123, 123, 130, 130), false},  // one pixel inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.gItems[1] = ItemRec{c.other, 4};
        g.gItems[2].r.top = -2;
        g.gItems[3].r.top = -2;
        g.tb->randSeed = seedBefore(27001);
        soundsPlayed();
        g.layMine(1);
        EXPECT_EQ(g.gItems[2].r.top != -2, c.laid);
        EXPECT_EQ(soundsPlayed(), c.laid ? 1 : 0);
        if (c.laid) {
            EXPECT_EQ(g.gItems[2].kind, 20);
            EXPECT_EQ(g.gItems[2].r, n.r);
            EXPECT_EQ(lastSound(), 13);
        }
        EXPECT_EQ(g.gItems[3].r.top, -2);
    }
    // Below the threshold: nothing.
    g.gItems[2].r.top = -2;
    g.gItems[1].r.top = -2;
    g.tb->randSeed = seedBefore(27000);
    g.layMine(1);
    EXPECT_EQ(g.gItems[1].r.top, -2);
}

// ---- bullets ----------------------------------------------------------------------------------

struct BulletLog {
    std::vector<std::pair<int64_t, Point>> drawn, erased;
    std::vector<int64_t> sounds;
    bool run(GameRules& g, const Rect& ship, int64_t count = 50) {
        return g.moveBullets(
            ship, count, 321, 11,
            [this](int64_t s, Point p) {
                drawn.push_back({s, p});
            },
            [this](int64_t s, Point p) {
                erased.push_back({s, p});
            },
            [this](int64_t id) { sounds.push_back(id); });
    }
};

// Sideways the limit is the screen, up and down the play field. A bouncing bullet at a wall
// turns round where it is and plays the bounce sound; any other bullet there disappears.
TEST_F(NastyTest, BulletsAtTheWalls) {
    struct Case {
        const char* name;
        int64_t shape;
        Rect r;
        int64_t dh, dv;
        bool freed;
        Rect rAfter;
        int64_t dhAfter, dvAfter;
        bool bounced;
    };
    const Rect low = tlbr(300, 100, 310, 108);
    const Case cases[] = {
        {"bouncer at the bottom", 17, low, 3, 11, false, low, 3, -11, true},
        {"aimed bullet at the bottom", 18, low, 3, 11, true, {}, 0, 0, false},
        {"bottom edge just inside", 18, low, 3, 10, false, tlbr(310, 103, 320, 111), 3, 10, false},
        {"bouncer at the top", 17, tlbr(3, 100, 13, 108), 2, -4, false, tlbr(3, 100, 13, 108), 2, 4,
         true},
        {"top edge reached exactly", 18, tlbr(3, 100, 13, 108), 2, -3, false, tlbr(0, 102, 10, 110),
         2, -3, false},
        {"bouncer at the left", 17, tlbr(100, 3, 110, 11), -4, 5, false, tlbr(100, 3, 110, 11), 4,
         5, true},
        {"bouncer at the right", 17, tlbr(100, 500, 110, 508), 4, 5, false,
         tlbr(100, 500, 110, 508), -4, 5, true},
        {"right edge just inside", 32, tlbr(100, 500, 110, 508), 3, 5, false,
         tlbr(105, 503, 115, 511), 3, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.clearBullets();
        BulletRec& b = g.gBullets[1];
        b = BulletRec{c.r, c.dh, c.dv, c.shape};
        BulletLog log;
        EXPECT_FALSE(log.run(g, tlbr(0, 0, 0, 0)));
        ASSERT_EQ(log.erased.size(), 1u);
        EXPECT_EQ(log.erased[0].second, c.r.topLeft());
        if (c.freed) {
            EXPECT_EQ(b.r.top, -2);
            EXPECT_TRUE(log.drawn.empty());
            EXPECT_TRUE(log.sounds.empty());
            continue;
        }
        EXPECT_EQ(b.r, c.rAfter);
        EXPECT_EQ(b.dh, c.dhAfter);
        EXPECT_EQ(b.dv, c.dvAfter);
        EXPECT_EQ(log.sounds, c.bounced ? std::vector<int64_t>{11} : std::vector<int64_t>{});
        ASSERT_EQ(log.drawn.size(), 1u);
        EXPECT_EQ(log.drawn[0].second, c.rAfter.topLeft());
    }
}

// The first bullet that meets the ship ends the pass: later bullets are not erased or moved.
TEST_F(NastyTest, BulletMeetingTheShipStopsThePass) {
    const Rect ship = tlbr(150, 250, 166, 266);
    g.gBullets[1] = BulletRec{tlbr(10, 10, 14, 14), 1, 1, 18};
    g.gBullets[2] = BulletRec{tlbr(140, 245, 144, 249), 3, 7, 18};  // to (147, 248, 151, 252)
    g.gBullets[3] = BulletRec{tlbr(50, 50, 54, 54), 1, 1, 18};
    BulletLog log;
    EXPECT_TRUE(log.run(g, ship, 3));
    EXPECT_EQ(log.erased.size(), 2u);
    EXPECT_EQ(log.drawn.size(), 2u);
    EXPECT_EQ(g.gBullets[1].r, tlbr(11, 11, 15, 15));
    EXPECT_EQ(g.gBullets[2].r, tlbr(147, 248, 151, 252));
    EXPECT_EQ(g.gBullets[3].r, tlbr(50, 50, 54, 54));

    // Ending with its right edge on the ship's left edge is a miss, and the pass goes on.
    g.gBullets[2] = BulletRec{tlbr(140, 244, 144, 248), 2, 7, 18};  // to (147, 246, 151, 250)
    BulletLog miss;
    EXPECT_FALSE(miss.run(g, ship, 3));
    EXPECT_EQ(miss.erased.size(), 3u);
    EXPECT_EQ(g.gBullets[3].r, tlbr(51, 51, 55, 55));
}

// ---- the laser --------------------------------------------------------------------------------

// Over many lasers: the drawn length never passes 368 (and reaches it), the hit box matches the
// drawn beam while it grows and lags it by 60 at each end once it retracts, the laser ends with
// no beam, the nasty stays put meanwhile, and the lines leave nothing behind on the field.
TEST_F(NastyTest, LaserLengthAndHitBox) {
    int64_t longest = 0;
    int64_t checkedRetracting = 0;
    for (int64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        g.tb->randSeed = seed;
        NastyRec& n = place(1, 5, 150, 240);
        const Rect box = n.r;
        const auto blank = pixels();
        g.startLaser(1);
        EXPECT_EQ(lastSound(), 14);
        const Rect start = tlbr(150, 240, 166, 256);
        ASSERT_EQ(n.beam, start);
        bool retracting = false;
        for (int steps = 0; n.beamLen != 0; ++steps) {
            ASSERT_LT(steps, 40);
            g.moveNasties();
            ASSERT_EQ(n.r, box);
            if (n.beamLen == 0) break;
            longest = std::max(longest, n.beamLen);
            ASSERT_LE(n.beamLen, 368);
            const int64_t reach = n.beamLen - 8;  // drawn out of each side
            const Rect drawn = n.horiz ? tlbr(150, 240 - reach, 166, 256 + reach)
                                       : tlbr(150 - reach, 240, 166 + reach, 256);
            retracting = retracting || n.beamGrow < 0;
            if (!retracting) {
                EXPECT_EQ(n.beam, drawn);
            } else if (n.beam != Rect::zero) {
                ++checkedRetracting;
                const Rect lagged = n.horiz ? tlbr(150, drawn.left + 60, 166, drawn.right - 60)
                                            : tlbr(drawn.top + 60, 240, drawn.bottom - 60, 256);
                EXPECT_EQ(n.beam, lagged);
            }
        }
        EXPECT_EQ(n.beam, Rect::zero);
        EXPECT_EQ(differing(blank, pixels()), 0);
    }
    EXPECT_EQ(longest, 368);
    EXPECT_GT(checkedRetracting, 0);
}

// On the square-wave path each laser step plays a short tone; with samples, sound 14 again.
TEST_F(NastyTest, LaserStepSound) {
    NastyRec& n = place(1, 5, 150, 240);
    g.startLaser(1);
    n.beamGrow = 30;
    g.growLaser(1);
    EXPECT_EQ(lastSound(), 100);
}

// ---- hits and kills ---------------------------------------------------------------------------

TEST_F(NastyTest, FindNastyHit) {
    const Rect ship = tlbr(150, 250, 166, 266);
    struct Case {
        const char* name;
        std::function<void()> setUp;
        int64_t expected;
    };
    const Case cases[] = {
        {"nothing near", [&] { place(2, 0, 10, 10); }, 0},
        {"boxes touching edge to edge", [&] { place(2, 0, 166, 250); }, 0},
        {"one pixel of overlap", [&] { place(2, 0, 165, 265); }, 2},
        {"first slot wins",
         [&] {
             place(2, 0, 150, 250);
             place(4, 0, 150, 250);
         },
         2},
        {"free slot over the ship", [&] { place(2, 0, 150, 250).r.top = -2; }, 0},
        {"laser beam", [&] { place(3, 5, 150, 10).beam = tlbr(150, 26, 166, 260); }, -1},
        {"box before beam in the same slot",
         [&] { place(3, 5, 150, 250).beam = tlbr(150, 26, 166, 260); }, 3},
        {"empty beam", [&] { place(3, 5, 150, 10).beam = Rect::zero; }, 0},
        {"beam of another kind ignored",
         [&] { place(3, 4, 150, 10).beam = tlbr(150, 26, 166, 260); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.clearNasties();
        c.setUp();
        EXPECT_EQ(g.findNastyHit(ship, 30), c.expected);
    }
}

// An armoured nasty absorbs hits (sound 21) until its points are gone, then explodes 8 pixels
// in, scores 2000 and leaves the count.
TEST_F(NastyTest, ArmouredNastyTakesItsHits) {
    NastyRec& n = place(1, 12, 100, 200);
    n.turnH = 2;
    g.gNum12 = 1;
    g.gScore = 0;
    g.killNasty(1);
    EXPECT_EQ(lastSound(), 21);
    EXPECT_EQ(n.turnH, 1);
    EXPECT_EQ(n.r.top, 100);
    EXPECT_EQ(g.gScore, 0);
    EXPECT_EQ(g.gSparks[1].shape, -2);

    g.killNasty(1);
    EXPECT_EQ(lastSound(), 22);
    EXPECT_EQ(n.r.top, -2);
    EXPECT_EQ(g.gScore, 2000);
    EXPECT_EQ(g.gNum12, 0);
    EXPECT_EQ(g.gSparks[1].shape, 12);
    EXPECT_EQ(g.gSparks[1].pos, Point(208, 108));
}

// Other kinds die at once with sound 8, an explosion at their corner and their score; kind 10
// releases its burst and a firing laser is taken off the field.
TEST_F(NastyTest, KillsScoreAndClearUp) {
    struct Case {
        int64_t kind, score;
    };
    for (const Case& c : {Case{0, 25}, Case{4, 1000}, Case{5, 250}, Case{10, 10000}, Case{11, 0}}) {
        SCOPED_TRACE(c.kind);
        g.resetObjects();
        g.setGamePort();
        g.gScore = 0;
        const auto blank = pixels();
        NastyRec& n = place(1, c.kind, 100, 200);
        if (c.kind == 5) {
            g.startLaser(1);
            g.growLaser(1);
            ASSERT_GT(n.beamLen, 8);
        }
        g.killNasty(1);
        EXPECT_EQ(n.r.top, -2);
        EXPECT_EQ(g.gScore, c.score);
        EXPECT_EQ(g.gSparks[1].shape, 12);
        EXPECT_EQ(g.gSparks[1].pos, Point(200, 100));
        EXPECT_EQ(g.gBurstTime > 0, c.kind == 10);
        EXPECT_EQ(lastSound(), c.kind == 10 ? 17 : 8);
        EXPECT_EQ(differing(blank, pixels()), 0);
        // A second call on the freed slot changes nothing.
        soundsPlayed();
        g.killNasty(1);
        EXPECT_EQ(g.gScore, c.score);
        EXPECT_EQ(soundsPlayed(), 0);
    }
}

// ---- explosions -------------------------------------------------------------------------------

// An explosion shows shapes 12 13 14 13 12, three calls each, then leaves nothing behind.
TEST_F(NastyTest, ExplosionShapeSequence) {
    g.gShapes[12] = solidShape(2, 2);
    g.gShapes[13] = solidShape(3, 3);
    g.gShapes[14] = solidShape(5, 5);
    const auto blank = pixels();
    g.addExplosion(Point(100, 50));
    const int64_t areas[] = {4, 9, 25, 9, 4};
    for (int64_t step = 0; step < 5; ++step) {
        for (int64_t call = 0; call < 3; ++call) {
            SCOPED_TRACE(testing::Message() << "step " << step << " call " << call);
            EXPECT_EQ(g.gSparks[1].shape, 12 + step);
            EXPECT_EQ(differing(blank, pixels()), areas[step]);
            g.animateSparks();
        }
    }
    EXPECT_EQ(g.gSparks[1].shape, -2);
    EXPECT_EQ(differing(blank, pixels()), 0);
}

// Eight explosions at once fill the table; a ninth is not shown.
TEST_F(NastyTest, NinthExplosionIsNotShown) {
    g.gShapes[12] = solidShape(2, 2);
    for (int64_t k = 1; k <= 9; ++k) {
        const auto before = pixels();
        g.addExplosion(Point(20 * k, 50));
        EXPECT_EQ(differing(before, pixels()), k <= 8 ? 4 : 0);
    }
    for (int64_t s = 1; s <= 8; ++s) {
        EXPECT_EQ(g.gSparks[s].shape, 12);
        EXPECT_EQ(g.gSparks[s].pos, Point(20 * s, 50));
    }
}

// A score pop-up shares the table and the animation and stays 28 calls.
TEST_F(NastyTest, PopupLastsTwentyEightCalls) {
    g.gSparks[3] = SparkRec{Point(100, 100), 20, -25};
    for (int k = 0; k < 27; ++k) g.animateSparks();
    EXPECT_EQ(g.gSparks[3].shape, 20);
    g.animateSparks();
    EXPECT_EQ(g.gSparks[3].shape, -2);
}

}  // namespace
