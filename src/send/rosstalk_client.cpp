// Connects and sends against a deadline, so that a service which has stalled holds up nobody.
#include "send/rosstalk_client.h"

namespace Vellumcore::ZEM {

void rosstalk_client::send(std::string_view text) {
    if (cancelled_) return;
    const deadline end = std::chrono::steady_clock::now() + timeout;
    if (!(socket_ || connect(end)) || !send_all(text, end)) socket_.close();
}

void rosstalk_client::cancel() {
    cancelled_ = true;
    waker_.wake();
}

bool rosstalk_client::connect(deadline end) {
    socket_ = platform::tcp_socket::open();
    if (!socket_ || !socket_.start_connect(service_) || !wait_writable(end) || !socket_.is_connected()) return false;
    socket_.set_no_delay();
    return true;
}

bool rosstalk_client::send_all(std::string_view text, deadline end) {
    while (!text.empty()) {
        const auto result = socket_.send({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        if (result.status == platform::io_status::done) {
            text.remove_prefix(result.bytes);
        } else if (result.status != platform::io_status::would_block || !wait_writable(end)) {
            return false;
        }
    }
    return true;
}

bool rosstalk_client::wait_writable(deadline end) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 && platform::wait_writable(socket_, &waker_, left) == platform::wait_result::ready;
}

}  // namespace Vellumcore::ZEM
