// The system's precise time where it has one, else a base taken at load and advanced by the counter.
#include "core/wall_clock.h"

#include "platform/clock.h"

namespace Vellumcore::ZEM {
namespace {

wall_clock_base wall_clock_start() noexcept {
    return {platform::counter_frequency(), platform::coarse_time(), platform::counter()};
}

const wall_clock_base base = wall_clock_start();

}  // namespace

int64_t wall_clock_base::time_at(int64_t counter) const {
    // Whole seconds go apart, or the product would overflow within the hour on a fast counter.
    const int64_t elapsed = counter - base_counter;
    return base_time + elapsed / frequency * ticks_per_second + elapsed % frequency * ticks_per_second / frequency;
}

int64_t wall_clock_now() {
    if (const auto precise = platform::precise_time()) return *precise;
    return base.time_at(platform::counter());
}

}  // namespace Vellumcore::ZEM
