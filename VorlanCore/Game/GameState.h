#pragma once
// GameState: everything the game remembers, as plain data. The records (shots, items, nasties,
// sparks, bullets, waves, tasks, nasty kinds, globals) and one struct of the game's fields,
// each with what it holds and in which unit. The rules that change it are GameRules
// (Game/GameRules.h); the rest of the program reads it through Game::state().
//
// The fields keep their g-prefixed names: the lockstep recording writes them under those names
// (Game/GameLockstepState.cpp), and recorded files, the bot and the tests rely on them.
//
// Units: ticks are 1/60.15 s on the toolbox's clock; positions are pixels in game-port
// coordinates (the play field, below the 21-row score bar) unless a field says otherwise;
// 16.16 values are fixed point (65536 = one pixel). Tables are fixed-size arrays whose slot 0 is
// never used; a free slot is marked with -2 in its first field.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Bytes.h"
#include "Draw/Graphics.h"
#include "Game/ScoreTable.h"
#include "Resources/Resource.h"
#include "Toolbox/Toolbox.h"

// ---------------------------------------------------------------------------------------------
// Records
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

// An item on the field. Its kind is the shape it is drawn with (ShapeId::crystal, mine, laidMine,
// bombPickup), or from kFirstBonusKind up a bonus worth `kind` points, drawn as that number.
// Collected when r.top is -2.
inline constexpr int64_t kFirstBonusKind = 100;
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

// An explosion step or a score pop-up; free when shape is -2. `shape` is the explosion's step,
// kFirstExplosionStep to kLastExplosionStep (drawn as shapes 12, 13, 14, 13, 12), or from
// kFirstPopupCode up a pop-up's value in hundreds of points; kLostPopupCode shows "Lost !".
inline constexpr int64_t kFirstExplosionStep = 12;
inline constexpr int64_t kLastExplosionStep = 16;
inline constexpr int64_t kFirstPopupCode = 17;
inline constexpr int64_t kLostPopupCode = 49;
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
// The game's fields
// ---------------------------------------------------------------------------------------------

struct GameState {
    // Table sizes; slot 0 of every table is never used.
    static constexpr int64_t kShots = 6;     // player's shots 1-5
    static constexpr int64_t kItems = 101;   // items 1-100
    static constexpr int64_t kDeadly = 6;    // deadly rectangles 1-5
    static constexpr int64_t kNasties = 31;  // nasties 1-30
    static constexpr int64_t kSparks = 9;    // sparks and pop-ups 1-8
    static constexpr int64_t kBullets = 51;  // nasties' bullets 1-50
    static constexpr int64_t kBurst = 17;    // shrapnel fragments 1-16
    static constexpr int64_t kShapes = 101;  // shape ids 1-100

    // ---- Ports -------------------------------------------------------------------------------
    // Monochrome ports (used while gColor is false); the border port is never drawn through.
    std::shared_ptr<GrafPort> gBorderPort, gGamePort, gScorePort;
    // Colour ports (used while gColor is true); the border port is never drawn through.
    std::shared_ptr<GrafPort> gCBorderPort, gCGamePort, gCScorePort;
    Rect gPlayRect;    // the play field in game-port coordinates: (0, 0, gPlayBottom, 512)
    Rect gScreenRect;  // the whole screen: (0, 0, 342, 512)

    // ---- Flags -------------------------------------------------------------------------------
    bool gFirstLife = false;  // a game has just begun: player 2's first "ready" screen may show
    bool gColor = false;      // the screen has colour (depth 2 or more): colour ports and drawing
    bool gEarlyWave = false;  // the wave's early part, when the bonus carrier may still appear
    bool gDemoHasTarget = false;  // the demo pilot has a point to fly to
    bool gSilentDemo = false;     // a demo started by the attract sequence: no sound
    bool gDemo = false;           // the game being played is a demo
    bool gInAttract = false;      // the attract sequence (title, pages, hall of fame) is showing
    bool gTimerDone = false;      // false while one of the short millisecond pauses runs
    bool gTurbo = false;          // the game uses the fast task timing (Option held at its start)
    bool gIs020 = false;          // the faster machine's timing (copied from Toolbox::is68020)
    bool gPaused = false;         // the game is paused (Tab)
    bool gPlayer = false;         // whose turn: false player 1, true player 2
    bool gTwoPlayer = false;      // the next or current game is for two players
    bool gSampled = false;        // sounds play as samples on the mixer, not as tone sequences
    bool gReturnKey = false;      // Return was pressed in the attract sequence
    bool gInWave = false;         // a wave is in play (from its reset to its end or the game's)
    bool gStartGame = false;      // a click in the attract sequence asked for a game
    bool gWaveDone = false;       // the wave has ended (gate passed, game over or abandoned)
    bool gAbort = false;          // stop the current game or attract cycle
    bool gSoundOn = false;        // sound is on (the 0 key turns it off)
    bool gQuit = false;           // leave the program

    // The last event fetched by getNextEvent.
    Toolbox::EventRecord gEvent;

    // ---- Tick counters, speeds and score ----------------------------------------------------
    int64_t gCycleTick = 0;    // tick of the crystal colour cycle's last step
    int64_t gZodivorTick = 0;  // tick of the last ship placement or crystal pick-up
    int64_t gDemoTick = 0;     // tick at which the demo pilot next picks a new target
    int64_t gLastInput = 0;    // tick of the last input seen in the attract sequence
    int64_t gDemoStart = 0;    // tick at which the running demo began
    int64_t gMouseDiv = 0;     // mouse offset divisor: ship speed = offset / this, pixels a move
    int64_t gMaxSpeed = 0;     // ship speed limit, 16.16 pixels a move
    int64_t gParTime = 0;      // the wave's par time, ticks; a faster wave earns a time bonus
    int64_t gNextLife = 0;     // score at which the next extra life is given, points
    int64_t gWaveStart = 0;    // tick at which the wave started (moved on by pauses)
    int64_t gClockTick = 0;    // tick of the score bar clock's last update
    int64_t gScore = 0;        // the playing player's score, points

    // ---- The ship ----------------------------------------------------------------------------
    Rect gShip;           // the ship's 16 x 16 box
    int64_t gShipV = 0;   // position of the box's top, 16.16 (held as a signed 32-bit value)
    int64_t gShipH = 0;   // position of the box's left edge, 16.16 (signed 32-bit)
    int64_t gShipDV = 0;  // vertical velocity, 16.16 pixels a move
    int64_t gShipDH = 0;  // horizontal velocity, 16.16 pixels a move

    // ---- Shapes ------------------------------------------------------------------------------
    std::array<std::shared_ptr<BitMap>, kShapes> gShapes{};  // by shape id; null when absent
    std::array<RGBColor, kShapes> gShapeColors;              // by shape id: its colour (ShCl)
    std::shared_ptr<BitMap> gGameOverBits;                   // "GAME OVER" drawn once, 180 x 40

    // ---- Per-player saved values: entry gPlayer (0 or 1) holds the waiting player's ----------
    std::array<int64_t, 2> gSavedClock{};                      // gClockTick at the swap
    std::array<int64_t, 2> gSavedPar{};                        // par time, ticks
    std::array<int64_t, 2> gSavedNextLife{};                   // score of the next extra life
    std::array<int64_t, 2> gSavedElapsed{};                    // ticks of the wave already played
    std::array<int64_t, 2> gScores{};                          // score, points
    std::array<int64_t, 2> gSavedNumItems{};                   // live item slots
    std::array<int64_t, 2> gSavedZodivors{};                   // crystals still to collect
    std::array<int64_t, 2> gSavedBombs{};                      // smart bombs left
    std::array<int64_t, 2> gSavedWave{};                       // wave number
    std::array<int64_t, 2> gSavedLives{};                      // lives left
    std::array<std::array<ItemRec, kItems>, 2> gSavedItems{};  // the items on the field
    std::array<WaveRec, 2> gSavedWaveRec{};                    // the wave's parameters

    // ---- Counters and settings --------------------------------------------------------------
    int64_t gHue = 0;          // hue of the crystal colour cycle, 0-65535 (16-bit)
    int64_t gCycleIndex = 0;   // the item slot the colour cycle repaints next
    int64_t gPenMode = 0;      // transfer mode for game objects: 8 colour, 10 monochrome
    int64_t gTextMode = 0;     // transfer mode for text: 1 colour, 2 monochrome
    int64_t gMosEisley = 0;    // font number of the display font ("GAME OVER")
    int64_t gSavedVolume = 0;  // the host volume at start, put back on exit (0-7)
    int64_t gSndVolMode = 0;   // the mixer's channel mode for play: 4, or 2 after the 9 key
    int64_t gBarX = 0;         // left edge of the score bar's text: 57 for one player, 0 for two
    int64_t gAppRes = 0;       // kept for the recording; no behaviour
    int64_t gNumWaves = 0;     // number of wave records (WPRM) in the resources
    int64_t gGateX = 0;        // left edge of the gate's opening, pixels
    int64_t gBombFlash = 0;    // smart-bomb flash countdown, steps
    int64_t gBurstTime = 0;    // travel left to the shrapnel burst, steps
    int64_t gTodayRank = 0;    // rank reached in today's table by the last game, 0 for none
    int64_t gAllTimeRank = 0;  // rank reached in the all-time table, 0 for none
    int64_t gNumItems = 0;     // live item slots of the wave (1 ... gNumItems)
    int64_t gNum12 = 0;        // armoured nasties (kind 12) alive
    int64_t gNum9 = 0;         // splitters (kind 9) alive
    int64_t gZodivors = 0;     // crystals still to collect before the gate opens
    int64_t gShipRow = 0;      // top row of the gate strip: 312
    int64_t gBombs = 0;        // smart bombs left
    int64_t gWave = 0;         // the wave number, from 1
    int64_t gLives = 0;        // lives left, counting the one in play
    int64_t gPlayBottom = 0;   // height of the play field: 321

    // ---- Object tables ----------------------------------------------------------------------
    std::array<ShotRec, kShots> gShots{};        // the player's shots; free when pos.v is -2
    std::array<ItemRec, kItems> gItems{};        // items on the field; collected when r.top is -2
    std::array<Rect, kDeadly> gDeadly{};         // boxes that kill the ship: gate posts and bar
    std::array<NastyRec, kNasties> gNasties{};   // nasties; free when r.top is -2
    std::array<SparkRec, kSparks> gSparks{};     // explosions and pop-ups; free when shape is -2
    std::array<BulletRec, kBullets> gBullets{};  // nasties' bullets; free when r.top is -2
    std::array<Point, kBurst> gBurstDir{};       // the 16 burst directions, radius 21 pixels
    std::array<Point, kBurst> gBurst{};          // the burst's fragments, top-left points
    std::array<int64_t, 12> gExtraTable{};       // smart-bomb pick-ups placed, by a random draw

    // ---- Read from the resources ------------------------------------------------------------
    std::vector<NastRec> gNAST;           // the nasty kinds (NAST 1), by kind
    WaveRec gWaveRec;                     // the current wave's parameters (WPRM)
    std::optional<GlobRec> gGLOB;         // the game's constants (GLOB 1)
    std::optional<ScoreTable> gAllTimeH;  // the all-time high scores (HIGH 1)
    std::optional<ScoreTable> gTodayH;    // today's high scores (HIGH 2)
    std::shared_ptr<Resource> gDATEH;     // the day today's table belongs to (DATE 1)
    std::vector<TaskRec> gTasks = std::vector<TaskRec>(kTaskCount);  // the active task timing
    std::vector<TaskRec> gTask1H;                                    // normal task timing (TASK 1)
    std::vector<TaskRec> gTask2H;                                    // turbo task timing (TASK 2)
    std::vector<int64_t> gMscC;  // colour selections (MscC 1): gColors indexes

    // ---- Colour ------------------------------------------------------------------------------
    Point gDemoTarget;  // where the demo pilot flies to
    // Fill patterns, each one colour-table index: gPat1 a recoloured fill, gPat2 black,
    // gPat3 white, gPat4 the laser beams' colour.
    std::shared_ptr<PixPat> gPat1, gPat2, gPat3, gPat4;
    RGBColor gZodivorRGB;                      // the crystals' current colour in the cycle
    std::array<ColorSpec, 16> gSavedColors{};  // the screen's colour table at start, for exit
    std::array<ColorSpec, 16> gColors{};       // the game's colour table (CENT 0-15)

    // Seconds since 1 January 1904 that replace the real clock in the daily reset of today's
    // table; set by the script replay and the bot so their runs do not depend on the date.
    std::optional<int64_t> dateOverride;

    // Slot bounds for tables sized by the wave's data: the wave's counts clamped to the tables,
    // so custom wave data can never index past them.
    int64_t maxNastySlot() const;
    int64_t maxBulletSlot() const;
    int64_t maxItemSlot() const;
};
