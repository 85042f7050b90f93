// The process's live receivers. A handle that is not among them is treated as null.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "recv/recv_local.h"

namespace Vellumcore::ZEM::Receive {

// A receiver is destroyed by whoever lets go of it last, so a call that is inside it outlasts its removal.
class recv_handle_list {
public:
    ZEMlib_recv_handle add(const std::shared_ptr<zem_recv_local>& receiver) {
        const auto handle = reinterpret_cast<ZEMlib_recv_handle>(receiver.get());
        const std::lock_guard lock(mutex_);
        receivers_.emplace(handle, receiver);
        return handle;
    }

    std::shared_ptr<zem_recv_local> find(ZEMlib_recv_handle handle) const {
        const std::lock_guard lock(mutex_);
        const auto found = receivers_.find(handle);
        return found == receivers_.end() ? nullptr : found->second;
    }

    std::shared_ptr<zem_recv_local> remove(ZEMlib_recv_handle handle) {
        const std::lock_guard lock(mutex_);
        auto removed = receivers_.extract(handle);
        return removed ? std::move(removed.mapped()) : nullptr;
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<ZEMlib_recv_handle, std::shared_ptr<zem_recv_local>> receivers_;
};

}  // namespace Vellumcore::ZEM::Receive
