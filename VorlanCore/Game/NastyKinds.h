#pragma once
// The nasty kinds as a table: one row per kind says how a nasty of that kind sets out, what it
// does on every move and how it takes a hit. Spawning (GameNasties.cpp), moving and killing
// (GameNastyMoves.cpp) read a kind's row instead of switching on the kind.
//
// Adding a kind: its NAST record and shapes under assets/ (the record's position is the kind),
// its chance column in every wave record, and its row here: a start rule (GameRules::startN)
// and whichever hooks it needs. The hooks are GameRules operations, so a new behaviour is a new
// operation named in the row.
//
// A standard move runs, in this order: the weapon, the swerve, one draw of random() that sets a
// new course (the start rule again) when it is at least `newCourseAt`, and the bounce off the
// field's walls. Random draws are part of the game's behaviour (a replay repeats only if every
// rule draws exactly as often, in exactly this order), so a row never reorders them.

#include <array>
#include <cstdint>

#include "Game/GameState.h"

class GameRules;

struct NastyKindInfo {
    // An operation on the nasty in slot `slot`.
    using Step = void (GameRules::*)(int64_t slot);
    // A move of its own; `drawnAt` is where the nasty's current frame is drawn, which the move
    // updates when it redraws the nasty itself.
    using Move = void (GameRules::*)(int64_t slot, Rect& drawnAt);

    Step start = nullptr;     // the course rule: sets dh and dv on entry and on a new course
    int64_t newCourseAt = 0;  // each move, random() >= this runs `start` again
    Step weapon = nullptr;    // first on each standard move: fires a bullet or lays a mine
    Step swerve = nullptr;    // second on each standard move: bends the course
    Move ownMove = nullptr;   // replaces the standard move (the lancer, the splitter)
    Step enter = nullptr;     // on entering the field, before it is placed (hit points, counts)
    Step hit = nullptr;       // a hit that need not kill; null: a hit kills at once
    Step killed = nullptr;    // more work when killed, after its explosion is added
    int64_t GameState::*alive = nullptr;  // the count of this kind alive, when it has a cap
    int64_t maxAlive = 0;                 // no new one enters while `alive` is at least this
    bool startsAtEntry = true;            // false: it enters standing still (the bonus carrier)
    bool needsEarlyWave = false;  // enters only in the wave's early part, with crystals left
    bool hasBeam = false;         // its laser beam (NastyRec::beam) also hits the ship
    bool carriesBonus = false;    // touching it pays a bonus; a shot loses the bonus
    bool twoForms = false;        // frames 1-3 are its normal form, 4-6 its shrunken form

    // A kind with neither a start rule nor a move of its own sits still: no draw, no bounce.
    bool sitsStill() const { return start == nullptr && ownMove == nullptr; }
};

// Kinds 0-16: a wave record has a chance for each.
inline constexpr int64_t kNastyKinds = 17;

// The row of `kind`; a kind outside the table gets the empty row (it sits still, a hit kills it).
const NastyKindInfo& nastyKind(int64_t kind);
