// Opens a source's port, and reads what its receivers send.
#include "send/stream_server.h"

#include <stdexcept>
#include <utility>

namespace Vellumcore::ZEM {
namespace {

// Owns the listening port and ties the transport's events to the send thread and the connection
// list. Received bytes go through the connection's own receiver_input, which yields texts, and
// these are queued for the send thread. The constructor only opens the port, and receivers are
// accepted after start().
constexpr uint16_t first_stream_port = 5961;
constexpr uint16_t stream_port_count = 2048;

}  // namespace

stream_server::stream_server(connection_list& connections, user_metadata_handler on_user_metadata, bool serves_waiting)
    : connections_(connections),
      send_thread_(connections, std::move(on_user_metadata), serves_waiting),
      server_(server::make(iocp::instance(), this, first_stream_port, stream_port_count, /*reuse_address=*/false,
                           zem_send::channel_count, unlimited_slots)) {
    if (!server_) throw std::runtime_error("no port to listen on");
}

void stream_server::start() {
    if (!server_->start()) throw std::runtime_error("the server did not start");
}

std::unique_ptr<i_context> stream_server::create_context(const std::shared_ptr<connection>& peer) {
    return std::make_unique<connection_context>(peer->peer_address().port);
}

void stream_server::on_data(const std::shared_ptr<connection>& peer, std::vector<uint8_t>& /*backlog*/,
                            std::span<const uint8_t> received) {
    receiver_input& input = peer->ctx_as<connection_context>()->input;
    bool sound = input.feed(received);
    // The call stands left of &&, so each text is offered to the queue even after one was refused
    // or the input turned out bad. The connection is closed only afterwards.
    for (timed_text& text : input.take_texts())
        sound = send_thread_.queue_received_text(peer, std::move(text)) && sound;
    if (!sound) peer->close(/*graceful=*/true, /*wait=*/false, /*force=*/false);
}

void stream_server::on_disconnected(const std::shared_ptr<connection>& peer) {
    // Done first, so that no later round of the send thread applies a queued text for a receiver
    // that the list has let go.
    send_thread_.forget_received_texts(*peer);
    connections_.remove(*peer);
}

}  // namespace Vellumcore::ZEM
