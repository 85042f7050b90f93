// A connection's life: its set-up, its receives, and the way from a close to the one report of its end.
#include "net/connection.h"

#include <algorithm>

#include "net/server.h"

namespace Vellumcore::ZEM {
namespace {

constexpr size_t least_receive_size = 512;

}  // namespace

connection::connection(server& owner, std::shared_ptr<platform::completion_port> port,
                       std::shared_ptr<platform::async_socket> socket, size_t channel_count, size_t slots_per_channel)
    : server_(owner),
      port_(std::move(port)),
      slots_per_channel_(std::max<size_t>(slots_per_channel, 1)),
      local_address_(socket->local_address()),
      peer_address_(socket->peer_address()),
      peer_name_(platform::endpoint_text(peer_address_)),
      receive_buffer_(std::max(socket->receive_buffer_size(), least_receive_size)),
      socket_(std::move(socket)),
      timer_queue_(port_->make_timer_queue()),
      channels_(std::max<size_t>(channel_count, 1)) {
    receive_backlog_.reserve(receive_buffer_.size);
}

void connection::start() noexcept {
    {
        const std::lock_guard lock(lock_);
        post_recv();
    }
    release();
}

void connection::post_recv() noexcept {
    if (shut_down_) return;
    ++pending_;
    socket_->start_receive(recv_io_, receive_buffer_.bytes());
}

void connection::on_complete(io_context& operation, size_t bytes) noexcept {
    // The server may free this connection.
    if (&operation == &shutdown_io_) return server_.on_connection_closed(shared_from_this());
    run_or_shut_down([&] {
        if (&operation == &recv_io_) {
            on_received(bytes);
        } else if (&operation == &deadline_io_) {
            shutdown();
        } else {
            on_send_side_done(operation);
        }
    });
    release();
}

void connection::on_fail(io_context& operation) noexcept {
    shutdown();
    run_or_shut_down([&] { on_send_side_done(operation); });
    release();
}

void connection::on_received(size_t bytes) {
    if (bytes > 0) server_.on_connection_data(shared_from_this(), receive_backlog_, {receive_buffer_.data, bytes});
    const std::lock_guard lock(lock_);
    if (bytes == 0 || closing_) {
        shutdown_locked();
    } else {
        post_recv();
    }
}

void connection::close(bool graceful, bool wait, bool force) noexcept {
    if (begin_close()) {
        run_or_shut_down([&] { say_goodbye(graceful, force); });
        release();
    }
    if (!wait) return;
    std::unique_lock lock(lock_);
    finished_changed_.wait(lock, [this] { return finished_; });
}

// The close counts as pending, which keeps the server and its user alive while they are asked for the goodbye.
bool connection::begin_close() {
    const std::lock_guard lock(lock_);
    if (std::exchange(closed_, true)) return false;
    ++pending_;
    return true;
}

void connection::say_goodbye(bool graceful, bool force) {
    if (auto* user = connection_context()) {
        user->on_closing();
        if (graceful) user->clear_queues();
    }
    const auto goodbye = server_.goodbye_message();

    const std::lock_guard lock(lock_);
    if (graceful) own_queue_.clear();
    for (channel_state& channel : channels_) channel.pieces.clear();
    if (shut_down_ || force || !goodbye || !enqueue(goodbye)) return shutdown_locked();

    // A message that slipped into the queue ahead of the goodbye must not leave it stranded there.
    while (send_next(goodbye->channel)) {
    }
    closing_ = true;
    if (!shut_down_ && timer_queue_->start_timer(deadline_io_, close_deadline)) {
        ++pending_;
    } else {
        shutdown_locked();
    }
}

void connection::shutdown() noexcept {
    const std::lock_guard lock(lock_);
    shutdown_locked();
}

void connection::shutdown_locked() noexcept {
    if (std::exchange(shut_down_, true)) return;
    closed_ = true;
    socket_->close();
    timer_queue_->cancel();
    own_queue_.clear();
    for (channel_state& channel : channels_) channel.pieces.clear();
    release();
}

// The report is posted, since the caller may be the user, holding a lock that on_disconnected takes.
void connection::release() noexcept {
    if (--pending_ == 0) port_->post(shutdown_io_);
}

void connection::report_finished() noexcept {
    const std::lock_guard lock(lock_);
    finished_ = true;
    finished_changed_.notify_all();
}

}  // namespace Vellumcore::ZEM
