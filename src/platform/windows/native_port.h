// The completion port as Windows has it.
#pragma once

#include "platform/completion_port.h"
#include "platform/windows/system.h"

namespace Vellumcore::ZEM::platform {

class native_port final : public completion_port {
public:
    native_port();
    ~native_port() override;

    // False when the system had no resources for it.
    bool is_open() const { return handle_ != nullptr; }

    void run() noexcept override;
    void stop() noexcept override;
    void post(io_operation& operation) noexcept override { finish(operation, true); }
    listen_result listen(uint16_t port, port_use use) override;
    std::unique_ptr<timer_queue> make_timer_queue() override;

    // Makes the socket's overlapped calls complete on this port.
    bool associate(const socket_handle& socket) const;

    // Readies an operation for an overlapped call.
    static OVERLAPPED* begin(io_operation& operation) noexcept;

    // Completes an operation that the system is not working on.
    void finish(io_operation& operation, bool succeeded) const noexcept;

private:
    void enqueue(ULONG_PTR key, OVERLAPPED* overlapped) const noexcept;

    unique_handle handle_;
};

}  // namespace Vellumcore::ZEM::platform
