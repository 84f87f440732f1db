// The game's whole life: start-up, then the attract sequence (title, instruction pages, hall of
// fame) alternating with games until the player quits; the start of a game, the "ready" screen
// of the two-player game, the keyboard commands, pause, and the demo pilot.
//
// Sections: the main loop; the attract sequence and its polling; attract screens; text helpers;
// two-player ready screen and event polling during the wave-end count; the demo pilot; the
// keyboard; leaving.

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "Draw/Fonts.h"
#include "Draw/QuickDraw.h"
#include "Game/GameIds.h"
#include "Game/GameRules.h"
#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"
#include "Toolbox/HostEvent.h"
#include "Truncate.h"

namespace {

std::string text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The one-line credit under the title.
constexpr const char* kCredit = "by the Vorlan team, 2026";

}  // namespace

// ---------------------------------------------------------------------------------------------
// The main loop
// ---------------------------------------------------------------------------------------------

void GameRules::run() {
    tb->randSeed = 1;
    initSound();
    initGame();
    gAbort = false;
    gInAttract = true;
    gSilentDemo = false;
    gDemo = false;
    gLastInput = tick();
    showInstructions();

    while (!gQuit) {
        gAbort = false;
        gInAttract = true;
        // A demo asked for during the instructions starts at once, without the title.
        if (!gDemo) {
            gStartGame = false;
            tb->flushEvents();
            gInWave = false;
            drawTitle();
            drawMessage(StringId::titlePrompt);
            gReturnKey = false;
            if (attractContinues()) {
                drawInstructionFrame();
                if (attractContinues()) {
                    drawHallOfFame();
                    if (attractContinues()) {
                        GrafPort& p = port();
                        p.txMode = Mode::srcBic;
                        p.txFont = 0;
                        p.clipRgn->rect = p.portRect;
                        for (;;) {
                            // Return shows the instructions and then the title again (unless a
                            // demo was asked for meanwhile, which starts instead).
                            if (gReturnKey) {
                                showInstructions();
                                gAbort = !gDemo;
                            }
                            stirSeed();
                            if (gAbort || attractInterrupted() || gQuit || gDemo) break;
                        }
                    }
                }
            }
        }
        // Option held when the game starts selects the turbo timing on a fast machine.
        gTurbo = tb->is68020 && (gEvent.modifiers & Toolbox::optionKey) != 0;
        if (!gQuit && !gAbort) {
            newGame();
            playGame();
        }
        gSilentDemo = false;
        gDemo = false;
        gBarX = gTwoPlayer ? 0 : 57;
        gLastInput = tick();
    }

    wipeScreen();
    cleanUp();
    tb->centerMouse();
    if (gSampled) {
        std::lock_guard<std::mutex> hold(tb->soundKit->lock);
        tb->soundKit->installed = false;
    }
    tb->host->quit();
}

void GameRules::newGame() {
    gScore = 0;
    gScores[0] = 0;
    gPlayer = false;
    gNextLife = glob(GlobOffset::firstExtraLife) * 1000;
    gSavedNextLife[0] = gNextLife;
    gParTime = glob(GlobOffset::firstParTime);
    gSavedPar[0] = gParTime;
    gWave = 1;
    gSavedWave[0] = gWave;
    gLives = glob(GlobOffset::startingLives);
    gSavedLives[0] = gLives;
    gBombs = glob(GlobOffset::startingBombs);
    gSavedBombs[0] = gBombs;
    gSavedElapsed[0] = 0;
    gSavedClock[0] = 0;
    gInAttract = false;
    gDemoStart = tick();
    gDemoTick = 0;
    gDemoHasTarget = false;
    gFirstLife = true;
}

// ---------------------------------------------------------------------------------------------
// The attract sequence and its polling
// ---------------------------------------------------------------------------------------------

void GameRules::stirSeed() { tb->random(); }

bool GameRules::attractInterrupted() {
    if (gStartGame) return true;
    if (tb->getNextEvent(Toolbox::everyEvent, gEvent)) {
        gLastInput = tick();
        switch (gEvent.what) {
            case Toolbox::mouseDown: return !gReturnKey;
            case Toolbox::app4Evt: checkResume(); return false;
            case Toolbox::keyDown: return !handleKey(false) && !gReturnKey;
            default: return false;
        }
    }
    // Left alone long enough, the attract sequence turns into a silent demo.
    if (tick() - gLastInput > glob(GlobOffset::demoIdleWait)) {
        playSound(SoundId::throughGate);
        gBarX = 57;
        gSilentDemo = true;
        gDemo = true;
        return !gReturnKey;
    }
    return false;
}

bool GameRules::attractContinues() {
    if (attractInterrupted()) {
        GrafPort& p = port();
        p.clipRgn->rect = p.portRect;
        p.txMode = Mode::srcBic;
        p.txSize = 12;
        p.txFont = 0;
        p.bkPat = Pattern::black;
        gStartGame = true;
    }
    // Once gStartGame is set this is false at once; otherwise it polls one more event.
    return !attractInterrupted();
}

void GameRules::showInstructions() {
    gStartGame = false;
    tb->flushEvents();
    gInWave = false;
    drawTitle();
    drawMessage(StringId::instructionsPrompt);
    gReturnKey = false;
    port().bkPat = Pattern::white;

    const Rect page = tlbr(60, 30, 265, 482);
    if (attractContinues()) {
        drawInstructionFrame();
        port().clipRgn->rect = page;
        if (attractContinues()) {
            for (int64_t n = 1;; ++n) {
                if (gColor)
                    qd().fillCRect(page, gPat3);
                else
                    qd().fillRect(page, Pattern::white);
                if (auto pict = getPict(n)) {
                    // The picture keeps its own size, centred on the page; its frame is the
                    // rectangle at bytes 2-9 (a picture too short to hold one counts as empty).
                    auto word = [&pict](int64_t at) { return bigS16(*pict, at); };
                    const int64_t height = word(6) - word(2);
                    const int64_t width = word(8) - word(4);
                    const int64_t top = 162 - height / 2;
                    const int64_t left = 256 - width / 2;
                    qd().drawPicture(*pict, tlbr(top, left, top + height, left + width));
                }
                // A click or an ordinary key turns the page.
                for (;;) {
                    stirSeed();
                    if (gAbort || attractInterrupted() || gQuit || gReturnKey) break;
                }
                if (n >= glob(GlobOffset::instructionPages) || gReturnKey || gQuit || gDemo) break;
            }
        }
    }
    gReturnKey = false;
    port().clipRgn->rect = port().portRect;
    port().bkPat = Pattern::black;
}

// ---------------------------------------------------------------------------------------------
// Attract screens
// ---------------------------------------------------------------------------------------------

void GameRules::drawTitle() {
    setScorePort();
    fillBlack(port().portRect);
    drawScoreBar();
    setGamePort();
    GrafPort& p = port();
    p.txSize = 24;
    p.txFont = 2;
    p.txMode = gTextMode;
    p.txFace = gColor ? Style::outline : Style();
    if (gColor) {
        p.fgColor = mscColor(ColorEntry::title);
        p.bkColor = mscColor(ColorEntry::titleBackground);
    }
    p.pnLoc = Point(20, 20);
    qd().drawString("Vorlan");
    p.pnLoc = Point(280, 20);
    p.txSize = 12;
    p.txFace = Style::bold;
    if (gColor) {
        p.fgColor = mscColor(ColorEntry::titleCredit);
        p.bkColor = RGBColor::black;
    }
    qd().drawString(kCredit);
    foreBlack();
}

void GameRules::drawMessage(int64_t id) {
    GrafPort& p = port();
    p.txFace = Style();
    p.txFont = 0;
    p.txMode = gTextMode;
    p.txSize = 12;
    mscFore(ColorEntry::attractPrompt);
    const std::string message = text(getString(id));
    p.pnLoc = Point(256 - qd().stringWidth(message) / 2, gPlayBottom - 5);
    qd().drawString(message);
    foreBlack();
}

void GameRules::drawInstructionFrame() {
    GrafPort& p = port();
    p.pnSize = Point(2, 2);
    p.pnMode = Mode::patCopy;
    p.pnPat = Pattern::white;
    struct Band {
        Rect r;
        Pattern pattern;
        int64_t mscEntry;
    };
    const Band bands[] = {
        {tlbr(30, 0, 295, 512), Pattern::dkGray, 0},
        {tlbr(38, 8, 287, 504), Pattern::gray, 1},
        {tlbr(46, 16, 279, 496), Pattern::ltGray, 2},
    };
    for (const Band& band : bands) {
        if (gColor) {
            gPat1->index = qd().color2Index(mscColor(band.mscEntry));
            qd().fillCRect(band.r, gPat1);
        } else {
            qd().fillRect(band.r, band.pattern);
        }
        qd().frameRect(band.r);
    }
    const Rect inner = tlbr(54, 24, 271, 488);
    if (gColor)
        qd().fillCRect(inner, gPat3);
    else
        qd().fillRect(inner, Pattern::white);
    p.pnPat = Pattern::black;
    qd().frameRect(inner);
    p.clipRgn->rect = tlbr(59, 25, 266, 487);
    p.txSize = 12;
    p.txMode = Mode::srcCopy;
}

void GameRules::drawHallOfFame() {
    setScorePort();
    foreBlack();
    GrafPort& p = port();
    p.pnPat = Pattern::black;
    p.pnSize = Point(1, 1);
    for (int64_t v : {99, 154}) {
        qd().moveTo(24, v);
        qd().lineTo(486, v);
    }
    p.txFont = 0;
    p.txSize = 12;
    p.txFace = Style();
    p.txMode = gTextMode;
    mscFore(ColorEntry::hallOfFameTitle);
    p.pnLoc = Point(150, 92);
    qd().drawString("The Vorlan Hall Of Fame :");
    if (attractContinues()) {
        p.txFont = 3;
        p.txSize = 9;
        p.txFace = Style::bold;
        p.pnLoc = Point(32, 112);
        mscFore(ColorEntry::todaysHeading);
        qd().drawString("Today's High Scores");
        p.pnLoc = Point(32, 167);
        mscFore(ColorEntry::allTimeHeading);
        qd().drawString("All-Time High Scores");
        p.txFace = Style();
        drawTodayScores();
        drawAllTimeScores();
    }
    p.txFont = 0;
    p.txSize = 12;
    p.txFace = Style();
    setGamePort();
}

void GameRules::drawTodayScores() {
    if (gTodayH) drawScoreTable(*gTodayH, 3, 129, mscColor(ColorEntry::todaysEntries));
}

void GameRules::drawAllTimeScores() {
    if (gAllTimeH) drawScoreTable(*gAllTimeH, 10, 184, mscColor(ColorEntry::allTimeEntries));
}

void GameRules::drawScoreTable(ScoreTable& table, int64_t rows, int64_t top, RGBColor color) {
    GrafPort& p = port();
    p.bkPat = Pattern::white;
    const bool allTime = gAllTimeH && table.res == gAllTimeH->res;
    const int64_t reached = allTime ? gAllTimeRank : gTodayRank;
    // A table shorter than its three columns (a damaged image) shows the entries it has.
    const int64_t count = table.count();
    bool going = true;
    for (int64_t c = 0; c < 3 && going; ++c) {
        const int64_t x0 = 151 * c;
        p.clipRgn->rect = tlbr(0, x0 + 30, 400, x0 + 178);
        for (int64_t r = 1; r <= rows && going; ++r) {
            const int64_t rank = c * rows + r;
            if (rank > count) break;
            const int64_t v = top + 11 * r - 14;
            const bool highlighted = rank == reached;
            if (gColor) p.fgColor = highlighted ? mscColor(ColorEntry::tableHighlight) : color;
            p.txFace = Style();

            p.pnLoc = Point(x0 + 30, v);
            eraseText(15, true);
            drawNumRight(rank, 12, true);
            qd().drawString(")");

            p.pnLoc = Point(x0 + 45, v);
            drawNumRight(table.score(rank), 44, true);
            const int64_t wave = std::abs(table.wave(rank));
            qd().drawString(" (" + (wave > 99 ? std::string("++") : std::to_string(wave)) + ")");

            // A turbo game (stored with a negative wave) shows its name in italic; the rank just
            // reached is underlined.
            p.pnLoc = Point(x0 + 113, v);
            Style face;
            if (table.wave(rank) < 0) face.insert(Style::italic);
            if (highlighted) face.insert(Style::underline);
            p.txFace = face;
            qd().drawString(text(table.name(rank)));
            p.txFace = Style();

            going = attractContinues();
        }
    }
    p.bkPat = Pattern::black;
    p.clipRgn->rect = p.portRect;
}

// ---------------------------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------------------------

void GameRules::drawCentered(const std::string& s, int64_t v) {
    port().pnLoc = Point(256 - qd().stringWidth(s) / 2, v);
    qd().drawString(s);
}

void GameRules::eraseText(int64_t width, bool white) {
    const FontInfo info = qd().getFontInfo();
    const Point pen = port().pnLoc;
    const Rect cell = tlbr(pen.v - info.ascent, pen.h, pen.v + info.descent, pen.h + width);
    if (gColor)
        qd().fillCRect(cell, white ? gPat3 : gPat2);
    else
        qd().fillRect(cell, white ? Pattern::white : Pattern::black);
}

void GameRules::drawNumRight(int64_t value, int64_t width, bool white) {
    if (port().txFace.contains(Style::italic)) width += 4;
    eraseText(width, white);
    const std::string digits = std::to_string(value);
    port().pnLoc.h += width - qd().stringWidth(digits);
    qd().drawString(digits);
}

void GameRules::showDemoBanner() {
    if (!gDemo) return;
    setScorePort();
    mscFore(ColorEntry::demoBanner);
    port().txMode = gTextMode;
    drawCentered(text(getString(StringId::demoBanner)), 30);
    foreBlack();
    setGamePort();
}

// ---------------------------------------------------------------------------------------------
// Two-player ready screen, and event polling during the wave-end count
// ---------------------------------------------------------------------------------------------

void GameRules::playerReady() {
    if (gDemo || !gTwoPlayer) return;
    // Once one player is out the other plays on without "ready" screens; the first turn of a
    // game is always announced.
    if (gSavedLives[gPlayer ? 1 : 0] <= 0) {
        if (!gFirstLife) return;
        gFirstLife = false;
    }
    GrafPort& p = port();
    p.txFont = gMosEisley;
    p.txSize = 24;
    p.txFace = Style();
    p.txMode = gTextMode;
    mscFore(ColorEntry::playerReady);
    drawCentered(gPlayer ? "Player 2 ready" : "Player 1 ready", 130);
    p.txFont = 0;
    p.txSize = 12;
    mscFore(ColorEntry::clickToGo);
    drawCentered("Click mouse to go", 160);

    gPaused = true;
    gInWave = false;
    const int64_t start = tick();
    tb->flushEvents();
    for (;;) {
        tb->getNextEvent(Toolbox::everyEvent, gEvent);
        if (gEvent.what == Toolbox::keyDown) handleKey(false);
        if (gEvent.what == Toolbox::mouseDown) break;
        if (tick() - start >= glob(GlobOffset::readyWait) || gAbort || gQuit) break;
    }
    gPaused = false;
    // The wait is not wave time.
    gWaveStart += tick() - start;
    gInWave = true;
    fillBlack(tlbr(50, 100, 300, 400));
}

void GameRules::pollEvents() {
    tb->getNextEvent(Toolbox::everyEvent, gEvent);
    if (gEvent.what == Toolbox::keyDown) {
        if (gDemo) {
            gAbort = true;
        } else {
            // A pause during the count must not move the wave's start.
            const int64_t waveStart = gWaveStart;
            handleKey(true);
            gWaveStart = waveStart;
        }
    }
    // A key is followed by the resume handling as well, as a resume event is.
    if (gEvent.what == Toolbox::keyDown || gEvent.what == Toolbox::app4Evt) checkResume();
}

// ---------------------------------------------------------------------------------------------
// The demo pilot
// ---------------------------------------------------------------------------------------------

void GameRules::demoControl() {
    const int64_t now = tick();
    if (now - gDemoStart >= glob(GlobOffset::demoLength)) {
        gAbort = true;
        return;
    }

    if (!gDemoHasTarget) {
        // A new target; the ship keeps its velocity for this move.
        gDemoHasTarget = true;
        if (gZodivors == 0) {
            gDemoTarget = Point(gGateX + 8, gShipRow - 16);
            return;
        }
        std::optional<int64_t> best;
        for (int64_t i = 1; i <= maxItemSlot(); ++i) {
            const ItemRec& item = gItems[i];
            if (item.r.top == -2) continue;
            if (item.kind != ShapeId::crystal && item.kind != ShapeId::bombPickup &&
                item.kind < kFirstBonusKind)
                continue;
            const int64_t dv = item.r.top - gShip.top;
            const int64_t dh = item.r.left - gShip.left;
            const int64_t distance = s32(dv * dv + dh * dh);
            if (!best || distance < *best) {
                best = distance;
                gDemoTarget = item.r.topLeft();
            }
        }
        return;
    }

    int64_t count12 = 0;
    int64_t bonusCarrier = 0;
    for (int64_t i = 1; i <= maxNastySlot(); ++i) {
        const NastyRec& n = gNasties[i];
        if (n.r.top == -2) continue;
        if (n.kind == NastyKind::armour) ++count12;
        if (n.kind == NastyKind::bounty) bonusCarrier = i;
    }
    if (count12 >= 2 && bonusCarrier == 0 && s16(random()) > 25000) smartBomb();

    if (now - gDemoTick > 10) {
        gDemoTick = now + ((std::abs(random()) * 20) >> 15) - 10;
        if (bonusCarrier == 0) fireShot();
    }

    if (gZodivors == 0 && std::abs(gShip.left - gDemoTarget.h) <= 5 &&
        std::abs(gShip.top - gDemoTarget.v) <= 5) {
        // At the open gate: straight down through it.
        gDemoTarget.v = 32000;
    } else if (bonusCarrier != 0) {
        const Point carrier = gNasties[bonusCarrier].r.topLeft();
        const bool atPortal = carrier.v == 135 && (carrier.h == 11 || carrier.h == 478);
        if (!(gZodivors == 0 && atPortal)) gDemoTarget = carrier;
    }

    const int64_t gain = glob(GlobOffset::demoPilotGain);
    gShipDH = s32((gDemoTarget.h - gShip.left) * gain);
    gShipDV = s32((gDemoTarget.v - gShip.top) * gain);
    // Close to the target the pilot would crawl; the velocity is scaled up by the exact ratio
    // |speed / m|, so that its smaller component reaches the pilot's speed (moveShip then
    // applies the ship's speed limit). Each component is multiplied before it is divided, so a
    // ratio between 1 and 2 still speeds the ship up; the division truncates toward zero.
    const int64_t speed = globLong(GlobOffset::demoPilotSpeed);
    if (std::abs(gShipDH) < speed && std::abs(gShipDV) < speed) {
        int64_t m = std::abs(gShipDV) <= std::abs(gShipDH) ? gShipDV : gShipDH;
        if (std::abs(m) < 256) m = m < 0 ? -256 : 256;
        gShipDH = s32(gShipDH * std::abs(speed) / std::abs(m));
        gShipDV = s32(gShipDV * std::abs(speed) / std::abs(m));
    }
}

// ---------------------------------------------------------------------------------------------
// The keyboard
// ---------------------------------------------------------------------------------------------

bool GameRules::handleKey(bool inGame) {
    gLastInput = tick();
    const uint8_t c = static_cast<uint8_t>(u8(gEvent.message));
    const int64_t mods = gEvent.modifiers;

    if (mods & Toolbox::cmdKey) {
        switch (c) {
            case '/':
            case '[':
            case ']': return true;
            case 'A':
            case 'a': gAbort = true; return true;
            case 'Q':
            case 'q': gQuit = true; return true;
            case 'R':
            case 'r':
            case 'S':
            case 's':
                cleanUp();
                tb->host->quit();
                return false;  // not reached: quitting ends the game thread
            case 'Z':
            case 'z':
                if (mods & Toolbox::shiftKey) clearScoresKey();
                return true;
            default: return false;
        }
    }

    switch (c) {
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9': volumeKey(c); return true;
        case CharCode::backspace:
            if (!gInAttract) return false;
            togglePlayers();
            return true;
        case CharCode::tab:
            if (inGame) {
                pause(true);
                return false;
            }
            break;
        case CharCode::returnKey: gReturnKey = true; return false;
        case CharCode::space: smartBomb(); return false;
        default: break;
    }
    // D (and its option variants on the classic keyboard) asks for a demo; the key is left
    // unconsumed, so the attract sequence starts that demo at once.
    if (gInAttract && (c == 'D' || c == 'd' || c == 0xB6 || c == 0xEB)) {
        gDemo = true;
        gBarX = 57;
    }
    return false;
}

void GameRules::volumeKey(uint8_t c) {
    if (c == '0') {
        gSoundOn = false;
        stopSounds();
        return;
    }
    gSoundOn = true;
    if (c == '9') {
        gSndVolMode = 2;
        tb->soundKit->sndMode(2);
        tb->setSoundVolume(7);
        return;
    }
    gSndVolMode = 4;
    {
        std::lock_guard<std::mutex> hold(tb->soundKit->lock);
        tb->soundKit->numChannels = 4;
    }
    tb->setSoundVolume(c - '1');
}

void GameRules::pause(bool /*inGame*/) {
    // The tick the pause begins in. It is read without counting a call (handleKey has just
    // counted one for the key), so a pause adds no call to a replay's count.
    const int64_t start = tb->currentTick();
    const bool inWave = gInWave;
    const bool paused = gPaused;
    gInWave = false;
    gPaused = true;
    // Paused already, the game asks for no second pause; the desktop shows this one.
    tb->setAwayPausable(false);
    tb->setPaused(true);
    do {
        tb->getNextEvent(Toolbox::everyEvent, gEvent);
        if (gEvent.what == Toolbox::keyDown) {
            // Volume and the other consumed keys work during the pause without ending it.
            if (!handleKey(false)) break;
        } else if (gEvent.what == Toolbox::app4Evt) {
            tb->centerMouse();
        } else if (gEvent.what == Toolbox::mouseDown) {
            break;
        }
    } while (!gQuit && !gAbort);
    tb->setPaused(false);
    tb->setAwayPausable(inWave && !gDemo);
    gInWave = inWave;
    gPaused = paused;
    initTasks();
    // The paused time is not counted as wave time. It is measured from the pause's own start,
    // not from the clock's last update, which may be a tick the wave has not reached yet (0 in a
    // turn's first tick, the other player's after a swap).
    gWaveStart += tick() - start;
}

void GameRules::clearScoresKey() {
    const std::pair<std::optional<ScoreTable>*, int64_t> tables[] = {{&gAllTimeH, 30},
                                                                     {&gTodayH, 9}};
    for (const auto& [table, entries] : tables) {
        if (!*table) continue;
        const int64_t n = std::min(entries, (*table)->count());
        for (int64_t rank = 1; rank <= n; ++rank) (*table)->setScore(rank, 0);
        tb->resources->changedResource((*table)->res);
    }
    tb->resources->updateResFile();
    gAbort = true;
}

void GameRules::togglePlayers() {
    gTwoPlayer = !gTwoPlayer;
    gBarX = gTwoPlayer ? 0 : 57;
    drawScoreBar();
}

// ---------------------------------------------------------------------------------------------
// Leaving
// ---------------------------------------------------------------------------------------------

void GameRules::cleanUp() {
    tb->setSoundVolume(std::min<int64_t>(gSavedVolume, 7));
    if (gColor) qd().setColorEntries(gSavedColors);
}
