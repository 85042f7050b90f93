// A bare listening socket in the place of a sender. It says only what the test tells it to.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "discovery/advertisement.h"
#include "platform/socket.h"
#include "support/waiting.h"
#include "wire/stream_reader.h"

namespace Vellumcore::ZEM::test {

// One connection that a receiver has made.
class accepted_receiver {
public:
    explicit accepted_receiver(platform::tcp_socket socket);
    accepted_receiver(const accepted_receiver&) = delete;
    accepted_receiver& operator=(const accepted_receiver&) = delete;

    uint16_t port() const { return socket_.remote_endpoint().port; }

    bool send(std::span<const uint8_t> bytes) const;
    bool send_text(std::string_view text) const;

    // The next text, with "@" and its timecode after it unless that is 0. Empty when the connection ends first.
    std::string read_text();

    // Skips texts until the receiver has closed the connection.
    bool is_closed_by_receiver();

private:
    platform::tcp_socket socket_;
    std::deque<std::string> texts_;
    stream_reader reader_;
    bool ended_ = false;
};

class scripted_sender {
public:
    explicit scripted_sender(uint16_t port) : listener_(platform::tcp_socket::listen({platform::any_address, port})) {}
    scripted_sender() : scripted_sender(0) {}

    uint16_t port() const { return listener_.local_endpoint().port; }
    std::string address() const { return "192.0.2.1:" + std::to_string(port()); }

    // The socket is empty when nobody comes in time.
    platform::tcp_socket accept(std::chrono::milliseconds limit = patience) const;

    void stop_listening() { listener_.close(); }

private:
    platform::tcp_socket listener_;
};

// One that finders list, which a receiver needs in order to connect again.
struct listed_sender : scripted_sender {
    mdns advertisement{"scripted", port(), false, "public"};
};

}  // namespace Vellumcore::ZEM::test
