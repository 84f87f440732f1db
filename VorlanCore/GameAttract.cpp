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

void Game::run() { notYet("run"); }
void Game::newGame() { notYet("newGame"); }
void Game::playerReady() { notYet("playerReady"); }
void Game::showInstructions() { notYet("showInstructions"); }
void Game::drawTitle() { notYet("drawTitle"); }
void Game::drawInstructionFrame() { notYet("drawInstructionFrame"); }
void Game::drawHallOfFame() { notYet("drawHallOfFame"); }
void Game::drawTodayScores() { notYet("drawTodayScores"); }
void Game::drawAllTimeScores() { notYet("drawAllTimeScores"); }
void Game::drawScoreTable(ScoreTable& table, int64_t rows, int64_t top, RGBColor color) { notYet("drawScoreTable"); }
bool Game::attractContinues() { notYet("attractContinues"); }
bool Game::attractInterrupted() { notYet("attractInterrupted"); }
void Game::pollEvents() { notYet("pollEvents"); }
void Game::drawMessage(int64_t id) { notYet("drawMessage"); }
void Game::drawCentered(const std::string& text, int64_t v) { notYet("drawCentered"); }
void Game::eraseText(int64_t width, bool white) { notYet("eraseText"); }
void Game::drawNumRight(int64_t value, int64_t width, bool white) { notYet("drawNumRight"); }
void Game::showDemoBanner() { notYet("showDemoBanner"); }
void Game::demoControl() { notYet("demoControl"); }
void Game::cleanUp() { notYet("cleanUp"); }
bool Game::handleKey(bool inGame) { notYet("handleKey"); }
void Game::volumeKey(uint8_t c) { notYet("volumeKey"); }
void Game::pause(bool inGame) { notYet("pause"); }
void Game::clearScoresKey() { notYet("clearScoresKey"); }
void Game::togglePlayers() { notYet("togglePlayers"); }
