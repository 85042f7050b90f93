// Writing and reading relay frames on a socket that never blocks.
#include "discovery/relay_connection.h"

#include <array>

#include "core/byte_order.h"

namespace Vellumcore::ZEM {
namespace {

using platform::io_status;

constexpr size_t length_size = 2;
constexpr size_t port_offset = 2;
constexpr size_t address_offset = 4;
constexpr size_t max_frame_size = mdns_relay_frame::header_size + mdns_relay_frame::max_datagram_size;
constexpr size_t max_unsent_size = size_t{1} << 20;
constexpr int64_t stall_limit_ms = 1000;

}  // namespace

relay_connection::relay_connection(platform::tcp_socket socket) : socket_(std::move(socket)) {
    socket_.set_no_delay();
}

void relay_connection::send(const mdns_relay_frame& frame, int64_t now_ms) {
    if (!is_open()) return;
    if (unsent_.empty()) last_sent_ms_ = now_ms;
    const size_t start = unsent_.size();
    if (frame.datagram.empty()) {
        unsent_.resize(start + length_size);
    } else {
        const size_t length = mdns_relay_frame::header_size + frame.datagram.size();
        unsent_.resize(start + length);
        store_le(&unsent_[start], static_cast<uint16_t>(length));
        store_be(&unsent_[start + port_offset], frame.source.port);
        store_le(&unsent_[start + address_offset], frame.source.address);
        std::memcpy(&unsent_[start + mdns_relay_frame::header_size], frame.datagram.data(), frame.datagram.size());
    }
    flush(now_ms);
}

void relay_connection::transfer(int64_t now_ms) {
    if (is_open() && !unsent_.empty()) flush(now_ms);
    if (is_open()) receive(now_ms);
}

void relay_connection::flush(int64_t now_ms) {
    const platform::io_result sent = socket_.send(unsent_);
    unsent_.erase(unsent_.begin(), unsent_.begin() + static_cast<ptrdiff_t>(sent.bytes));
    if (sent.bytes > 0) last_sent_ms_ = now_ms;
    const bool stuck = now_ms - last_sent_ms_ > stall_limit_ms || unsent_.size() > max_unsent_size;
    if (sent.status == io_status::failed || stuck) *this = {};
}

void relay_connection::receive(int64_t now_ms) {
    received_.erase(received_.begin(), received_.begin() + static_cast<ptrdiff_t>(std::exchange(consumed_, 0)));
    std::array<uint8_t, 16384> piece;
    const platform::io_result result = socket_.receive(piece);
    if (result.status == io_status::done) {
        received_.insert(received_.end(), piece.data(), piece.data() + result.bytes);
        last_received_ms_ = now_ms;
        return;
    }
    const bool stalled = !received_.empty() && now_ms - last_received_ms_ > stall_limit_ms;
    if (result.status != io_status::would_block || stalled) *this = {};
}

std::optional<mdns_relay_frame> relay_connection::next_frame() {
    const auto rest = std::span<const uint8_t>(received_).subspan(consumed_);
    if (rest.size() < length_size) return std::nullopt;
    const size_t length = load_le<uint16_t>(rest.data());
    if (length == 0) {
        consumed_ += length_size;
        return mdns_relay_frame{};
    }
    if (length < mdns_relay_frame::header_size || length > max_frame_size) {
        *this = {};
        return std::nullopt;
    }
    if (rest.size() < length) return std::nullopt;
    consumed_ += length;
    return mdns_relay_frame{
        {load_le<platform::ipv4_address>(&rest[address_offset]), load_be<uint16_t>(&rest[port_offset])},
        rest.first(length).subspan(mdns_relay_frame::header_size)};
}

}  // namespace Vellumcore::ZEM
