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

void Game::smartBomb() { notYet("smartBomb"); }
void Game::updateSmartBomb() { notYet("updateSmartBomb"); }
void Game::flashPlayfield() { notYet("flashPlayfield"); }
void Game::moveBurst() { notYet("moveBurst"); }
void Game::hitKind10(int64_t top, int64_t left) { notYet("hitKind10"); }
void Game::wipeScreen() { notYet("wipeScreen"); }
