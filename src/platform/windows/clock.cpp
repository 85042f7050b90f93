// The system time and the performance counter on Windows.
#include "platform/clock.h"

#include "platform/windows/system.h"

namespace Vellumcore::ZEM::platform {
namespace {

using time_function = void(WINAPI*)(FILETIME*);

int64_t count_of(const FILETIME& time) {
    return int64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
}

int64_t read(time_function function) {
    FILETIME now{};
    function(&now);
    return count_of(now);
}

}  // namespace

std::optional<int64_t> precise_time() {
    // Windows 7 lacks it.
    static const auto precise = system_function<time_function>("Kernel32.dll", "GetSystemTimePreciseAsFileTime");
    return precise ? std::optional(read(precise)) : std::nullopt;
}

int64_t coarse_time() {
    return read(GetSystemTimeAsFileTime);
}

int64_t local_time_offset() {
    const FILETIME universal{0, 1 << 24};
    FILETIME local = universal;
    // It applies the offset that is in force now, whatever time it is given.
    FileTimeToLocalFileTime(&universal, &local);
    return count_of(local) - count_of(universal);
}

int64_t counter() {
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

int64_t counter_frequency() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

}  // namespace Vellumcore::ZEM::platform
