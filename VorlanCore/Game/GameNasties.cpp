// Nasties entering the field: which kinds a wave spawns and when, where a new nasty enters, the
// start rule of each kind (the velocity it sets out with, used again whenever a nasty changes
// course), the swerves of kinds 3, 5 and 10, and the shape of a kind in a frame.
//
// Sections: spawning; start rules; swerves; frames and shapes.
//
// Every random number comes from the toolbox generator, one draw at a time, in the order written
// here: a scripted replay sees the same sequence only if these rules draw exactly as many numbers
// in exactly this order. The game was written for 16-bit integers, so the aim arithmetic and the
// swerves truncate to 16 bits where it would have lost the high bits.

#include <cstdlib>

#include "Game/GameIds.h"
#include "Game/GameRules.h"
#include "Game/NastyKinds.h"
#include "Resources/ResourceManager.h"
#include "Truncate.h"

// ---------------------------------------------------------------------------------------------
// Spawning
// ---------------------------------------------------------------------------------------------

void GameRules::spawnNasties() {
    setGamePort();
    // The bonus carrier may appear only while the player keeps collecting crystals; once 900
    // ticks pass without one, it stays away for the rest of the wave.
    if (gEarlyWave && tick() - gZodivorTick >= 901) gEarlyWave = false;

    // Every kind draws its chance on every call, even when it cannot spawn, so the number of
    // draws per call is always 17.
    for (int64_t kind = kNastyKinds - 1; kind >= 0; --kind) {
        if (std::abs(random()) >= gWaveRec.chance[kind]) continue;
        const NastyKindInfo& info = nastyKind(kind);
        if (info.alive && this->*info.alive >= info.maxAlive) continue;
        if (info.needsEarlyWave && (gZodivors < 1 || !gEarlyWave)) continue;

        int64_t s = 0;
        for (int64_t slot = 1; slot <= maxNastySlot(); ++slot) {
            if (gNasties[slot].r.top == -2) {
                s = slot;
                break;
            }
        }
        if (s == 0) continue;

        NastyRec& n = gNasties[s];
        n.kind = kind;
        playSound(SoundId::nastyAppears);
        n.unused = 0;
        n.frame = 1;
        n.dh = 0;
        n.dv = 0;
        if (info.enter) (this->*info.enter)(s);
        n.r = shapeBoundsOrZero(nastFrame(kind, 1));
        if (random() >= 0)
            n.r.offset(478, 135);
        else
            n.r.offset(11, 135);
        if (info.startsAtEntry) startKind(s);
        drawShape(nastFrame(kind, n.frame), n.r.topLeft());
    }
}

void GameRules::enterSplitter(int64_t i) {
    gNasties[i].turnH = 0;
    gNum9 += 1;
}

void GameRules::enterArmour(int64_t i) {
    // Its hit points, 2 ... 9.
    gNasties[i].turnH = (std::abs(random()) >> 12) + 2;
    gNum12 += 1;
}

// ---------------------------------------------------------------------------------------------
// Start rules
// ---------------------------------------------------------------------------------------------

namespace {

// The velocity component pointed at the ship's side of the nasty.
int64_t towards(int64_t speed, int64_t ship, int64_t nasty) {
    return ship < nasty ? -speed : speed;
}

}  // namespace

void GameRules::start0(int64_t i) {
    NastyRec& n = gNasties[i];
    n.dh = scaledRandom(21) - 10;
    n.dv = scaledRandom(21) - 10;
}

void GameRules::start1(int64_t i) {
    NastyRec& n = gNasties[i];
    if (random() <= 0) {
        n.dh = scaledRandom(15) - 7;
        n.dv = scaledRandom(15) - 7;
        return;
    }
    n.dh = std::abs(random()) >> 12;
    n.dv = std::abs(random()) >> 12;
    n.dv = towards(n.dv, gShip.top, n.r.top);
    n.dh = towards(n.dh, gShip.left, n.r.left);
}

void GameRules::start2(int64_t i) {
    NastyRec& n = gNasties[i];
    n.dh = scaledRandom(31) - 15;
    n.dv = scaledRandom(31) - 15;
}

void GameRules::start3(int64_t i) { startSwerver(i, 21, 10); }

void GameRules::start4(int64_t i) {
    NastyRec& n = gNasties[i];
    const int64_t dx = s16(gShip.left - n.r.left);
    const int64_t dy = s16(gShip.top - n.r.top);
    aimNasty(i, dx, dy, 6);
}

void GameRules::start5(int64_t i) {
    NastyRec& n = gNasties[i];
    n.beamLen = 0;
    n.beam = Rect::zero;
    // The laser's swerve pairs its turns the other way round (see swerve5), and draws them in
    // this order.
    n.turnV = random() <= 0 ? -1 : 1;
    n.turnH = random() <= 0 ? -1 : 1;
    n.dh = scaledRandom(31) - 15;
    n.dv = 15 - std::abs(n.dh);
    if (random() > 0) n.dv = -n.dv;
}

void GameRules::start6(int64_t i) {
    NastyRec& n = gNasties[i];
    if (random() <= 0) {
        n.dh = scaledRandom(19) - 9;
        n.dv = scaledRandom(19) - 9;
        return;
    }
    n.dh = scaledRandom(10);
    n.dv = scaledRandom(10);
    n.dv = towards(n.dv, gShip.top, n.r.top);
    n.dh = towards(n.dh, gShip.left, n.r.left);
}

void GameRules::start7(int64_t i) {
    NastyRec& n = gNasties[i];
    // 60000 in 16.16 fixed point: the ship moves less than about 0.92 pixel a move.
    if (std::abs(gShipDH) <= 60000 && std::abs(gShipDV) <= 60000) {
        const int64_t dx = s16(gShip.left - n.r.left);
        const int64_t dy = s16(gShip.top - n.r.top);
        aimNasty(i, dx, dy, 12);
    } else {
        n.dh = scaledRandom(21) - 10;
        n.dv = scaledRandom(21) - 10;
    }
}

void GameRules::start8(int64_t i) {
    NastyRec& n = gNasties[i];
    if (random() <= 16000) {
        n.dh = scaledRandom(13) - 6;
        n.dv = scaledRandom(13) - 6;
    } else {
        const int64_t dx = s16(n.r.left - gShip.left);
        const int64_t dy = s16(n.r.top - gShip.top);
        aimNasty(i, dx, dy, 12);
    }
}

void GameRules::start9(int64_t i) {
    NastyRec& n = gNasties[i];
    const int64_t dx = s16(gShip.left - n.r.left);
    const int64_t dy = s16(gShip.top - n.r.top);
    int64_t a = dx;
    int64_t b = dy;
    if (random() > 12000) {
        a = random();
        b = random();
    }
    if (std::abs(b) >= std::abs(a)) {
        n.dh = 0;
        n.dv = scaledRandom(10) + 7;
        if (b < 0) n.dv = -n.dv;
    } else {
        n.dv = 0;
        n.dh = scaledRandom(10) + 7;
        if (a < 0) n.dh = -n.dh;
    }
}

void GameRules::start10(int64_t i) { startSwerver(i, 41, 20); }

void GameRules::start12(int64_t i) {
    NastyRec& n = gNasties[i];
    const auto nudge = [this](int64_t v) {
        v = s16(v + scaledRandom(11) - 5);
        if (v >= 8) return int64_t(7);
        if (v <= -8) return int64_t(-7);
        return v;
    };
    n.dh = nudge(n.dh);
    n.dv = nudge(n.dv);
}

void GameRules::start16(int64_t i) {
    NastyRec& n = gNasties[i];
    n.dv = scaledRandom(40) - 20;
    n.dh = scaledRandom(40) - 20;
}

void GameRules::startKind(int64_t i) {
    if (const auto start = nastyKind(gNasties[i].kind).start) (this->*start)(i);
}

void GameRules::startSwerver(int64_t i, int64_t span, int64_t speed) {
    NastyRec& n = gNasties[i];
    n.turnH = random() <= 0 ? -1 : 1;
    n.turnV = random() <= 0 ? -1 : 1;
    n.dh = scaledRandom(span) - speed;
    n.dv = speed - std::abs(n.dh);
    if (random() > 0) n.dv = -n.dv;
}

void GameRules::aimNasty(int64_t i, int64_t dx, int64_t dy, int64_t gain) {
    NastyRec& n = gNasties[i];
    // The distance is a 16-bit sum read as unsigned. A nasty on the ship's corner (distance 0
    // or 1) would divide by zero, and stands still instead.
    const int64_t half = u16(s16(std::abs(dy) + std::abs(dx))) >> 1;
    if (half == 0) {
        n.dh = 0;
        n.dv = 0;
        return;
    }
    n.dh = s16(s16(gain * dx) / half);
    n.dv = s16(s16(gain * dy) / half);
}

// ---------------------------------------------------------------------------------------------
// Swerves
// ---------------------------------------------------------------------------------------------

namespace {

// One swerve step of a velocity component: the turn is added, and when the component has grown
// to the limit the turn reverses and is added again.
void swerveStep(int64_t& velocity, int64_t& turn, int64_t limit) {
    velocity = s16(velocity + turn);
    if (std::abs(velocity) >= limit) {
        turn = -turn;
        velocity = s16(velocity + turn);
    }
}

}  // namespace

void GameRules::swerve3(int64_t i) {
    NastyRec& n = gNasties[i];
    swerveStep(n.dh, n.turnH, 11);
    swerveStep(n.dv, n.turnV, 11);
}

void GameRules::swerve5(int64_t i) {
    NastyRec& n = gNasties[i];
    swerveStep(n.dh, n.turnV, 16);
    swerveStep(n.dv, n.turnH, 16);
}

void GameRules::swerve10(int64_t i) {
    NastyRec& n = gNasties[i];
    swerveStep(n.dh, n.turnH, 21);
    swerveStep(n.dv, n.turnV, 21);
}

// ---------------------------------------------------------------------------------------------
// Frames and shapes
// ---------------------------------------------------------------------------------------------

int64_t GameRules::nastFrame(int64_t kind, int64_t frame) {
    // Read from the resource on every call, so a NAST record supplied by a later file is seen
    // at once; the look-up is a map search, cheap beside the drawing that follows.
    const auto nast = tb->resources->get("NAST", 1);
    if (!nast) return 0;
    const int64_t offset = kind * 10 + 3 + frame;
    if (offset < 0 || offset >= static_cast<int64_t>(nast->data.size())) return 0;
    return nast->data[static_cast<size_t>(offset)];
}

Rect GameRules::shapeBoundsOrZero(int64_t id) const {
    if (id < 1 || id >= kShapes || !gShapes[id]) return Rect::zero;
    return gShapes[id]->bounds;
}
