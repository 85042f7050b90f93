// One accepted TCP connection: it receives, sends on its channels, and closes gracefully or at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/iocp.h"
#include "net/msg.h"

namespace Vellumcore::ZEM {

class server;

// As the slots per channel: every message is handed to the socket at once, or paced, and its context hears when the
// send begins and ends. Any other number (0 counts as 1) is how many sends of a channel may be in flight.
constexpr size_t unlimited_slots = std::numeric_limits<size_t>::max();

// The public calls may be made on any thread, also from the server's callbacks and after the server is gone. None of
// them calls on_disconnected itself, and only a close that is asked to wait blocks.
class connection final : public context, public std::enable_shared_from_this<connection>, public iocp::client {
public:
    // How long a graceful close waits for the peer to take the goodbye message.
    static constexpr std::chrono::milliseconds close_deadline{1000};

    connection(server& owner, std::shared_ptr<platform::completion_port> port,
               std::shared_ptr<platform::async_socket> socket, size_t channel_count, size_t slots_per_channel);

    const platform::ipv4_endpoint& local_address() const { return local_address_; }
    const platform::ipv4_endpoint& peer_address() const { return peer_address_; }

    // The peer's dotted address, a colon and its port.
    const std::string& peer_name() const { return peer_name_; }

    i_connection_context* connection_context() const { return ctx_as<i_connection_context>(); }

    // Queues the message, with the context if that keeps a queue, and starts its channel. Once the connection is
    // closed, only a forced call has any effect.
    void send(const std::shared_ptr<msg>& message, bool force = false) noexcept;

    // Sends the channel's next queued message, if a slot is free. Call it once for every message queued.
    void start_channel(size_t channel, bool force = false) noexcept;

    // A graceful close drops what is queued. Unless forced, the server's goodbye message goes out first. Only the first
    // close acts; any may wait until the disconnection has been reported, though never on a worker.
    void close(bool graceful, bool wait, bool force) noexcept;

private:
    friend class server;

    struct send_operation;
    struct pacing_timer;

    struct channel_state {
        size_t in_flight = 0;
        std::deque<std::shared_ptr<msg>> pieces;  // Each waits for one pacing timer of this channel.
    };

    void start() noexcept;
    void report_finished() noexcept;
    void on_complete(io_context& operation, size_t bytes) noexcept override;
    void on_fail(io_context& operation) noexcept override;
    void on_received(size_t bytes);
    bool begin_close();
    void say_goodbye(bool graceful, bool force);
    void shutdown() noexcept;
    void release() noexcept;

    // Runs a step, and shuts the connection down if memory or the user's code fails in it.
    template <class Step>
    void run_or_shut_down(Step step) noexcept {
        try {
            step();
        } catch (...) {
            shutdown();
        }
    }

    // Ends the operation if it is a send or a pacing timer, and frees its record.
    void on_send_side_done(io_context& operation);
    void on_send_done(const send_operation& operation);
    void on_timer(size_t channel);

    // These need the lock.
    void post_recv() noexcept;
    void shutdown_locked() noexcept;
    bool may_send(bool force) const { return !shut_down_ && (force || !closed_); }
    bool enqueue(const std::shared_ptr<msg>& message);
    std::shared_ptr<msg> next_msg(size_t channel);
    bool send_next(size_t channel);
    bool needs_pacing(size_t channel, const msg& message) const;
    void send_paced(size_t channel, const std::shared_ptr<msg>& message);
    bool schedule_piece(size_t channel, std::chrono::milliseconds delay) noexcept;
    void send_piece(size_t channel);
    void post_send(size_t channel, std::shared_ptr<msg> message);

    const std::shared_ptr<logger> logger_ = logger::instance();
    server& server_;  // Alive for as long as anything is pending.
    const std::shared_ptr<platform::completion_port> port_;
    const size_t slots_per_channel_;
    const platform::ipv4_endpoint local_address_;
    const platform::ipv4_endpoint peer_address_;
    const std::string peer_name_;
    buffer receive_buffer_;
    std::vector<uint8_t> receive_backlog_;
    io_context recv_io_{*this};
    io_context deadline_io_{*this};
    io_context shutdown_io_{*this};

    // Counts the operations and callbacks under way, plus one until start() and one until the shutdown. It rises only
    // under the lock and before the shutdown; at zero the disconnection is reported, which thus overlaps nothing.
    std::atomic<size_t> pending_ = 2;

    std::mutex lock_;
    const std::shared_ptr<platform::async_socket> socket_;
    const std::unique_ptr<platform::timer_queue> timer_queue_;
    std::vector<channel_state> channels_;
    std::deque<std::shared_ptr<msg>> own_queue_;  // For all channels, when the context keeps none.
    bool closed_ = false;                         // Only forced sends are taken.
    bool closing_ = false;                        // The goodbye is on its way.
    bool close_after_seen_ = false;               // A message that ends the connection has been sent.
    bool shut_down_ = false;
    bool finished_ = false;  // The disconnection has been reported.
    std::condition_variable finished_changed_;
};

}  // namespace Vellumcore::ZEM
