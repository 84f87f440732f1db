// Scoring and the score bar: extra lives across thresholds and their step by wave, the 32-bit
// score, the capped life and bomb icons, the clock's text, the value pop-ups and their spark
// slots, the bonus carrier's value, and the time bonus at the end of a wave.
//
// The games run on the headless host with a lockstep clock; operations are called directly.
// Pixels are read where drawing is the behaviour: black and white play, where every shape and
// text is drawn with exclusive-or on the black field.

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Draw/Fonts.h"
#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"
#include "GameFixture.h"
#include "HandRandom.h"

namespace {

// A font record for the characters "0" to "9" and ":" whose glyphs can be read back from the
// screen: glyph n (0 for "0" ... 10 for ":") is one column n + 1 pixels tall standing on the
// baseline, and every character advances 2 pixels. Ascent 12, descent 0.
std::vector<uint8_t> barFont() {
    std::vector<uint8_t> d;
    auto word = [&d](int64_t w) {
        d.push_back(uint8_t((w >> 8) & 0xFF));
        d.push_back(uint8_t(w & 0xFF));
    };
    const int64_t height = 12, glyphs = 11;
    const int64_t owOffset = 26 + 2 * height + 2 * (glyphs + 2);
    for (int64_t w : std::initializer_list<int64_t>{0x9000, '0', ':', 2, 0, 0, 2, height,
                                                    (owOffset - 16) / 2, height, 0, 0, 1})
        word(w);
    for (int64_t row = 0; row < height; ++row) {
        int64_t bits = 0;
        for (int64_t g = 0; g < glyphs; ++g)
            if (row >= height - (g + 1)) bits |= 0x8000 >> g;
        word(bits);
    }
    for (int64_t g = 0; g <= glyphs + 1; ++g) word(g);  // locations, with the missing glyph
    for (int64_t g = 0; g <= glyphs; ++g) word(2);      // offset 0, advance 2
    word(-1);
    return d;
}

// A started game in black and white, with 8 x 8 blocks as the ship and bomb icons.
struct Started : StartedGame {
    explicit Started(bool color = false) : StartedGame(color) {
        g.gShapes[1] = solidShape(8, 8);
        g.gShapes[55] = solidShape(8, 8);
        g.gWave = 1;
        g.gLives = 3;
        g.gNextLife = 15000;
        g.loadWave();
        g.resetObjects();
    }
    // Reads the bar font's text from screen row range [baseline - 12, baseline) starting at
    // column `from`: each inked column is one character. Ink is any pixel differing from
    // `paper`. `firstInk` is the column of the first character.
    std::string readText(int64_t baseline, int64_t from, uint8_t paper,
                         int64_t* firstInk = nullptr) const {
        std::string text;
        for (int64_t h = from; h < from + 140; ++h) {
            int64_t height = 0;
            for (int64_t v = baseline - 12; v < baseline; ++v) height += px(h, v) != paper;
            if (height == 0) continue;
            if (text.empty() && firstInk) *firstInk = h;
            text += height == 11 ? ':' : char('0' + height - 1);
        }
        return text;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Points and extra lives
// ---------------------------------------------------------------------------------------------

TEST(Score, ExtraLivesComeAtEachThresholdWithTheStepOfTheWave) {
    struct Case {
        const char* what;
        int64_t wave, score, nextLife, points;
        int64_t lives, newNextLife;  // lives gained, threshold after
    };
    const Case cases[] = {
        {"one short", 1, 0, 15000, 14999, 0, 15000},
        {"exactly the threshold", 1, 0, 15000, 15000, 1, 30000},
        {"two thresholds in one call", 1, 0, 15000, 30000, 2, 45000},
        {"wave 10", 10, 14000, 15000, 1000, 1, 30000},
        {"wave 11", 11, 0, 15000, 15000, 1, 55000},
        {"wave 25", 25, 0, 15000, 15000, 1, 55000},
        {"wave 26", 26, 0, 15000, 15000, 1, 90000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started s;
        GameRules& g = s.g;
        g.gWave = c.wave;
        g.gScore = c.score;
        g.gNextLife = c.nextLife;
        g.addScore(c.points);
        EXPECT_EQ(g.gScore, c.score + c.points);
        EXPECT_EQ(g.gLives, 3 + c.lives);
        EXPECT_EQ(g.gNextLife, c.newNextLife);
    }
}

TEST(Score, TheScoreWrapsAt32BitsAndAThresholdPastThemGivesNoEndlessLives) {
    Started s;
    GameRules& g = s.g;
    const int64_t top = std::numeric_limits<int32_t>::max();
    g.gScore = top - 10;
    g.gNextLife = top - 5;
    g.addScore(10);  // the next threshold would lie past the 32-bit range
    EXPECT_EQ(g.gScore, top);
    EXPECT_EQ(g.gLives, 3);
    g.addScore(1);
    EXPECT_EQ(g.gScore, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(g.gLives, 3);
}

// ---------------------------------------------------------------------------------------------
// The score bar
// ---------------------------------------------------------------------------------------------

TEST(ScoreBar, LifeAndBombIconsAreCappedAtFour) {
    struct Case {
        bool bombs;
        int64_t count;  // gLives or gBombs
        int64_t icons;
    };
    const Case cases[] = {
        {false, 0, 0}, {false, 1, 0}, {false, 3, 2}, {false, 5, 4}, {false, 6, 4},
        {false, 9, 4}, {true, 0, 0},  {true, 2, 2},  {true, 4, 4},  {true, 6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.bombs ? "bombs " : "lives ") << c.count);
        Started s;
        GameRules& g = s.g;
        g.setScorePort();
        g.qd().fillRect(tlbr(0, 0, 17, 512), Pattern::white);
        const int64_t left = g.gBarX + (c.bombs ? 194 : 116);
        const int64_t step = c.bombs ? 16 : 20;
        if (c.bombs) {
            g.gBombs = c.count;
            g.drawBombs();
        } else {
            g.gLives = c.count;
            g.drawLives();
        }
        // Inside the box the paper is the black it was cleared to; past it, the white it was.
        int64_t shown = 0;
        for (int64_t i = 0; i < 6; ++i) {
            const uint8_t paper = i < 4 ? 1 : 0;
            const bool icon = s.px(left + step * i + 2, 2) != paper;
            if (icon) {
                EXPECT_EQ(i, shown) << "icons are drawn from the left";
            }
            shown += icon;
        }
        EXPECT_EQ(shown, c.icons);
        EXPECT_EQ(s.px(left + 12, 12), 1) << "the box is cleared to black";
        EXPECT_EQ(g.qd().thePort, g.gGamePort);
    }
}

TEST(ScoreBar, ClockShowsMinutesAndSecondsAndHoursOnlyOnceThereAreAny) {
    struct Case {
        int64_t ticks;
        const char* text;
        int64_t offset;  // first ink column from the pen
    };
    const Case cases[] = {
        {0, "00:00", 20},
        {3599, "00:59", 20},
        {3600, "01:00", 20},
        {35999, "09:59", 20},
        {36000, "10:00", 20},
        {215999, "59:59", 20},
        {216000, "1:00:00", 13},  // the hour right-aligned in its 15-pixel field
        {216000 * 3 + 3600 * 12 + 60 * 7, "3:12:07", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        Started s;
        GameRules& g = s.g;
        ASSERT_TRUE(g.qd().fonts->add(0, 12, barFont()).ok());
        g.setScorePort();
        GrafPort& p = g.port();
        p.txFont = 0;
        p.txSize = 12;
        p.txFace = Style();
        g.qd().fillRect(tlbr(0, 0, 17, 512), Pattern::black);
        p.pnLoc = Point(100, 12);
        g.drawTime(c.ticks);
        int64_t first = -1;
        EXPECT_EQ(s.readText(12, 100, 1, &first), c.text);
        EXPECT_EQ(first, 100 + c.offset);
    }
}

// ---------------------------------------------------------------------------------------------
// Pop-ups and the bonus carrier
// ---------------------------------------------------------------------------------------------

TEST(Popups, APopupTakesTheFirstFreeSparkAndIsNotShownWithoutOne) {
    Started s;
    GameRules& g = s.g;
    for (int64_t k = 1; k < GameState::kSparks; ++k) g.gSparks[k] = SparkRec{Point(1, 1), 12, 0};
    const auto full = g.gSparks;
    const auto screen = s.run.tb->screen->pixels;
    g.addPopup(100, 200, 250);
    for (int64_t k = 1; k < GameState::kSparks; ++k) EXPECT_EQ(g.gSparks[k].shape, full[k].shape);
    EXPECT_EQ(s.run.tb->screen->pixels, screen) << "nothing is drawn";

    g.gSparks[3].shape = -2;
    g.gSparks[6].shape = -2;
    g.addPopup(100, 200, 250);
    EXPECT_EQ(g.gSparks[3].pos, Point(192, 104));
    EXPECT_EQ(g.gSparks[3].shape, 250);
    EXPECT_EQ(g.gSparks[3].count, -25);
    EXPECT_EQ(g.gSparks[6].shape, -2);
}

TEST(Popups, ThePopupDrawnAgainInBlackAndWhiteLeavesTheFieldAsItWas) {
    Started s;
    GameRules& g = s.g;
    g.setGamePort();
    const auto before = s.run.tb->screen->pixels;
    g.drawPopup(49, 100, 200);
    EXPECT_NE(s.run.tb->screen->pixels, before);
    // Its frame: the top-left corner of the box (game-port row 100 is screen row 121).
    EXPECT_EQ(s.px(200, 121), 0);
    g.erasePopup(49, 100, 200);
    EXPECT_EQ(s.run.tb->screen->pixels, before);
}

TEST(Popups, InColourErasingClearsThePopupsBoxToTheBackground) {
    Started s(true);
    GameRules& g = s.g;
    g.setGamePort();
    g.qd().fillCRect(tlbr(90, 190, 130, 300), PixPat(3));
    g.drawPopup(250, 100, 200);
    g.erasePopup(250, 100, 200);
    const int64_t width = [&] {
        g.port().txFont = 3;
        g.port().txSize = 9;
        const int64_t w = g.qd().stringWidth("25000");
        g.port().txSize = 12;
        return w;
    }();
    for (int64_t h = 200; h < 206 + width; ++h)
        for (int64_t v = 100; v < 111; ++v)
            ASSERT_EQ(s.px(h, v + 21), g.gPat2->index) << h << "," << v;
    EXPECT_EQ(s.px(200 + width + 6, 121), 3) << "nothing right of the box";
    EXPECT_EQ(s.px(199, 121), 3) << "nothing left of the box";
}

TEST(Popups, TheBonusCarrierScoresItsDrawnValueEvenWithoutARoomForItsPopup) {
    for (bool sparksFull : {false, true}) {
        SCOPED_TRACE(sparksFull);
        Started s;
        GameRules& g = s.g;
        if (sparksFull)
            for (int64_t k = 1; k < GameState::kSparks; ++k) g.gSparks[k].shape = 13;
        g.gNextLife = 1000000;
        g.gNasties[4].r = tlbr(60, 70, 76, 86);
        g.gNasties[4].kind = 16;
        g.gDemoHasTarget = true;
        s.run.tb->randSeed = 99;
        g.collectBonus(4);

        const int64_t value = Draws{99}.scaled(400) + 100;
        EXPECT_EQ(g.gScore, value * 100);
        EXPECT_EQ(g.gNasties[4].r.top, -2);
        EXPECT_FALSE(g.gDemoHasTarget);
        EXPECT_EQ(g.gSparks[1].shape, sparksFull ? 13 : value);
    }
}

// ---------------------------------------------------------------------------------------------
// The end of a wave
// ---------------------------------------------------------------------------------------------

TEST(WaveEnd, TimeBonusIs500ForEveryStartedSecondUnderPar) {
    struct Case {
        int64_t time;
        int64_t bonus;
    };
    const Case cases[] = {
        {700, 0},    {600, 0},    // at or over par: no bonus
        {599, 500},  {540, 500},  // under by one tick, by a whole second
        {539, 1000},              // 61 ticks under
        {0, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        Started s;
        GameRules& g = s.g;
        g.gParTime = 600;
        g.gNextLife = 1000000;
        g.gClockTick = 50000;
        g.gWaveStart = 50000 - c.time;
        const int64_t delayed = s.run.clock->delayTicks;
        g.waveCompleted();
        EXPECT_EQ(g.gScore, c.bonus);
        EXPECT_EQ(g.gWaveStart, c.time) << "the field keeps the wave's time";
        // The waits are made on the clock: 80 and 40 ticks, and 30 more before a pay-out.
        EXPECT_EQ(s.run.clock->delayTicks - delayed, c.bonus > 0 ? 150 : 120);
    }
}
