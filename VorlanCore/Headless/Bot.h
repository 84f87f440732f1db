#pragma once
// Bot: the automatic player of the bot mode. It runs inside the lockstep clock's tick callback
// on the game thread, reads the game's state and schedules input on the same clock one tick
// ahead, so the game meets that input exactly as it would meet a script's. Everything it
// schedules is also recorded, and the recording, written out with the options, replays the
// same game with the script replay.
//
// The policy, in short: at a prompt after a game (name entry) it types "BOT", Return and
// clicks; in the attract sequence it clicks to start a game (with Option held for turbo
// timing; when two players are asked for, it first presses the player-count key until the game
// is set for two, and starts nothing before that); in a wave it steers for the nearest crystal,
// smart-bomb pick-up or bonus (the gate once the crystals are all taken), fires every 7th tick
// and drops a smart bomb on every 13th tick while one of the wave's nasties is close.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Draw/Graphics.h"
#include "Toolbox/HostEvent.h"
#include "Toolbox/LockstepClock.h"

class Game;
class Toolbox;

class Bot {
public:
    // The character codes and modifiers the bot types.
    static constexpr int64_t returnKey = CharCode::returnKey;
    static constexpr int64_t playerCountKey = CharCode::backspace;
    static constexpr int64_t smartBombKey = CharCode::space;
    static constexpr int64_t turboModifier = 2048;  // Option
    // The largest ship velocity the bot asks for: nine pixels a move, in 16.16 fixed point.
    static constexpr int64_t maxVelocity = 9 * 65536;
    // The ship's speed per pixel of distance to its target, in 16.16 fixed point.
    static constexpr int64_t velocityPerPixel = 3000;
    // A nasty closer than this on both axes counts as danger.
    static constexpr int64_t dangerDistance = 50;

    // Plays `game`, built on `toolbox`, through `clock`, which must be the clock attached to
    // that toolbox. The bot reads the game's state and the toolbox's raw mouse, and only
    // schedules input.
    Bot(std::shared_ptr<Game> game, std::shared_ptr<const Toolbox> toolbox,
        std::shared_ptr<LockstepClock> clock, bool twoPlayer, bool turbo);

    // The policy. Called with every new tick the clock announces, before the game goes on.
    void onTick(int64_t tick);

    // Inserts `event` into the clock's input after every event of its tick or earlier, and
    // appends it to the clock's recording.
    void schedule(const LockstepClock::Event& event);

    // What the bot mode writes at the end: `options` with "events" set to `events` (each as
    // Event::toJSON gives it), as compact JSON with sorted keys, the same text a JSON writer
    // makes of that object. Built directly, so a long run's events never exist as JSON values.
    // `options` must be a JSON object.
    static std::string scriptText(const nlohmann::json& options,
                                  const std::vector<LockstepClock::Event>& events);
    // The same text in pieces, for a writer that does not hold every event at once: the text
    // before the first event (up to and including "events":[) and after the last, so that the
    // script is before + the events, each as appendEvent writes it, separated by commas +
    // after.
    static std::pair<std::string, std::string> scriptAround(const nlohmann::json& options);
    // Appends `event` as {"char":…,"dh":…,"dv":…,"kind":…,"mods":…,"tick":…}, the text the
    // JSON writer makes of Event::toJSON.
    static void appendEvent(std::string& out, const LockstepClock::Event& event);

    const std::shared_ptr<Game> game;
    const std::shared_ptr<const Toolbox> toolbox;
    const std::shared_ptr<LockstepClock> clock;
    const bool twoPlayer;    // set the game for two players before starting one
    const bool turbo;        // start games with Option held
    int64_t nextAction = 0;  // the first tick at which onTick acts again
    bool started = false;    // kept for the record; the policy does not use it
    bool toggled = false;    // the player-count key has been pressed

private:
    void atPrompt(int64_t tick);
    void inAttract(int64_t tick);
    void inWave(int64_t tick);
    // The top-left corner of the item to fly to (v, h), or the gate's entry point.
    Point target() const;
    bool nastyNear() const;
};
