// The loop and its clock.
#include "discovery/looping_thread.h"

#include "core/c_interface.h"

namespace Vellumcore::ZEM {
namespace {

constexpr auto pause_after_failure = std::chrono::milliseconds(100);

}  // namespace

int64_t discovery_clock_ms() {
    return std::chrono::steady_clock::now().time_since_epoch() / std::chrono::milliseconds(1);
}

void looping_thread::start(platform::thread_priority priority, std::function<void()> pass) {
    thread_ = platform::start_thread([this, priority, pass = std::move(pass)] {
        platform::set_thread_priority(priority);
        while (!stop_.raised()) {
            const bool completed = guarded([&] {
                pass();
                return true;
            });
            if (!completed) std::this_thread::sleep_for(pause_after_failure);
        }
    });
}

void looping_thread::stop() {
    stop_.raise();
    if (thread_.joinable()) thread_.join();
}

}  // namespace Vellumcore::ZEM
