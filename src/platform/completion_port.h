// Starts accepts, receives, sends and timers, and runs their completions on worker threads.
//
// Starting never blocks and never fails: every operation that was started completes exactly once, with success or
// failure, on a worker and never inside the call that started it. Until then the caller keeps its record, the memory
// that it reads or writes, and the object that it was started on alive. Calls on one object come one at a time.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/socket.h"

namespace Vellumcore::ZEM::platform {

// The record of one operation. It can be started again once its completion has begun.
class io_operation {
public:
    // `bytes` is what a receive brought: 0 when the peer has closed its side. The record may be freed in here.
    virtual void complete(bool succeeded, size_t bytes) noexcept = 0;

    // The system's own notes on the operation while it is pending.
    alignas(8) std::array<std::byte, 64> system_state{};

protected:
    ~io_operation() = default;
};

// Bytes that go out back to back.
using gather_list = std::vector<std::span<const uint8_t>>;

// An accepted connection: without delay for small sends, with keep-alive (60 s, then every 10 s), and with so little
// buffering that a completed send has nearly left the machine.
class async_socket {
public:
    virtual ~async_socket() = default;

    // Zero when the system cannot say.
    virtual ipv4_endpoint local_address() const = 0;
    virtual ipv4_endpoint peer_address() const = 0;
    virtual size_t receive_buffer_size() const = 0;

    // One at a time.
    virtual void start_receive(io_operation& operation, std::span<uint8_t> space) noexcept = 0;

    // Any number at a time. They go out whole, in the order in which they were started. The list is kept alive too.
    virtual void start_send(io_operation& operation, const gather_list& parts) noexcept = 0;

    // Shuts the socket down and closes it. Whatever is pending, or is started later, fails.
    virtual void close() noexcept = 0;
};

class async_listener {
public:
    virtual ~async_listener() = default;

    // -1 once closed.
    virtual int local_port() const = 0;

    // One at a time. After a success take_accepted() answers the connection, or null when it could not be set up.
    virtual void start_accept(io_operation& operation) noexcept = 0;
    virtual std::shared_ptr<async_socket> take_accepted() = 0;

    // Frees the port. An accept that is pending, or is started later, fails.
    virtual void close() noexcept = 0;
};

class timer_queue {
public:
    virtual ~timer_queue() = default;

    // The operation succeeds once the delay has passed. The one start that can fail: false means it will not complete.
    virtual bool start_timer(io_operation& operation, std::chrono::milliseconds delay) noexcept = 0;

    // Fails the timers that have not fired, at once.
    virtual void cancel() noexcept = 0;
};

struct listen_result {
    std::shared_ptr<async_listener> listener;  // Null on failure.
    port_refusal refusal = port_refusal::none;
};

// Outlives the listeners, sockets and timer queues that come from it.
class completion_port {
public:
    // Null when the system refuses.
    static std::shared_ptr<completion_port> make();

    virtual ~completion_port() = default;

    // Makes the calling thread a worker until stop() is called, which is only done with no operation pending.
    virtual void run() noexcept = 0;
    virtual void stop() noexcept = 0;

    // Completes the operation with success and no bytes. Any thread, at any time.
    virtual void post(io_operation& operation) noexcept = 0;

    // Listens on every IPv4 address; port 0 lets the system choose.
    virtual listen_result listen(uint16_t port, port_use use) = 0;

    virtual std::unique_ptr<timer_queue> make_timer_queue() = 0;
};

}  // namespace Vellumcore::ZEM::platform
