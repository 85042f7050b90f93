// The wall clock's epoch, and its arithmetic over long runs.
#include "core/wall_clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock.h"

namespace Vellumcore::ZEM::test {
namespace {

TEST(wall_clock, counts_from_1601) {
    // 11'644'473'600 seconds separate 1601 from the Unix epoch of 1970, and 1e7 turns seconds into
    // units of 100 ns. The tolerance is one minute.
    const double expected = static_cast<double>(std::time(nullptr) + 11'644'473'600) * 1e7;
    EXPECT_NEAR(static_cast<double>(wall_clock_now()), expected, 60e7);
    EXPECT_NEAR(static_cast<double>(platform::coarse_time()), expected, 60e7);
}

TEST(wall_clock, extrapolation_stays_exact_for_years) {
    constexpr int64_t frequency = 3'000'000'000, year = 365 * 86'400;
    const wall_clock_base base{frequency, 1000, 77};
    // 599 ticks at 3 GHz are 1.99 units, and the fraction is dropped.
    EXPECT_EQ(base.time_at(77 + 599), 1001);
    // Ten years of ticks fit in 64 bits, but their product with 10'000'000 would not.
    EXPECT_EQ(base.time_at(77 + 10 * year * frequency + frequency / 2), 1000 + 10 * year * 10'000'000 + 5'000'000);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
