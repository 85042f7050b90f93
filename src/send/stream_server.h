// The TCP server of one source. It passes the transport's events on to the connection list and the send thread.
#pragma once

#include <memory>

#include "net/server.h"
#include "send/connection_list.h"
#include "send/send_thread.h"

namespace Vellumcore::ZEM {

class stream_server final : private i_data_receiver {
public:
    // Listens, but accepts nobody before `start`. Both throw when they fail.
    stream_server(connection_list& connections, user_metadata_handler on_user_metadata, bool serves_waiting);
    void start();

    // Says goodbye to every receiver.
    ~stream_server() override { server_->close(); }

    int local_port() const { return server_->local_port(); }
    bool has_connections() const { return server_->has_connections(); }

private:
    std::unique_ptr<i_context> create_context(const std::shared_ptr<connection>& peer) override;
    void on_connected(const std::shared_ptr<connection>& peer) override { connections_.add(peer); }
    void on_data(const std::shared_ptr<connection>& peer, std::vector<uint8_t>& backlog,
                 std::span<const uint8_t> received) override;
    void on_disconnected(const std::shared_ptr<connection>& peer) override;
    std::shared_ptr<msg> goodbye_message() override { return goodbye_msg_; }

    connection_list& connections_;
    const std::shared_ptr<msg> goodbye_msg_ = make_goodbye_msg();
    send_thread send_thread_;
    const std::shared_ptr<server> server_;
};

}  // namespace Vellumcore::ZEM
