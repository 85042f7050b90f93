// What the Linux services that work on sockets have in common.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/socket.h"

namespace Vellumcore::ZEM::platform {

inline int descriptor(const socket_handle& socket) {
    return static_cast<int>(socket.native());
}

// An endpoint in the form that the socket calls take and fill.
struct native_endpoint {
    native_endpoint() = default;
    explicit native_endpoint(const ipv4_endpoint& endpoint)
        : value{AF_INET, htons(endpoint.port), {endpoint.address}, {}} {}

    sockaddr* get() { return reinterpret_cast<sockaddr*>(&value); }
    ipv4_endpoint endpoint() const { return {value.sin_addr.s_addr, ntohs(value.sin_port)}; }

    sockaddr_in value{};
    socklen_t size = sizeof value;
};

template <class T>
bool set_option(const socket_handle& socket, int level, int name, const T& value) {
    return setsockopt(descriptor(socket), level, name, &value, sizeof value) == 0;
}

// Why a bind or a listen failed. Linux keeps no port back from a program that may bind it at all.
inline port_refusal refusal_of(int error) {
    return error == EADDRINUSE ? port_refusal::in_use : port_refusal::other;
}

// The outcome of a call that has just returned a count of bytes, or -1.
inline io_result io_outcome(ssize_t count) {
    if (count >= 0) return {io_status::done, static_cast<size_t>(count)};
    return {errno == EAGAIN || errno == EINTR ? io_status::would_block : io_status::failed};
}

}  // namespace Vellumcore::ZEM::platform
