// TCP sockets that never block, on Linux.
#include "platform/socket.h"

#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "platform/linux/native_socket.h"

namespace Vellumcore::ZEM::platform {
namespace {

// The host's signals interrupt poll, so it is repeated for the time that is left.
int poll_for(std::span<pollfd> entries, std::optional<std::chrono::milliseconds> timeout) {
    using namespace std::chrono;
    // The deadline counts from this one start, so a signal that interrupts poll several times
    // cannot stretch the wait.
    const auto start = steady_clock::now();
    for (;;) {
        // Minus one makes poll wait without a limit.
        int64_t left = -1;
        if (timeout) {
            // Elapsed time is rounded down, so the wait does not end early: of 100 ms, an
            // interruption after 30.6 ms leaves 70. An overrun is raised to 0, because poll would
            // take a negative number as no limit.
            left =
                std::clamp<int64_t>((*timeout - floor<milliseconds>(steady_clock::now() - start)).count(), 0, INT_MAX);
        }
        const int count = poll(entries.data(), entries.size(), static_cast<int>(left));
        if (count >= 0 || errno != EINTR) return count;
    }
}

}  // namespace

void socket_handle::close() {
    // The member is emptied before the descriptor is closed, so a second call, or the destructor
    // after it, does nothing.
    if (*this) ::close(static_cast<int>(std::exchange(native_, none)));
}

bool socket_handle::bind(const ipv4_endpoint& local) const {
    native_endpoint native(local);
    return ::bind(descriptor(*this), native.get(), native.size) == 0;
}

ipv4_endpoint socket_handle::local_endpoint() const {
    native_endpoint native;
    // On failure the zeroed address stays as it was, and the answer is address 0, port 0.
    getsockname(descriptor(*this), native.get(), &native.size);
    return native.endpoint();
}

tcp_socket tcp_socket::open() {
    return tcp_socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

tcp_socket tcp_socket::listen(const ipv4_endpoint& local, port_use use) {
    port_refusal refusal{};
    return listen(local, use, refusal);
}

tcp_socket tcp_socket::listen(const ipv4_endpoint& local, port_use use, port_refusal& refusal) {
    tcp_socket listener = open();
    // Both options have to be set before the bind to have an effect on it.
    set_option(listener, SOL_SOCKET, SO_REUSEADDR, 1);
    if (use == port_use::shared) set_option(listener, SOL_SOCKET, SO_REUSEPORT, 1);
    // The chain stops at the first call that fails, which leaves its errno for the next line to
    // read before the listener's closing can change it.
    const bool listening = listener && listener.bind(local) && ::listen(descriptor(listener), SOMAXCONN) == 0;
    refusal = listening ? port_refusal::none : refusal_of(errno);
    return listening ? std::move(listener) : tcp_socket();
}

tcp_socket tcp_socket::accept() const {
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags
    // are given again.
    return tcp_socket(accept4(descriptor(*this), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
}

bool tcp_socket::start_connect(const ipv4_endpoint& remote) const {
    native_endpoint native(remote);
    // A non-blocking connect normally answers EINPROGRESS, which means that the attempt is under
    // way.
    return connect(descriptor(*this), native.get(), native.size) == 0 || errno == EINPROGRESS;
}

bool tcp_socket::is_connected() const {
    // Dialling a free port of this machine can connect a socket to itself.
    const ipv4_endpoint remote = remote_endpoint();
    // Port 0 shows that getpeername found no peer, so the attempt failed. Equal endpoints are the
    // self-connection.
    return remote.port != 0 && remote != local_endpoint();
}

ipv4_endpoint tcp_socket::remote_endpoint() const {
    native_endpoint native;
    getpeername(descriptor(*this), native.get(), &native.size);
    return native.endpoint();
}

io_result tcp_socket::send(std::span<const uint8_t> bytes) const {
    // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE, which by default
    // ends the host's process.
    return io_outcome(::send(descriptor(*this), bytes.data(), bytes.size(), MSG_NOSIGNAL));
}

io_result tcp_socket::receive(std::span<uint8_t> into) const {
    const ssize_t count = recv(descriptor(*this), into.data(), into.size(), 0);
    // Zero bytes mean the end of the stream only if there was room for some; an empty span gets
    // `done` with 0.
    return count == 0 && !into.empty() ? io_result{io_status::closed} : io_outcome(count);
}

void tcp_socket::shutdown_send() const {
    ::shutdown(descriptor(*this), SHUT_WR);
}
void tcp_socket::shutdown() const {
    ::shutdown(descriptor(*this), SHUT_RDWR);
}

void tcp_socket::set_no_delay() const {
    set_option(*this, IPPROTO_TCP, TCP_NODELAY, 1);
}

void tcp_socket::set_receive_buffer(int bytes) const {
    // A fixed size ends the kernel's own tuning, which grows the buffer further than most systems let a process
    // ask for. So it is fixed only where a trial shows that the whole size is granted.
    const tcp_socket trial = open();
    int granted = 0;
    socklen_t size = sizeof granted;
    set_option(trial, SOL_SOCKET, SO_RCVBUF, bytes);
    getsockopt(descriptor(trial), SOL_SOCKET, SO_RCVBUF, &granted, &size);
    // Linux reports twice the size it was asked for, capped by a system limit. With a limit of
    // 212992, asking for 1000000 reports 425984; half of that is too little, so this socket keeps
    // the kernel's tuning.
    if (granted / 2 >= bytes) set_option(*this, SOL_SOCKET, SO_RCVBUF, bytes);
}

void tcp_socket::set_keep_alive(std::chrono::seconds idle, std::chrono::seconds interval) const {
    set_option(*this, SOL_SOCKET, SO_KEEPALIVE, 1);
    set_option(*this, IPPROTO_TCP, TCP_KEEPIDLE, static_cast<int>(idle.count()));
    set_option(*this, IPPROTO_TCP, TCP_KEEPINTVL, static_cast<int>(interval.count()));
}

waker::waker() : handle_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void waker::wake() const {
    eventfd_write(descriptor(handle_), 1);
}

void waker::reset() const {
    // One read takes the whole counter back to zero, however many wakes it holds. With none
    // pending it fails at once, as the eventfd does not block.
    eventfd_t signals = 0;
    eventfd_read(descriptor(handle_), &signals);
}

wait_result wait(std::span<socket_watch> watches, const waker* interrupt,
                 std::optional<std::chrono::milliseconds> timeout) {
    // A receiver waits many times for each frame, so a short list takes no allocation.
    std::array<pollfd, 8> few{};
    // The waker needs an entry too: seven watches fit the array, while eight make a vector of
    // nine.
    std::vector<pollfd> many(watches.size() < few.size() ? 0 : watches.size() + 1);
    const std::span<pollfd> entries(many.empty() ? few.data() : many.data(), watches.size() + 1);
    std::transform(watches.begin(), watches.end(), entries.begin(), [](const socket_watch& watch) {
        const auto events = static_cast<short>((watch.want_read ? POLLIN : 0) | (watch.want_write ? POLLOUT : 0));
        // Poll skips a negative descriptor. It reports errors and hang-ups even when no events are
        // asked for, so a failed socket that nobody wants anything from would otherwise end every
        // wait at once.
        return pollfd{events ? descriptor(*watch.socket) : -1, events, 0};
    });
    entries.back() = {interrupt ? descriptor(interrupt->handle()) : -1, POLLIN, 0};

    const int count = poll_for(entries, timeout);

    constexpr int ended = POLLERR | POLLHUP | POLLNVAL;
    for (size_t i = 0; i < watches.size(); ++i) {
        watches[i].readable = watches[i].want_read && entries[i].revents & (POLLIN | ended);
        watches[i].writable = watches[i].want_write && entries[i].revents & (POLLOUT | ended);
    }
    if (interrupt && entries.back().revents) {
        // A signal left standing would end the next wait as well.
        interrupt->reset();
        return wait_result::woken;
    }
    return count > 0 ? wait_result::ready : wait_result::timed_out;
}

}  // namespace Vellumcore::ZEM::platform
