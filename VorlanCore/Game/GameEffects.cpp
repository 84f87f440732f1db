// The effects that act on the whole play field: the smart bomb and its flashes, the shrapnel
// burst a kind-10 nasty leaves behind, and the rectangular wipe between scenes.
//
// Sections: smart bomb; flash; burst; wipe.

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Draw/QuickDraw.h"
#include "Game/GameIds.h"
#include "Game/GameRules.h"
#include "Game/NastyKinds.h"
#include "Truncate.h"

namespace {

// A bomb lasts this many updates: the clear-out, then the flashes.
constexpr int64_t kBombSteps = 10;

constexpr int64_t kFragmentShape = ShapeId::shrapnelFragment;
constexpr int64_t kFragments = 16;

// Each burst move takes this much off the burst's travel budget (one step of a fragment).
constexpr int64_t kBurstStep = 21;

// Of two candidates, the one of larger magnitude; the first on a tie.
int64_t fartherOf(int64_t a, int64_t b) { return std::abs(b) > std::abs(a) ? b : a; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Smart bomb
// ---------------------------------------------------------------------------------------------

void GameRules::smartBomb() {
    if (gBombFlash != 0 || !gInWave || gBombs < 1) {
        // Only an empty bomb store during a wave answers with the "no bomb" sound.
        if (gBombs == 0 && gInWave) playSound(SoundId::noBombs);
        return;
    }
    gBombFlash = kBombSteps;
    playSound(SoundId::smartBomb);
    gBombs -= 1;
    // The counter in the score bar (at most four icons); the game port is current afterwards.
    // Nothing is cleared yet: the next update does that.
    drawBombs();
}

void GameRules::updateSmartBomb() {
    if (gBombFlash < 1) return;

    if (gBombFlash == kBombSteps) {
        // The first step clears the field of every nasty, bullet and fragment at once. No kind
        // is spared, and the kill is silent and shows no explosions.
        setGamePort();
        int64_t total = 0;
        for (int64_t i = 1; i <= maxNastySlot(); ++i) {
            NastyRec& n = gNasties[i];
            if (n.r.top == -2) continue;
            eraseShape(nastFrame(n.kind, n.frame), n.r.topLeft());
            if (nastyKind(n.kind).hasBeam && n.beamLen >= 1) eraseLaser(n.beamLen, n.r, n.horiz);
            n.r.top = -2;
            // Kinds past the NAST table (custom data only) are worth nothing.
            if (n.kind >= 0 && n.kind < static_cast<int64_t>(gNAST.size()))
                total += gNAST[static_cast<size_t>(n.kind)].score;
        }
        for (int64_t j = 1; j <= maxBulletSlot(); ++j) {
            BulletRec& b = gBullets[j];
            if (b.r.top == -2) continue;
            eraseShape(b.shape, b.r.topLeft());
            b.r.top = -2;
        }
        if (gBurstTime >= 1)
            for (int64_t j = 1; j <= kFragments; ++j) eraseShape(kFragmentShape, gBurst[j]);
        gBurstTime = 0;
        gNum12 = 0;
        gNum9 = 0;
        addScore(total);
    }

    gBombFlash -= 1;
    if (gBombFlash == 0 && gColor) {
        // Colour ends on a cleared field, and the wave's jobs start their timing afresh. The
        // ship goes back on the field at once: moveShip draws it only when it moves, so a ship
        // resting against a wall would otherwise stay invisible.
        setGamePort();
        qd().fillCRect(gPlayRect, gPat2);
        if (gInWave) drawShape(ShapeId::ship, gShip.topLeft());
        initTasks();
        return;
    }
    // Monochrome flashes ten times, an even number of inversions: the field ends as it was.
    flashPlayfield();
}

// ---------------------------------------------------------------------------------------------
// Flash
// ---------------------------------------------------------------------------------------------

void GameRules::flashPlayfield() {
    setGamePort();
    if (!gColor) {
        qd().invertRect(gPlayRect);
        return;
    }
    // A random hue at full saturation, laid over the field by exclusive-or.
    const int64_t hue = random();
    gPat1->index = qd().color2Index(hslToRGB(hue, 65535, 32768));
    GrafPort& p = port();
    p.pnPixPat = gPat1;
    p.pnMode = Mode::patXor;
    qd().paintWithPen(gPlayRect);
}

// ---------------------------------------------------------------------------------------------
// Burst
// ---------------------------------------------------------------------------------------------

void GameRules::hitKind10(int64_t top, int64_t left) {
    playSound(SoundId::shrapnelBurst);
    setGamePort();
    // A burst still flying is called back: all sixteen fragments restart from the new point.
    for (int64_t j = 1; j <= kFragments; ++j) {
        if (gBurstTime > 0) eraseShape(kFragmentShape, gBurst[j]);
        gBurst[j] = vh(s16(top + 4), s16(left + 4));
        drawShape(kFragmentShape, gBurst[j]);
    }
    // Enough travel for every fragment to leave the field: the distance to the farther
    // horizontal edge plus that to the farther vertical edge, and one step more.
    const int64_t a = fartherOf(top + 8, gPlayBottom - top - 8);
    const int64_t b = fartherOf(left + 8, 504 - left);
    gBurstTime = s16(a + b + kBurstStep);
}

void GameRules::moveBurst() {
    if (gBurstTime < 1) return;
    setGamePort();
    const Rect& ship = gShip;
    auto meetsShip = [&ship](Point p) {
        return ship.top < p.v + 8 && p.v < ship.bottom && ship.left < p.h + 8 && p.h < ship.right;
    };
    auto step = [](Point& p, Point d) {
        p.h = s16(p.h + d.h);
        p.v = s16(p.v + d.v);
    };

    // A fragment covers two steps per move and is tested against the ship after each, so it
    // cannot jump over it. Fragments fly on past the walls; the port's clip hides them.
    bool hit = false;
    for (int64_t j = 1; j <= kFragments; ++j) {
        Point& p = gBurst[j];
        const Point d = gBurstDir[j];
        eraseShape(kFragmentShape, p);
        step(p, d);
        if (meetsShip(p)) hit = true;
        step(p, d);
        drawShape(kFragmentShape, p);
        if (meetsShip(p)) hit = true;
    }
    gBurstTime = s16(gBurstTime - kBurstStep);
    if (hit) shipDies();
}

// ---------------------------------------------------------------------------------------------
// Wipe
// ---------------------------------------------------------------------------------------------

void GameRules::wipeScreen() {
    setGamePort();
    GrafPort& p = port();
    p.pnSize = Point(6, 6);
    p.pnMode = Mode::patCopy;
    p.pnPat = Pattern::white;
    p.pnPixPat = nullptr;
    auto ink = std::make_shared<PixPat>();
    // The pause between frames (68020 timing only, and never under the lockstep clock).
    auto frameWait = [this] { pauseMillis(glob(GlobOffset::wipeStepPause)); };

    // Opening: rings grow out of the centre. Colour runs through a drifting rainbow at full
    // speed; monochrome draws fewer, wider white rings with a pause between them.
    Rect r = tlbr(160, 255, 161, 256);
    if (gColor) {
        int64_t hue = random();
        const bool falling = random() >= 0;
        for (int64_t frame = 0; frame < 98; ++frame) {
            const int64_t s = scaledRandom(1500);
            hue = s16(falling ? hue - s : hue + s);
            ink->index = qd().color2Index(hslToRGB(hue, 65535, 32768));
            p.pnPixPat = ink;
            qd().frameRect(r);
            r.inset(-2, -3);
        }
    } else {
        for (int64_t frame = 0; frame < 49; ++frame) {
            qd().frameRect(r);
            r.inset(-6, -6);
            frameWait();
        }
    }

    // Closing: black rings from just above the centre clear the screen.
    if (gColor) {
        ink->index = qd().color2Index(RGBColor::black);
        p.pnPixPat = ink;
    } else {
        p.pnPat = Pattern::black;
        p.pnPixPat = nullptr;
    }
    r = tlbr(150, 255, 151, 256);
    for (int64_t frame = 0; frame < 49; ++frame) {
        qd().frameRect(r);
        r.inset(-6, -6);
        frameWait();
    }

    showDemoBanner();
}
