// The far end of a TCP connection, for tests that play a peer. Each call waits until it can go on.
#pragma once

#include <string>

#include "platform/socket.h"
#include "support/bytes.h"
#include "support/waiting.h"

namespace Vellumcore::ZEM::test {

inline platform::tcp_socket dial(const platform::ipv4_endpoint& remote) {
    platform::tcp_socket socket = platform::tcp_socket::open();
    if (socket.start_connect(remote)) platform::wait_writable(socket, nullptr, patience);
    return socket;
}

inline platform::tcp_socket accept_one(const platform::tcp_socket& listener) {
    platform::wait_readable(listener, nullptr, patience);
    return listener.accept();
}

// Fewer bytes at the end of the stream.
inline std::string read_bytes(const platform::tcp_socket& socket, size_t count) {
    std::string bytes;
    uint8_t byte = 0;
    while (bytes.size() < count && platform::wait_readable(socket, nullptr, patience) == platform::wait_result::ready &&
           socket.receive({&byte, 1}).bytes == 1) {
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

// Reads over everything up to the end of the stream.
inline bool is_closed_by_peer(const platform::tcp_socket& socket) {
    return eventually([&] {
        uint8_t bytes[65536];
        const platform::io_status status = socket.receive(bytes).status;
        return status == platform::io_status::closed || status == platform::io_status::failed;
    });
}

}  // namespace Vellumcore::ZEM::test
