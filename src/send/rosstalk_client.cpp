// Connects and sends against a deadline, so that a service which has stalled holds up nobody.
#include "send/rosstalk_client.h"

namespace Vellumcore::ZEM {

void rosstalk_client::send(std::string_view text) {
    if (cancelled_.raised()) return;
    // One deadline covers connecting and sending, so the two together cannot take twice the
    // timeout.
    const deadline end = std::chrono::steady_clock::now() + timeout;
    // Closing after a failure also ends a half-sent text, so the next send starts on a new
    // connection.
    if (!(socket_ || connect(end)) || !send_all(text, end)) socket_.close();
}

bool rosstalk_client::connect(deadline end) {
    socket_ = platform::tcp_socket::open();
    // On failure the socket stays open here, and send closes it.
    if (!cancelled_.connect(socket_, service_, end)) return false;
    socket_.set_no_delay();
    return true;
}

// A socket may take only part of the text, so the rest is offered again. A full one is waited for
// until the deadline or a cancel.
bool rosstalk_client::send_all(std::string_view text, deadline end) {
    while (!text.empty()) {
        const auto result = socket_.send({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        if (result.status == platform::io_status::done) {
            text.remove_prefix(result.bytes);
        } else if (result.status != platform::io_status::would_block || !cancelled_.wait_writable(socket_, end)) {
            return false;
        }
    }
    return true;
}

}  // namespace Vellumcore::ZEM
