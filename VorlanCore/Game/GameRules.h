#pragma once
// GameRules: every rule of play, as operations on the game's state (GameState, which it
// extends). This is the game's inside: Game (Game/Game.h) is the face the rest of the program
// uses, and holds one GameRules. The tests of single rules reach it through Game::rules().
//
// The operations are split over several source files by concern; each section below names its
// file:
//   1. Construction and start-up                              GameInit.cpp
//   2. Main loop, attract sequence and keyboard               GameAttract.cpp
//   3. Wave play                                              GameWave.cpp
//   4. Scoring and the score bar                              GameScore.cpp
//   5. Death, game over and high scores                       GameDeath.cpp
//   6. Nasty spawning and start rules                         GameNasties.cpp
//   7. Nasty movement, weapons and kills                      GameNastyMoves.cpp
//   8. Smart bomb, burst, flash and wipe                      GameEffects.cpp
//   9. Sounds                                                 GameSound.cpp
//  10. Shapes and colour                                      GameShapes.cpp
// The recording of the state is GameLockstepState.cpp.
//
// Threading: everything here runs on the game thread. Every read of the current tick goes
// through `tick()`, which counts a call on the lockstep clock when one is attached (so scripted
// runs stay deterministic); waits go through `Toolbox::delayUnannounced` and `pauseMillis`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/GameState.h"
#include "Toolbox/Toolbox.h"

class QuickDraw;

class GameRules : public GameState {
public:
    // -----------------------------------------------------------------------------------------
    // 1. Construction and start-up (GameInit.cpp)
    // -----------------------------------------------------------------------------------------

    // Builds the game with its initial state on a toolbox, and hands the toolbox's resource
    // manager to the sound kit. Nothing is drawn or read until `run` calls `initGame`.
    explicit GameRules(std::shared_ptr<Toolbox> toolbox);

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
    std::shared_ptr<Resource> requiredResource(const std::string& type, int64_t id,
                                               size_t minLength);

    // -----------------------------------------------------------------------------------------
    // 2. Main loop, attract sequence and keyboard (GameAttract.cpp)
    // -----------------------------------------------------------------------------------------

    // The game's whole life on the game thread; ends with the host's quit (never returns on a
    // real host). Game::run calls it.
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
    // 3. Wave play (GameWave.cpp)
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
    // 4. Scoring and the score bar (GameScore.cpp)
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
    // 5. Death, game over and high scores (GameDeath.cpp)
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
    // 6. Nasty spawning and start rules (GameNasties.cpp)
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
    // The entry steps of the splitter and the armoured nasty: the shrink countdown or the hit
    // points in turnH, and the count of the kind alive.
    void enterSplitter(int64_t i);
    void enterArmour(int64_t i);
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
    // 7. Nasty movement, weapons and kills (GameNastyMoves.cpp)
    // -----------------------------------------------------------------------------------------

    // One move of every live nasty, by its kind's row (Game/NastyKinds.h).
    void moveNasties();
    // The moves of their own of the lancer and the splitter; `drawnAt` as in NastyKindInfo.
    void moveLancer(int64_t i, Rect& drawnAt);
    void moveSplitter(int64_t i, Rect& drawnAt);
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
    // The shrapnel nasty's death: its burst from its box's top-left corner (hitKind10).
    void releaseBurst(int64_t i);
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
    // 8. Smart bomb, burst, flash and wipe (GameEffects.cpp)
    // -----------------------------------------------------------------------------------------

    void smartBomb();
    void updateSmartBomb();
    void flashPlayfield();
    void moveBurst();
    void hitKind10(int64_t top, int64_t left);
    void wipeScreen();

    // -----------------------------------------------------------------------------------------
    // 9. Sounds (GameSound.cpp)
    // -----------------------------------------------------------------------------------------

    void playSound(int64_t id);
    void playTone(int64_t value, int64_t duration, bool async);
    void stopSounds();
    void initSound();

    // -----------------------------------------------------------------------------------------
    // 10. Shapes and colour (GameShapes.cpp)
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

    // The toolbox: every service the game uses (screen, drawing, resources, sound, clock,
    // random numbers, input) goes through it.
    const std::shared_ptr<Toolbox> tb;
};
