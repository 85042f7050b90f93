// The bounded queue of whole messages between a connection's socket thread and its client thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "wire/message.h"
#include "wire/stream_buffer.h"

namespace Vellumcore::ZEM::Receive {

// Messages change threads with their storage, uncopied, and spent storage goes back the same way. So a steady stream
// allocates nothing, and the client thread wakes once for a message, however many reads brought it.
class received_queue {
public:
    struct entry {
        parsed_message message;
        stream_buffer storage;  // What the message points into.
    };

    // About ten pictures of a 1080p60 stream. It counts as full from here on, so the last message may be of any size.
    static constexpr size_t default_limit = size_t{120} * 32768;

    explicit received_queue(size_t limit = default_limit) : limit_(limit) {}

    // Takes the storage, and leaves an empty one in its place. False when the queue has ended, or stays full for
    // `patience`.
    bool push(const parsed_message& message, stream_buffer& storage, std::chrono::milliseconds patience);

    // Waits for the oldest message. Nothing once the queue has ended and is empty.
    std::optional<entry> pop();
    void recycle(stream_buffer spent);

    // No more messages will come. Ends the waits of both threads.
    void end();

    size_t size() const;

private:
    bool wait_for_room(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds patience);

    const size_t limit_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<entry> entries_;
    size_t bytes_ = 0;
    stream_buffer spare_;
    bool ended_ = false;
};

}  // namespace Vellumcore::ZEM::Receive
