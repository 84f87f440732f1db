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

void Game::playSound(int64_t id) { notYet("playSound"); }
void Game::playTone(int64_t value, int64_t duration, bool async) { notYet("playTone"); }
void Game::stopSounds() { notYet("stopSounds"); }
void Game::initSound() { notYet("initSound"); }
