// Writing a receiver's texts without blocking.
#include "recv/send_queue.h"

#include "core/log.h"

namespace Vellumcore::ZEM::Receive {

bool send_queue::send(std::shared_ptr<buffer> message) {
    const std::lock_guard lock(mutex_);
    // Older texts go first, which keeps the order and may free a slot before the slots are
    // counted.
    if (!write_backlog()) return false;
    if (in_flight_.size() == slot_count) {
        log_line(log_tag_receive, L"Pending send timeout for %hs", name_.c_str());
        failed_ = true;
        return false;
    }
    in_flight_.push_back(std::move(message));
    // True also when the text is still waiting in whole or in part; it only says that the queue
    // has not failed.
    return write_backlog();
}

bool send_queue::flush() {
    const std::lock_guard lock(mutex_);
    return write_backlog();
}

bool send_queue::has_backlog() const {
    const std::lock_guard lock(mutex_);
    return !in_flight_.empty();
}

// The caller holds `mutex_`.
bool send_queue::write_backlog() {
    while (!failed_ && !in_flight_.empty()) {
        const buffer& oldest = *in_flight_.front();
        // After 600 of 1000 bytes have gone, this offers the 400 bytes from offset 600.
        const platform::io_result result = socket_.send({oldest.data + written_, oldest.size - written_});
        if (result.status == platform::io_status::would_block) break;
        if (result.status != platform::io_status::done) {
            log_line(log_tag_receive, L"Winsock send error for %hs", name_.c_str());
            failed_ = true;
        } else if ((written_ += result.bytes) == oldest.size) {
            // The buffer is let go only after its last byte was taken, and the next one starts at
            // offset 0.
            in_flight_.pop_front();
            written_ = 0;
        }
    }
    return !failed_;
}

}  // namespace Vellumcore::ZEM::Receive
