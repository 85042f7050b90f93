// The queue between the socket thread and the client thread, and its notes on a reader that falls behind.
#include "recv/received_queue.h"

#include <utility>

#include "core/log.h"

namespace Vellumcore::ZEM::Receive {
namespace {

size_t cost_of(const stream_buffer& storage) {
    return storage.size() + sizeof(received_queue::entry);
}

}  // namespace

bool received_queue::push(const parsed_message& message, stream_buffer& storage, std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    if (!wait_for_room(lock, patience)) return false;
    entries_.push_back({message, std::exchange(storage, std::move(spare_))});
    bytes_ += cost_of(entries_.back().storage);
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool received_queue::wait_for_room(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds patience) {
    if (bytes_ < limit_ || ended_) return !ended_;
    log_line(log_tag_receive,
             L"*** DIAGNOSTICS : Receive macro block not immediately available.  Gonna chill for a moment. ***");
    if (!changed_.wait_for(lock, patience, [this] { return bytes_ < limit_ || ended_; })) {
        log_line(log_tag_receive, L"**** WARNING : Timed out waiting for macro block receive buffer!!! ********");
        return false;
    }
    if (!ended_) log_line(log_tag_receive, L"*** DIAGNOSTICS : Got macro block after waiting. ***");
    return !ended_;
}

std::optional<received_queue::entry> received_queue::pop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !entries_.empty() || ended_; });
    if (entries_.empty()) return std::nullopt;

    entry oldest = std::move(entries_.front());
    entries_.pop_front();
    const bool was_full = bytes_ >= limit_;
    bytes_ -= cost_of(oldest.storage);
    if (was_full && bytes_ < limit_) {
        log_line(log_tag_receive, L"**** INFO : Full receive memory pool now has a vacancy !!! ********");
        changed_.notify_all();
    }
    return oldest;
}

void received_queue::recycle(stream_buffer spent) {
    // Storage that an outsize message needed is not kept for the rest of the connection.
    if (spent.capacity() > limit_) return;
    spent.clear();
    const std::lock_guard lock(mutex_);
    if (spent.capacity() > spare_.capacity()) std::swap(spare_, spent);
}

void received_queue::end() {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

size_t received_queue::size() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace Vellumcore::ZEM::Receive
