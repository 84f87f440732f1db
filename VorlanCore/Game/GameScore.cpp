// Scoring and the score bar: points and extra lives, the bar across the top of the screen (its
// labels, score, wave, clock, life and bomb icons), the value pop-ups of the play field, the
// bonus carrier's pick-up and loss, and the end-of-wave screen with its time bonus.
//
// Sections: small helpers; points and extra lives; the score bar; the clock text; pop-ups; the
// bonus carrier; the end of a wave.
//
// The score bar is drawn in the score port (screen coordinates, rows 0-16); pop-ups and the
// end-of-wave screen in the game port.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Draw/QuickDraw.h"
#include "Game/GameIds.h"
#include "Game/GameRules.h"
#include "Truncate.h"

namespace {

// The text of a pop-up: "Lost !" for a lost bonus carrier, otherwise the points it stands for.
std::string popupText(int64_t code) {
    return code == kLostPopupCode ? "Lost !" : std::to_string(s32(code * 100));
}

}  // namespace

void GameRules::fillBlack(const Rect& r) {
    if (gColor)
        qd().fillCRect(r, gPat2);
    else
        qd().fillRect(r, Pattern::black);
}

// ---------------------------------------------------------------------------------------------
// Points and extra lives
// ---------------------------------------------------------------------------------------------

void GameRules::addScore(int64_t points) {
    gScore = s32(gScore + points);
    showScore();
    while (gScore >= gNextLife) {
        // The step between extra lives widens as the waves go on.
        const int64_t step = gWave < 11    ? glob(GlobOffset::firstExtraLife)
                             : gWave <= 25 ? glob(GlobOffset::extraLifeStepMiddle)
                                           : glob(GlobOffset::extraLifeStepLate);
        const int64_t next = gNextLife + step * 1000;
        // A threshold that would not rise (custom constants) or would wrap past the 32-bit range
        // would hand out lives without end: no further extra lives are given then.
        if (step <= 0 || next != s32(next)) break;
        gNextLife = next;
        gLives = s16(gLives + 1);
        drawLives();
        playSound(SoundId::extraLife);
    }
}

// ---------------------------------------------------------------------------------------------
// The score bar
// ---------------------------------------------------------------------------------------------

void GameRules::drawScoreBar() {
    const auto before = qd().thePort;
    setScorePort();
    GrafPort& p = port();
    const PortState saved(p);

    p.bkPat = Pattern::black;
    p.txFont = 0;
    p.txSize = 12;
    p.txFace = Style();
    p.txMode = gTextMode;
    p.clipRgn->rect = p.portRect;
    fillBlack(tlbr(0, 0, 17, 512));

    // Labels, slanted while the turbo timing is on.
    const Style face = gTurbo ? Style::italic : Style();
    p.txFace = face;
    mscFore(ColorEntry::scoreBarScore);
    p.pnLoc = vh(12, gBarX);
    if (gDemo || !gTwoPlayer) {
        qd().drawString("Score :");
    } else {
        qd().drawString(gPlayer ? "Player2:" : "Player1:");
        p.pnLoc = vh(12, gTurbo ? 398 : 401);
        qd().drawString(gPlayer ? "Player1:" : "Player2:");
    }
    p.txFace = Style();
    mscFore(ColorEntry::scoreBarWave);
    p.pnLoc = vh(12, gBarX + 262);
    qd().drawString("Wave:");
    mscFore(ColorEntry::scoreBarTime);
    p.pnLoc = vh(12, gBarX + 325);
    qd().drawString("Time:");

    // Values; each of these returns to the game port, so the score port is taken up again.
    p.pnLoc = vh(12, gBarX + 342);
    showScore();
    if (gTwoPlayer && !gDemo) showOtherScore();
    showWave();
    drawLives();

    setScorePort();
    p.pnLoc = vh(12, gBarX + 342);
    mscFore(ColorEntry::scoreBarTime);
    drawTime(0);
    drawBombs();

    saved.restore(p);
    qd().thePort = before;
}

void GameRules::showScore() {
    setScorePort();
    GrafPort& p = port();
    mscFore(ColorEntry::scoreBarScore);
    if (gTurbo) {
        p.pnLoc = vh(12, gBarX + 53);
        p.txFace = Style::italic;
    } else {
        p.pnLoc = vh(12, gBarX + 55);
    }
    drawNumRight(gScore, 56, false);
    p.txFace = Style();
    setGamePort();
}

void GameRules::showOtherScore() {
    setScorePort();
    GrafPort& p = port();
    mscFore(ColorEntry::scoreBarScore);
    if (gTurbo) {
        p.pnLoc = vh(12, 452);
        p.txFace = Style::italic;
    } else {
        p.pnLoc = vh(12, 456);
    }
    drawNumRight(gScores[gPlayer ? 1 : 0], 56, false);
    p.txFace = Style();
    setGamePort();
}

void GameRules::drawLives() {
    setScorePort();
    fillBlack(tlbr(0, gBarX + 116, 17, gBarX + 196));
    // The life in play is not shown, and at most four icons fit.
    const int64_t icons = std::min<int64_t>(gLives - 1, 4);
    for (int64_t i = 0; i < icons; ++i) drawShape(ShapeId::ship, vh(0, gBarX + 116 + 20 * i));
    setGamePort();
}

void GameRules::drawBombs() {
    setScorePort();
    fillBlack(tlbr(0, gBarX + 194, 17, gBarX + 258));
    const int64_t icons = std::min<int64_t>(gBombs, 4);
    for (int64_t i = 0; i < icons; ++i) drawShape(ShapeId::smartBomb, vh(0, gBarX + 194 + 16 * i));
    setGamePort();
}

// ---------------------------------------------------------------------------------------------
// The clock text
// ---------------------------------------------------------------------------------------------

void GameRules::drawTime(int64_t ticks) {
    // Sixty ticks to the second. Hours appear only once there are any; minutes and seconds
    // always have two digits.
    GrafPort& p = port();
    p.txMode = gTextMode;
    const int64_t hours = s16(ticks / 216000);
    if (hours != 0) {
        drawNumRight(hours, 15, false);
        qd().drawString(":");
    } else {
        p.pnLoc.h += 20;
    }
    eraseText(39, false);
    const int64_t inHour = ticks % 216000;
    if (inHour < 36000) qd().drawString("0");
    qd().drawString(std::to_string(inHour / 3600));
    qd().drawString(":");
    const int64_t inMinute = ticks % 3600;
    if (inMinute < 600) qd().drawString("0");
    qd().drawString(std::to_string(inMinute / 60));
}

// ---------------------------------------------------------------------------------------------
// Pop-ups
// ---------------------------------------------------------------------------------------------

void GameRules::addPopup(int64_t v, int64_t h, int64_t code) {
    // A pop-up needs a free spark slot; without one it is simply not shown.
    int64_t s = 1;
    while (s < kSparks && gSparks[s].shape != -2) ++s;
    if (s >= kSparks) return;
    gSparks[s] = SparkRec{vh(v + 4, h - 8), code, -25};
    setGamePort();
    drawPopup(code, v + 4, h - 8);
}

void GameRules::drawPopup(int64_t code, int64_t v, int64_t h) {
    GrafPort& p = port();
    const std::string text = popupText(code);
    p.txSize = 9;
    p.txFont = 3;
    p.txMode = gTextMode;
    p.pnLoc = vh(v + 9, h + 3);
    qd().drawString(text);
    const int64_t width = qd().stringWidth(text);

    // The frame is drawn with the plain black pattern, coloured by the foreground.
    qd().penNormal();
    p.pnMode = gPenMode;
    mscFore(ColorEntry::scorePopupFrame);
    qd().frameRect(tlbr(v, h, v + 11, h + width + 6));
    p.txSize = 12;
    p.txMode = Mode::srcXor;
}

void GameRules::erasePopup(int64_t code, int64_t v, int64_t h) {
    if (!gColor) {
        // Exclusive-or: drawing it again takes it away.
        drawPopup(code, v, h);
        return;
    }
    GrafPort& p = port();
    p.txSize = 9;
    p.txFont = 3;
    const int64_t width = qd().stringWidth(popupText(code));
    p.txSize = 12;
    qd().fillCRect(tlbr(v, h, v + 11, h + width + 6), gPat2);
}

// ---------------------------------------------------------------------------------------------
// The bonus carrier
// ---------------------------------------------------------------------------------------------

void GameRules::collectBonus(int64_t i) {
    // 100 ... 499 hundred points.
    const int64_t value = scaledRandom(400) + 100;
    NastyRec& n = gNasties[i];
    addPopup(n.r.top, n.r.left, value);
    n.r.top = -2;
    addScore(value * 100);
    setGamePort();
    gDemoHasTarget = false;
}

void GameRules::bonusLost(int64_t i) {
    playSound(SoundId::nastyKilled);
    playSound(SoundId::nastyKilled);
    NastyRec& n = gNasties[i];
    addPopup(n.r.top, n.r.left, kLostPopupCode);
    n.r.top = -2;
    gDemoHasTarget = false;
    playSound(SoundId::nastyKilled);
    playSound(SoundId::nastyKilled);
}

// ---------------------------------------------------------------------------------------------
// The end of a wave
// ---------------------------------------------------------------------------------------------

void GameRules::waveCompleted() {
    setGamePort();
    GrafPort& p = port();
    p.txFont = 0;
    p.txSize = 12;
    p.txMode = gTextMode;
    wipeScreen();

    // From here on gWaveStart holds the wave's time, as the clock last showed it.
    gWaveStart = gClockTick - gWaveStart;
    int64_t time = gWaveStart;

    mscFore(ColorEntry::waveCompleted);
    p.pnLoc = vh(80, 170);
    qd().drawString("Wave number " + std::to_string(gWave) + " completed.");
    mscFore(ColorEntry::timeTaken);
    p.pnLoc = vh(150, 190);
    qd().drawString("Time taken : ");
    p.pnLoc = vh(150, 260);
    p.bkPat = Pattern::black;
    drawTime(time);

    tb->delayUnannounced(80, 0.001);

    p.pnLoc = vh(220, 180);
    mscFore(ColorEntry::timeBonus);
    if (time >= gParTime) {
        qd().drawString("Sorry, no time bonus !");
    } else {
        qd().drawString("Time bonus : ");
        auto showBonus = [&](int64_t bonus) {
            mscFore(ColorEntry::timeBonus);
            p.pnLoc = vh(220, 290);
            drawNumRight(bonus, 50, false);
        };

        // The count: 500 points for every started second under par.
        int64_t bonus = 0;
        do {
            bonus += 500;
            time = std::min(time + 60, gParTime);
            mscFore(ColorEntry::timeTaken);
            p.pnLoc = vh(150, 260);
            drawTime(time);
            showBonus(bonus);
            playTone(SoundId::bonusCount, 1, false);
            pauseMillis(glob(GlobOffset::bonusCountPause));
            pollEvents();
        } while (time < gParTime && !gAbort && !gQuit);

        // The pay-out, 500 points a step.
        if (time >= gParTime && !gAbort && !gQuit) {
            tb->delayUnannounced(30, 0.001);
            do {
                addScore(500);
                setGamePort();
                bonus -= 500;
                showBonus(bonus);
                playTone(SoundId::bonusTally, 1, false);
                pauseMillis(glob(GlobOffset::bonusCountPause));
                pollEvents();
            } while (bonus > 0 && !gAbort && !gQuit);
        }
    }

    foreBlack();
    tb->delayUnannounced(40, 0.001);
}
