// The game's state as the lockstep recording writes it at every tick.
//
// One writer produces the JSON text directly, keys in sorted order and numbers in the views the
// recording format asks for (16-bit values, signed and unsigned 32-bit views, the full width).
// A replay writes a line per tick, so this is on the recording's hot path: it appends to one
// reused string and formats integers with std::to_chars. `lockstepState()` parses that same
// text into a JSON value for callers that want to look inside it; a test checks that the text
// is exactly what a JSON library would write for that value (sorted keys, no spaces).

#include <charconv>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "Game/Game.h"
#include "Game/GameRules.h"
#include "Truncate.h"

namespace {

class StateWriter {
public:
    // Text goes into a small local buffer through a plain pointer and reaches `out` in pieces
    // of a few kilobytes: appending each comma and digit to the string itself costs a length
    // check and a possible reallocation per character, which dominated a long replay.
    explicit StateWriter(std::string& out) : out_(out) {}
    ~StateWriter() { flush(); }

    void begin() { put('{'); }
    void end() { put('}'); }

    void key(const char* name) {
        const size_t length = std::strlen(name);
        ensure(length + 4);
        if (!firstKey_) *p_++ = ',';
        firstKey_ = false;
        *p_++ = '"';
        std::memcpy(p_, name, length);
        p_ += length;
        *p_++ = '"';
        *p_++ = ':';
        firstItem_ = true;
    }

    void boolean(const char* name, bool b) {
        key(name);
        ensure(5);
        const char* text = b ? "true" : "false";
        const size_t length = b ? 4 : 5;
        std::memcpy(p_, text, length);
        p_ += length;
    }
    void integer(const char* name, int64_t v) {
        key(name);
        number(v);
    }

    // Arrays are written item by item between open() and close().
    void open() {
        ensure(2);
        separator();
        *p_++ = '[';
        firstItem_ = true;
    }
    void close() {
        put(']');
        firstItem_ = false;
    }
    void item(int64_t v) {
        ensure(kNumberRoom + 1);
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
    // A whole value made by another writer, written as the next item (or as the value of the
    // key just written).
    void value(std::string_view text) {
        ensure(1);
        separator();
        if (text.size() > kBufferSize / 2) {
            flush();
            out_.append(text);
        } else {
            ensure(text.size());
            std::memcpy(p_, text.data(), text.size());
            p_ += text.size();
        }
        firstItem_ = false;
    }
    template <size_t N>
    void pair(const char* name, const std::array<int64_t, N>& values, int64_t (*view)(int64_t)) {
        key(name);
        open();
        for (int64_t v : values) item(view(v));
        close();
    }

private:
    // Room for any 64-bit integer in decimal, sign included.
    static constexpr size_t kNumberRoom = 20;
    static constexpr size_t kBufferSize = 4096;

    void flush() {
        out_.append(buffer_, static_cast<size_t>(p_ - buffer_));
        p_ = buffer_;
    }
    // Makes room for `n` more bytes (n is far below the buffer's size).
    void ensure(size_t n) {
        if (static_cast<size_t>(buffer_ + kBufferSize - p_) < n) flush();
    }
    void put(char c) {
        ensure(1);
        *p_++ = c;
    }
    // The caller has ensured the room.
    void separator() {
        if (!firstItem_) *p_++ = ',';
        firstItem_ = false;
    }
    void number(int64_t v) {
        ensure(kNumberRoom);
        // Most values are small coordinates, counters and the free-slot mark -2.
        if (v > -100 && v < 100) {
            if (v < 0) {
                *p_++ = '-';
                v = -v;
            }
            if (v >= 10) *p_++ = static_cast<char>('0' + v / 10);
            *p_++ = static_cast<char>('0' + v % 10);
            return;
        }
        p_ = std::to_chars(p_, buffer_ + kBufferSize, v).ptr;
    }

    std::string& out_;
    char buffer_[kBufferSize];
    char* p_ = buffer_;
    bool firstKey_ = true;
    bool firstItem_ = true;
};

// An item table's text with the table it was made from. The three item tables (the wave's and
// the two players' saved ones) make up more than half of every record but change only when an
// item is taken or a wave begins, so each keeps its last text and is written afresh only when
// its contents differ. The cache is per thread (the game thread) and keyed by contents alone,
// so any number of games can share it.
struct ItemsText {
    std::array<ItemRec, GameState::kItems> items{};
    std::string text;
    bool valid = false;
};
static_assert(std::has_unique_object_representations_v<ItemRec>, "items are compared byte by byte");

void writeItems(StateWriter& w, const std::array<ItemRec, GameState::kItems>& items,
                ItemsText& cache) {
    if (!cache.valid || std::memcmp(cache.items.data(), items.data(), sizeof items) != 0) {
        cache.text.clear();
        {
            StateWriter fresh(cache.text);
            fresh.open();
            for (int64_t k = 1; k < GameState::kItems; ++k) {
                const ItemRec& it = items[k];
                fresh.open();
                fresh.rectItems(it.r);
                fresh.item(s16(it.kind));
                fresh.close();
            }
            fresh.close();
        }
        cache.items = items;
        cache.valid = true;
    }
    w.value(cache.text);
}

// The caches of gItems and of the two entries of gSavedItems.
thread_local std::array<ItemsText, 3> itemsCache;

// The same idea row by row for the nasty and bullet tables: most slots are free or unchanged
// from one tick to the next, so each row keeps its text until its values change.
template <class Row, size_t N>
struct RowsText {
    std::array<Row, N> rows{};
    std::array<std::string, N> text{};
    std::array<bool, N> valid{};
};

// Writes rows 1...N-1 of `table` as an array of arrays; `render` writes one row's items between
// open() and close() of a fresh writer.
template <class Row, size_t N, class Render>
void writeRows(StateWriter& w, const std::array<Row, N>& table, RowsText<Row, N>& cache,
               Render render) {
    w.open();
    for (size_t k = 1; k < N; ++k) {
        if (!cache.valid[k] || cache.rows[k] != table[k]) {
            cache.text[k].clear();
            {
                StateWriter fresh(cache.text[k]);
                fresh.open();
                render(fresh, table[k]);
                fresh.close();
            }
            cache.rows[k] = table[k];
            cache.valid[k] = true;
        }
        w.value(cache.text[k]);
    }
    w.close();
}

thread_local RowsText<NastyRec, GameState::kNasties> nastiesCache;
thread_local RowsText<BulletRec, GameState::kBullets> bulletsCache;

void writeWaveRec(StateWriter& w, const WaveRec& r) {
    w.open();
    for (int64_t v : {r.crystals, r.mines, r.maxBonus, r.bonusValue, r.unused}) w.item(s16(v));
    for (int64_t c : r.chance) w.item(s16(c));
    for (int64_t v : {r.maxBullets, r.maxNasties, r.extraRange, r.gateDH}) w.item(s16(v));
    w.close();
}

void writePoints(StateWriter& w, const std::array<Point, GameState::kBurst>& points) {
    w.open();
    for (int64_t j = 1; j < GameState::kBurst; ++j) w.point(points[j]);
    w.close();
}

}  // namespace

void Game::appendLockstepState(std::string& out) const {
    const GameState& st = state();
    StateWriter w(out);
    w.begin();
    // Keys in byte order: capitals sort before lower case, so "gNum12" precedes "gNum9" and
    // "randSeed" comes last.
    w.boolean("gAbort", st.gAbort);
    w.integer("gAllTimeRank", st.gAllTimeRank);
    w.integer("gBarX", st.gBarX);
    w.integer("gBombFlash", st.gBombFlash);
    w.integer("gBombs", st.gBombs);
    w.key("gBullets");
    writeRows(w, st.gBullets, bulletsCache, [](StateWriter& row, const BulletRec& b) {
        row.rectItems(b.r);
        row.item(s16(b.dh));
        row.item(s16(b.dv));
        row.item(s16(b.shape));
    });
    w.key("gBurst");
    writePoints(w, st.gBurst);
    w.key("gBurstDir");
    writePoints(w, st.gBurstDir);
    w.integer("gBurstTime", st.gBurstTime);
    w.integer("gClockTick", st.gClockTick);
    w.integer("gCycleIndex", st.gCycleIndex);
    w.integer("gCycleTick", st.gCycleTick);
    w.key("gDeadly");
    w.open();
    for (int64_t k = 1; k < GameState::kDeadly; ++k) w.rect(st.gDeadly[k]);
    w.close();
    w.boolean("gDemo", st.gDemo);
    w.boolean("gDemoHasTarget", st.gDemoHasTarget);
    w.integer("gDemoStart", st.gDemoStart);
    w.key("gDemoTarget");
    w.point(st.gDemoTarget);
    w.integer("gDemoTick", st.gDemoTick);
    w.boolean("gEarlyWave", st.gEarlyWave);
    w.key("gEvent");
    w.open();
    w.item(s16(st.gEvent.what));
    w.item(s32(st.gEvent.message));
    w.item(st.gEvent.modifiers);
    w.close();
    w.key("gExtraTable");
    w.open();
    for (size_t k = 1; k < st.gExtraTable.size(); ++k) w.item(st.gExtraTable[k]);
    w.close();
    w.boolean("gFirstLife", st.gFirstLife);
    w.integer("gGateX", st.gGateX);
    w.integer("gHue", st.gHue);
    w.boolean("gInAttract", st.gInAttract);
    w.boolean("gInWave", st.gInWave);
    w.key("gItems");
    writeItems(w, st.gItems, itemsCache[0]);
    w.integer("gLastInput", st.gLastInput);
    w.integer("gLives", st.gLives);
    w.integer("gMaxSpeed", st.gMaxSpeed);
    w.integer("gMouseDiv", st.gMouseDiv);
    w.key("gNasties");
    writeRows(w, st.gNasties, nastiesCache, [](StateWriter& row, const NastyRec& n) {
        row.rectItems(n.r);
        row.item(s16(n.dh));
        row.item(s16(n.dv));
        row.item(s16(n.unused));
        row.item(s16(n.frame));
        row.item(u8(n.kind));
        row.item(s16(n.turnH));
        row.item(s16(n.turnV));
        row.item(s16(n.beamLen));
        row.item(s16(n.beamGrow));
        row.rectItems(n.beam);
        row.item(n.horiz ? 1 : 0);
    });
    w.integer("gNextLife", st.gNextLife);
    w.integer("gNum12", st.gNum12);
    w.integer("gNum9", st.gNum9);
    w.integer("gNumItems", st.gNumItems);
    w.integer("gNumWaves", st.gNumWaves);
    w.integer("gParTime", st.gParTime);
    w.boolean("gPaused", st.gPaused);
    w.integer("gPlayBottom", st.gPlayBottom);
    w.boolean("gPlayer", st.gPlayer);
    w.boolean("gQuit", st.gQuit);
    w.boolean("gReturnKey", st.gReturnKey);
    w.boolean("gSampled", st.gSampled);
    w.pair("gSavedBombs", st.gSavedBombs, s16);
    w.pair("gSavedClock", st.gSavedClock, u32);
    w.pair("gSavedElapsed", st.gSavedElapsed, s32);
    w.key("gSavedItems");
    w.open();
    writeItems(w, st.gSavedItems[0], itemsCache[1]);
    writeItems(w, st.gSavedItems[1], itemsCache[2]);
    w.close();
    w.pair("gSavedLives", st.gSavedLives, s16);
    w.pair("gSavedNextLife", st.gSavedNextLife, u32);
    w.pair("gSavedNumItems", st.gSavedNumItems, s16);
    w.pair("gSavedPar", st.gSavedPar, u32);
    w.pair("gSavedWave", st.gSavedWave, s16);
    w.key("gSavedWaveRec");
    w.open();
    for (const WaveRec& r : st.gSavedWaveRec) writeWaveRec(w, r);
    w.close();
    w.pair("gSavedZodivors", st.gSavedZodivors, s16);
    w.integer("gScore", st.gScore);
    w.pair("gScores", st.gScores, s32);
    w.key("gShip");
    w.rect(st.gShip);
    w.integer("gShipDH", st.gShipDH);
    w.integer("gShipDV", st.gShipDV);
    w.integer("gShipH", st.gShipH);
    w.integer("gShipRow", st.gShipRow);
    w.integer("gShipV", st.gShipV);
    w.key("gShots");
    w.open();
    for (int64_t s = 1; s < GameState::kShots; ++s) {
        const ShotRec& sh = st.gShots[s];
        w.open();
        w.item(s16(sh.pos.v));
        w.item(s16(sh.pos.h));
        w.item(s16(sh.dh));
        w.item(s16(sh.dv));
        w.close();
    }
    w.close();
    w.boolean("gSilentDemo", st.gSilentDemo);
    w.boolean("gSoundOn", st.gSoundOn);
    w.key("gSparks");
    w.open();
    for (int64_t s = 1; s < GameState::kSparks; ++s) {
        const SparkRec& sp = st.gSparks[s];
        w.open();
        w.item(s16(sp.pos.v));
        w.item(s16(sp.pos.h));
        w.item(s16(sp.shape));
        w.item(s16(sp.count));
        w.close();
    }
    w.close();
    w.boolean("gStartGame", st.gStartGame);
    w.key("gTasks");
    w.open();
    for (const TaskRec& t : st.gTasks) {
        w.open();
        w.item(s16(t.interval));
        w.item(s16(t.start));
        w.item(s32(t.next));
        w.close();
    }
    w.close();
    w.integer("gTodayRank", st.gTodayRank);
    w.boolean("gTurbo", st.gTurbo);
    w.boolean("gTwoPlayer", st.gTwoPlayer);
    w.integer("gWave", st.gWave);
    w.boolean("gWaveDone", st.gWaveDone);
    w.key("gWaveRec");
    writeWaveRec(w, st.gWaveRec);
    w.integer("gWaveStart", st.gWaveStart);
    w.integer("gZodivorTick", st.gZodivorTick);
    w.integer("gZodivors", st.gZodivors);
    w.integer("randSeed", rules_->tb->randSeed);
    w.end();
}

nlohmann::json Game::lockstepState() const {
    std::string text;
    appendLockstepState(text);
    return nlohmann::json::parse(text);
}
