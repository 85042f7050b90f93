// Sockets that never block, and one call that waits on many of them. None is inherited by a child process, and none
// raises a signal.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "platform/address.h"

namespace Vellumcore::ZEM::platform {

// Owns one of the system's sockets, or none.
class socket_handle {
public:
    socket_handle() = default;
    explicit socket_handle(intptr_t native) : native_(native) {}
    socket_handle(socket_handle&& other) noexcept : native_(std::exchange(other.native_, none)) {}
    socket_handle& operator=(socket_handle&& other) noexcept {
        if (this != &other) {
            close();
            native_ = std::exchange(other.native_, none);
        }
        return *this;
    }
    ~socket_handle() { close(); }

    explicit operator bool() const { return native_ != none; }
    intptr_t native() const { return native_; }

    // No other thread may be using the socket: closing wakes nobody.
    void close();

    bool bind(const ipv4_endpoint& local) const;
    ipv4_endpoint local_endpoint() const;

private:
    static constexpr intptr_t none = -1;
    intptr_t native_ = none;
};

enum class io_status { done, would_block, closed, failed };

struct io_result {
    io_status status;
    size_t bytes = 0;
};

// Who else may listen on a port. Either way it can be taken while an earlier owner's connections linger.
enum class port_use { exclusive, shared };

// Why a port could not be listened on.
enum class port_refusal {
    none,
    in_use,
    // Windows keeps ranges of ports back for its virtual machines and containers, and nobody may have those; it says
    // the same of a port that another socket holds for itself alone. Either way another port may be free.
    denied,
    other,
};

class tcp_socket : public socket_handle {
public:
    using socket_handle::socket_handle;

    // These answer an empty socket on failure.
    static tcp_socket open();
    static tcp_socket listen(const ipv4_endpoint& local, port_use use = port_use::exclusive);
    // The same, saying why it failed.
    static tcp_socket listen(const ipv4_endpoint& local, port_use use, port_refusal& refusal);
    // Empty too when nobody is waiting.
    tcp_socket accept() const;

    // False when the attempt fails at once. Otherwise the socket becomes writable when the attempt has ended, and
    // `is_connected` tells how.
    bool start_connect(const ipv4_endpoint& remote) const;
    bool is_connected() const;
    ipv4_endpoint remote_endpoint() const;

    // Each moves what it can at once. `closed` is the peer's orderly end of the stream.
    io_result send(std::span<const uint8_t> bytes) const;
    io_result receive(std::span<uint8_t> into) const;

    // Tells the peer that nothing more will come.
    void shutdown_send() const;
    // Ends both directions. Any thread may call it, but only a waker is sure to end the wait of another.
    void shutdown() const;

    void set_no_delay() const;
    void set_receive_buffer(int bytes) const;
    void set_keep_alive(std::chrono::seconds idle, std::chrono::seconds interval) const;
};

// Lets another thread end a wait. Signals are remembered, and several count as one.
class waker {
public:
    waker();

    // False when the system had no resources for it.
    explicit operator bool() const { return static_cast<bool>(handle_); }
    const socket_handle& handle() const { return handle_; }

    void wake() const;
    void reset() const;

private:
    socket_handle handle_;
};

struct socket_watch {
    const socket_handle* socket;
    bool want_read = true;
    bool want_write = false;
    // The answer. A socket that has failed or ended is ready for all that was wanted, so that the next call reports it.
    bool readable = false;
    bool writable = false;
};

enum class wait_result { ready, woken, timed_out };

// Waits until a socket is ready, the waker (if any) is signalled or the time is up; without a time, for ever. Empty
// sockets are skipped. `woken` resets the waker, and sockets may be ready as well.
wait_result wait(std::span<socket_watch> watches, const waker* interrupt,
                 std::optional<std::chrono::milliseconds> timeout);

inline wait_result wait_readable(const socket_handle& socket, const waker* interrupt,
                                 std::optional<std::chrono::milliseconds> timeout) {
    socket_watch watch{&socket, true, false};
    return wait({&watch, 1}, interrupt, timeout);
}

inline wait_result wait_writable(const socket_handle& socket, const waker* interrupt,
                                 std::optional<std::chrono::milliseconds> timeout) {
    socket_watch watch{&socket, false, true};
    return wait({&watch, 1}, interrupt, timeout);
}

}  // namespace Vellumcore::ZEM::platform
