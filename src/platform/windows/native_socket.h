// What the Windows services that work on sockets have in common.
#pragma once

#include <algorithm>
#include <climits>

#include "platform/socket.h"
#include "platform/windows/system.h"

namespace Vellumcore::ZEM::platform {

// Takes a reference on Windows Sockets that is never given back, so the host's own clean-up cannot end our sockets.
void ensure_winsock();

// The native value of a new IPv4 socket that does not block, can do overlapped work and is not inherited.
intptr_t open_socket(int type, int protocol);

inline SOCKET winsock(const socket_handle& socket) {
    return static_cast<SOCKET>(socket.native());
}

inline ipv4_address address_of(const sockaddr* address) {
    return reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr;
}

// An endpoint in the form that the socket calls take and fill.
struct native_endpoint {
    native_endpoint() = default;
    explicit native_endpoint(const ipv4_endpoint& endpoint) {
        value.sin_family = AF_INET;
        value.sin_port = htons(endpoint.port);
        value.sin_addr.s_addr = endpoint.address;
    }

    sockaddr* get() { return reinterpret_cast<sockaddr*>(&value); }
    ipv4_endpoint endpoint() const { return {static_cast<ipv4_address>(value.sin_addr.s_addr), ntohs(value.sin_port)}; }

    sockaddr_in value{};
    int size = sizeof value;
};

template <class T>
bool set_option(const socket_handle& socket, int level, int name, const T& value) {
    return setsockopt(winsock(socket), level, name, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

template <class Input>
bool control(const socket_handle& socket, DWORD code, Input input, void* output = nullptr, DWORD output_size = 0) {
    DWORD written = 0;
    return WSAIoctl(winsock(socket), code, &input, sizeof input, output, output_size, &written, nullptr, nullptr) == 0;
}

// Binds and listens. On failure WSAGetLastError says why.
bool start_listening(const tcp_socket& socket, const ipv4_endpoint& local, port_use use);

// Why a bind or a listen failed. A port in one of the ranges that Windows keeps back is refused with access denied,
// not as in use.
inline port_refusal refusal_of(int error) {
    if (error == WSAEADDRINUSE) return port_refusal::in_use;
    return error == WSAEACCES ? port_refusal::denied : port_refusal::other;
}

// The outcome of a call that has just returned a count of bytes, or SOCKET_ERROR.
inline io_result io_outcome(int count) {
    if (count >= 0) return {io_status::done, static_cast<size_t>(count)};
    return {WSAGetLastError() == WSAEWOULDBLOCK ? io_status::would_block : io_status::failed};
}

// The socket calls count bytes in an int.
inline int byte_count(std::span<const uint8_t> bytes) {
    return static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX));
}

}  // namespace Vellumcore::ZEM::platform
