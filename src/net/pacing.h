// The schedule that spreads a message's pieces over nine tenths of its duration, so that no frame leaves in one burst.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace Vellumcore::ZEM {

// How long after the split the piece with this index, counted from 0, goes out. Single precision decides the halves:
// in double precision the second of four pieces in 0.02 s would go at 4 ms, not 5.
inline std::chrono::milliseconds piece_delay(float duration, size_t index, size_t count) {
    constexpr float longest = 2e9f;
    const float span = duration * 0.9f;
    const float step = span / static_cast<float>(count) * 1000.0f;
    const float delay = static_cast<float>(index) * step + 0.5f;
    return std::chrono::milliseconds(delay > 0 ? static_cast<int>(std::min(delay, longest)) : 0);
}

}  // namespace Vellumcore::ZEM
