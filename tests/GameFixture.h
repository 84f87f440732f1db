#pragma once
// A game on the headless host with a lockstep clock, for tests of the game's rules.
//
// Two ways to use it:
//  - startUp() runs the start of Game::run (seed 1, sounds, initGame) on the test thread, after
//    which single operations can be called directly and their effect read from the fields;
//  - play() runs the whole game (Game::run) on the host's game thread until the clock passes
//    its tick limit, calling `onTick` at every new tick with the game state readable.
// The clock counts `k` calls per tick; the events are the script's timed input.

#include <functional>
#include <memory>
#include <vector>

#include "Game.h"
#include "Lockstep/LockstepClock.h"
#include "ScriptHost.h"
#include "Toolbox.h"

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
        game->dateOverride = 2752646391;  // 24 March 1991, 07:59:51
    }

    // The start of Game::run without its attract loop.
    void startUp() {
        tb->randSeed = 1;
        game->initSound();
        game->initGame();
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
