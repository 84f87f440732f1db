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

void Game::spawnNasties() { notYet("spawnNasties"); }
void Game::start0(int64_t i) { notYet("start0"); }
void Game::start1(int64_t i) { notYet("start1"); }
void Game::start2(int64_t i) { notYet("start2"); }
void Game::start3(int64_t i) { notYet("start3"); }
void Game::start4(int64_t i) { notYet("start4"); }
void Game::start5(int64_t i) { notYet("start5"); }
void Game::start6(int64_t i) { notYet("start6"); }
void Game::start7(int64_t i) { notYet("start7"); }
void Game::start8(int64_t i) { notYet("start8"); }
void Game::start9(int64_t i) { notYet("start9"); }
void Game::start10(int64_t i) { notYet("start10"); }
void Game::start12(int64_t i) { notYet("start12"); }
void Game::start16(int64_t i) { notYet("start16"); }
void Game::startKind(int64_t i) { notYet("startKind"); }
void Game::swerve3(int64_t i) { notYet("swerve3"); }
void Game::swerve5(int64_t i) { notYet("swerve5"); }
void Game::swerve10(int64_t i) { notYet("swerve10"); }
int64_t Game::nastFrame(int64_t kind, int64_t frame) { notYet("nastFrame"); }
