#pragma once
// Game: the arcade game as the rest of the program sees it. A mode builds one on a toolbox,
// runs it on the game thread, and reads its state; that is all.
//
//   Game game(toolbox);          the initial state; nothing is drawn or read yet
//   game.run();                  the whole life of the game, on the game thread
//   game.state()                 the game's fields, read-only (the bot reads them)
//   game.appendLockstepState()   the state as the replay records it at every tick
//
// The state itself is GameState (Game/GameState.h), every field commented; the rules that
// change it are GameRules (Game/GameRules.h), the game's inside, which the tests of single
// rules reach through rules().

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Game/GameState.h"

class GameRules;
class Toolbox;

class Game {
public:
    // Builds the game with its initial state on a toolbox, and hands the toolbox's resource
    // manager to the sound kit. Nothing is drawn or read until `run`.
    explicit Game(std::shared_ptr<Toolbox> toolbox);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The game's whole life: start-up, then the attract sequence and games until the player
    // quits, then the host's quit (which never returns on a real host). Call on the game
    // thread, once.
    void run();

    // Seconds since 1 January 1904 that replace the real clock in the daily reset of today's
    // table; the script replay and the bot set it before `run` so that their runs do not
    // depend on the date.
    void setDateOverride(std::optional<int64_t> secondsSince1904);

    // The game's fields, read-only. Read on the game thread (or while it waits, as the lockstep
    // callbacks run): the game does not lock them.
    const GameState& state() const;

    // The whole state of the game as the lockstep recording writes it at every tick, appended
    // to `out` as compact JSON text: keys sorted, 16-bit and 32-bit views where the recording
    // format asks for them, and the toolbox's random seed.
    void appendLockstepState(std::string& out) const;
    // The same state as a JSON value, for callers that want to look inside it.
    nlohmann::json lockstepState() const;

    // The game's inside, for tests that call single rules and set up the fields.
    GameRules& rules();

private:
    std::unique_ptr<GameRules> rules_;
};
