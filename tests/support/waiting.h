// Waiting for something that another thread or process brings about.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace Vellumcore::ZEM::test {

// Long enough for a busy machine under a sanitizer. A passing test never waits it out.
constexpr std::chrono::milliseconds patience{60'000};
constexpr uint32_t patience_ms = patience.count();

// Whether the condition came true in time.
template <class Condition>
[[nodiscard]] bool eventually(Condition condition, std::chrono::milliseconds limit = patience) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace Vellumcore::ZEM::test
