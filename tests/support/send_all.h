// Writing to a socket that does not block.
#pragma once

#include "platform/socket.h"
#include "support/waiting.h"

namespace Vellumcore::ZEM::test {

// Blocks until all is written. False when the connection ends first.
inline bool send_all(const platform::tcp_socket& socket, std::span<const uint8_t> bytes) {
    while (!bytes.empty() && platform::wait_writable(socket, nullptr, patience) == platform::wait_result::ready) {
        const auto result = socket.send(bytes);
        if (result.status != platform::io_status::done && result.status != platform::io_status::would_block) break;
        bytes = bytes.subspan(result.bytes);
    }
    return bytes.empty();
}

}  // namespace Vellumcore::ZEM::test
