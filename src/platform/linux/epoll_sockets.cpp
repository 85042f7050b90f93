// Listeners and connections on the epoll port. No call on their sockets blocks, and each is made under the socket's
// lock, so a descriptor is never used after it was closed.
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/uio.h>

#include <algorithm>

#include "platform/linux/epoll_port.h"
#include "platform/linux/native_socket.h"

namespace Vellumcore::ZEM::platform {
namespace {

using namespace std::chrono_literals;

// The kernel takes no more while it holds this much that it has not sent. Left alone it would hide megabytes from the
// sender, which judges a receiver by the sends in flight.
constexpr int unsent_limit = 64 * 1024;

constexpr size_t parts_per_write = 128;

// A socket's place in the port, and the operation that waits for it to become readable.
class watched_socket : public epoll_watcher {
public:
    // Null when the port cannot watch the socket.
    template <class Derived>
    static std::shared_ptr<Derived> make(epoll_port& port, tcp_socket socket) {
        auto made = std::make_shared<Derived>(port, std::move(socket));
        made->key_ = port.watch(made->socket_, made);
        return made->key_ != 0 ? made : nullptr;
    }

    watched_socket(epoll_port& port, tcp_socket socket) : port_(port), socket_(std::move(socket)) {}

protected:
    ~watched_socket() { close_socket(); }

    // The read itself waits for the event. Done at once, a peer that never pauses would keep a worker for itself.
    void start_read(io_operation& operation) {
        if (!socket_) return port_.finish(operation, false);
        read_ = &operation;
        arm();
    }

    void finish_read(bool succeeded, size_t bytes = 0) {
        port_.finish_nearby(*std::exchange(read_, nullptr), succeeded, bytes);
    }

    void arm() const {
        const uint32_t events = (read_ ? uint32_t{EPOLLIN} : 0) | (writes_.front() ? uint32_t{EPOLLOUT} : 0);
        if (events != 0) port_.arm(socket_, key_, events);
    }

    void close_socket() {
        if (!socket_) return;
        port_.unwatch(socket_, key_);
        socket_.shutdown();
        socket_.close();
        if (read_) port_.finish(*std::exchange(read_, nullptr), false);
        while (io_operation* write = writes_.pop()) port_.finish(*write, false);
    }

    epoll_port& port_;
    mutable std::mutex lock_;
    tcp_socket socket_;
    io_operation* read_ = nullptr;
    operation_queue writes_;

private:
    uint64_t key_ = 0;
};

// Writes as much of the send as the socket takes.
io_status write_some(const tcp_socket& socket, operation_state& send) {
    const gather_list& parts = *send.parts;
    while (send.part < parts.size()) {
        std::array<iovec, parts_per_write> batch;
        msghdr header{};
        header.msg_iov = batch.data();
        header.msg_iovlen = std::min(batch.size(), parts.size() - send.part);
        for (size_t i = 0; i < header.msg_iovlen; ++i) {
            const auto part = parts[send.part + i].subspan(i == 0 ? send.offset : 0);
            batch[i] = {const_cast<uint8_t*>(part.data()), part.size()};
        }
        const io_result written = io_outcome(sendmsg(descriptor(socket), &header, MSG_NOSIGNAL));
        if (written.status != io_status::done) return written.status;

        const size_t batch_end = send.part + header.msg_iovlen;
        send.offset += written.bytes;
        while (send.part < batch_end && send.offset >= parts[send.part].size()) {
            send.offset -= parts[send.part++].size();
        }
        if (send.part < batch_end) return io_status::would_block;
    }
    return io_status::done;
}

class epoll_socket final : public async_socket, public watched_socket {
public:
    epoll_socket(epoll_port& port, tcp_socket socket) : watched_socket(port, std::move(socket)) {
        socket_.set_no_delay();
        socket_.set_keep_alive(60s, 10s);
        set_option(socket_, SOL_SOCKET, SO_SNDTIMEO, timeval{0, 40'000});
        set_option(socket_, IPPROTO_TCP, TCP_NOTSENT_LOWAT, unsent_limit);
    }

    ipv4_endpoint local_address() const override { return socket_.local_endpoint(); }
    ipv4_endpoint peer_address() const override { return socket_.remote_endpoint(); }

    size_t receive_buffer_size() const override {
        int bytes = 0;
        socklen_t size = sizeof bytes;
        getsockopt(descriptor(socket_), SOL_SOCKET, SO_RCVBUF, &bytes, &size);
        return bytes;
    }

    void start_receive(io_operation& operation, std::span<uint8_t> space) noexcept override {
        const std::lock_guard lock(lock_);
        space_ = space;
        start_read(operation);
    }

    void start_send(io_operation& operation, const gather_list& parts) noexcept override {
        const std::lock_guard lock(lock_);
        if (!socket_) return port_.finish(operation, false);
        operation_state::reset(operation).parts = &parts;
        writes_.push(operation);
        // Only the oldest send is ever written to, so nothing gets between the parts of a message.
        if (writes_.front() != &operation) return;
        write();
        if (writes_.front()) arm();
    }

    void close() noexcept override {
        const std::lock_guard lock(lock_);
        close_socket();
    }

    void on_ready(uint32_t events) override {
        const std::lock_guard lock(lock_);
        if (events & ~EPOLLIN) write();
        if (read_ && events & ~EPOLLOUT) {
            const io_result result = socket_.receive(space_);
            if (result.status != io_status::would_block) finish_read(result.status != io_status::failed, result.bytes);
        }
        arm();
    }

private:
    void write() {
        while (io_operation* oldest = writes_.front()) {
            const io_status status = write_some(socket_, operation_state::of(*oldest));
            if (status == io_status::would_block) return;
            // After a failure the stream may end inside a message: no other may follow.
            if (status != io_status::done) return close_socket();
            port_.finish_nearby(*writes_.pop(), true);
        }
    }

    std::span<uint8_t> space_;
};

class epoll_listener final : public async_listener, public watched_socket {
public:
    using watched_socket::watched_socket;

    int local_port() const override { return socket_ ? socket_.local_endpoint().port : -1; }

    void start_accept(io_operation& operation) noexcept override {
        const std::lock_guard lock(lock_);
        start_read(operation);
    }

    std::shared_ptr<async_socket> take_accepted() override { return make<epoll_socket>(port_, std::move(accepted_)); }

    void close() noexcept override {
        const std::lock_guard lock(lock_);
        close_socket();
    }

    void on_ready(uint32_t /*events*/) override {
        const std::lock_guard lock(lock_);
        if (!read_) return;
        accepted_ = socket_.accept();
        if (accepted_ || errno != EAGAIN) {
            finish_read(static_cast<bool>(accepted_));
        } else {
            arm();
        }
    }

private:
    tcp_socket accepted_;
};

}  // namespace

listen_result epoll_port::listen(uint16_t port, port_use use) {
    // With address reuse the listen, not only the bind, can find the port in use.
    port_refusal refusal{};
    tcp_socket socket = tcp_socket::listen({any_address, port}, use, refusal);
    if (!socket) return {nullptr, refusal};
    return {watched_socket::make<epoll_listener>(*this, std::move(socket))};
}

}  // namespace Vellumcore::ZEM::platform
