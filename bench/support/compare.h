// Timing our code against a peer's in one run, so that the ratio holds on any machine.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace Vellumcore::ZEM::bench {

template <class Work>
double milliseconds_of(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    benchmark::ClobberMemory();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The value that `fraction` of the samples lie below.
inline double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    const auto place = samples.begin() + static_cast<ptrdiff_t>(fraction * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), place, samples.end());
    return *place;
}

// Runs the two by turns, and reports each one's median time. A speed_ratio above 1 means that ours is faster.
template <class Ours, class Peer>
void compare(benchmark::State& state, Ours ours, Peer peer) {
    std::vector<double> our_times, peer_times;
    for ([[maybe_unused]] auto round : state) {
        our_times.push_back(milliseconds_of(ours));
        peer_times.push_back(milliseconds_of(peer));
    }
    const double our_ms = percentile(our_times, 0.5), peer_ms = percentile(peer_times, 0.5);
    state.counters["ours_ms"] = our_ms;
    state.counters["peer_ms"] = peer_ms;
    state.counters["speed_ratio"] = peer_ms / our_ms;
}

}  // namespace Vellumcore::ZEM::bench
