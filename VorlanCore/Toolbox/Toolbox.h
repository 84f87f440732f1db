#pragma once
// Toolbox: the game's only handle on the outside world, this project's small version of the
// classic desktop toolbox the game is written against. It keeps the tick clock, the
// pseudo-random generator, the event record, the relative mouse, the sound volume and the audio
// render entry, and owns the services the game draws and plays through (screen, QuickDraw,
// resources, the two sound engines). Platform work goes through the MacHost; when a
// LockstepClock is attached, time and input come from the clock instead, so that a run repeats
// exactly.
//
// Contents: constants, construction, time (currentTick, tickCount, delay, delayUnannounced,
// waitMillis), random, events (getNextEvent, flushEvents), mouse (getMouseDelta, centerMouse,
// moveRawMouse), sound (soundVolume, renderAudio), pausing while the player is away, lockstep
// bookkeeping, fields.
//
// Threads: everything but renderAudio and the away-pause calls runs on the game thread;
// renderAudio runs on the audio thread and touches only the host's volume and the two sound
// engines, which lock themselves. requestAwayPause and isPaused are the desktop's, on its main
// thread, and touch atomics only. The Toolbox has no lock of its own.

#include <atomic>
#include <cstdint>
#include <memory>

#include "Draw/Graphics.h"
#include "Toolbox/MacHost.h"

class LockstepClock;
class QuickDraw;
class ResourceManager;
class Screen;
class SoundKit;
class SquareWaveSynth;

class Toolbox : public std::enable_shared_from_this<Toolbox> {
    struct Private {
        explicit Private() = default;
    };

public:
    // Event codes, for EventRecord::what and as event masks.
    static constexpr int64_t everyEvent = -1;
    static constexpr int64_t nullEvent = 0;
    static constexpr int64_t mouseDown = 1;
    static constexpr int64_t keyDown = 3;
    static constexpr int64_t autoKey = 5;
    static constexpr int64_t diskEvt = 7;
    static constexpr int64_t app4Evt = 15;
    // Modifier bits. btnState set means the mouse button is up.
    static constexpr int64_t btnState = 128;
    static constexpr int64_t cmdKey = 256;
    static constexpr int64_t shiftKey = 512;
    static constexpr int64_t alphaLock = 1024;
    static constexpr int64_t optionKey = 2048;
    static constexpr int64_t controlKey = 4096;
    // Ticks per second.
    static constexpr double tickRate = 60.15;

    // The raw mouse rests at the screen's centre, h 256, v 171.
    static constexpr int64_t centerH = 256;
    static constexpr int64_t centerV = 171;

    // What getNextEvent fills in.
    struct EventRecord {
        int64_t what = 0;       // nullEvent, mouseDown, keyDown or autoKey
        int64_t message = 0;    // key events: (key code << 8) | character; else 0
        int64_t when = 0;       // the tick of the call
        Point where;            // the raw mouse at the call
        int64_t modifiers = 0;  // modifier bits; btnState set while the button is up
    };

    // Builds a Toolbox on `host` with a colour (true) or black-and-white screen, and installs the
    // resource manager's save action, which hands changed resources to the host.
    static std::shared_ptr<Toolbox> create(std::shared_ptr<MacHost> host, bool color);
    Toolbox(Private, std::shared_ptr<MacHost> host, bool color);
    Toolbox(const Toolbox&) = delete;
    Toolbox& operator=(const Toolbox&) = delete;
    ~Toolbox();

    // ---- Time --------------------------------------------------------------------------------

    // The current tick, counting nothing: the lockstep clock's tick, or the ticks of 1/60.15 s
    // since construction on the host's clock.
    int64_t currentTick() const;
    // The tick as the game reads it: under a lockstep clock the read itself is a counted call.
    int64_t tickCount();
    // Waits until `ticks` more ticks have passed (sleeping 2 ms at a time); 0 or less returns at
    // once. Under a lockstep clock the ticks are added to the clock, the new tick is announced
    // at once (due mouse moves, onTick, stop) and no time is spent.
    void delay(int64_t ticks);
    // The game's own timed waits (the bonus count, the death and game-over sequences): waits
    // until `ticks` (0 or more) more ticks have passed, sleeping `step` seconds at a time. Under
    // a lockstep clock the ticks are added to the clock WITHOUT announcing the new tick: the
    // game's next counted call announces it. That is not the same as delay: announcing here
    // would apply the due mouse moves and write the recording's line for the new tick before
    // that call instead of at it, so the recorded bytes of every replay depend on the choice.
    void delayUnannounced(int64_t ticks, double step);
    // Sleeps `ms` milliseconds of wall time (negative counts as 0); nothing under a lockstep clock.
    void waitMillis(int64_t ms);

    // ---- Random numbers ----------------------------------------------------------------------

    // The classic generator: randSeed = randSeed x 16807 mod 2147483647, the result its low 16
    // bits as a signed value, -32768 given as 0. So -32767 ... 32767.
    int64_t random();

    // ---- Events ------------------------------------------------------------------------------

    // Fills `event` with the next input, or a null event (after letting the host idle); true for
    // a real event. The mask is accepted for the classic call's sake and ignored.
    bool getNextEvent(int64_t mask, EventRecord& event);
    // Drops pending input. Under a lockstep clock only due clicks and keys go; moves stay.
    void flushEvents();

    // ---- Mouse -------------------------------------------------------------------------------

    // Takes the host's mouse motion into the raw mouse (under a lockstep clock the clock moves
    // it instead) and returns the raw mouse's offset from the centre: h -256 ... 255,
    // v -171 ... 170. A gamepad's stick that has moved first puts the raw mouse where its
    // deflection says: stickReach pixels from the centre at full deflection.
    Point getMouseDelta();
    // Discards the host's pending motion and puts the raw mouse back at the centre.
    void centerMouse();
    // Moves the raw mouse by (dh, dv), stopping at the screen's edges. Used by getMouseDelta and
    // by the lockstep clock's "move" events.
    void moveRawMouse(int64_t dh, int64_t dv);

    // ---- Sound -------------------------------------------------------------------------------

    // The host's volume, 0 to 7. Writing clamps to that range.
    int64_t soundVolume();
    void setSoundVolume(int64_t volume);
    // Fills `count` mono samples at `sampleRate` Hz: the mixer writes them and the synthesiser
    // adds to them, both at gain volume / 7. Called on the audio thread.
    void renderAudio(float* buffer, int64_t count, double sampleRate);

    // ---- Pausing while the player is away ----------------------------------------------------
    //
    // When the player turns away from a game in play (the window loses the focus or is
    // minimised, the mouse is let go, a menu or a dialog opens, the gamepad is unplugged), the
    // desktop asks for the game's own pause, the one Tab gives. The main thread never touches the
    // game's state: it leaves a request here, and the game takes it at a safe point of its wave
    // loop. The game says where a request may be kept (setAwayPausable) and when its pause is
    // on (setPaused), so that a request outside a wave is dropped at once and the desktop can
    // show the pause. Nothing here counts a call or reads the clock: a replay, whose host never
    // asks, runs exactly as without it.

    // Main thread: asks for a pause. Kept, and true, only while the game is in a wave that may
    // pause; otherwise dropped, and false.
    bool requestAwayPause();
    // Game thread: whether a pause was asked for since the last call; takes the request.
    bool takeAwayPause();
    // Game thread: the wave loop opens (true) and closes (false) the window in which a request
    // is kept; closing it drops a request not yet taken.
    void setAwayPausable(bool pausable);
    // Game thread: the game's own pause begins (true) or ends (false).
    void setPaused(bool paused);
    // Any thread: whether the game's own pause is on.
    bool isPaused() const { return paused_.load(); }

    // ---- Lockstep bookkeeping -----------------------------------------------------------------

    // Counts one call on the lockstep clock and announces the tick if it is new. Every call the
    // game makes that reads the time or the input (tickCount, getNextEvent) is counted.
    void countCall(LockstepClock& clock);
    // The clock's per-tick steps (see LockstepClock::enterNewTick): the due moves go to rawMouse.
    void announceTick(LockstepClock& clock);

    // ---- Fields ------------------------------------------------------------------------------
    // Declared in the order they are built. The service objects are fixed for life.

    const std::shared_ptr<ResourceManager> resources;  // holds the embedded application image
    const std::shared_ptr<SoundKit> soundKit;          // a new, uninstalled mixer
    const std::shared_ptr<SquareWaveSynth> synth;      // a new, silent synthesiser
    // Read by the game's sound code on the game thread, set by the desktop's menu on the main
    // thread: atomic, so the game always sees a whole, current value.
    std::atomic<bool> replaceThruSound{true};
    bool is68020 = true;                      // copied by the game into its processor flag
    std::shared_ptr<LockstepClock> lockstep;  // null: wall time and host input
    int64_t randSeed = 1;              // state of random(); the game also reads and writes it
    Point rawMouse{centerH, centerV};  // absolute mouse on the 512 x 342 screen
    // The raw mouse's offset from the centre at a stick's full deflection; the game sets it to
    // the offset at which its ship reaches top speed. Game thread only.
    int64_t stickReach = 90;
    const std::shared_ptr<MacHost> host;
    const std::shared_ptr<Screen> screen;
    const std::shared_ptr<QuickDraw> qd;
    const double start;  // host.now() at construction: the origin of wall ticks

private:
    std::atomic<bool> awayPausable_{false};
    std::atomic<bool> awayRequested_{false};
    std::atomic<bool> paused_{false};
};
