// The game's state as the lockstep recording writes it at every tick.
//
// One writer produces the JSON text directly, keys in sorted order and numbers in the views the
// recording format asks for (16-bit values, signed and unsigned 32-bit views, the full width).
// A replay writes a line per tick, so this is on the recording's hot path: it appends to one
// reused string and formats integers with std::to_chars. `lockstepState()` parses that same
// text into a JSON value for callers that want to look inside it; a test checks that the text
// is exactly what a JSON library would write for that value (sorted keys, no spaces).

#include <charconv>

#include "Game.h"
#include "Truncate.h"

namespace {

// Writes JSON text straight into the caller's string, with no escaping, so every name given to
// key() must be a plain literal. Two flags place the commas: firstKey_ for the members of the
// single top-level object, and firstItem_ for the items of whichever array is open.
class StateWriter {
public:
    explicit StateWriter(std::string& out) : out_(out) {}

    void begin() { out_ += '{'; }
    void end() { out_ += '}'; }

    // Resets firstItem_, so an array opened right after this key gets no leading comma. Nested
    // objects are never written, so one firstKey_ flag covers the whole output.
    void key(const char* name) {
        if (!firstKey_) out_ += ',';
        firstKey_ = false;
        out_ += '"';
        out_ += name;
        out_ += "\":";
        firstItem_ = true;
    }

    void boolean(const char* name, bool b) {
        key(name);
        out_ += b ? "true" : "false";
    }
    void integer(const char* name, int64_t v) {
        key(name);
        number(v);
    }

    // Arrays are written item by item between open() and close().
    void open() {
        // An opened array can itself be an item of an enclosing array, so it calls separator(). In
        // gDeadly the first rect writes "[" and the second writes ",[".
        separator();
        out_ += '[';
        firstItem_ = true;
    }
    void close() {
        out_ += ']';
        // After "]" the enclosing array has at least one item, so the next sibling must be
        // preceded by a comma; a following key() resets the flag again.
        firstItem_ = false;
    }
    void item(int64_t v) {
        separator();
        number(v);
    }
    // A rectangle's four 16-bit edges as items of the array being written.
    void rectItems(const Rect& r) {
        item(s16(r.top));
        item(s16(r.left));
        item(s16(r.bottom));
        item(s16(r.right));
    }
    void rect(const Rect& r) {
        open();
        rectItems(r);
        close();
    }
    void point(const Point& p) {
        open();
        item(s16(p.v));
        item(s16(p.h));
        close();
    }
    template <size_t N>
    void pair(const char* name, const std::array<int64_t, N>& values, int64_t (*view)(int64_t)) {
        key(name);
        open();
        for (int64_t v : values) item(view(v));
        close();
    }

private:
    void separator() {
        if (!firstItem_) out_ += ',';
        firstItem_ = false;
    }
    void number(int64_t v) {
        // 24 bytes hold any int64_t in decimal (at most 19 digits plus a sign), so to_chars cannot
        // run out of room and its error code can be ignored.
        char buf[24];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        (void)ec;
        out_.append(buf, end);
    }

    std::string& out_;
    bool firstKey_ = true;
    bool firstItem_ = true;
};

// Each item slot from index 1 on becomes a five-number array: the rectangle's four edges, then its
// kind. Index 0 is not written.
void writeItems(StateWriter& w, const std::array<ItemRec, Game::kItems>& items) {
    w.open();
    for (int64_t k = 1; k < Game::kItems; ++k) {
        const ItemRec& it = items[k];
        w.open();
        w.rectItems(it.r);
        w.item(s16(it.kind));
        w.close();
    }
    w.close();
}

void writeWaveRec(StateWriter& w, const WaveRec& r) {
    w.open();
    // The items go in a fixed order, all as 16-bit values: five counts, one chance per kind, then
    // four limits.
    for (int64_t v : {r.crystals, r.mines, r.maxBonus, r.bonusValue, r.unused}) w.item(s16(v));
    for (int64_t c : r.chance) w.item(s16(c));
    for (int64_t v : {r.maxBullets, r.maxNasties, r.extraRange, r.gateDH}) w.item(s16(v));
    w.close();
}

void writePoints(StateWriter& w, const std::array<Point, Game::kBurst>& points) {
    w.open();
    for (int64_t j = 1; j < Game::kBurst; ++j) w.point(points[j]);
    w.close();
}

}  // namespace

// Appends one JSON object to `out` without clearing it first. The keys are written by hand in byte
// order, so a new field must go in its sorted place, or the text no longer matches what a JSON
// library would write.
void Game::appendLockstepState(std::string& out) const {
    StateWriter w(out);
    w.begin();
    // Keys in byte order: capitals sort before lower case, so "gNum12" precedes "gNum9" and
    // "randSeed" comes last.
    w.boolean("gAbort", gAbort);
    w.integer("gAllTimeRank", gAllTimeRank);
    w.integer("gBarX", gBarX);
    w.integer("gBombFlash", gBombFlash);
    w.integer("gBombs", gBombs);
    w.key("gBullets");
    w.open();
    // Each bullet slot from index 1 on becomes [top, left, bottom, right, dh, dv, shape].
    for (int64_t j = 1; j < kBullets; ++j) {
        const BulletRec& b = gBullets[j];
        w.open();
        w.rectItems(b.r);
        w.item(s16(b.dh));
        w.item(s16(b.dv));
        w.item(s16(b.shape));
        w.close();
    }
    w.close();
    w.key("gBurst");
    writePoints(w, gBurst);
    w.key("gBurstDir");
    writePoints(w, gBurstDir);
    w.integer("gBurstTime", gBurstTime);
    w.integer("gClockTick", gClockTick);
    w.integer("gCycleIndex", gCycleIndex);
    w.integer("gCycleTick", gCycleTick);
    w.key("gDeadly");
    w.open();
    for (int64_t k = 1; k < kDeadly; ++k) w.rect(gDeadly[k]);
    w.close();
    w.boolean("gDemo", gDemo);
    w.boolean("gDemoHasTarget", gDemoHasTarget);
    w.integer("gDemoStart", gDemoStart);
    w.key("gDemoTarget");
    w.point(gDemoTarget);
    w.integer("gDemoTick", gDemoTick);
    w.boolean("gEarlyWave", gEarlyWave);
    w.key("gEvent");
    w.open();
    w.item(s16(gEvent.what));
    w.item(s32(gEvent.message));
    // The event's kind is written as 16 bits and its message as signed 32 bits, while the
    // modifiers go out at full width.
    w.item(gEvent.modifiers);
    w.close();
    w.key("gExtraTable");
    w.open();
    // Runs over the whole table from index 1, with its values at full width.
    for (size_t k = 1; k < gExtraTable.size(); ++k) w.item(gExtraTable[k]);
    w.close();
    w.boolean("gFirstLife", gFirstLife);
    w.integer("gGateX", gGateX);
    w.integer("gHue", gHue);
    w.boolean("gInAttract", gInAttract);
    w.boolean("gInWave", gInWave);
    w.key("gItems");
    writeItems(w, gItems);
    w.integer("gLastInput", gLastInput);
    w.integer("gLives", gLives);
    w.integer("gMaxSpeed", gMaxSpeed);
    w.integer("gMouseDiv", gMouseDiv);
    w.key("gNasties");
    w.open();
    // Each nasty from slot 1 on gives 18 numbers: four edges, dh, dv, unused, frame, the kind as
    // unsigned 8-bit, turnH, turnV, beamLen, beamGrow, the beam's four edges, and horiz.
    for (int64_t i = 1; i < kNasties; ++i) {
        const NastyRec& n = gNasties[i];
        w.open();
        w.rectItems(n.r);
        w.item(s16(n.dh));
        w.item(s16(n.dv));
        w.item(s16(n.unused));
        w.item(s16(n.frame));
        w.item(u8(n.kind));
        w.item(s16(n.turnH));
        w.item(s16(n.turnV));
        w.item(s16(n.beamLen));
        w.item(s16(n.beamGrow));
        w.rectItems(n.beam);
        // item() takes only numbers, so the flag is written as 0 or 1, not as a JSON boolean.
        w.item(n.horiz ? 1 : 0);
        w.close();
    }
    w.close();
    w.integer("gNextLife", gNextLife);
    w.integer("gNum12", gNum12);
    w.integer("gNum9", gNum9);
    w.integer("gNumItems", gNumItems);
    w.integer("gNumWaves", gNumWaves);
    w.integer("gParTime", gParTime);
    w.boolean("gPaused", gPaused);
    w.integer("gPlayBottom", gPlayBottom);
    w.boolean("gPlayer", gPlayer);
    w.boolean("gQuit", gQuit);
    w.boolean("gReturnKey", gReturnKey);
    w.boolean("gSampled", gSampled);
    w.pair("gSavedBombs", gSavedBombs, s16);
    w.pair("gSavedClock", gSavedClock, u32);
    w.pair("gSavedElapsed", gSavedElapsed, s32);
    w.key("gSavedItems");
    w.open();
    // Writes one array per saved player entry, each in the layout writeItems uses.
    for (const auto& items : gSavedItems) writeItems(w, items);
    w.close();
    w.pair("gSavedLives", gSavedLives, s16);
    w.pair("gSavedNextLife", gSavedNextLife, u32);
    w.pair("gSavedNumItems", gSavedNumItems, s16);
    w.pair("gSavedPar", gSavedPar, u32);
    w.pair("gSavedWave", gSavedWave, s16);
    w.key("gSavedWaveRec");
    w.open();
    for (const WaveRec& r : gSavedWaveRec) writeWaveRec(w, r);
    w.close();
    w.pair("gSavedZodivors", gSavedZodivors, s16);
    w.integer("gScore", gScore);
    w.pair("gScores", gScores, s32);
    w.key("gShip");
    w.rect(gShip);
    w.integer("gShipDH", gShipDH);
    w.integer("gShipDV", gShipDV);
    w.integer("gShipH", gShipH);
    w.integer("gShipRow", gShipRow);
    w.integer("gShipV", gShipV);
    w.key("gShots");
    w.open();
    for (int64_t s = 1; s < kShots; ++s) {
        const ShotRec& sh = gShots[s];
        w.open();
        w.item(s16(sh.pos.v));
        w.item(s16(sh.pos.h));
        w.item(s16(sh.dh));
        w.item(s16(sh.dv));
        w.close();
    }
    w.close();
    w.boolean("gSilentDemo", gSilentDemo);
    w.boolean("gSoundOn", gSoundOn);
    w.key("gSparks");
    w.open();
    for (int64_t s = 1; s < kSparks; ++s) {
        const SparkRec& sp = gSparks[s];
        w.open();
        w.item(s16(sp.pos.v));
        w.item(s16(sp.pos.h));
        w.item(s16(sp.shape));
        w.item(s16(sp.count));
        w.close();
    }
    w.close();
    w.boolean("gStartGame", gStartGame);
    w.key("gTasks");
    w.open();
    // Unlike the slot arrays above, every task is written, starting with its first element.
    for (const TaskRec& t : gTasks) {
        w.open();
        w.item(s16(t.interval));
        w.item(s16(t.start));
        w.item(s32(t.next));
        w.close();
    }
    w.close();
    w.integer("gTodayRank", gTodayRank);
    w.boolean("gTurbo", gTurbo);
    w.boolean("gTwoPlayer", gTwoPlayer);
    w.integer("gWave", gWave);
    w.boolean("gWaveDone", gWaveDone);
    w.key("gWaveRec");
    writeWaveRec(w, gWaveRec);
    w.integer("gWaveStart", gWaveStart);
    w.integer("gZodivorTick", gZodivorTick);
    w.integer("gZodivors", gZodivors);
    // The seed is read through tb, not from Game's own fields.
    w.integer("randSeed", tb->randSeed);
    w.end();
}

// Builds the text with the recording's own writer, then parses it, so the value always matches a
// recorded line; nlohmann::json::parse throws if the text is not valid JSON.
nlohmann::json Game::lockstepState() const {
    std::string text;
    appendLockstepState(text);
    return nlohmann::json::parse(text);
}
