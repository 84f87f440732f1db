// Wave play: the loop over a game's waves, the set-up of one wave (its record, the item layout,
// the deadly zones), the frame loop with its task timer, and the jobs of the player's side of a
// frame: the ship, its shots, item pick-up, the gate, the deadly zones, the wave clock and the
// ship's contact with nasties.
//
// Sections: small helpers; the game's waves; setting up a wave; the frame loop; ship and shots;
// items and the gate; deadly zones, nasty contact and the clock.
//
// Every position here is in game-port coordinates (h 0-511, v 0-320); points and rectangles are
// written top/v first through `vh` and `tlbr`, as the game's tables give them.

#include <algorithm>
#include <cstdlib>

#include "Draw/QuickDraw.h"
#include "Game/GameIds.h"
#include "Game/GameRules.h"
#include "Game/NastyKinds.h"
#include "Resources/ResourceManager.h"
#include "Truncate.h"

namespace {

// Strict overlap: each rectangle's top is above the other's bottom and each left is left of the
// other's right. Rectangles that merely touch, and empty ones, do not overlap.
constexpr bool overlaps(const Rect& a, const Rect& b) {
    return a.top < b.bottom && b.top < a.bottom && a.left < b.right && b.left < a.right;
}

// How often a new item may be rejected for overlapping before the layout gives up on the rest
// of the wave's items. The shipped waves fit easily (a few dozen tries at worst); only custom
// data with huge shapes or too many items could otherwise loop for ever.
constexpr int64_t kPlacementTries = 20000;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The game's waves
// ---------------------------------------------------------------------------------------------

void GameRules::playGame() {
    startWave(true);
    for (;;) {
        playWave();
        if (gLives > 0) {
            if (gQuit) return;
            if (!gAbort) {
                waveCompleted();
                if (!gAbort && !gQuit) {
                    gWave += 1;
                    if (gParTime < glob(GlobOffset::parTimeCeiling))
                        gParTime += glob(GlobOffset::parTimeStep);
                    showWave();
                }
            }
        }
        if (gLives == 0 || gQuit || gAbort) return;
        startWave(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Setting up a wave
// ---------------------------------------------------------------------------------------------

void GameRules::startWave(bool first) {
    loadWave();
    if (first) gSavedWaveRec[0] = gWaveRec;
    // One crystal for now, so the screen shows the gate closed; placeItems sets the real count.
    gZodivors = 1;
    tb->flushEvents();
    gAbort = false;
    gGateX = 240;
    resetScreen();
    if (first) playerReady();
    resetObjects();
    drawShape(ShapeId::ship, gShip.topLeft());
    setDeadlyRects();
    placeItems();
    gDemoHasTarget = false;
    if (first) {
        gSavedZodivors[0] = gZodivors;
        gSavedNumItems[0] = gNumItems;
        gSavedItems[0] = gItems;
    }
    tb->centerMouse();
    gWaveStart = tick();
    gZodivorTick = tick();
    gEarlyWave = true;
}

void GameRules::loadWave() {
    // Waves past the last record repeat it. A missing or short record keeps the current one.
    const auto res = tb->resources->get("WPRM", std::min(gWave, gNumWaves));
    if (!res) return;
    if (auto w = WaveRec::read(res->data)) gWaveRec = *w;
}

void GameRules::resetScreen() {
    wipeScreen();
    setScorePort();
    drawScoreBar();
    setGamePort();
    drawGate(gGateX);
    drawPortals();
}

void GameRules::drawGate(int64_t x) {
    if (gZodivors > 0) drawShape(ShapeId::gate, vh(gShipRow, x));
    drawShape(ShapeId::gatePostLeft, vh(gShipRow, x - 16));
    drawShape(ShapeId::gatePostRight, vh(gShipRow, x + 32));
}

void GameRules::drawPortals() {
    drawShape(ShapeId::portalLeft, vh(130, 0));
    drawShape(ShapeId::portalRight, vh(130, 480));
}

void GameRules::setDeadlyRects() {
    gDeadly[1] = tlbr(gShipRow, gGateX - 16, gShipRow + 9, gGateX);       // left post
    gDeadly[2] = tlbr(gShipRow, gGateX + 32, gShipRow + 9, gGateX + 48);  // right post
    gDeadly[3] = tlbr(gShipRow, gGateX, gShipRow + 9, gGateX + 32);       // closed opening
    gDeadly[4] = tlbr(130, 0, 162, 22);                                   // left portal
    gDeadly[5] = tlbr(130, 490, 162, 512);                                // right portal
}

void GameRules::placeItems() {
    // rand(n): |R| x n / 32768 in 32-bit arithmetic, truncated toward zero, so a count of 0 or
    // less gives 0 (and still spends its draw).
    auto rand = [this](int64_t n) { return s32(std::abs(random()) * n) / 32768; };

    const WaveRec& w = gWaveRec;
    gZodivors = w.crystals;
    const int64_t nBonus = rand(w.maxBonus);
    // A custom extraRange could reach past the table of pick-up counts; the index is held in it.
    const int64_t extraIndex =
        std::clamp<int64_t>(1 + rand(w.extraRange - 1), 0, int64_t(gExtraTable.size()) - 1);
    const int64_t nExtra = gExtraTable[size_t(extraIndex)];
    gNumItems = s16(w.crystals + w.mines + nBonus + nExtra);
    // Custom wave data may ask for more items than the table holds.
    gNumItems = maxItemSlot();

    setGamePort();
    const Rect shape4 = gShapes[ShapeId::crystal] ? gShapes[ShapeId::crystal]->bounds : Rect();
    int64_t crystalsPlaced = 0;
    for (int64_t k = 1; k <= gNumItems; ++k) {
        // A bonus item is tested at its own size, 24 x 7 from the drawn top-left, so that it
        // too keeps clear of every other item and of the ship's start box.
        const bool bonus = k > w.crystals + w.mines && k <= w.crystals + w.mines + nBonus;
        Rect box;
        bool accepted = false;
        for (int64_t tries = 0; tries < kPlacementTries && !accepted; ++tries) {
            box = shape4.offsetBy(-shape4.left, -shape4.top);
            const int64_t dh = ((std::abs(random()) * 430) >> 15) + 40;
            const int64_t dv = std::abs(random()) * (gPlayBottom - 90) / 32768 + 30;
            box.offset(dh, 0);
            box.offset(0, dv);
            if (bonus) box = tlbr(box.top, box.left, box.top + 7, box.left + 24);
            accepted = !overlaps(box, gShip);
            for (int64_t j = 1; j < k && accepted; ++j) accepted = !overlaps(box, gItems[j].r);
        }
        if (!accepted) {
            // No room left: the wave goes on with the items placed so far.
            gNumItems = k - 1;
            break;
        }

        int64_t kind;
        if (k <= w.crystals) {
            kind = ShapeId::crystal;
            ++crystalsPlaced;
        } else if (k <= w.crystals + w.mines) {
            kind = ShapeId::mine;
        } else if (bonus) {
            const int64_t b = w.bonusValue / 10;
            kind = s16((b + rand(w.bonusValue - b)) * 100);
        } else {
            kind = ShapeId::bombPickup;
        }
        gItems[k] = ItemRec{box, kind};
        drawItem(kind, box);
    }
    // The gate opens when every crystal on the field is taken, so the count is what was placed.
    if (crystalsPlaced < gZodivors) gZodivors = crystalsPlaced;

    gCycleIndex = 1;
    gHue = 11000;
    gZodivorRGB = hslToRGB(11000, 65535, 32768);
}

// ---------------------------------------------------------------------------------------------
// The frame loop
// ---------------------------------------------------------------------------------------------

void GameRules::playWave() {
    gClockTick = 0;
    gWaveDone = false;
    gInWave = true;
    // A player who turns away during the wave gets the pause Tab gives (the desktop asks for it;
    // a demo is the attract sequence's and plays on).
    tb->setAwayPausable(!gDemo);
    // The nasty jobs share one slot in four passes, on top of their own intervals.
    int64_t phase = 0;
    do {
        if (taskDue(TaskKind::moveShip)) moveShip();
        if (taskDue(TaskKind::moveAllShots)) moveAllShots();
        if (taskDue(TaskKind::checkItems)) checkItems();
        if (taskDue(TaskKind::checkGateExit)) checkGateExit();
        if (taskDue(TaskKind::smartBombAndCycle)) {
            updateSmartBomb();
            cycleZodivors();
        }
        if (taskDue(TaskKind::checkDeadly)) checkDeadly();
        if (taskDue(TaskKind::updateClock)) updateClock();
        if (taskDue(TaskKind::checkNastyHit)) checkNastyHit();

        phase += 1;
        switch (phase) {
            case 1:
                if (taskDue(TaskKind::moveNasties)) moveNasties();
                break;
            case 2:
                if (taskDue(TaskKind::moveBullets)) {
                    setGamePort();
                    moveAllBullets();
                }
                break;
            case 3:
                if (taskDue(TaskKind::animateSparks)) animateSparks();
                if (taskDue(TaskKind::moveGate)) moveGate();
                break;
            default:
                if (taskDue(TaskKind::spawnNasties)) spawnNasties();
                if (taskDue(TaskKind::moveBurst)) moveBurst();
                phase = 0;
                break;
        }

        // With no event queued this lets the host idle, which paces the loop.
        const bool got = tb->getNextEvent(Toolbox::everyEvent, gEvent);
        if (gLives >= 1 && got) {
            if (gDemo) {
                gAbort = true;
            } else if (gEvent.what == Toolbox::app4Evt) {
                checkResume();
            } else if (gEvent.what == Toolbox::keyDown) {
                handleKey(true);
            } else if (gEvent.what == Toolbox::mouseDown) {
                fireShot();
            }
        }
        if (gLives >= 1 && tb->takeAwayPause()) pause(true);
    } while (gLives != 0 && !gQuit && !gAbort && !gWaveDone);
    tb->setAwayPausable(false);
    gInWave = false;
}

void GameRules::checkResume() { tb->centerMouse(); }

// ---------------------------------------------------------------------------------------------
// Ship and shots
// ---------------------------------------------------------------------------------------------

void GameRules::moveShip() {
    setGamePort();
    if (!gDemo) {
        // The mouse is a joystick: its offset from the centre sets the velocity. A divisor of 0
        // in custom constants would divide by zero; it steers like 1.
        const Point d = tb->getMouseDelta();
        const int64_t div = gMouseDiv != 0 ? gMouseDiv : 1;
        gShipDV = s32(d.v * 65536) / div;
        gShipDH = s32(d.h * 65536) / div;
    } else {
        demoControl();
    }

    if (std::abs(gShipDV) > gMaxSpeed) gShipDV = gShipDV < 0 ? -gMaxSpeed : gMaxSpeed;
    if (std::abs(gShipDH) > gMaxSpeed) gShipDH = gShipDH < 0 ? -gMaxSpeed : gMaxSpeed;

    gShipV = s32(gShipV + gShipDV);
    gShipH = s32(gShipH + gShipDH);

    gShipH = std::clamp<int64_t>(gShipH, 0, 496 * 65536);
    if (gShipV + 16 * 65536 > gPlayBottom * 65536) gShipV = (gPlayBottom - 16) * 65536;
    if (gShipV < 0) gShipV = 0;

    const int64_t v = gShipV >> 16;
    const int64_t h = gShipH >> 16;
    const Rect moved = tlbr(v, h, v + 16, h + 16);
    if (gShip == moved) return;
    eraseShape(ShapeId::ship, gShip.topLeft());
    gShip = moved;
    drawShape(ShapeId::ship, vh(v, h));
}

void GameRules::fireShot() {
    int64_t slot = kShots - 1;
    while (slot >= 1 && gShots[slot].pos.v != -2) --slot;
    if (slot < 1) return;

    // A ship slower than a quarter pixel per move on both axes cannot fire.
    if (std::abs(gShipDH) < 16385 && std::abs(gShipDV) < 16385) return;

    playSound(SoundId::shot);
    ShotRec& s = gShots[slot];
    s.pos = vh(gShip.top + 7, gShip.left + 7);
    // Four times the ship's speed, in its direction.
    s.dh = s16(gShipDH / 16384);
    s.dv = s16(gShipDV / 16384);

    // A ship pressed against an edge does not fire into it.
    if ((gShip.top == 0 && s.dv < 0) || (gShip.bottom == gPlayBottom && s.dv > 0)) s.dv = 0;
    if ((gShip.right == 512 && s.dh > 0) || (gShip.left == 0 && s.dh < 0)) s.dh = 0;

    if (s.dh == 0 && s.dv == 0) {
        s.pos.v = -2;
        return;
    }
    setGamePort();
    drawShape(ShapeId::shot, s.pos);
}

void GameRules::moveAllShots() {
    setGamePort();
    for (int64_t k = 1; k < kShots; ++k) {
        ShotRec& s = gShots[k];
        if (s.pos.v == -2) continue;
        eraseShape(ShapeId::shot, s.pos);

        const int64_t v = s16(s.pos.v + s.dv);
        if (v < 0 || v >= gPlayBottom) {
            s.pos.v = -2;
            continue;
        }
        const int64_t h = s16(s.pos.h + s.dh);
        if (u16(h) > 511) {
            s.pos.v = -2;
            continue;
        }
        s.pos = vh(v, h);

        // Free nasty slots keep their old box below the -2 mark; they are not targets.
        bool hit = false;
        for (int64_t i = 1; i <= maxNastySlot() && !hit; ++i) {
            NastyRec& n = gNasties[i];
            if (n.r.top == -2 || !n.r.contains(s.pos)) continue;
            hit = true;
            if (nastyKind(n.kind).carriesBonus) {
                eraseShape(nastFrame(n.kind, n.frame), n.r.topLeft());
                bonusLost(i);
            } else {
                killNasty(i);
            }
        }
        if (hit) {
            s.pos.v = -2;
            setGamePort();
        } else {
            drawShape(ShapeId::shot, s.pos);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Items and the gate
// ---------------------------------------------------------------------------------------------

void GameRules::checkItems() {
    int64_t i = 1;
    while (i <= maxItemSlot() && !(gItems[i].r.top >= 0 && overlaps(gItems[i].r, gShip))) ++i;
    if (i > maxItemSlot()) return;

    setGamePort();
    ItemRec& item = gItems[i];
    if (item.kind >= kFirstBonusKind) {
        if (gColor)
            qd().fillCRect(item.r, gPat2);
        else
            drawItem(item.kind, item.r);  // xor takes the number away
    } else {
        eraseShape(item.kind, item.r.topLeft());
    }
    item.r.top = -2;
    gDemoHasTarget = false;

    switch (item.kind) {
        case ShapeId::crystal: gotZodivor(); break;
        case ShapeId::mine:
        case ShapeId::laidMine: shipDies(); break;
        case ShapeId::bombPickup:
            playSound(SoundId::bombPickup);
            gBombs += 1;
            drawBombs();
            setGamePort();
            break;
        default:
            playSound(SoundId::bonus);
            addScore(item.kind);
            break;
    }
}

void GameRules::gotZodivor() {
    setGamePort();
    gZodivors -= 1;
    playSound(SoundId::crystal);
    if (gZodivors == 0) {
        // The last crystal opens the gate: its bar goes and the opening stops being deadly.
        playSound(SoundId::gateOpen);
        gDeadly[3] = Rect();
        eraseShape(ShapeId::gate, vh(gShipRow, gGateX));
    }
    addScore(200);
    gZodivorTick = tick();
}

void GameRules::checkGateExit() {
    if (gZodivors != 0 || gShip.bottom != gPlayBottom || gShip.left < gGateX ||
        gShip.right > gGateX + 32)
        return;
    playSound(SoundId::throughGate);
    setGamePort();
    // The ship sinks out through the opening, one row at a time.
    for (int64_t step = 0; step < 20; ++step) {
        eraseShape(ShapeId::ship, gShip.topLeft());
        gShip.top += 1;
        gShip.bottom += 1;
        drawShape(ShapeId::ship, gShip.topLeft());
        tb->host->sleep(0.001);
    }
    gWaveDone = true;
}

void GameRules::moveGate() {
    setGamePort();
    if (gWaveRec.gateDH == 0) {
        if (gColor) drawGate(gGateX);
    } else {
        int64_t x = gGateX + gWaveRec.gateDH;
        // The gate turns before its posts could leave the field.
        if (x < 16 || x > 464) {
            gWaveRec.gateDH = -gWaveRec.gateDH;
            x = gGateX + gWaveRec.gateDH;
        }
        if (gColor) {
            if (gZodivors > 0) eraseShape(ShapeId::gate, vh(gShipRow, gGateX));
            eraseShape(ShapeId::gatePostLeft, vh(gShipRow, gGateX - 16));
            eraseShape(ShapeId::gatePostRight, vh(gShipRow, gGateX + 32));
            drawGate(x);
        } else {
            // Exclusive-or: the second drawing takes the old gate away.
            drawGate(x);
            drawGate(gGateX);
        }
        gGateX = x;
        for (int64_t e = 1; e <= 3; ++e) gDeadly[e].offset(gWaveRec.gateDH, 0);
    }

    if (gColor) {
        // Colour drawing paints over its neighbours, so the portals and the banner are renewed.
        drawPortals();
        showDemoBanner();
    }
}

// ---------------------------------------------------------------------------------------------
// Deadly zones, nasty contact and the clock
// ---------------------------------------------------------------------------------------------

void GameRules::checkDeadly() {
    const bool dead = overlaps(gShip, gDeadly[1]) || overlaps(gShip, gDeadly[2]) ||
                      (gZodivors > 0 && overlaps(gShip, gDeadly[3])) ||
                      overlaps(gShip, gDeadly[4]) || overlaps(gShip, gDeadly[5]);
    if (dead) shipDies();
}

void GameRules::checkNastyHit() {
    const int64_t i = findNastyHit(gShip, maxNastySlot());
    if (i > 0 && !nastyKind(gNasties[i].kind).carriesBonus) {
        killNasty(i);
        setGamePort();
        shipDies();
    } else if (i > 0) {
        // The bonus carrier is collected, not fatal.
        setGamePort();
        eraseShape(nastFrame(gNasties[i].kind, gNasties[i].frame), gNasties[i].r.topLeft());
        playSound(SoundId::bounty);
        collectBonus(i);
    } else if (i < 0) {
        // A laser beam.
        setGamePort();
        shipDies();
    }
}

void GameRules::updateClock() {
    // At most one redraw per 32 ticks. Each use of the tick reads it afresh.
    if (tick() / 32 == gClockTick / 32) return;
    gClockTick = tick();
    setScorePort();
    port().pnLoc = vh(12, gBarX + 342);
    mscFore(ColorEntry::scoreBarTime);
    drawTime(tick() - gWaveStart);
    setGamePort();
}

void GameRules::showWave() {
    setScorePort();
    mscFore(ColorEntry::scoreBarWave);
    port().pnLoc = vh(12, gBarX + 307);
    drawNumRight(gWave, 14, false);
    setGamePort();
}
