// The texts that a receiver has handed to its socket and that have not left yet.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "core/buffer.h"
#include "platform/socket.h"

namespace Vellumcore::ZEM::Receive {

// Any thread may call it, and none is ever made to wait for the peer. After a failure it refuses everything.
class send_queue {
public:
    static constexpr size_t slot_count = 16;

    send_queue(const platform::tcp_socket& socket, std::string name) : socket_(socket), name_(std::move(name)) {}

    // Writes what the socket takes now, and keeps the rest. Fails on an error, and when all slots are still waiting.
    bool send(std::shared_ptr<buffer> message);

    // For when the socket has room again.
    bool flush();

    bool has_backlog() const;

private:
    bool write_backlog();

    const platform::tcp_socket& socket_;
    const std::string name_;

    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<buffer>> in_flight_;
    size_t written_ = 0;  // Of the oldest message.
    bool failed_ = false;
};

}  // namespace Vellumcore::ZEM::Receive
