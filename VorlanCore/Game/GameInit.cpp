// The game's construction and start-up: the ports, the colour set-up, the tables read from the
// resources, the task timer, the object reset, and the small services every other part uses.
//
// Sections: construction; initGame and its steps; the task timer;
// resetting the objects; strings and ports; shared services.

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "Draw/QuickDraw.h"
#include "Draw/Screen.h"
#include "Game/GameIds.h"
#include "Game/GameRules.h"
#include "Resources/ResourceManager.h"
#include "Sound/SoundKit.h"
#include "Toolbox/LockstepClock.h"
#include "Truncate.h"

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------

GameRules::GameRules(std::shared_ptr<Toolbox> toolbox) : tb(std::move(toolbox)) {
    // The game cannot run without a toolbox; every later call reaches the screen, resources, sound
    // and clock through tb.
    assert(tb && "GameRules: the game needs a toolbox");
    // Both a monochrome and a colour set of border, game and score ports are made here;
    // setupScreen opens only the set that matches gColor, and setGamePort and setScorePort choose
    // between the sets the same way.
    gBorderPort = std::make_shared<GrafPort>(false);
    gGamePort = std::make_shared<GrafPort>(false);
    gScorePort = std::make_shared<GrafPort>(false);
    gCBorderPort = std::make_shared<GrafPort>(true);
    gCGamePort = std::make_shared<GrafPort>(true);
    gCScorePort = std::make_shared<GrafPort>(true);
    // Shape colours start white; setupColors overwrites entries 1 to 59 only in colour mode.
    gShapeColors.fill(RGBColor::white);
    gGameOverBits = std::make_shared<BitMap>();
    gPat1 = std::make_shared<PixPat>();
    gPat2 = std::make_shared<PixPat>();
    gPat3 = std::make_shared<PixPat>();
    gPat4 = std::make_shared<PixPat>();
    // The sound kit reads from the same resource store as the game.
    tb->soundKit->resources = tb->resources;
}

// ---------------------------------------------------------------------------------------------
// initGame and its steps
// ---------------------------------------------------------------------------------------------

void GameRules::initGame() {
    // gColor must be decided before setupScreen, since the port set, the pen and text modes and
    // the colour set-up all branch on it.
    gColor = tb->screen->depth >= 2;
    setupScreen();
    tb->flushEvents();
    gSoundOn = true;
    gScore = 0;
    gPaused = false;
    gScores[0] = 0;
    gPlayer = false;
    gTwoPlayer = false;
    gWave = 0;
    gLives = 0;
    gBombs = 0;
    gQuit = false;
    gTodayRank = 0;
    gAllTimeRank = 0;
    // Order matters: loadResources fills gGLOB, and glob returns 0 until it has, so the speed
    // limit and mouse divisor must be read after it.
    loadShapes();
    initBurstTable();
    loadResources();
    // The speed limit becomes 16.16 fixed point; a limit of 5 gives 327680.
    gMaxSpeed = glob(GlobOffset::shipSpeedLimit) * 65536;
    gMouseDiv = glob(GlobOffset::mouseDivisor);
    // A gamepad's stick at full deflection puts the mouse where the ship reaches top speed.
    tb->stickReach = std::max<int64_t>(1, glob(GlobOffset::shipSpeedLimit) * std::abs(gMouseDiv));
    gIs020 = tb->is68020;
    gBarX = 57;
    {
        // The channel count is written while the sound kit's own mutex is held, and the lock is
        // released at the end of the block.
        std::lock_guard<std::mutex> hold(tb->soundKit->lock);
        tb->soundKit->numChannels = 4;
    }
    gSavedVolume = tb->host->soundVolume();
    tb->host->setSoundVolume(7);
    gSndVolMode = 4;
}

void GameRules::setupScreen() {
    tb->getNextEvent(Toolbox::everyEvent, gEvent);
    // The game-over image is drawn before any game port is opened, through a private port that
    // makeGameOverBits opens itself.
    makeGameOverBits();
    if (gColor) setupColors();
    // The play field is 321 rows tall; with the game port's 21-row offset it ends on screen row
    // 342, the bottom of the score port's screen rectangle.
    gPlayBottom = 321;
    gShipRow = 312;

    // The game port's origin lies on screen row 21, below the score bar.
    const Rect gameBounds = tlbr(-21, 0, 321, 512);
    const Rect gameRect = tlbr(0, 0, 321, 512);
    const Rect screenRect = tlbr(0, 0, 342, 512);
    if (gColor) {
        // The four pixel patterns get their colour indices here; gPat2's black is what a colour
        // smart bomb fills the field with when it ends.
        gPat1->index = qd().color2Index(mscColor(ColorEntry::recolouredFill));
        gPat2->index = qd().color2Index(RGBColor::black);
        gPat3->index = qd().color2Index(RGBColor::white);
        gPat4->index = qd().color2Index(mscColor(ColorEntry::laserBeam));
        gTextMode = 1;
        gPenMode = 8;
        qd().openPort(gCGamePort);
        gCGamePort->bounds = gameBounds;
        gCGamePort->portRect = gameRect;
        // portDefaults works on the current port, so each call must follow the openPort that made
        // that port current; it also fills the whole port black.
        portDefaults();
        qd().openPort(gCScorePort);
        gCScorePort->bounds = screenRect;
        gCScorePort->portRect = screenRect;
        portDefaults();
        gCScorePort->fgColor = RGBColor::black;
    } else {
        gTextMode = 2;
        gPenMode = 10;
        qd().openPort(gGamePort);
        gGamePort->bounds = gameBounds;
        gGamePort->portRect = gameRect;
        portDefaults();
        qd().openPort(gScorePort);
        gScorePort->bounds = screenRect;
        gScorePort->portRect = screenRect;
        portDefaults();
    }
    // The score port is left current when set-up ends.
    setScorePort();
    gScreenRect = screenRect;
    gPlayRect = tlbr(0, 0, gPlayBottom, 512);
}

void GameRules::portDefaults() {
    GrafPort& p = port();
    p.txMode = 3;
    p.bkPat = Pattern::black;
    // penNormal comes first so that the white pen pattern set after it is kept.
    qd().penNormal();
    p.pnPat = Pattern::white;
    p.pnVis += 1;
    fillBlack(p.portRect);
}

void GameRules::makeGameOverBits() {
    // A private port draws the words into a 180 x 40 one-bit image as clear bits on a field of
    // set bits; gameOver later zooms this image onto the screen.
    auto priv = std::make_shared<GrafPort>(gColor);
    qd().openPort(priv);
    portDefaults();
    qd().eraseRect(priv->portRect);
    // This bitmap replaces the empty one made in the constructor; setPortBits then points the
    // private port's drawing at it.
    gGameOverBits =
        std::make_shared<BitMap>(std::vector<uint8_t>(900, 0), 0, 22, tlbr(0, 0, 40, 180));
    qd().setPortBits(gGameOverBits);
    // The port rectangle shrinks to the image bounds so the erase covers exactly the image.
    priv->portRect = gGameOverBits->bounds;
    qd().eraseRect(priv->portRect);
    gMosEisley = qd().fontNumber("Mos Eisley");
    priv->txSize = 24;
    priv->txFont = gMosEisley;
    priv->pnLoc = Point(10, 30);
    priv->txMode = 3;
    qd().drawString("GAME OVER");
}

void GameRules::setupColors() {
    const auto& clut = tb->screen->clut;
    // Up to the first 16 entries of the screen's colour table are saved, fewer if the table is
    // shorter.
    for (int64_t i = 0; i < 16 && i < static_cast<int64_t>(clut.size()); ++i)
        gSavedColors[i] = ColorSpec{i, clut[i]};

    gMscC.clear();
    if (auto r = tb->resources->get("MscC", 1))
        for (size_t o = 0; o + 2 <= r->data.size(); o += 2) gMscC.push_back(bigS16(r->data, o));

    for (int64_t i = 0; i < 16; ++i) {
        RGBColor c = RGBColor::black;
        if (auto r = tb->resources->get("CENT", i); r && r->data.size() >= 6) {
            const auto& d = r->data;
            // Each channel is two big-endian bytes: bytes 0x12 then 0x34 give 0x1234; a missing or
            // short CENT entry leaves that colour black.
            c = RGBColor((d[0] << 8) | d[1], (d[2] << 8) | d[3], (d[4] << 8) | d[5]);
        }
        gColors[i] = ColorSpec{i, c};
    }
    qd().setColorEntries(gColors);

    for (int64_t id = 1; id <= 59; ++id) {
        int64_t c = 0;
        // The low four bits of the second ShCl byte pick one of the 16 colours; a missing or short
        // entry uses colour 0.
        if (auto r = tb->resources->get("ShCl", id); r && r->data.size() >= 2) c = r->data[1] & 15;
        gShapeColors[id] = gColors[c].rgb;
    }
}

void GameRules::loadShapes() {
    // Ids run from 1 and are capped at kShapes - 1 so each fits in gShapes; a missing or short
    // resource leaves that slot as it was.
    const int64_t n = std::min<int64_t>(tb->resources->count("SHPE"), kShapes - 1);
    for (int64_t id = 1; id <= n; ++id) {
        auto r = tb->resources->get("SHPE", id);
        if (!r || r->data.size() < 2) continue;
        const int64_t width = r->data[0];
        const int64_t height = r->data[1];
        // Row bytes round the width up to whole 16-bit words: width 20 gives (35 >> 3) & ~1 = 4
        // bytes, width 16 gives 2.
        const int64_t rowBytes = ((width + 15) >> 3) & ~int64_t(1);
        gShapes[id] = std::make_shared<BitMap>(r->data, 2, rowBytes, tlbr(0, 0, height, width));
    }
}

void GameRules::initBurstTable() {
    // Sixteen directions of radius 21; the constant is 6.2831, as the fragments have always
    // flown, not 2 pi.
    for (int64_t i = 1; i <= 16; ++i) {
        // Worked: i = 1 gives angle 0, so cos 21 and sin 0; i = 5 gives angle 1.570775, where cos
        // truncates to 0 but sin truncates to 20, not 21.
        const double x = double(i - 1) * 6.2831 * 0.0625;
        gBurstDir[i] =
            Point(int64_t(std::trunc(std::cos(x) * 21)), int64_t(std::trunc(std::sin(x) * 21)));
    }
}

std::shared_ptr<Resource> GameRules::requiredResource(const std::string& type, int64_t id,
                                                      size_t minLength) {
    auto r = tb->resources->get(type, id);
    // A resource counts only when it holds at least minLength bytes.
    if (r && r->data.size() >= minLength) return r;
    // The embedded image always holds these whole (a test checks it). Should a damaged image
    // ever lack one, the game runs on a zeroed stand-in rather than reading past the end.
    std::fprintf(stderr, "vorlan: resource %s %lld is missing or short; using zeros\n",
                 type.c_str(), static_cast<long long>(id));
    // Otherwise the caller gets a record of the same type and id holding exactly minLength zero
    // bytes, so it can index up to minLength without further checks.
    auto stand = std::make_shared<Resource>();
    stand->type = type;
    stand->id = id;
    stand->data.assign(minLength, 0);
    return stand;
}

void GameRules::loadResources() {
    gNumWaves = tb->resources->count("WPRM");

    gNAST.clear();
    // NAST records are 10 bytes: a big-endian score, the size, the frame count and six frame bytes
    // stored at frames[1..6]; 180 bytes guarantee 18 records, and a trailing partial record is
    // dropped.
    const auto nast = requiredResource("NAST", 1, 180);
    for (size_t o = 0; o + 10 <= nast->data.size(); o += 10) {
        const auto& d = nast->data;
        NastRec n;
        n.score = bigS16(d, o);
        n.size = d[o + 2];
        n.numFrames = d[o + 3];
        for (size_t f = 1; f <= 6; ++f) n.frames[f] = d[o + 3 + f];
        gNAST.push_back(n);
    }

    gGLOB = GlobRec{Bytes(requiredResource("GLOB", 1, 44)->data, 0)};
    // Both task tables are kept; initTasks chooses one each time it arms the tasks, by gTurbo.
    gTask1H = tasks(1);
    gTask2H = tasks(2);
    gAllTimeH = ScoreTable{requiredResource("HIGH", 1, 30 * ScoreTable::entrySize)};
    gTodayH = ScoreTable{requiredResource("HIGH", 2, 9 * ScoreTable::entrySize)};
    gDATEH = requiredResource("DATE", 1, 4);
    // dailyReset runs only after both score tables and the DATE record are in place.
    dailyReset();
    gExtraTable = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 5};
}

std::vector<TaskRec> GameRules::tasks(int64_t id) {
    // Each task record is 8 bytes: interval and start as signed 16-bit words, then next as a
    // signed 32-bit word.
    const auto r = requiredResource("TASK", id, kTaskCount * 8);
    std::vector<TaskRec> t(kTaskCount);
    for (int64_t k = 0; k < kTaskCount; ++k) {
        t[k].interval = bigS16(r->data, 8 * k);
        t[k].start = bigS16(r->data, 8 * k + 2);
        t[k].next = bigS32(r->data, 8 * k + 4);
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// The task timer
// ---------------------------------------------------------------------------------------------

void GameRules::initTasks() {
    // Copying the stored table resets every interval, then each task's next becomes now plus its
    // start: start 30 at tick 1000 gives 1030.
    gTasks = gTurbo ? gTask2H : gTask1H;
    const int64_t now = tick();
    for (auto& t : gTasks) t.next = now + t.start;
}

bool GameRules::taskDue(TaskKind kind) {
    const int64_t now = tick();
    const auto k = static_cast<size_t>(kind);
    assert(k < gTasks.size() && "taskDue before initTasks armed the tasks");
    TaskRec& t = gTasks[k];
    // A task is due only on a tick strictly after next: with next 1030, tick 1030 answers false
    // and tick 1031 true.
    if (t.next >= now) return false;
    // One interval per call: after a stall the task runs once per pass until it has caught up.
    t.next += t.interval;
    // The schedule advances even when the wave is done or no lives remain; the task simply reports
    // not due.
    return !gWaveDone && gLives > 0;
}

// ---------------------------------------------------------------------------------------------
// Resetting the objects
// ---------------------------------------------------------------------------------------------

void GameRules::resetObjects() {
    clearNasties();
    // Each table marks a free slot with -2 in its own field; slot 0 is never used.
    for (int64_t s = 1; s < kShots; ++s) gShots[s].pos.v = -2;
    clearBullets();
    for (int64_t s = 1; s < kSparks; ++s) gSparks[s].shape = -2;
    resetShip();
    // initTasks follows resetShip so the tasks are timed from after the ship is placed.
    initTasks();
    gCycleTick = tick();
}

void GameRules::clearNasties() {
    // The burst and the two counters are dropped along with the nasties, as the smart bomb does.
    for (int64_t i = 1; i <= maxNastySlot(); ++i) gNasties[i].r.top = -2;
    gBurstTime = 0;
    gNum12 = 0;
    gNum9 = 0;
}

void GameRules::clearBullets() {
    for (int64_t j = 1; j <= maxBulletSlot(); ++j) gBullets[j].r.top = -2;
}

void GameRules::resetShip() {
    gShipDV = 0;
    gShipDH = 0;
    setGamePort();
    // A 16-by-16 ship rectangle; gShipV and gShipH hold the same top-left corner in 16.16 fixed
    // point.
    gShip = tlbr(150, 250, 166, 266);
    gShipV = 150 * 65536;
    gShipH = 250 * 65536;
    tb->centerMouse();
    // Clearing gBombFlash cancels any bomb still flashing.
    gBombFlash = 0;
    gInWave = true;
    gGateX = 240;
    // The three deadly rectangles sit on the ship row, each 9 rows tall; with gGateX at 240 they
    // span 224 to 240, 272 to 288 and 240 to 272, and only the first does not follow gGateX.
    gDeadly[1] = tlbr(gShipRow, 224, gShipRow + 9, 240);
    gDeadly[2] = tlbr(gShipRow, gGateX + 32, gShipRow + 9, gGateX + 48);
    gDeadly[3] = tlbr(gShipRow, gGateX, gShipRow + 9, gGateX + 32);
    tb->flushEvents();
    gZodivorTick = tick();
}

// ---------------------------------------------------------------------------------------------
// Strings and ports
// ---------------------------------------------------------------------------------------------

std::vector<uint8_t> GameRules::getString(int64_t id) {
    auto r = tb->resources->get("STR ", id);
    if (!r || r->data.empty()) return {};
    // The first byte is a length, clamped to the bytes present: data {5, 'a', 'b'} gives "ab"; a
    // missing or empty resource gives an empty vector.
    const size_t n = std::min<size_t>(r->data[0], r->data.size() - 1);
    return {r->data.begin() + 1, r->data.begin() + 1 + n};
}

void GameRules::setGamePort() { qd().thePort = gColor ? gCGamePort : gGamePort; }

void GameRules::setScorePort() { qd().thePort = gColor ? gCScorePort : gScorePort; }

// ---------------------------------------------------------------------------------------------
// Shared services
// ---------------------------------------------------------------------------------------------

int64_t GameRules::tick() { return tb->tickCount(); }

void GameRules::pauseMillis(int64_t millis) {
    // Without a 68020 the call returns at once and gTimerDone is untouched; with one, gTimerDone
    // is set true even when no wait happens.
    if (!gIs020) return;
    gTimerDone = false;
    if (millis >= 1) tb->waitMillis(millis);
    gTimerDone = true;
}

// Both readers answer 0 until loadResources has filled gGLOB.
int64_t GameRules::glob(int64_t offset) const { return gGLOB ? gGLOB->d.s16(offset) : 0; }

int64_t GameRules::globLong(int64_t offset) const { return gGLOB ? gGLOB->d.s32(offset) : 0; }

RGBColor GameRules::mscColor(int64_t n) const {
    // An index outside the MscC list gives black; otherwise the word's low four bits pick one of
    // the 16 game colours.
    if (n < 0 || n >= static_cast<int64_t>(gMscC.size())) return RGBColor::black;
    return gColors[gMscC[n] & 15].rgb;
}

void GameRules::mscFore(int64_t n) {
    // In monochrome the port's foreground colour is left as it is.
    if (gColor) port().fgColor = mscColor(n);
}

void GameRules::foreBlack() {
    if (gColor) port().fgColor = RGBColor::black;
}

int64_t GameRules::random() { return tb->random(); }

// Worked: random 16384 with n 1500 gives 24576000 >> 15 = 750.
int64_t GameRules::scaledRandom(int64_t n) { return (std::abs(random()) * n) >> 15; }

GrafPort& GameRules::port() {
    assert(tb->qd->thePort && "no current port");
    return *tb->qd->thePort;
}

QuickDraw& GameRules::qd() { return *tb->qd; }
