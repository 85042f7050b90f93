// The process's completion service: one port, and a worker on each processor that the process may use.
#pragma once

#include <memory>
#include <thread>
#include <vector>

#include "net/logger.h"
#include "platform/completion_port.h"

namespace Vellumcore::ZEM {

// The last release joins the workers, so it must never fall to one of them. That is why only servers and their users
// hold the service, while connections, which workers do release, hold just the port.
class iocp {
public:
    // Whoever starts operations hears of their ends through this, on a worker.
    class client;

    // The same service for as long as anyone holds it.
    static std::shared_ptr<iocp> instance();

    explicit iocp(std::shared_ptr<platform::completion_port> port = platform::completion_port::make());
    ~iocp();
    iocp(const iocp&) = delete;
    iocp& operator=(const iocp&) = delete;

    const std::shared_ptr<platform::completion_port>& port() const { return port_; }

    // None when the system refused the port or every thread. No server can be made then.
    size_t worker_count() const { return workers_.size(); }

private:
    void worker_thread(int processor) const;

    std::shared_ptr<logger> logger_ = logger::instance();
    std::shared_ptr<platform::completion_port> port_;
    std::vector<std::thread> workers_;
};

struct io_context;

class iocp::client {
public:
    virtual void on_complete(io_context& operation, size_t bytes) noexcept = 0;
    virtual void on_fail(io_context& operation) noexcept = 0;

protected:
    ~client() = default;
};

// The record of one of a client's operations. A client outlives its pending operations.
struct io_context : platform::io_operation {
    explicit io_context(iocp::client& client) : owner(client) {}
    virtual ~io_context() = default;

    void complete(bool succeeded, size_t bytes) noexcept final {
        if (succeeded)
            owner.on_complete(*this, bytes);
        else
            owner.on_fail(*this);
    }

    iocp::client& owner;
};

}  // namespace Vellumcore::ZEM
