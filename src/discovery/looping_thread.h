// The kind of thread that discovery runs on: it repeats one pass until it is destroyed, and its waits end at once then.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "net/stop_signal.h"
#include "platform/thread.h"

namespace Vellumcore::ZEM {

// The clock of all discovery. It never wraps and never goes back.
int64_t discovery_clock_ms();

// A reading of that clock as the deadline of a wait.
inline stop_signal::time_point at_ms(int64_t clock_ms) {
    return stop_signal::time_point(std::chrono::milliseconds(clock_ms));
}

// Declare it after everything that the pass uses, so that it is destroyed first.
class looping_thread {
public:
    ~looping_thread() { stop(); }

    // Throws when the system has no thread left.
    void start(platform::thread_priority priority, std::function<void()> pass);
    // Returns when the last pass has ended.
    void stop();

    // The pass does its waiting through this.
    [[nodiscard]] const stop_signal& signal() const { return stop_; }

private:
    stop_signal stop_;
    std::thread thread_;
};

}  // namespace Vellumcore::ZEM
