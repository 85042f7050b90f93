// The tally of a sender: what its receivers and plug-ins say, merged, and the application's wait for a change.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

#include "core/c_interface.h"

namespace Vellumcore::ZEM {

struct tally_state {
    bool on_program = false;
    bool on_preview = false;

    bool operator==(const tally_state&) const = default;
    tally_state merged_with(const tally_state& other) const {
        return {on_program || other.on_program, on_preview || other.on_preview};
    }
};

class merged_tally {
public:
    struct reading {
        tally_state state;
        bool changed = false;  // Since the reading before.
    };

    // Returns whether that is a change.
    bool set(const tally_state& state) {
        const std::lock_guard lock(mutex_);
        if (state == state_) return false;
        state_ = state;
        unread_ = true;
        changed_.notify_all();
        return true;
    }

    reading wait(uint32_t timeout_ms) {
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, deadline_after(timeout_ms), [this] { return unread_; });
        return {state_, std::exchange(unread_, false)};
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    tally_state state_;
    bool unread_ = false;
};

}  // namespace Vellumcore::ZEM
