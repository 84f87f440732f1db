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

void Game::shipDies() { notYet("shipDies"); }
void Game::deathAnimation() { notYet("deathAnimation"); }
void Game::gameOver() { notYet("gameOver"); }
void Game::swapPlayers() { notYet("swapPlayers"); }
void Game::checkHighScores() { notYet("checkHighScores"); }
int64_t Game::findRank(ScoreTable& table, int64_t count) { notYet("findRank"); }
void Game::enterName(ScoreTable& table, int64_t rank) { notYet("enterName"); }
void Game::dailyReset() { notYet("dailyReset"); }
int64_t Game::getDateTime() { notYet("getDateTime"); }
std::array<int64_t, 3> Game::secs2Date(int64_t seconds) { notYet("secs2Date"); }
