// The loss of a life and the end of a game: the death animation, the hand-over between the two
// players, the zooming "GAME OVER", the two high-score tables with name entry, and the daily
// reset of today's table at start-up.
//
// Sections: losing a life; game over; two players; high-score tables; name entry; today's table
// and the calendar.

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "Draw/QuickDraw.h"
#include "Game/GameIds.h"
#include "Game/GameRules.h"
#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"
#include "Toolbox/HostEvent.h"
#include "Truncate.h"

namespace {

// Seconds between 1 January 1904, the origin of the stored dates, and 1 January 1970.
constexpr int64_t kMacEpochOffset = 2082844800;

// Today's table turns over at 05:00 local time, not at midnight, so a late session still
// counts as the evening's.
constexpr int64_t kDayTurnSeconds = 5 * 3600;

constexpr int64_t kAllTimeRows = 30;
constexpr int64_t kTodayRows = 9;

// A name entry gives up after this many ticks without a key.
constexpr int64_t kNameIdleTicks = 3000;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Losing a life
// ---------------------------------------------------------------------------------------------

void GameRules::shipDies() {
    setGamePort();
    // A bomb flash still showing is taken off the field first: an odd count of monochrome
    // flashes leaves it inverted, and any colour flash leaves it painted over.
    if (!gColor) {
        if (gBombFlash % 2 != 0) flashPlayfield();
    } else if (gBombFlash > 0) {
        qd().fillCRect(gPlayRect, gPat2);
        drawItems();
    }

    eraseShape(ShapeId::ship, gShip.topLeft());
    if (gColor) {
        drawPortals();
        drawGate(gGateX);
    }
    deathAnimation();

    gLives = s16(gLives - 1);
    gDemoHasTarget = false;
    if (gLives == 0 && !gDemo) gameOver();
    if (!gDemo && gTwoPlayer) swapPlayers();
    if (gLives <= 0) return;

    // The same player goes on, or the other one takes over: a fresh field with the items that
    // are left, the ship back at its start.
    drawLives();
    setGamePort();
    fillBlack(port().portRect);
    showDemoBanner();
    drawPortals();
    gGateX = 240;
    drawGate(gGateX);
    playerReady();
    resetObjects();
    drawShape(ShapeId::ship, gShip.topLeft());
    redrawItems();
}

void GameRules::deathAnimation() {
    playSound(SoundId::shipExplosion);
    setGamePort();
    qd().penNormal();
    port().pnMode = Mode::patXor;
    // Three bursts of growing rings; each is drawn twice, and the exclusive-or pen makes the
    // second pass rub out the first.
    for (const int64_t rings : {5, 8, 11}) {
        for (int pass = 0; pass < 2; ++pass) {
            Rect r = gShip;
            qd().frameOval(r);
            for (int64_t i = 1; i < rings; ++i) {
                r.inset(-5, -5);
                qd().frameOval(r);
                pauseMillis(glob(GlobOffset::deathRingPause));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Game over
// ---------------------------------------------------------------------------------------------

void GameRules::gameOver() {
    playSound(SoundId::gameOver);
    setGamePort();
    GrafPort& p = port();
    if (gTwoPlayer && !gDemo) {
        p.txFont = gMosEisley;
        p.txSize = 24;
        p.txFace = Style();
        p.txMode = gTextMode;
        fillBlack(tlbr(50, 191, 90, 321));
        p.pnLoc = vh(80, 196);
        mscFore(ColorEntry::gameOverPlayer);
        qd().drawString(gPlayer ? "Player 2" : "Player 1");
    }
    if (gColor) {
        p.bkColor = mscColor(ColorEntry::gameOverLetters);
        p.fgColor = RGBColor::black;
    }

    // The words grow out of the ship's start in ten steps to twice the image's size; the image's
    // set bits (the field) take the foreground colour, its clear bits (the letters) the
    // background colour.
    Rect dst = tlbr(150, 237, 150, 255);
    for (int64_t step = 1; step <= 10; ++step) {
        dst.top -= 4;
        dst.bottom += 4;
        dst.right += 18;
        if (step >= 2) dst.left -= 18;
        qd().copyBits(gGameOverBits, tlbr(0, 0, 40, 180), dst, Mode::srcCopy);
        tb->delayUnannounced(6, 0.002);
    }
    tb->delayUnannounced(60, 0.001);
    if (gColor) p.bkColor = RGBColor::black;
    checkHighScores();
}

// ---------------------------------------------------------------------------------------------
// Two players
// ---------------------------------------------------------------------------------------------

void GameRules::swapPlayers() {
    const size_t p = gPlayer ? 1 : 0;
    const size_t q = 1 - p;
    if (gSavedLives[p] <= 0) return;

    gPlayer = q == 1;
    // Entry p holds the waiting player's state; the playing player's goes into entry q.
    auto exchange = [p, q](auto& field, auto& saved) {
        saved[q] = field;
        field = saved[p];
    };
    exchange(gLives, gSavedLives);
    exchange(gWave, gSavedWave);
    exchange(gBombs, gSavedBombs);
    exchange(gScore, gScores);
    exchange(gNextLife, gSavedNextLife);
    exchange(gWaveRec, gSavedWaveRec);
    exchange(gZodivors, gSavedZodivors);
    exchange(gNumItems, gSavedNumItems);
    exchange(gItems, gSavedItems);
    exchange(gParTime, gSavedPar);

    // The wave clock is kept as time played, so each player's clock resumes where it stopped.
    gSavedElapsed[q] = tick() - gWaveStart;
    gWaveStart = tick() - gSavedElapsed[p];
    gSavedClock[q] = gClockTick;
    gClockTick = gSavedClock[p];

    drawScoreBar();
}

// ---------------------------------------------------------------------------------------------
// High-score tables
// ---------------------------------------------------------------------------------------------

void GameRules::checkHighScores() {
    tb->flushEvents();
    ScoreTable& allTime = *gAllTimeH;
    ScoreTable& today = *gTodayH;
    gAllTimeRank = findRank(allTime, kAllTimeRows);
    gTodayRank = findRank(today, kTodayRows);

    auto& rm = *tb->resources;
    if (gAllTimeRank > 0 && gTodayRank > 0) {
        // One name serves both tables: today's entry is a copy of the all-time one.
        enterName(allTime, gAllTimeRank);
        today.setEntry(gTodayRank, allTime.entry(gAllTimeRank));
        rm.changedResource(allTime.res);
        rm.changedResource(today.res);
        rm.updateResFile();
    } else if (gAllTimeRank > 0) {
        enterName(allTime, gAllTimeRank);
        rm.changedResource(allTime.res);
        rm.updateResFile();
    } else if (gTodayRank > 0) {
        enterName(today, gTodayRank);
        rm.changedResource(today.res);
        rm.updateResFile();
    }
}

int64_t GameRules::findRank(ScoreTable& table, int64_t count) {
    // A table holding fewer entries than its nominal size (custom data) ranks over what it has.
    count = std::min(count, table.count());
    if (count < 1) return 0;
    int64_t r = 1;
    // An equal score ranks below the entry already there.
    while (gScore <= table.score(r) && r < count) r += 1;
    if (gScore < 5000 || gScore <= table.score(r)) return 0;
    table.shiftDown(r, count);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Name entry
// ---------------------------------------------------------------------------------------------

void GameRules::enterName(ScoreTable& table, int64_t rank) {
    const bool allTime = gAllTimeH && table.res == gAllTimeH->res;

    wipeScreen();
    tb->flushEvents();
    GrafPort& p = port();
    p.txFont = 2;
    p.txSize = 18;
    p.txMode = gTextMode;
    mscFore(ColorEntry::highScoreCongratulations);
    if (gSampled) tb->soundKit->sndMode(1);
    playSound(allTime ? SoundId::hallOfFame : SoundId::todaysName);

    if (gTwoPlayer) {
        p.pnLoc = vh(50, 10);
        qd().drawString(gPlayer ? "Congratulations Player 2, you ranked number "
                                : "Congratulations Player 1, you ranked number ");
    } else {
        p.pnLoc = vh(50, 50);
        qd().drawString("Congratulations, you ranked number ");
    }
    qd().drawString(std::to_string(rank));
    qd().drawString(" in ");
    p.pnLoc = vh(80, 100);
    qd().drawString(allTime ? "the All-Time high score list." : "today's high score list.");

    p.pnLoc = vh(200, 68);
    p.txSize = 12;
    p.txFont = 0;
    mscFore(ColorEntry::namePrompt);
    qd().drawString("Please enter your name : ");
    p.pnSize = Point(1, 1);
    p.pnPat = Pattern::white;
    p.pnMode = Mode::patCopy;
    if (gColor) {
        gPat1->index = qd().color2Index(mscColor(ColorEntry::nameBox));
        p.pnPixPat = gPat1;
    }
    qd().frameRect(tlbr(180, 60, 210, 452));
    mscFore(ColorEntry::nameTyped);

    // The typed characters follow the prompt, at the pen. Position n (1-based) is where the
    // next character goes.
    std::vector<uint8_t> name(ScoreTable::maxName + 1, ' ');
    int64_t n = 1;
    int64_t lastKey = tick();
    for (;;) {
        tb->getNextEvent(Toolbox::everyEvent, gEvent);
        const int64_t what = gEvent.what;
        if (what == Toolbox::keyDown || what == Toolbox::autoKey) {
            const int64_t c = u8(gEvent.message);
            const bool quitKey = (gEvent.modifiers & Toolbox::cmdKey) && (c == 'q' || c == 'Q');
            if (quitKey) gQuit = true;
            lastKey = tick();
            if (c == CharCode::returnKey || c == CharCode::enter || c == CharCode::tab) break;
            if (quitKey) {
                // The quit command is not part of the name.
            } else if (c == CharCode::backspace) {
                if (n >= 2) {
                    const std::string last(1, static_cast<char>(name[n - 1]));
                    p.pnLoc.h -= qd().stringWidth(last);
                    name[n - 1] = ' ';
                    n -= 1;
                    eraseText(15, false);
                }
            } else if (c >= 32) {
                name[n] = static_cast<uint8_t>(c);
                qd().drawString(std::string(1, static_cast<char>(c)));
                n += 1;
            }
        } else if (what == Toolbox::app4Evt) {
            tb->centerMouse();
        } else if (what == Toolbox::mouseDown) {
            break;
        }
        if (n > ScoreTable::maxName || gQuit) break;
        if (tick() - lastKey > kNameIdleTicks) break;
    }

    static const std::string anonymous = "(Anonymous)";
    const std::vector<uint8_t> typed =
        n == 1 ? std::vector<uint8_t>(anonymous.begin(), anonymous.end())
               : std::vector<uint8_t>(name.begin() + 1, name.begin() + n);
    table.setScore(rank, gScore);
    table.setName(rank, typed);
    table.setWave(rank, gTurbo ? -gWave : gWave);

    if (!gQuit) wipeScreen();
    stopSounds();
    if (gSampled) tb->soundKit->sndMode(gSndVolMode);
}

// ---------------------------------------------------------------------------------------------
// Today's table and the calendar
// ---------------------------------------------------------------------------------------------

void GameRules::dailyReset() {
    const int64_t stored = bigS32(gDATEH->data, 0);
    const int64_t now = dateOverride ? *dateOverride : getDateTime();
    if (secs2Date(stored - kDayTurnSeconds) == secs2Date(now - kDayTurnSeconds)) return;

    ScoreTable& today = *gTodayH;
    const int64_t rows = std::min(kTodayRows, today.count());
    for (int64_t r = 1; r <= rows; ++r) today.setScore(r, 0);
    const int64_t stamp = u32(now);
    auto& d = gDATEH->data;
    d[0] = static_cast<uint8_t>(stamp >> 24);
    d[1] = static_cast<uint8_t>(u8(stamp >> 16));
    d[2] = static_cast<uint8_t>(u8(stamp >> 8));
    d[3] = static_cast<uint8_t>(u8(stamp));
    tb->resources->changedResource(today.res);
    tb->resources->changedResource(gDATEH);
    tb->resources->updateResFile();
}

int64_t GameRules::getDateTime() {
    // The stored dates are local wall-clock seconds since 1904, so the zone's offset is added.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return s32(int64_t(now) + int64_t(local.tm_gmtoff) + kMacEpochOffset);
}

std::array<int64_t, 3> GameRules::secs2Date(int64_t seconds) {
    // The argument is an unsigned 32-bit count of seconds since 1904 that already holds local
    // time, so the calendar is worked out as if at GMT.
    const int64_t t = u32(seconds) - kMacEpochOffset;
    const int64_t days = t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
    // Days since 1970 to the proleptic Gregorian calendar, counting in 400-year eras that start
    // on 1 March, so that the leap day is the last day of its year.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}
