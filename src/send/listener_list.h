// Keeps coded pictures for a host that wants them as well as the receivers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "send/i_zem_send.h"
#include "send/messages.h"

namespace Vellumcore::ZEM {

// Told of each kept picture, with the key that the picture was sent with. The host releases the entry.
using frames_listener = std::function<void(uintptr_t entry, uintptr_t listener_key)>;

class listener_list {
public:
    // Without a listener nothing is kept.
    explicit listener_list(frames_listener listener) : listener_(std::move(listener)) {}

    void keep(const coded_picture& picture, uintptr_t listener_key);
    bool get(uintptr_t entry, listener_frame* full, listener_frame* preview) const;
    void release(uintptr_t entry);

private:
    const frames_listener listener_;

    mutable std::mutex mutex_;
    std::map<uintptr_t, coded_picture> entries_;
    uintptr_t last_entry_ = 0;
};

}  // namespace Vellumcore::ZEM
