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

void Game::drawShape(int64_t id, Point at) { notYet("drawShape"); }
void Game::eraseShape(int64_t id, Point at) { notYet("eraseShape"); }
void Game::drawShapeRGB(int64_t id, Point at, RGBColor rgb) { notYet("drawShapeRGB"); }
void Game::drawItem(int64_t kind, const Rect& r) { notYet("drawItem"); }
void Game::drawItems() { notYet("drawItems"); }
void Game::redrawItems() { notYet("redrawItems"); }
void Game::cycleZodivors() { notYet("cycleZodivors"); }
RGBColor Game::hslToRGB(int64_t h, int64_t s, int64_t l) const { notYet("hslToRGB"); }
std::optional<std::vector<uint8_t>> Game::getPict(int64_t id) { notYet("getPict"); }
