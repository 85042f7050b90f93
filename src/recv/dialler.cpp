// Binding a port of the right class, and connecting from it.
#include "recv/dialler.h"

#include "core/log.h"

namespace Vellumcore::ZEM::Receive {
namespace {

constexpr int port_attempts = 24;
constexpr int receive_buffer_bytes = 414720;

platform::tcp_socket open_on_port_class(const resolved_source& source, uint32_t port_class) {
    const uint32_t residue = ~port_class & 1;
    uint16_t wanted = 0;
    for (int attempt = 0; attempt < port_attempts; ++attempt) {
        auto socket = platform::tcp_socket::open();
        if (!socket) return socket;
        if (!socket.bind({source.local_adapter, wanted})) {
            wanted = 0;
            continue;
        }
        const uint16_t port = socket.local_endpoint().port;
        if (port % 3 == residue) return socket;
        wanted = static_cast<uint16_t>(port - port % 3 + residue);
    }
    log_line(log_tag_receive, L"Failed to get a desired port number for %S", source.name.c_str());
    return platform::tcp_socket::open();
}

}  // namespace

platform::tcp_socket dial(const resolved_source& source, uint32_t port_class, const stop_signal& stop) {
    if (source.endpoint.address == platform::any_address || source.endpoint.port == 0) return {};
    platform::tcp_socket socket = open_on_port_class(source, port_class);
    if (!socket) return {};
    socket.set_no_delay();
    socket.set_receive_buffer(receive_buffer_bytes);
    if (!stop.connect(socket, source.endpoint, std::nullopt)) return {};
    return socket;
}

}  // namespace Vellumcore::ZEM::Receive
