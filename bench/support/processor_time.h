// What a thread or the process has cost so far. Linux only.
#pragma once

#include <sys/resource.h>

#include <ctime>

namespace Vellumcore::ZEM::bench {

inline double cpu_milliseconds(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

inline double page_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

}  // namespace Vellumcore::ZEM::bench
