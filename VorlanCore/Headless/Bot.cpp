#include "Headless/Bot.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdlib>

#include "Game/Game.h"
#include "Game/GameIds.h"
#include "Toolbox/Toolbox.h"

Bot::Bot(std::shared_ptr<Game> game, std::shared_ptr<const Toolbox> toolbox,
         std::shared_ptr<LockstepClock> clock, bool twoPlayer, bool turbo)
    : game(std::move(game)),
      toolbox(std::move(toolbox)),
      clock(std::move(clock)),
      twoPlayer(twoPlayer),
      turbo(turbo) {
    assert(this->game && this->toolbox && this->clock &&
           "Bot: needs a game, its toolbox and the lockstep clock it runs on");
}

void Bot::schedule(const LockstepClock::Event& event) {
    auto later =
        std::upper_bound(clock->events.begin(), clock->events.end(), event.tick,
                         [](int64_t tick, const LockstepClock::Event& e) { return tick < e.tick; });
    clock->events.insert(later, event);
    clock->recorded.push_back(event);
}

namespace {

void appendNumber(std::string& out, int64_t v) {
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end);
}

}  // namespace

void Bot::appendEvent(std::string& out, const LockstepClock::Event& e) {
    out += "{\"char\":";
    appendNumber(out, e.chr);
    out += ",\"dh\":";
    appendNumber(out, e.dh);
    out += ",\"dv\":";
    appendNumber(out, e.dv);
    out += ",\"kind\":";
    // The bot's own kinds need no escaping; anything else goes through the JSON writer.
    if (e.kind == "move" || e.kind == "click" || e.kind == "key")
        out += '"' + e.kind + '"';
    else
        out += nlohmann::json(e.kind).dump();
    out += ",\"mods\":";
    appendNumber(out, e.mods);
    out += ",\"tick\":";
    appendNumber(out, e.tick);
    out += '}';
}

std::pair<std::string, std::string> Bot::scriptAround(const nlohmann::json& options) {
    assert(options.is_object() && "Bot::scriptAround: the options must be a JSON object");
    std::string before = "{", after;
    std::string* out = &before;
    bool first = true;
    auto openEvents = [&] {
        if (!first) before += ',';
        first = false;
        before += "\"events\":[";
        after = "]";
        out = &after;
    };
    // The object's keys come sorted (its map is ordered); "events" goes in its sorted place.
    for (auto it = options.begin(); it != options.end(); ++it) {
        if (out == &before && it.key() >= "events") {
            openEvents();
            if (it.key() == "events") continue;
        }
        if (!first) *out += ',';
        first = false;
        *out += nlohmann::json(it.key()).dump();
        *out += ':';
        *out += it.value().dump();
    }
    if (out == &before) openEvents();
    after += '}';
    return {std::move(before), std::move(after)};
}

std::string Bot::scriptText(const nlohmann::json& options,
                            const std::vector<LockstepClock::Event>& events) {
    auto [before, after] = scriptAround(options);
    std::string out = std::move(before);
    out.reserve(out.size() + events.size() * 64 + after.size());
    for (size_t i = 0; i < events.size(); ++i) {
        if (i > 0) out += ',';
        appendEvent(out, events[i]);
    }
    out += after;
    return out;
}

void Bot::onTick(int64_t tick) {
    if (nextAction > tick) return;
    const GameState& s = game->state();
    if (!s.gInWave) {
        if (twoPlayer && !s.gTwoPlayer && !s.gInAttract) {
            // Nothing may start a game before the player-count key has been taken: at the very
            // start, before the attract sequence is up, a typed name would start a one-player
            // game. Wait for the attract sequence.
            nextAction = tick + 1;
        } else if (!s.gInAttract) {
            atPrompt(tick);
        } else {
            inAttract(tick);
        }
        return;
    }
    inWave(tick);
}

// A name entry or another prompt after a game: a name, Return, and a click for whatever
// follows.
void Bot::atPrompt(int64_t tick) {
    schedule({tick + 1, "key", 'B', 0, 0, 0});
    schedule({tick + 2, "key", 'O', 0, 0, 0});
    schedule({tick + 3, "key", 'T', 0, 0, 0});
    schedule({tick + 5, "key", returnKey, 0, 0, 0});
    schedule({tick + 8, "click", 0, 0, 0, 0});
    nextAction = tick + 40;
}

// The title and its pages: a click starts a game. For two players the player-count key goes
// first, and again on the next action if the game has not taken it (a key that arrives as the
// attract sequence flushes its input is lost), so the first game is already a two-player one.
void Bot::inAttract(int64_t tick) {
    if (twoPlayer && !game->state().gTwoPlayer) {
        toggled = true;
        schedule({tick + 1, "key", playerCountKey, 0, 0, 0});
    } else {
        schedule({tick + 1, "click", 0, turbo ? turboModifier : 0, 0, 0});
    }
    nextAction = tick + 45;
}

Point Bot::target() const {
    const GameState& g = game->state();
    Point best(g.gGateX + 8, g.gShipRow + 4);
    if (g.gZodivors < 1) return best;
    int64_t bestDistance = -1;
    for (int64_t i = 1; i <= g.maxItemSlot(); ++i) {
        const ItemRec& item = g.gItems[i];
        const bool wanted = item.kind == ShapeId::crystal || item.kind == ShapeId::bombPickup ||
                            item.kind >= kFirstBonusKind;
        if (item.r.top < 0 || !wanted) continue;
        const int64_t dh = item.r.left - g.gShip.left;
        const int64_t dv = item.r.top - g.gShip.top;
        const int64_t distance = dh * dh + dv * dv;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = Point(item.r.left, item.r.top);
        }
    }
    return best;
}

bool Bot::nastyNear() const {
    const GameState& g = game->state();
    // Only the wave's own slots: the ones above keep stale records of an earlier wave or game.
    for (int64_t i = 1; i <= g.maxNastySlot(); ++i) {
        const NastyRec& n = g.gNasties[i];
        if (n.r.top >= 0 && std::abs(n.r.left - g.gShip.left) < dangerDistance &&
            std::abs(n.r.top - g.gShip.top) < dangerDistance)
            return true;
    }
    return false;
}

// Steers by placing the raw mouse where the ship's velocity, (raw - centre) x 65536 /
// gMouseDiv, is proportional to the distance to the target, up to maxVelocity.
void Bot::inWave(int64_t tick) {
    const GameState& g = game->state();
    const Point to = target();
    const int64_t vh =
        std::clamp((to.h - g.gShip.left) * velocityPerPixel, -maxVelocity, maxVelocity);
    const int64_t vv =
        std::clamp((to.v - g.gShip.top) * velocityPerPixel, -maxVelocity, maxVelocity);
    const int64_t h = vh * g.gMouseDiv / 65536 + Toolbox::centerH;
    const int64_t v = vv * g.gMouseDiv / 65536 + Toolbox::centerV;
    const Point raw = toolbox->rawMouse;
    if (h != raw.h || v != raw.v) schedule({tick + 1, "move", 0, 0, h - raw.h, v - raw.v});

    if (tick % 7 == 0) schedule({tick + 1, "click", 0, 0, 0, 0});
    if (tick % 13 == 0 && g.gBombs >= 1 && g.gBombFlash == 0 && nastyNear())
        schedule({tick + 1, "key", smartBombKey, 0, 0, 0});
    nextAction = tick + 1;
}
