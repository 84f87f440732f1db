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

void Game::moveNasties() { notYet("moveNasties"); }
void Game::bounceNasty(int64_t i) { notYet("bounceNasty"); }
void Game::fire1(int64_t i) { notYet("fire1"); }
void Game::fire2(int64_t i) { notYet("fire2"); }
void Game::fire6(int64_t i) { notYet("fire6"); }
void Game::fire8(int64_t i) { notYet("fire8"); }
void Game::layMine(int64_t i) { notYet("layMine"); }
void Game::startLaser(int64_t i) { notYet("startLaser"); }
void Game::growLaser(int64_t i) { notYet("growLaser"); }
void Game::drawLaser(int64_t len, const Rect& r, bool horiz) { notYet("drawLaser"); }
void Game::eraseLaser(int64_t len, const Rect& r, bool horiz) { notYet("eraseLaser"); }
void Game::moveAllBullets() { notYet("moveAllBullets"); }
bool Game::moveBullets(const Rect& ship, int64_t count, int64_t playBottom, int64_t bounceSound, const std::function<void(int64_t, Point)>& draw, const std::function<void(int64_t, Point)>& erase, const std::function<void(int64_t)>& sound) { notYet("moveBullets"); }
int64_t Game::findNastyHit(const Rect& q, int64_t count) { notYet("findNastyHit"); }
void Game::killNasty(int64_t i) { notYet("killNasty"); }
void Game::hitKind12(int64_t i) { notYet("hitKind12"); }
void Game::hitKind9(int64_t i) { notYet("hitKind9"); }
void Game::hitKind5(int64_t i) { notYet("hitKind5"); }
void Game::addExplosion(Point p) { notYet("addExplosion"); }
void Game::animateSparks() { notYet("animateSparks"); }
