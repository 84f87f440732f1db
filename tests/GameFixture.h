#pragma once
// A game on the headless host with a lockstep clock, for tests of the game's rules.
//
// Two ways to use it:
//  - startUp() runs the start of Game::run (seed 1, sounds, initGame) on the test thread, after
//    which single operations can be called directly and their effect read from the fields;
//  - play() runs the whole game (Game::run) on the host's game thread until the clock passes
//    its tick limit, calling `onTick` at every new tick with the game state readable.
// The clock counts `k` calls per tick; the events are the script's timed input.
//
// StartedGame is a GameRun already through startUp(), for tests that call single operations and
// read the screen; solidShape() makes a shape of a chosen size for tests where a shape's size
// matters.

#include <functional>
#include <memory>
#include <vector>

#include "Draw/Screen.h"
#include "Game/Game.h"
#include "Game/GameRules.h"
#include "Headless/ScriptHost.h"
#include "Toolbox/LockstepClock.h"
#include "Toolbox/Toolbox.h"

// A solid shape of h rows and w columns, laid out as the shape loader lays one out.
inline std::shared_ptr<BitMap> solidShape(int64_t h, int64_t w) {
    const int64_t rowBytes = ((w + 15) >> 3) & ~int64_t(1);
    std::vector<uint8_t> data(static_cast<size_t>(2 + h * rowBytes), 0);
    for (int64_t v = 0; v < h; ++v)
        for (int64_t x = 0; x < w; ++x)
            data[static_cast<size_t>(2 + v * rowBytes + x / 8)] |=
                static_cast<uint8_t>(0x80 >> (x % 8));
    return std::make_shared<BitMap>(data, 2, rowBytes, tlbr(0, 0, h, w));
}

struct GameRun {
    std::shared_ptr<ScriptHost> host;
    std::shared_ptr<Toolbox> tb;
    std::shared_ptr<LockstepClock> clock;
    std::shared_ptr<Game> game;

    explicit GameRun(bool color = true, std::vector<LockstepClock::Event> events = {},
                     int64_t limit = 3000, int64_t k = 20)
        : host(std::make_shared<ScriptHost>()),
          tb(Toolbox::create(host, color)),
          clock(std::make_shared<LockstepClock>(k, limit, std::move(events))) {
        tb->lockstep = clock;
        game = std::make_shared<Game>(tb);
        game->setDateOverride(2752646391);  // 24 March 1991, 07:59:51
    }

    // The start of Game::run without its attract loop.
    void startUp() {
        tb->randSeed = 1;
        game->rules().initSound();
        game->rules().initGame();
    }

    // Runs the game until the clock passes its limit (or the game quits).
    void play(std::function<void(int64_t tick)> onTick = {}) {
        clock->onTick = [onTick](int64_t tick, int64_t) {
            if (onTick) onTick(tick);
        };
        clock->stop = [this] { host->quit(); };
        host->run([this] { game->run(); });
    }

    static LockstepClock::Event click(int64_t tick, int64_t mods = 0) {
        return {tick, "click", 0, mods, 0, 0};
    }
    static LockstepClock::Event key(int64_t tick, int64_t chr, int64_t mods = 0) {
        return {tick, "key", chr, mods, 0, 0};
    }
    static LockstepClock::Event move(int64_t tick, int64_t dh, int64_t dv) {
        return {tick, "move", 0, 0, dh, dv};
    }
};

// A game through GameRun::startUp(), the base of the test files' own fixtures.
struct StartedGame {
    GameRun run;
    GameRules& g;
    explicit StartedGame(bool color) : run(color), g(run.game->rules()) { run.startUp(); }
    // Pixel (h, v) of the screen.
    uint8_t px(int64_t h, int64_t v) const { return run.tb->screen->pixels[size_t(v * 512 + h)]; }
};
