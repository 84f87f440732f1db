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

void Game::addScore(int64_t points) { notYet("addScore"); }
void Game::drawScoreBar() { notYet("drawScoreBar"); }
void Game::showScore() { notYet("showScore"); }
void Game::showOtherScore() { notYet("showOtherScore"); }
void Game::drawTime(int64_t ticks) { notYet("drawTime"); }
void Game::drawLives() { notYet("drawLives"); }
void Game::drawBombs() { notYet("drawBombs"); }
void Game::addPopup(int64_t v, int64_t h, int64_t code) { notYet("addPopup"); }
void Game::drawPopup(int64_t code, int64_t v, int64_t h) { notYet("drawPopup"); }
void Game::erasePopup(int64_t code, int64_t v, int64_t h) { notYet("erasePopup"); }
void Game::collectBonus(int64_t i) { notYet("collectBonus"); }
void Game::bonusLost(int64_t i) { notYet("bonusLost"); }
void Game::waveCompleted() { notYet("waveCompleted"); }
