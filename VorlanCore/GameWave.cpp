// Not built yet: every operation here stops the program with a message naming it.
// Each is replaced by its real body as this part of the game is written.

// Parameters are unused until the bodies exist.
#pragma GCC diagnostic ignored "-Wunused-parameter"

#include <cstdio>
#include <cstdlib>

#include "Game.h"

namespace {
[[noreturn]] void notYet(const char* what) {
    std::fprintf(stderr, "vorlan: %s is not built yet\n", what);
    std::abort();
}
}  // namespace

void Game::playGame() { notYet("playGame"); }
void Game::startWave(bool first) { notYet("startWave"); }
void Game::loadWave() { notYet("loadWave"); }
void Game::placeItems() { notYet("placeItems"); }
void Game::setDeadlyRects() { notYet("setDeadlyRects"); }
void Game::playWave() { notYet("playWave"); }
void Game::moveShip() { notYet("moveShip"); }
void Game::fireShot() { notYet("fireShot"); }
void Game::moveAllShots() { notYet("moveAllShots"); }
void Game::checkItems() { notYet("checkItems"); }
void Game::gotZodivor() { notYet("gotZodivor"); }
void Game::checkGateExit() { notYet("checkGateExit"); }
void Game::moveGate() { notYet("moveGate"); }
void Game::checkDeadly() { notYet("checkDeadly"); }
void Game::updateClock() { notYet("updateClock"); }
void Game::checkNastyHit() { notYet("checkNastyHit"); }
void Game::showWave() { notYet("showWave"); }
void Game::checkResume() { notYet("checkResume"); }
void Game::resetScreen() { notYet("resetScreen"); }
