// The clock that stamps frames: 100-nanosecond units since 1 January 1601 UTC.
#pragma once

#include <cstdint>

namespace Vellumcore::ZEM {

constexpr int64_t ticks_per_second = 10'000'000;

int64_t wall_clock_now();

// Stands in on a system without a precise time: one coarse reading, carried forward by the performance counter.
struct wall_clock_base {
    int64_t frequency;
    int64_t base_time;
    int64_t base_counter;

    int64_t time_at(int64_t counter) const;
};

}  // namespace Vellumcore::ZEM
