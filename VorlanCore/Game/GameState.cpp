// GameState's few operations: reading a wave record, and the slot bounds the wave's data sets.

#include "Game/GameState.h"

#include <algorithm>

// Needs at least 52 bytes, or gives nothing. Each field is a big-endian 16-bit value at a fixed
// even offset, and the chance entries run on from byte 10.
std::optional<WaveRec> WaveRec::read(const std::vector<uint8_t>& data) {
    if (data.size() < 52) return std::nullopt;
    WaveRec w;
    w.crystals = bigS16(data, 0);
    w.mines = bigS16(data, 2);
    w.maxBonus = bigS16(data, 4);
    w.bonusValue = bigS16(data, 6);
    w.unused = bigS16(data, 8);
    for (size_t k = 0; k < w.chance.size(); ++k) w.chance[k] = bigS16(data, 10 + 2 * k);
    w.maxBullets = bigS16(data, 44);
    w.maxNasties = bigS16(data, 46);
    w.extraRange = bigS16(data, 48);
    w.gateDH = bigS16(data, 50);
    return w;
}

// Highest nasty slot the wave may use: a negative count gives 0, and one past the table gives its
// last index.
int64_t GameState::maxNastySlot() const {
    return std::clamp<int64_t>(gWaveRec.maxNasties, 0, kNasties - 1);
}

// Same clamp for bullet slots, kept within the bullet table.
int64_t GameState::maxBulletSlot() const {
    return std::clamp<int64_t>(gWaveRec.maxBullets, 0, kBullets - 1);
}

// Same clamp for item slots, so loops that run up to this index stay inside the item table.
int64_t GameState::maxItemSlot() const { return std::clamp<int64_t>(gNumItems, 0, kItems - 1); }
