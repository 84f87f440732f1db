// The nasty kinds' rows (see NastyKinds.h). Each comment names the kind as the players meet it.

#include "Game/NastyKinds.h"

#include "Game/GameRules.h"

namespace {

using G = GameRules;

const std::array<NastyKindInfo, kNastyKinds> kinds = {{
    // 0 drifter: wanders, changing course now and then.
    {.start = &G::start0, .newCourseAt = 18001},
    // 1 gunner: fires aimed bullets.
    {.start = &G::start1, .newCourseAt = 10001, .weapon = &G::fire1},
    // 2 ricochet: fires bullets that bounce off the walls.
    {.start = &G::start2, .newCourseAt = 24001, .weapon = &G::fire2},
    // 3 layer: swerves and lays mines.
    {.start = &G::start3, .newCourseAt = 30001, .weapon = &G::layMine, .swerve = &G::swerve3},
    // 4 hunter: turns towards the ship on almost every move.
    {.start = &G::start4, .newCourseAt = 1},
    // 5 lancer: swerves, and stops to fire a laser beam that grows and shrinks.
    {.start = &G::start5, .newCourseAt = 25001, .ownMove = &G::moveLancer, .killed = &G::hitKind5,
     .hasBeam = true},
    // 6 brute: fires heavy aimed bullets.
    {.start = &G::start6, .newCourseAt = 10001, .weapon = &G::fire6},
    // 7 charger: rams a ship that keeps still.
    {.start = &G::start7, .newCourseAt = 22001},
    // 8 skulker: keeps its distance and fires.
    {.start = &G::start8, .newCourseAt = 15001, .weapon = &G::fire8},
    // 9 shrinker: cannot be killed; a hit shrinks it for a while.
    {.start = &G::start9, .newCourseAt = 30001, .ownMove = &G::moveShrinker, .enter = &G::enterShrinker,
     .hit = &G::hitKind9, .alive = &GameState::gNum9, .maxAlive = 5, .twoForms = true},
    // 10 splitter: swerves, and bursts into shrapnel when killed.
    {.start = &G::start10, .newCourseAt = 22001, .swerve = &G::swerve10, .killed = &G::releaseBurst},
    // 11: no kind.
    {},
    // 12 armour: takes 2 to 9 hits.
    {.start = &G::start12, .newCourseAt = 15001, .enter = &G::enterArmour, .hit = &G::hitKind12,
     .alive = &GameState::gNum12, .maxAlive = 8},
    // 13, 14, 15: no kind.
    {},
    {},
    {},
    // 16 bounty: the bonus carrier, early in a wave while crystals are left. Touching it pays a
    // bonus; shooting it loses the bonus.
    {.start = &G::start16, .newCourseAt = 31001, .startsAtEntry = false, .needsEarlyWave = true,
     .carriesBonus = true},
}};

}  // namespace

const NastyKindInfo& nastyKind(int64_t kind) {
    static const NastyKindInfo none;
    if (kind < 0 || kind >= kNastyKinds) return none;
    return kinds[static_cast<size_t>(kind)];
}
