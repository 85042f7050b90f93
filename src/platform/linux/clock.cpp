// The system time and the monotonic clock on Linux.
#include "platform/clock.h"

#include <ctime>

namespace Vellumcore::ZEM::platform {
namespace {

constexpr int64_t nanoseconds_per_second = 1'000'000'000;

timespec read(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now;
}

int64_t since_1601(const timespec& time) {
    constexpr int64_t seconds_from_1601_to_1970 = 11'644'473'600;
    return (time.tv_sec + seconds_from_1601_to_1970) * (nanoseconds_per_second / 100) + time.tv_nsec / 100;
}

}  // namespace

std::optional<int64_t> precise_time() {
    return since_1601(read(CLOCK_REALTIME));
}
int64_t coarse_time() {
    return since_1601(read(CLOCK_REALTIME_COARSE));
}

int64_t local_time_offset() {
    const time_t now = time(nullptr);
    tm local{};
    return localtime_r(&now, &local) ? local.tm_gmtoff * (nanoseconds_per_second / 100) : 0;
}

int64_t counter() {
    const timespec now = read(CLOCK_MONOTONIC);
    return now.tv_sec * nanoseconds_per_second + now.tv_nsec;
}

int64_t counter_frequency() {
    return nanoseconds_per_second;
}

}  // namespace Vellumcore::ZEM::platform
