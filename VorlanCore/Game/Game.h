#pragma once
// Game: the one object that holds the whole state of the arcade game, and every operation of it.
//
// The fields keep the game's global names (g prefix) because the recording of a replay, the bot
// and the tests all read them by those names. The methods are split over several source files by
// concern; each section below names its file.
//
// Sections
//   1. Records (shots, items, nasties, sparks, bullets, waves, tasks, nasty kinds, globals)
//   2. Game: construction and start-up                         GameInit.cpp
//   3. Main loop, attract sequence and keyboard                 GameAttract.cpp
//   4. Wave play                                                GameWave.cpp
//   5. Scoring and the score bar                                GameScore.cpp
//   6. Death, game over and high scores                         GameDeath.cpp
//   7. Nasty spawning and start rules                           GameNasties.cpp
//   8. Nasty movement, weapons and kills                        GameNastyMoves.cpp
//   9. Smart bomb, burst, flash and wipe                        GameEffects.cpp
//  10. Sounds                                                   GameSound.cpp
//  11. Shapes and colour                                        GameShapes.cpp
//  12. State snapshot for the lockstep recording                GameLockstepState.cpp
//  13. The fields
//
// Threading: everything here runs on the game thread. Every read of the current tick goes
// through `tick()`, which counts a call on the lockstep clock when one is attached (so scripted
// runs stay deterministic); waits go through `Toolbox::delayUnannounced` and `pauseMillis`.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Bytes.h"
#include "Draw/Graphics.h"
#include "Resources/Resource.h"
#include "Game/ScoreTable.h"
#include "Toolbox/Toolbox.h"

// ---------------------------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------------------------

// The jobs of the wave's frame loop; each has a TaskRec in gTasks that says when it is next due.
enum class TaskKind : int64_t {
    moveShip = 0,
    moveAllShots = 1,
    checkItems = 2,
    checkGateExit = 3,
    smartBombAndCycle = 4,
    checkDeadly = 5,
    updateClock = 6,
    checkNastyHit = 7,
    spawnNasties = 8,
    moveBurst = 9,
    moveNasties = 10,
    moveBullets = 11,
    animateSparks = 12,
    moveGate = 13,
};
inline constexpr int64_t kTaskCount = 14;

// A player's shot. Free when pos.v is -2.
struct ShotRec {
    Point pos;
    int64_t dh = 0;
    int64_t dv = 0;
};

// An item on the field: crystal (4), mine (5), mine laid by a nasty (20), smart-bomb pick-up
// (55), or a bonus worth `kind` points (100 and above). Collected when r.top is -2.
struct ItemRec {
    Rect r;
    int64_t kind = 0;

    bool operator==(const ItemRec&) const = default;
};

// A nasty. Free when r.top is -2. turnH/turnV are the swerve steps of kinds 3, 5 and 10, the
// shrunken countdown of kind 9 (turnH) and the hit points of kind 12 (turnH). The beam fields
// belong to the laser of kind 5.
struct NastyRec {
    Rect r;
    int64_t dh = 0;
    int64_t dv = 0;
    int64_t unused = 0;
    int64_t frame = 0;
    int64_t kind = 0;
    int64_t turnH = 0;
    int64_t turnV = 0;
    int64_t beamLen = 0;
    int64_t beamGrow = 0;
    Rect beam;
    bool horiz = false;

    bool operator==(const NastyRec&) const = default;
};

// An explosion step (shape 12-16) or a score pop-up (shape = value code, 17 and above; 49 is
// "Lost !"). Free when shape is -2.
struct SparkRec {
    Point pos;
    int64_t shape = 0;
    int64_t count = 0;
};

// A nasty's bullet. Free when r.top is -2.
struct BulletRec {
    Rect r;
    int64_t dh = 0;
    int64_t dv = 0;
    int64_t shape = 0;

    bool operator==(const BulletRec&) const = default;
};

// One wave's parameters, as read from its 52-byte WPRM record.
struct WaveRec {
    int64_t crystals = 0;
    int64_t mines = 0;
    int64_t maxBonus = 0;
    int64_t bonusValue = 0;
    int64_t unused = 0;
    std::array<int64_t, 17> chance{};
    int64_t maxBullets = 0;
    int64_t maxNasties = 0;
    int64_t extraRange = 0;
    int64_t gateDH = 0;

    bool operator==(const WaveRec&) const = default;

    // Reads a WPRM record; absent when the data is shorter than 52 bytes.
    static std::optional<WaveRec> read(const std::vector<uint8_t>& data);
};

// The timing of one frame-loop job, in ticks.
struct TaskRec {
    int64_t interval = 0;
    int64_t start = 0;
    int64_t next = 0;
};

// One nasty kind of NAST 1: its score, size, frame count and frame shape ids (entry 0 is 0).
struct NastRec {
    int64_t score = 0;
    int64_t size = 0;
    int64_t numFrames = 0;
    std::array<int64_t, 7> frames{};
};

// The GLOB resource, read word by word on demand.
struct GlobRec {
    Bytes d;
};

// The game's rectangles are written top, left, bottom, right, as the records store them; this
// builds one in that order (the Rect constructor takes left, top, right, bottom).
inline Rect tlbr(int64_t top, int64_t left, int64_t bottom, int64_t right) {
    return Rect(left, top, right, bottom);
}

// The game writes its positions vertical first; this builds one in that order (the Point
// constructor takes h, v).
constexpr Point vh(int64_t v, int64_t h) { return Point(h, v); }

// ---------------------------------------------------------------------------------------------
// Game
// ---------------------------------------------------------------------------------------------

class Game : public std::enable_shared_from_this<Game> {
public:
    // Fixed table sizes; slot 0 of every table is never used.
    static constexpr int64_t kShots = 6;
    static constexpr int64_t kItems = 101;
    static constexpr int64_t kDeadly = 6;
    static constexpr int64_t kNasties = 31;
    static constexpr int64_t kSparks = 9;
    static constexpr int64_t kBullets = 51;
    static constexpr int64_t kBurst = 17;
    static constexpr int64_t kShapes = 101;

    // -----------------------------------------------------------------------------------------
    // 2. Construction and start-up (GameInit.cpp)
    // -----------------------------------------------------------------------------------------

    // Builds the game with its initial state on a toolbox, and hands the toolbox's resource
    // manager to the sound kit. Nothing is drawn or read until `run` calls `initGame`.
    explicit Game(std::shared_ptr<Toolbox> toolbox);

    void initGame();
    void setupScreen();
    void portDefaults();
    void makeGameOverBits();
    void setupColors();
    void loadShapes();
    void initBurstTable();
    void loadResources();
    std::vector<TaskRec> tasks(int64_t id);
    void initTasks();
    bool taskDue(TaskKind kind);
    void resetObjects();
    void clearNasties();
    void clearBullets();
    void resetShip();
    std::vector<uint8_t> getString(int64_t id);
    void setGamePort();
    void setScorePort();

    // Shared services of every part of the game.
    // The current tick; counts one call on the lockstep clock first when one is attached.
    int64_t tick();
    // The short timed pauses of the 68020 timing (wipe frames, bonus count, death animation):
    // only when gIs020, never under a lockstep clock; gTimerDone is false while it runs.
    void pauseMillis(int64_t millis);
    // The signed 16-bit GLOB word at a byte offset (0 when the record is too short).
    int64_t glob(int64_t offset) const;
    // The signed 32-bit GLOB value at a byte offset.
    int64_t globLong(int64_t offset) const;
    // The colour the MscC entry n selects: gColors[gMscC[n] & 15], black when MscC is too short.
    RGBColor mscColor(int64_t n) const;
    // In colour play sets the current port's foreground colour to MscC entry n; else nothing.
    void mscFore(int64_t n);
    // In colour play sets the foreground colour to black; else nothing.
    void foreBlack();
    // One draw of the toolbox random number, and its bounded form (|R| x n) >> 15 in 0...n-1.
    int64_t random();
    int64_t scaledRandom(int64_t n);
    // The current port.
    GrafPort& port();
    QuickDraw& qd();
    // A resource the game cannot start without, at least `minLength` bytes long.
    std::shared_ptr<Resource> requiredResource(const std::string& type, int64_t id, size_t minLength);

    // -----------------------------------------------------------------------------------------
    // 3. Main loop, attract sequence and keyboard (GameAttract.cpp)
    // -----------------------------------------------------------------------------------------

    // The game's whole life on the game thread; ends with the host's quit (never returns on a
    // real host).
    void run();
    void newGame();
    void playerReady();
    void showInstructions();
    void drawTitle();
    void drawInstructionFrame();
    void drawHallOfFame();
    void drawTodayScores();
    void drawAllTimeScores();
    void drawScoreTable(ScoreTable& table, int64_t rows, int64_t top, RGBColor color);
    bool attractContinues();
    bool attractInterrupted();
    void pollEvents();
    void drawMessage(int64_t id);
    void drawCentered(const std::string& text, int64_t v);
    void eraseText(int64_t width, bool white);
    void drawNumRight(int64_t value, int64_t width, bool white);
    void showDemoBanner();
    void demoControl();
    void cleanUp();
    bool handleKey(bool inGame);
    void volumeKey(uint8_t c);
    void pause(bool inGame);
    void clearScoresKey();
    void togglePlayers();
    // Advances the toolbox random seed by one step; the attract waits do it on every poll, so
    // the seed a game starts from depends on how long the player took.
    void stirSeed();

    // -----------------------------------------------------------------------------------------
    // 4. Wave play (GameWave.cpp)
    // -----------------------------------------------------------------------------------------

    void playGame();
    void startWave(bool first);
    void loadWave();
    void placeItems();
    void setDeadlyRects();
    void playWave();
    void moveShip();
    void fireShot();
    void moveAllShots();
    void checkItems();
    void gotZodivor();
    void checkGateExit();
    void moveGate();
    void checkDeadly();
    void updateClock();
    void checkNastyHit();
    void showWave();
    void checkResume();
    void resetScreen();
    // Draws the gate with its opening at column x on the ship's row: the bar (shape 6) only
    // while crystals are left, and the two posts (7 and 8) either side. In monochrome a second
    // drawing at the same place takes it away again.
    void drawGate(int64_t x);
    // Draws the two side portals (shapes 9 and 10) at the field's left and right edges.
    void drawPortals();

    // -----------------------------------------------------------------------------------------
    // 5. Scoring and the score bar (GameScore.cpp)
    // -----------------------------------------------------------------------------------------

    void addScore(int64_t points);
    void drawScoreBar();
    void showScore();
    void showOtherScore();
    void drawTime(int64_t ticks);
    // Clears the life icons' box of the score bar and draws min(gLives - 1, 4) ship icons.
    // Draws in the score port and leaves the game port current.
    void drawLives();
    // Clears the bomb icons' box of the score bar and draws min(gBombs, 4) bomb icons.
    // Draws in the score port and leaves the game port current.
    void drawBombs();
    // Fills `r` in the current port with black: gPat2 in colour play, the black pattern in
    // monochrome (the score bar's and the field's background).
    void fillBlack(const Rect& r);
    void addPopup(int64_t v, int64_t h, int64_t code);
    void drawPopup(int64_t code, int64_t v, int64_t h);
    void erasePopup(int64_t code, int64_t v, int64_t h);
    void collectBonus(int64_t i);
    void bonusLost(int64_t i);
    void waveCompleted();

    // -----------------------------------------------------------------------------------------
    // 6. Death, game over and high scores (GameDeath.cpp)
    // -----------------------------------------------------------------------------------------

    void shipDies();
    void deathAnimation();
    void gameOver();
    void swapPlayers();
    void checkHighScores();
    int64_t findRank(ScoreTable& table, int64_t count);
    void enterName(ScoreTable& table, int64_t rank);
    // Zeroes today's scores when the stored date lies on an earlier day (the day turning at
    // 05:00 local time) and stores the new date; run once by loadResources.
    void dailyReset();
    int64_t getDateTime();
    static std::array<int64_t, 3> secs2Date(int64_t seconds);

    // -----------------------------------------------------------------------------------------
    // 7. Nasty spawning and start rules (GameNasties.cpp)
    // -----------------------------------------------------------------------------------------

    void spawnNasties();
    void start0(int64_t i);
    void start1(int64_t i);
    void start2(int64_t i);
    void start3(int64_t i);
    void start4(int64_t i);
    void start5(int64_t i);
    void start6(int64_t i);
    void start7(int64_t i);
    void start8(int64_t i);
    void start9(int64_t i);
    void start10(int64_t i);
    void start12(int64_t i);
    void start16(int64_t i);
    // Runs the start rule of the nasty's kind (kinds without one keep their velocity).
    void startKind(int64_t i);
    void swerve3(int64_t i);
    void swerve5(int64_t i);
    void swerve10(int64_t i);
    int64_t nastFrame(int64_t kind, int64_t frame);
    // The bounds of shape `id`; the zero rectangle for an id outside the table or an absent shape.
    Rect shapeBoundsOrZero(int64_t id) const;
    // Shared steps of the start rules: the swerving kinds' turns and speed (dh from
    // scaledRandom(span) - speed), and the aim of kinds 4, 7 and 8 along (dx, dy) at
    // gain / (distance / 2), standing still when the distance is 0 or 1.
    void startSwerver(int64_t i, int64_t span, int64_t speed);
    void aimNasty(int64_t i, int64_t dx, int64_t dy, int64_t gain);

    // -----------------------------------------------------------------------------------------
    // 8. Nasty movement, weapons and kills (GameNastyMoves.cpp)
    // -----------------------------------------------------------------------------------------

    void moveNasties();
    void bounceNasty(int64_t i);
    void fire1(int64_t i);
    void fire2(int64_t i);
    void fire6(int64_t i);
    void fire8(int64_t i);
    void layMine(int64_t i);
    void startLaser(int64_t i);
    void growLaser(int64_t i);
    void drawLaser(int64_t len, const Rect& r, bool horiz);
    void eraseLaser(int64_t len, const Rect& r, bool horiz);
    // Moves the nasties' bullets; runs shipDies when one meets the ship.
    void moveAllBullets();
    // Moves bullets 1...count against the given ship box; true as soon as one meets the ship.
    bool moveBullets(const Rect& ship, int64_t count, int64_t playBottom, int64_t bounceSound,
                     const std::function<void(int64_t, Point)>& draw,
                     const std::function<void(int64_t, Point)>& erase,
                     const std::function<void(int64_t)>& sound);
    int64_t findNastyHit(const Rect& q, int64_t count);
    void killNasty(int64_t i);
    void hitKind12(int64_t i);
    void hitKind9(int64_t i);
    void hitKind5(int64_t i);
    void addExplosion(Point p);
    void animateSparks();
    // The gNAST record of a kind; an empty record (no frames, no score) for a kind the table
    // does not hold.
    const NastRec& nastRec(int64_t kind) const;
    // The shared steps of fire1, fire6 and fire8: fire when random() >= threshold, at a speed
    // drawn from scaledRandom(span) on each axis, towards the ship's quadrant.
    void aimedFire(int64_t i, int64_t threshold, int64_t span, int64_t shape);
    // Puts a bullet of `shape` into the first free slot, 6 pixels into nasty i's box; nothing
    // (no sound either) when the table is full.
    void fireBullet(int64_t i, int64_t shape, int64_t dh, int64_t dv);
    // The two lines of a laser with the current pen: out of both sides of the box, len - 8 long.
    void laserLines(int64_t len, const Rect& r, bool horiz);

    // -----------------------------------------------------------------------------------------
    // 9. Smart bomb, burst, flash and wipe (GameEffects.cpp)
    // -----------------------------------------------------------------------------------------

    void smartBomb();
    void updateSmartBomb();
    void flashPlayfield();
    void moveBurst();
    void hitKind10(int64_t top, int64_t left);
    void wipeScreen();

    // -----------------------------------------------------------------------------------------
    // 10. Sounds (GameSound.cpp)
    // -----------------------------------------------------------------------------------------

    void playSound(int64_t id);
    void playTone(int64_t value, int64_t duration, bool async);
    void stopSounds();
    void initSound();

    // -----------------------------------------------------------------------------------------
    // 11. Shapes and colour (GameShapes.cpp)
    // -----------------------------------------------------------------------------------------

    void drawShape(int64_t id, Point at);
    void eraseShape(int64_t id, Point at);
    void drawShapeRGB(int64_t id, Point at, RGBColor rgb);
    void drawItem(int64_t kind, const Rect& r);
    // Draws one item of the table as the crystal colour cycle shows it: in colour play crystals
    // (4) and laid mines (20) in the cycle's current colour, everything else as drawItem draws
    // it; nothing for a collected item.
    void drawCycledItem(const ItemRec& item);
    // Draws every live item (used after the field was cleared in colour).
    void drawItems();
    // Draws every live item again after a death, so the field shows what is left of the wave.
    void redrawItems();
    void cycleZodivors();
    RGBColor hslToRGB(int64_t h, int64_t s, int64_t l) const;
    std::optional<std::vector<uint8_t>> getPict(int64_t id);

    // -----------------------------------------------------------------------------------------
    // 12. State snapshot (GameLockstepState.cpp)
    // -----------------------------------------------------------------------------------------

    // The whole state of the game as the lockstep recording writes it at every tick: keys
    // sorted, 16-bit and 32-bit views where the recording format asks for them.
    nlohmann::json lockstepState() const;
    // The same state appended to `out` as compact JSON text: what the recording writes.
    void appendLockstepState(std::string& out) const;

    // -----------------------------------------------------------------------------------------
    // 13. The fields
    // -----------------------------------------------------------------------------------------

    // Toolbox and ports.
    std::shared_ptr<Toolbox> tb;
    std::shared_ptr<GrafPort> gBorderPort, gGamePort, gScorePort;
    std::shared_ptr<GrafPort> gCBorderPort, gCGamePort, gCScorePort;
    Rect gPlayRect;
    Rect gScreenRect;

    // Flags.
    bool gFirstLife = false;
    bool gColor = false;
    bool gEarlyWave = false;
    bool gDemoHasTarget = false;
    bool gSilentDemo = false;
    bool gDemo = false;
    bool gInAttract = false;
    bool gTimerDone = false;
    bool gTurbo = false;
    bool gIs020 = false;
    bool gPaused = false;
    bool gPlayer = false;
    bool gTwoPlayer = false;
    bool gSampled = false;
    bool gReturnKey = false;
    bool gInWave = false;
    bool gStartGame = false;
    bool gWaveDone = false;
    bool gAbort = false;
    bool gSoundOn = false;
    bool gQuit = false;

    // The last event fetched.
    Toolbox::EventRecord gEvent;

    // Tick counters and ship motion.
    int64_t gCycleTick = 0;
    int64_t gZodivorTick = 0;
    int64_t gDemoTick = 0;
    int64_t gLastInput = 0;
    int64_t gDemoStart = 0;
    int64_t gMouseDiv = 0;
    int64_t gMaxSpeed = 0;
    int64_t gParTime = 0;
    int64_t gNextLife = 0;
    int64_t gWaveStart = 0;
    int64_t gClockTick = 0;
    int64_t gScore = 0;

    // The ship: its 16 x 16 box, and position and velocity in 16.16 fixed point.
    Rect gShip;
    int64_t gShipV = 0;
    int64_t gShipH = 0;
    int64_t gShipDV = 0;
    int64_t gShipDH = 0;

    // Shapes.
    std::array<std::shared_ptr<BitMap>, kShapes> gShapes{};
    std::array<RGBColor, kShapes> gShapeColors;
    std::shared_ptr<BitMap> gGameOverBits;

    // Per-player saved values; entry gPlayer holds the waiting player's.
    std::array<int64_t, 2> gSavedClock{};
    std::array<int64_t, 2> gSavedPar{};
    std::array<int64_t, 2> gSavedNextLife{};
    std::array<int64_t, 2> gSavedElapsed{};
    std::array<int64_t, 2> gScores{};
    std::array<int64_t, 2> gSavedNumItems{};
    std::array<int64_t, 2> gSavedZodivors{};
    std::array<int64_t, 2> gSavedBombs{};
    std::array<int64_t, 2> gSavedWave{};
    std::array<int64_t, 2> gSavedLives{};
    std::array<std::array<ItemRec, kItems>, 2> gSavedItems{};
    std::array<WaveRec, 2> gSavedWaveRec{};

    // Counters and settings.
    int64_t gHue = 0;
    int64_t gCycleIndex = 0;
    int64_t gPenMode = 0;
    int64_t gTextMode = 0;
    int64_t gMosEisley = 0;
    int64_t gSavedVolume = 0;
    int64_t gSndVolMode = 0;
    int64_t gBarX = 0;
    int64_t gAppRes = 0;
    int64_t gNumWaves = 0;
    int64_t gGateX = 0;
    int64_t gBombFlash = 0;
    int64_t gBurstTime = 0;
    int64_t gTodayRank = 0;
    int64_t gAllTimeRank = 0;
    int64_t gNumItems = 0;
    int64_t gNum12 = 0;
    int64_t gNum9 = 0;
    int64_t gZodivors = 0;
    int64_t gShipRow = 0;
    int64_t gBombs = 0;
    int64_t gWave = 0;
    int64_t gLives = 0;
    int64_t gPlayBottom = 0;

    // Object tables.
    std::array<ShotRec, kShots> gShots{};
    std::array<ItemRec, kItems> gItems{};
    std::array<Rect, kDeadly> gDeadly{};
    std::array<NastyRec, kNasties> gNasties{};
    std::array<SparkRec, kSparks> gSparks{};
    std::array<BulletRec, kBullets> gBullets{};
    std::array<Point, kBurst> gBurstDir{};
    std::array<Point, kBurst> gBurst{};
    std::array<int64_t, 12> gExtraTable{};

    // Resource-derived state.
    std::vector<NastRec> gNAST;
    WaveRec gWaveRec;
    std::optional<GlobRec> gGLOB;
    std::optional<ScoreTable> gAllTimeH;
    std::optional<ScoreTable> gTodayH;
    std::shared_ptr<Resource> gDATEH;
    std::vector<TaskRec> gTasks = std::vector<TaskRec>(kTaskCount);
    std::vector<TaskRec> gTask1H;
    std::vector<TaskRec> gTask2H;
    std::vector<int64_t> gMscC;

    // Colour.
    Point gDemoTarget;
    std::shared_ptr<PixPat> gPat1, gPat2, gPat3, gPat4;
    RGBColor gZodivorRGB;
    std::array<ColorSpec, 16> gSavedColors{};
    std::array<ColorSpec, 16> gColors{};

    // Seconds since 1 January 1904 that replace the real clock in the daily reset of today's
    // table; set by the script replay and the bot so their runs do not depend on the date.
    std::optional<int64_t> dateOverride;

    // Slot bounds for tables sized by the wave's data: the wave's counts clamped to the tables,
    // so custom wave data can never index past them.
    int64_t maxNastySlot() const;
    int64_t maxBulletSlot() const;
    int64_t maxItemSlot() const;
};
