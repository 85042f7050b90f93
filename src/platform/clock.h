// The system's time, in 100-nanosecond units since 1 January 1601 UTC, and its performance counter.
#pragma once

#include <cstdint>
#include <optional>

namespace Vellumcore::ZEM::platform {

// Always empty on a system that has only the coarse time.
std::optional<int64_t> precise_time();
int64_t coarse_time();
// What to add to either for the local time.
int64_t local_time_offset();

int64_t counter();
// Counts per second.
int64_t counter_frequency();

}  // namespace Vellumcore::ZEM::platform
