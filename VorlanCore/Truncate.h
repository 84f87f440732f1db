#pragma once
// Named truncations. Every integer in the core is an int64_t; where the game's arithmetic is
// narrower (16-bit coordinates, 32-bit fixed point), it calls one of these at the point where
// the original program would have lost the high bits, so that each narrowing is visible.

#include <cstdint>

// The low 16 bits as a signed value: 0x18000 -> -32768, 40000 -> -25536.
constexpr int64_t s16(int64_t x) { return static_cast<int16_t>(static_cast<uint16_t>(x & 0xFFFF)); }

// The low 32 bits as a signed value.
constexpr int64_t s32(int64_t x) {
    return static_cast<int32_t>(static_cast<uint32_t>(x & 0xFFFFFFFF));
}

// The low 16 bits as an unsigned value: -1 -> 65535.
constexpr int64_t u16(int64_t x) { return x & 0xFFFF; }

// The low 32 bits as an unsigned value.
constexpr int64_t u32(int64_t x) { return x & 0xFFFFFFFF; }

// The low 8 bits as an unsigned value.
constexpr int64_t u8(int64_t x) { return x & 0xFF; }
