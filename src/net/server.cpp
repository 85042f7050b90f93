// The port search, the accept loop and the list of open connections.
#include "net/server.h"

namespace Vellumcore::ZEM {
namespace {

// What makes an accept fail, such as a lack of descriptors, tends to last: retrying at once would spin.
constexpr std::chrono::milliseconds accept_retry_pause{20};

// A port that is taken, or that the system keeps back, says nothing about the next one. Any other failure would
// repeat on every port.
bool may_try_next_port(platform::port_refusal refusal) {
    return refusal == platform::port_refusal::in_use || refusal == platform::port_refusal::denied;
}

std::shared_ptr<platform::async_listener> listen_in_range(platform::completion_port& port, uint16_t first_port,
                                                          uint16_t port_count, bool reuse_address) {
    if (first_port == 0) return port.listen(0, platform::port_use::exclusive).listener;
    const auto use = reuse_address ? platform::port_use::shared : platform::port_use::exclusive;
    const auto end = static_cast<uint16_t>(first_port + port_count);
    for (uint16_t number = first_port; number < end; ++number) {
        auto result = port.listen(number, use);
        if (!may_try_next_port(result.refusal)) return std::move(result.listener);
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<server> server::make(std::shared_ptr<iocp> service, i_data_receiver* receiver, uint16_t first_port,
                                     uint16_t port_count, bool reuse_address, size_t channel_count,
                                     size_t slots_per_channel) {
    if (!service || service->worker_count() == 0) return nullptr;
    auto listener = listen_in_range(*service->port(), first_port, port_count, reuse_address);
    if (!listener) return nullptr;
    return std::make_shared<server>(std::move(service), std::move(listener), receiver, channel_count,
                                    slots_per_channel);
}

server::server(std::shared_ptr<iocp> service, std::shared_ptr<platform::async_listener> listener,
               i_data_receiver* receiver, size_t channel_count, size_t slots_per_channel)
    : iocp_(std::move(service)),
      receiver_(receiver),
      channel_count_(channel_count),
      slots_per_channel_(slots_per_channel),
      listener_(std::move(listener)),
      timers_(iocp_->port()->make_timer_queue()) {}

server::~server() {
    close();
}

bool server::start() {
    const std::lock_guard lock(list_lock_);
    if (closed_) return false;
    if (!std::exchange(accepting_, true)) listener_->start_accept(accept_);
    return true;
}

int server::local_port() const {
    const std::lock_guard lock(list_lock_);
    return listener_->local_port();
}

bool server::has_connections() const {
    const std::lock_guard lock(list_lock_);
    return !connections_.empty();
}

void server::close() noexcept {
    std::unique_lock lock(list_lock_);
    closed_ = true;
    listener_->close();
    timers_->cancel();
    idle_.wait(lock, [this] { return !accepting_; });
    std::list<std::shared_ptr<connection>> open;
    open.swap(connections_);
    lock.unlock();

    // All are told first, so that their deadlines run side by side.
    for (const auto& peer : open) peer->close(true, false, false);
    for (const auto& peer : open) peer->close(false, true, false);
    open.clear();

    lock.lock();
    idle_.wait(lock, [this] { return unreported_ == 0; });
}

void server::on_complete(io_context& operation, size_t /*bytes*/) noexcept {
    try {
        if (&operation == &accept_) {
            if (auto socket = take_accepted()) admit(std::move(socket));
        }
    } catch (const std::exception&) {
        // Without memory for the connection the peer is turned away.
    }
    post_accept(false);
}

void server::on_fail(io_context& /*operation*/) noexcept {
    post_accept(true);
}

std::shared_ptr<platform::async_socket> server::take_accepted() {
    const std::lock_guard lock(list_lock_);
    return listener_->take_accepted();
}

void server::admit(std::shared_ptr<platform::async_socket> socket) {
    const auto peer =
        std::make_shared<connection>(*this, iocp_->port(), std::move(socket), channel_count_, slots_per_channel_);
    // Made now, so that nothing can fail once the user knows of the connection.
    std::list<std::shared_ptr<connection>> entry{peer};
    bool has_context = false;
    peer->run_or_shut_down([&] {
        if (receiver_) peer->ctx = receiver_->create_context(peer);
        has_context = true;
    });
    {
        const std::lock_guard lock(list_lock_);
        connections_.splice(connections_.end(), entry);
        ++unreported_;
    }
    if (receiver_ && has_context) peer->run_or_shut_down([&] { receiver_->on_connected(peer); });
    peer->start();
}

void server::post_accept(bool after_pause) noexcept {
    const std::lock_guard lock(list_lock_);
    if (closed_) {
        accepting_ = false;
        idle_.notify_all();
    } else if (!after_pause || !timers_->start_timer(pause_, accept_retry_pause)) {
        listener_->start_accept(accept_);
    }
}

void server::on_connection_data(const std::shared_ptr<connection>& peer, std::vector<uint8_t>& backlog,
                                std::span<const uint8_t> received) {
    if (receiver_) receiver_->on_data(peer, backlog, received);
}

void server::on_connection_closed(std::shared_ptr<connection> peer) noexcept {
    std::unique_lock lock(list_lock_);
    connections_.remove(peer);
    lock.unlock();

    if (receiver_) peer->run_or_shut_down([&] { receiver_->on_disconnected(peer); });
    peer->report_finished();
    // Released before close() can return, so that the user's context does not outlive the user.
    peer.reset();

    lock.lock();
    --unreported_;
    idle_.notify_all();
}

std::shared_ptr<msg> server::goodbye_message() {
    return receiver_ ? receiver_->goodbye_message() : nullptr;
}

}  // namespace Vellumcore::ZEM
