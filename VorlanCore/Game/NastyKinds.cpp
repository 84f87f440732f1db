// The nasty kinds' rows (see NastyKinds.h), one assignment per kind, by the kind's name from the
// assets. Kinds without a row (11, 13, 14, 15) have no shapes; they sit still if a wave ever
// spawns one.

#include "Game/NastyKinds.h"

#include "Game/GameIds.h"
#include "Game/GameRules.h"

namespace {

using G = GameRules;

constexpr std::array<NastyKindInfo, kNastyKinds> makeKinds() {
    std::array<NastyKindInfo, kNastyKinds> k{};
    // Wanders, changing course now and then.
    k[NastyKind::drifter] = {.start = &G::start0, .newCourseAt = 18001};
    // Fires aimed bullets.
    k[NastyKind::gunner] = {.start = &G::start1, .newCourseAt = 10001, .weapon = &G::fire1};
    // Fires bullets that bounce off the walls.
    k[NastyKind::ricochet] = {.start = &G::start2, .newCourseAt = 24001, .weapon = &G::fire2};
    // Swerves and lays mines.
    k[NastyKind::layer] = {
        .start = &G::start3, .newCourseAt = 30001, .weapon = &G::layMine, .swerve = &G::swerve3};
    // Turns towards the ship on almost every move.
    k[NastyKind::hunter] = {.start = &G::start4, .newCourseAt = 1};
    // Swerves, and stops to fire a laser beam that grows and shrinks again.
    k[NastyKind::lancer] = {.start = &G::start5,
                            .newCourseAt = 25001,
                            .ownMove = &G::moveLancer,
                            .killed = &G::hitKind5,
                            .hasBeam = true};
    // Fires heavy aimed bullets.
    k[NastyKind::brute] = {.start = &G::start6, .newCourseAt = 10001, .weapon = &G::fire6};
    // Rams a ship that keeps still.
    k[NastyKind::charger] = {.start = &G::start7, .newCourseAt = 22001};
    // Keeps its distance and fires.
    k[NastyKind::skulker] = {.start = &G::start8, .newCourseAt = 15001, .weapon = &G::fire8};
    // Cannot be killed: a hit shrinks it for a while.
    k[NastyKind::splitter] = {.start = &G::start9,
                              .newCourseAt = 30001,
                              .ownMove = &G::moveSplitter,
                              .enter = &G::enterSplitter,
                              .hit = &G::hitKind9,
                              .alive = &GameState::gNum9,
                              .maxAlive = 5,
                              .twoForms = true};
    // Swerves, and bursts into sixteen fragments when killed.
    k[NastyKind::shrapnel] = {.start = &G::start10,
                              .newCourseAt = 22001,
                              .swerve = &G::swerve10,
                              .killed = &G::releaseBurst};
    // Takes 2 to 9 hits.
    k[NastyKind::armour] = {.start = &G::start12,
                            .newCourseAt = 15001,
                            .enter = &G::enterArmour,
                            .hit = &G::hitKind12,
                            .alive = &GameState::gNum12,
                            .maxAlive = 8};
    // The bonus carrier, early in a wave while crystals are left. Touching it pays a bonus;
    // shooting it loses the bonus.
    k[NastyKind::bounty] = {.start = &G::start16,
                            .newCourseAt = 31001,
                            .startsAtEntry = false,
                            .needsEarlyWave = true,
                            .carriesBonus = true};
    return k;
}

constexpr std::array<NastyKindInfo, kNastyKinds> kinds = makeKinds();

}  // namespace

const NastyKindInfo& nastyKind(int64_t kind) {
    static const NastyKindInfo none;
    if (kind < 0 || kind >= kNastyKinds) return none;
    return kinds[static_cast<size_t>(kind)];
}
