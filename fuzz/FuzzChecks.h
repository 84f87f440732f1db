#pragma once
// FuzzChecks: the oracles more than one fuzz target asks. Each is written independently of the
// code under test (a tree walk, not the reader's own bracket count; a byte compare, not the
// drawing's clip), so that it can catch that code being wrong.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "Draw/Graphics.h"
#include "Draw/Screen.h"

namespace FuzzChecks {

// The nesting of arrays and objects in `value`: a scalar is 0.
inline int64_t depth(const nlohmann::json& value) {
    if (!value.is_structured()) return 0;
    int64_t deepest = 0;
    for (const auto& child : value) deepest = std::max(deepest, depth(child));
    return deepest + 1;
}

// Whether every screen pixel outside `clip` is as in `before`; compared a run of a row at a
// time. Both hold 512 x 342 indexes.
inline bool unchangedOutside(const std::vector<uint8_t>& now, const std::vector<uint8_t>& before,
                             const Rect& clip) {
    const uint8_t* a = now.data();
    const uint8_t* b = before.data();
    const auto same = [&](int64_t v, int64_t from, int64_t to) {
        const int64_t at = v * Screen::width + from;
        return to <= from || std::memcmp(a + at, b + at, static_cast<size_t>(to - from)) == 0;
    };
    for (int64_t v = 0; v < Screen::height; ++v) {
        const bool crossed = v >= clip.top && v < clip.bottom;
        if (!crossed && !same(v, 0, Screen::width)) return false;
        if (crossed && !(same(v, 0, clip.left) && same(v, clip.right, Screen::width))) return false;
    }
    return true;
}

}  // namespace FuzzChecks
