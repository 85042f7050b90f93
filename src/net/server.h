// Listens on a TCP port, makes a connection for each peer, and tells its user what becomes of them.
#pragma once

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "net/connection.h"
#include "net/iocp.h"

namespace Vellumcore::ZEM {

// The user of a server. The first four calls come on workers, for one connection in this order and never two at once,
// with no lock of the transport held. An exception from one of them shuts that connection down.
class i_data_receiver {
public:
    virtual ~i_data_receiver() = default;

    // The connection owns the answer, which may be null.
    virtual std::unique_ptr<i_context> create_context(const std::shared_ptr<connection>& peer) = 0;

    // Sending is allowed from here on.
    virtual void on_connected(const std::shared_ptr<connection>& peer) = 0;

    // `received` is valid during the call. `backlog` is the user's, to keep bytes in from one call to the next.
    virtual void on_data(const std::shared_ptr<connection>& peer, std::vector<uint8_t>& backlog,
                         std::span<const uint8_t> received) = 0;

    // Once for every connection, after its last send has been reported.
    virtual void on_disconnected(const std::shared_ptr<connection>& peer) = 0;

    // The last message before a graceful close, or null. Asked on the thread that closes.
    virtual std::shared_ptr<msg> goodbye_message() = 0;
};

// A server is closed and released on a thread that is not a worker, and with no lock held that its callbacks take.
class server final : public iocp::client {
public:
    // Listens on the first free port of the range; a first port of 0 lets the system choose. Null when that fails or
    // the service has no workers. The receiver, which may be null, must outlive close().
    static std::shared_ptr<server> make(std::shared_ptr<iocp> service, i_data_receiver* receiver, uint16_t first_port,
                                        uint16_t port_count, bool reuse_address, size_t channel_count,
                                        size_t slots_per_channel);

    server(std::shared_ptr<iocp> service, std::shared_ptr<platform::async_listener> listener, i_data_receiver* receiver,
           size_t channel_count, size_t slots_per_channel);
    ~server();

    // Starts accepting. False once closed.
    bool start();

    // -1 once closed.
    int local_port() const;

    bool has_connections() const;

    // Stops accepting and closes every connection gracefully, which takes about a second at most. When it returns, the
    // last callback has returned too. Harmless when repeated.
    void close() noexcept;

private:
    friend class connection;

    void on_complete(io_context& operation, size_t bytes) noexcept override;
    void on_fail(io_context& operation) noexcept override;
    std::shared_ptr<platform::async_socket> take_accepted();
    void admit(std::shared_ptr<platform::async_socket> socket);
    void post_accept(bool after_pause) noexcept;

    void on_connection_data(const std::shared_ptr<connection>& peer, std::vector<uint8_t>& backlog,
                            std::span<const uint8_t> received);
    void on_connection_closed(std::shared_ptr<connection> peer) noexcept;
    std::shared_ptr<msg> goodbye_message();

    const std::shared_ptr<logger> logger_ = logger::instance();
    const std::shared_ptr<iocp> iocp_;
    i_data_receiver* const receiver_;
    const size_t channel_count_;
    const size_t slots_per_channel_;
    io_context accept_{*this};
    io_context pause_{*this};

    mutable std::mutex list_lock_;
    std::condition_variable idle_;
    const std::shared_ptr<platform::async_listener> listener_;
    const std::unique_ptr<platform::timer_queue> timers_;
    bool accepting_ = false;
    bool closed_ = false;
    std::list<std::shared_ptr<connection>> connections_;
    size_t unreported_ = 0;  // Connections whose on_disconnected has not yet returned, listed or not.
};

}  // namespace Vellumcore::ZEM
