#pragma once
// The toolbox's pseudo-random generator worked by hand, for tests that check the game's random
// draws: `advanced(seed, n)` is the seed after n draws, `Draws` gives the draws one at a time,
// and `seedBefore(value, n)` is a seed whose n-th draw is `value`.

#include <cstdint>
#include <cstdlib>

constexpr int64_t kModulus = 2147483647;

inline int64_t nextSeed(int64_t seed) { return seed * 16807 % kModulus; }

// What Toolbox::random returns for a seed it has just made.
inline int64_t drawOf(int64_t seed) {
    const int64_t low = static_cast<int16_t>(static_cast<uint16_t>(seed & 0xFFFF));
    return low == -32768 ? 0 : low;
}

inline int64_t advanced(int64_t seed, int64_t n) {
    for (int64_t k = 0; k < n; ++k) seed = nextSeed(seed);
    return seed;
}

// The generator run by hand: the same draws, one at a time.
struct Draws {
    int64_t seed;
    int64_t next() {
        seed = nextSeed(seed);
        return drawOf(seed);
    }
    int64_t scaled(int64_t n) { return (std::abs(next()) * n) >> 15; }
};

// A seed whose n-th draw is `value` (n >= 1): a generator state with those low 16 bits, walked
// back n steps with the inverse of the multiplier.
inline int64_t seedBefore(int64_t value, int64_t n = 1) {
    // Both factors are below 2^31, so the product fits.
    const auto mulMod = [](int64_t a, int64_t b) { return a * b % kModulus; };
    int64_t inverse = 1, base = 16807, e = kModulus - 2;
    while (e > 0) {
        if (e & 1) inverse = mulMod(inverse, base);
        base = mulMod(base, base);
        e >>= 1;
    }
    int64_t state = 12345 * 65536 + (value & 0xFFFF);
    for (int64_t k = 0; k < n; ++k) state = mulMod(state, inverse);
    return state;
}
