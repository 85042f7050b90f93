// What every export does at the border between the application and the library.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "core/byte_order.h"
#include "platform/process.h"

namespace Vellumcore::ZEM {

// Runs the body of an export or a thread. An exception, such as memory running out, must not reach the host: it
// becomes the zero of the result type, which is null, false or "no frame".
//
// Once the library's threads were ended at exit, their locks stay held and their work is never done. A call would
// wait for ever, so it gets the same zero without running.
template <class Body>
auto guarded(Body&& body) noexcept {
    if (platform::other_threads_were_ended()) return std::invoke_result_t<Body>();
    try {
        return body();
    } catch (...) {
        return std::invoke_result_t<Body>();
    }
}

// Reads a bool of an application's record, where any byte but 0 is true.
inline bool is_set(const bool& flag) {
    return load_le<uint8_t>(&flag) != 0;
}

inline std::string_view text_or_empty(const char* text) {
    return text ? text : "";
}

// When a time-out that starts now ends. "Without limit" is a moment that no process lives to see.
inline std::chrono::steady_clock::time_point deadline_after(uint32_t timeout_ms) {
    const auto now = std::chrono::steady_clock::now();
    return timeout_ms == UINT32_MAX ? now + std::chrono::years(50) : now + std::chrono::milliseconds(timeout_ms);
}

}  // namespace Vellumcore::ZEM
