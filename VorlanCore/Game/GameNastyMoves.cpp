// Nasties in flight: one move of every live nasty with its weapon (aimed and bouncing bullets,
// mines, the laser), the bullets' flight and their test against the ship, which nasty or laser
// the ship touches, kills, and the small explosions.
//
// Sections: moving the nasties; weapons; the laser; bullets; hits and kills; explosions.
//
// The wave loop calls moveNasties, moveAllBullets and animateSparks at the cadence of its task
// table; its ship and shot code calls findNastyHit and killNasty. Everything draws into the game
// port; in black and white the shapes are drawn with exclusive-or, so drawing a shape again at
// the same place removes it. Random draws happen in the order written: a scripted replay depends
// on it.

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "Draw/QuickDraw.h"
#include "Game/GameIds.h"
#include "Game/GameRules.h"
#include "Game/NastyKinds.h"
#include "Truncate.h"

namespace {

// Whether two rectangles overlap (bottom and right edges exclusive).
bool meets(const Rect& a, const Rect& b) {
    return a.bottom > b.top && a.top < b.bottom && a.right > b.left && a.left < b.right;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Moving the nasties
// ---------------------------------------------------------------------------------------------

void GameRules::moveNasties() {
    setGamePort();
    for (int64_t i = 1; i <= maxNastySlot(); ++i) {
        NastyRec& n = gNasties[i];
        if (n.r.top == -2) continue;
        Rect old = n.r;

        const NastyKindInfo& info = nastyKind(n.kind);
        if (info.ownMove) {
            (this->*info.ownMove)(i, old);
        } else if (!info.sitsStill()) {
            if (info.weapon) (this->*info.weapon)(i);
            if (info.swerve) (this->*info.swerve)(i);
            if (random() >= info.newCourseAt) (this->*info.start)(i);
            bounceNasty(i);
        }

        eraseShape(nastFrame(n.kind, n.frame), old.topLeft());
        n.frame += 1;
        if (info.twoForms) {
            // The normal form cycles frames 1-3, the shrunken form frames 4-6.
            if (n.frame == 7)
                n.frame = 4;
            else if (n.frame == 4)
                n.frame = 1;
        } else if (n.frame > nastRec(n.kind).numFrames) {
            n.frame = 1;
        }
        drawShape(nastFrame(n.kind, n.frame), n.r.topLeft());
    }
}

void GameRules::moveLancer(int64_t i, Rect& /*drawnAt*/) {
    NastyRec& n = gNasties[i];
    if (n.beamLen != 0) {
        growLaser(i);
    } else if (random() < 29001) {
        swerve5(i);
        if (random() >= nastyKind(n.kind).newCourseAt) start5(i);
        bounceNasty(i);
    } else {
        // The nasty stands still while it fires.
        startLaser(i);
    }
}

void GameRules::moveSplitter(int64_t i, Rect& drawnAt) {
    NastyRec& n = gNasties[i];
    if (n.turnH < 1) {
        if (random() >= nastyKind(n.kind).newCourseAt) start9(i);
        bounceNasty(i);
        return;
    }
    // Shrunken: it stays still until the countdown ends, then grows back.
    n.turnH -= 1;
    if (n.turnH == 0) {
        eraseShape(nastFrame(n.kind, n.frame), n.r.topLeft());
        n.frame = 1;
        n.r.inset(-5, -5);
        drawShape(nastFrame(n.kind, 1), n.r.topLeft());
        drawnAt = n.r;
    }
}

void GameRules::bounceNasty(int64_t i) {
    NastyRec& n = gNasties[i];
    // The velocity is reversed before the step, so a nasty never crosses a wall.
    if ((n.dv < 0 && n.r.top + n.dv < gPlayRect.top) ||
        (n.dv >= 0 && n.r.bottom + n.dv > gPlayRect.bottom))
        n.dv = -n.dv;
    if ((n.dh < 0 && n.r.left + n.dh < gPlayRect.left) ||
        (n.dh >= 0 && n.r.right + n.dh > gPlayRect.right))
        n.dh = -n.dh;
    n.r.offset(n.dh, n.dv);
}

const NastRec& GameRules::nastRec(int64_t kind) const {
    // Custom data may hold fewer kinds than a nasty names; such a kind has no frames and no score.
    static const NastRec none;
    if (kind < 0 || kind >= static_cast<int64_t>(gNAST.size())) return none;
    return gNAST[static_cast<size_t>(kind)];
}

// ---------------------------------------------------------------------------------------------
// Weapons
// ---------------------------------------------------------------------------------------------

void GameRules::fire1(int64_t i) { aimedFire(i, 30001, 11, ShapeId::gunnerPellet); }

void GameRules::fire6(int64_t i) { aimedFire(i, 28001, 18, ShapeId::bruteShell); }

void GameRules::fire8(int64_t i) { aimedFire(i, 20001, 13, ShapeId::skulkerDart); }

void GameRules::aimedFire(int64_t i, int64_t threshold, int64_t span, int64_t shape) {
    const NastyRec& n = gNasties[i];
    if (random() < threshold) return;
    int64_t a = 0;
    int64_t b = 0;
    do {
        a = scaledRandom(span);
        b = scaledRandom(span);
    } while (a == 0 && b == 0);
    const int64_t dv = gShip.top < n.r.top ? -b : b;
    const int64_t dh = gShip.left < n.r.left ? -a : a;
    fireBullet(i, shape, dh, dv);
}

void GameRules::fire2(int64_t i) {
    if (random() < 30501) return;
    const int64_t a = scaledRandom(21);
    // Always down and to the right; these bullets bounce off the walls.
    fireBullet(i, ShapeId::ricochetHoop, a, 20 - a);
}

void GameRules::fireBullet(int64_t i, int64_t shape, int64_t dh, int64_t dv) {
    const NastyRec& n = gNasties[i];
    int64_t j = 1;
    while (j <= maxBulletSlot() && gBullets[j].r.top != -2) ++j;
    // A full table: the shot is lost, silently (its random numbers are spent all the same).
    if (j > maxBulletSlot()) return;
    playSound(SoundId::nastyShot);
    BulletRec& b = gBullets[j];
    b.shape = shape;
    b.r = shapeBoundsOrZero(shape).offsetBy(n.r.left + 6, n.r.top + 6);
    b.dh = dh;
    b.dv = dv;
    drawShape(shape, b.r.topLeft());
}

void GameRules::layMine(int64_t i) {
    const NastyRec& n = gNasties[i];
    if (random() < 27001) return;
    int64_t j = 1;
    while (j <= maxItemSlot() && gItems[j].r.top != -2) ++j;
    if (j > maxItemSlot()) return;
    // No mine on top of another item.
    for (int64_t k = 1; k <= maxItemSlot(); ++k) {
        const Rect& item = gItems[k].r;
        if (item.top == -2) continue;
        if (item.top < n.r.bottom && n.r.top < item.bottom && item.left < n.r.right &&
            n.r.left < item.right)
            return;
    }
    playSound(SoundId::mineLaid);
    gItems[j].r = n.r;
    gItems[j].kind = ShapeId::laidMine;
    drawItem(ShapeId::laidMine, n.r);
}

// ---------------------------------------------------------------------------------------------
// The laser
// ---------------------------------------------------------------------------------------------

void GameRules::startLaser(int64_t i) {
    NastyRec& n = gNasties[i];
    n.beamLen = 8;
    n.beamGrow = 30;
    n.beam = tlbr(0, 0, 16, 16);
    playSound(SoundId::laser);
    n.horiz = random() < 0;
    drawLaser(n.beamLen, n.r, n.horiz);
    n.beam.offset(n.r.left, n.r.top);
}

void GameRules::growLaser(int64_t i) {
    NastyRec& n = gNasties[i];
    if (gSampled)
        playSound(SoundId::laser);
    else
        playTone(100, 1, true);
    eraseLaser(n.beamLen, n.r, n.horiz);
    n.beamLen = s16(n.beamLen + n.beamGrow);
    // Once retracting it never extends again; the draw is made on every step below 351.
    if (n.beamLen >= 351 || random() >= 23001) n.beamGrow = -30;
    if (n.beamLen == 8) {
        n.beamLen = 0;
        n.beam = Rect::zero;
        return;
    }
    drawLaser(n.beamLen, n.r, n.horiz);
    // The hit box follows the new direction at once, so from the first retracting step it
    // lags the drawn beam by two steps (60 pixels) at each end.
    if (n.horiz)
        n.beam.inset(-n.beamGrow, 0);
    else
        n.beam.inset(0, -n.beamGrow);
}

void GameRules::drawLaser(int64_t len, const Rect& r, bool horiz) {
    GrafPort& p = port();
    p.pnMode = gPenMode;
    p.pnSize = Point(2, 2);
    if (gColor) {
        p.pnPixPat = gPat4;
    } else {
        p.pnPat = Pattern::black;
        p.pnPixPat = nullptr;
    }
    laserLines(len, r, horiz);
}

void GameRules::eraseLaser(int64_t len, const Rect& r, bool horiz) {
    if (!gColor) {
        // The exclusive-or lines remove themselves.
        drawLaser(len, r, horiz);
        return;
    }
    GrafPort& p = port();
    p.pnPixPat = gPat2;
    p.pnMode = gPenMode;
    p.pnSize = Point(2, 2);
    laserLines(len, r, horiz);
}

void GameRules::laserLines(int64_t len, const Rect& r, bool horiz) {
    if (horiz) {
        qd().moveTo(r.left, r.top + 7);
        qd().lineTo(r.left + 8 - len, r.top + 7);
        qd().moveTo(r.right, r.top + 7);
        qd().lineTo(r.right + len - 8, r.top + 7);
    } else {
        qd().moveTo(r.left + 7, r.top);
        qd().lineTo(r.left + 7, r.top + 8 - len);
        qd().moveTo(r.left + 7, r.bottom);
        qd().lineTo(r.left + 7, r.bottom + len - 8);
    }
}

// ---------------------------------------------------------------------------------------------
// Bullets
// ---------------------------------------------------------------------------------------------

void GameRules::moveAllBullets() {
    setGamePort();
    const bool hit = moveBullets(
        gShip, gWaveRec.maxBullets, gPlayBottom, 11,
        [this](int64_t shape, Point at) { drawShape(shape, at); },
        [this](int64_t shape, Point at) { eraseShape(shape, at); },
        [this](int64_t id) { playSound(id); });
    if (hit) shipDies();
}

bool GameRules::moveBullets(const Rect& ship, int64_t count, int64_t playBottom,
                            int64_t bounceSound, const std::function<void(int64_t, Point)>& draw,
                            const std::function<void(int64_t, Point)>& erase,
                            const std::function<void(int64_t)>& sound) {
    const int64_t last = std::clamp<int64_t>(count, 0, kBullets - 1);
    for (int64_t j = 1; j <= last; ++j) {
        BulletRec& b = gBullets[j];
        if (b.r.top < 0) continue;
        const Rect old = b.r;
        erase(b.shape, b.r.topLeft());

        // Sideways the limits are the screen, up and down the play field. Each edge is moved
        // and tested in turn, so a bullet stopped by a wall keeps the edges moved before it.
        bool wallH = false;
        bool wallV = false;
        b.r.left = s16(b.r.left + b.dh);
        if (b.r.left < 0) {
            wallH = true;
        } else {
            b.r.right = s16(b.r.right + b.dh);
            if (b.r.right >= 512) {
                wallH = true;
            } else {
                b.r.top = s16(b.r.top + b.dv);
                if (b.r.top < 0) {
                    wallV = true;
                } else {
                    b.r.bottom = s16(b.r.bottom + b.dv);
                    if (b.r.bottom >= playBottom) wallV = true;
                }
            }
        }

        if (wallH || wallV) {
            if (b.shape != ShapeId::ricochetHoop) {
                b.r.top = -2;
                continue;
            }
            // The bouncing bullet turns round where it was and moves off next time.
            if (wallH)
                b.dh = -b.dh;
            else
                b.dv = -b.dv;
            b.r = old;
            sound(bounceSound);
        }

        draw(b.shape, b.r.topLeft());
        // The pass ends at the first bullet that meets the ship: the ship dies, and bullets in
        // later slots are left as they are.
        if (ship.top < b.r.bottom && b.r.top < ship.bottom && b.r.right > ship.left &&
            b.r.left < ship.right)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Hits and kills
// ---------------------------------------------------------------------------------------------

int64_t GameRules::findNastyHit(const Rect& q, int64_t count) {
    const int64_t last = std::clamp<int64_t>(count, 0, kNasties - 1);
    for (int64_t i = 1; i <= last; ++i) {
        const NastyRec& n = gNasties[i];
        if (n.r.top < 0) continue;
        if (meets(n.r, q)) return i;
        if (nastyKind(n.kind).hasBeam && meets(n.beam, q)) return -1;
    }
    return 0;
}

void GameRules::killNasty(int64_t i) {
    assert(i >= 1 && i < kNasties && "killNasty needs a nasty slot");
    NastyRec& n = gNasties[i];
    // A freed slot keeps the rest of its box, so a test by box alone can still find it; it
    // must not die, sound and score a second time.
    if (n.r.top == -2) return;
    const NastyKindInfo& info = nastyKind(n.kind);
    assert(!info.carriesBonus && "the bonus carrier is removed by its callers, not killed");
    const int64_t score = nastRec(n.kind).score;
    setGamePort();
    if (info.hit) {
        (this->*info.hit)(i);
    } else {
        playSound(SoundId::nastyKilled);
        eraseShape(nastFrame(n.kind, n.frame), n.r.topLeft());
        addExplosion(n.r.topLeft());
        if (info.killed) (this->*info.killed)(i);
        n.r.top = -2;
        addScore(score);
    }
    setGamePort();
}

void GameRules::hitKind12(int64_t i) {
    NastyRec& n = gNasties[i];
    n.turnH -= 1;
    if (n.turnH >= 1) {
        playSound(SoundId::armourHit);
        return;
    }
    playSound(SoundId::armourDestroyed);
    eraseShape(nastFrame(n.kind, n.frame), n.r.topLeft());
    n.r.top += 8;
    n.r.left += 8;
    addExplosion(n.r.topLeft());
    n.r.top = -2;
    addScore(nastRec(NastyKind::armour).score);
    gNum12 -= 1;
}

void GameRules::hitKind9(int64_t i) {
    NastyRec& n = gNasties[i];
    playSound(SoundId::splitterHit);
    if (n.turnH == 0) {
        eraseShape(nastFrame(n.kind, n.frame), n.r.topLeft());
        n.r.inset(5, 5);
        n.frame = 4;
        drawShape(nastFrame(NastyKind::splitter, 4), n.r.topLeft());
    }
    // Another hit while small starts the countdown afresh.
    n.turnH = 60;
}

void GameRules::releaseBurst(int64_t i) { hitKind10(gNasties[i].r.top, gNasties[i].r.left); }

void GameRules::hitKind5(int64_t i) {
    const NastyRec& n = gNasties[i];
    if (n.beamLen > 0) eraseLaser(n.beamLen, n.r, n.horiz);
}

// ---------------------------------------------------------------------------------------------
// Explosions
// ---------------------------------------------------------------------------------------------

namespace {

// The shape shown for an explosion step: the flash, the ring and the debris (steps 12, 13, 14 are
// those shapes' ids), then the ring and the flash again for steps 15 and 16.
static_assert(kFirstExplosionStep == ShapeId::explosionFlash && ShapeId::explosionRing == 13 &&
              ShapeId::explosionDebris == 14 && kLastExplosionStep == 16);
int64_t sparkShape(int64_t step) { return step < 15 ? step : 28 - step; }

}  // namespace

void GameRules::addExplosion(Point p) {
    for (int64_t s = 1; s < kSparks; ++s) {
        SparkRec& spark = gSparks[s];
        if (spark.shape != -2) continue;
        spark.pos = p;
        spark.shape = kFirstExplosionStep;
        spark.count = 0;
        drawShape(ShapeId::explosionFlash, p);
        return;
    }
    // All eight in use: this explosion is not shown.
}

void GameRules::animateSparks() {
    setGamePort();
    for (int64_t s = 1; s < kSparks; ++s) {
        SparkRec& spark = gSparks[s];
        if (spark.shape == -2) continue;
        spark.count += 1;
        if (spark.count != 3) {
            // Colour pop-ups are repainted while they show, as other objects pass over them.
            if (gColor && spark.shape >= kFirstPopupCode)
                drawPopup(spark.shape, spark.pos.v, spark.pos.h);
            continue;
        }
        if (spark.shape < kFirstPopupCode)
            eraseShape(sparkShape(spark.shape), spark.pos);
        else
            erasePopup(spark.shape, spark.pos.v, spark.pos.h);
        if (spark.shape < kLastExplosionStep) {
            spark.shape += 1;
            spark.count = 0;
            drawShape(sparkShape(spark.shape), spark.pos);
        } else {
            spark.shape = -2;
        }
    }
}
