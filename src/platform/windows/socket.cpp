// TCP sockets that never block, on Windows Sockets.
#include "platform/socket.h"

#include "platform/windows/native_socket.h"
// After the system's other headers, which it needs.
#include <mstcpip.h>

namespace Vellumcore::ZEM::platform {

// Opens, connects and accepts sockets and moves bytes through them, with the caller doing the
// waiting. Sockets from open_socket start Winsock first and are then made non-blocking, so
// start_connect only begins an attempt and is_connected tells later whether it succeeded. Failure
// comes back as false, an empty socket or an io_result.
void ensure_winsock() {
    // The initialiser of a local static runs once even when several threads arrive together, so
    // later calls cost only a check.
    [[maybe_unused]] static const int started = [] {
        WSADATA details{};
        return WSAStartup(MAKEWORD(2, 2), &details);
    }();
}

intptr_t open_socket(int type, int protocol) {
    ensure_winsock();
    const SOCKET socket =
        WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    u_long never_block = 1;
    ioctlsocket(socket, FIONBIO, &never_block);
    return static_cast<intptr_t>(socket);
}

bool start_listening(const tcp_socket& socket, const ipv4_endpoint& local, port_use use) {
    // On Windows, lingering connections never hold a port, and address reuse is what shares one.
    if (use == port_use::shared) set_option(socket, SOL_SOCKET, SO_REUSEADDR, TRUE);
    // A failed bind skips listen, so the last error is still the bind's when tcp_socket::listen
    // reads it.
    return socket.bind(local) && listen(winsock(socket), SOMAXCONN) == 0;
}

void socket_handle::close() {
    // The exchange empties the handle before closing it, so a second close does nothing and cannot
    // hit a reused handle.
    if (*this) closesocket(static_cast<SOCKET>(std::exchange(native_, none)));
}

bool socket_handle::bind(const ipv4_endpoint& local) const {
    native_endpoint native(local);
    return ::bind(winsock(*this), native.get(), native.size) == 0;
}

ipv4_endpoint socket_handle::local_endpoint() const {
    native_endpoint native;
    // After a bind to port 0 this tells which port the system chose, as waker needs.
    getsockname(winsock(*this), native.get(), &native.size);
    return native.endpoint();
}

tcp_socket tcp_socket::open() {
    tcp_socket socket(open_socket(SOCK_STREAM, IPPROTO_TCP));
    // Otherwise one urgent byte from the peer would look like a failed attempt to connect, in every wait.
    set_option(socket, SOL_SOCKET, SO_OOBINLINE, TRUE);
    return socket;
}

tcp_socket tcp_socket::listen(const ipv4_endpoint& local, port_use use) {
    port_refusal refusal{};
    return listen(local, use, refusal);
}

tcp_socket tcp_socket::listen(const ipv4_endpoint& local, port_use use, port_refusal& refusal) {
    tcp_socket listener = open();
    const bool listening = start_listening(listener, local, use);
    // Read at once, before another Winsock call can replace the error.
    refusal = listening ? port_refusal::none : refusal_of(WSAGetLastError());
    return listening ? std::move(listener) : tcp_socket();
}

tcp_socket tcp_socket::accept() const {
    // It takes over the listener's modes, and does not block either.
    tcp_socket accepted(static_cast<intptr_t>(::accept(winsock(*this), nullptr, nullptr)));
    // Without this a child process could inherit the connection and keep it open after it is
    // closed here.
    if (accepted) SetHandleInformation(reinterpret_cast<HANDLE>(accepted.native()), HANDLE_FLAG_INHERIT, 0);
    return accepted;
}

bool tcp_socket::start_connect(const ipv4_endpoint& remote) const {
    native_endpoint native(remote);
    // WSAEWOULDBLOCK means the attempt is under way, so true does not yet mean connected.
    return connect(winsock(*this), native.get(), native.size) == 0 || WSAGetLastError() == WSAEWOULDBLOCK;
}

bool tcp_socket::is_connected() const {
    // Windows may name a peer that it has only tried to reach. What tells success is being writable.
    fd_set writable{1, {winsock(*this)}};
    fd_set failed = writable;
    timeval at_once{};
    // The zero timeout makes this a poll. A failed attempt shows up in the second set, so a count
    // of 1 alone proves nothing. Equal endpoints mean that the socket reached itself, as when a
    // connection to local port 50000 is given 50000 as its own port.
    return select(0, nullptr, &writable, &failed, &at_once) == 1 && failed.fd_count == 0 &&
           remote_endpoint() != local_endpoint();
}

ipv4_endpoint tcp_socket::remote_endpoint() const {
    native_endpoint native;
    getpeername(winsock(*this), native.get(), &native.size);
    return native.endpoint();
}

io_result tcp_socket::send(std::span<const uint8_t> bytes) const {
    return io_outcome(::send(winsock(*this), reinterpret_cast<const char*>(bytes.data()), byte_count(bytes), 0));
}

io_result tcp_socket::receive(std::span<uint8_t> into) const {
    const int count = recv(winsock(*this), reinterpret_cast<char*>(into.data()), byte_count(into), 0);
    // Zero bytes mean that the peer has finished sending, but only if there was room to receive
    // any.
    return count == 0 && !into.empty() ? io_result{io_status::closed} : io_outcome(count);
}

void tcp_socket::shutdown_send() const {
    ::shutdown(winsock(*this), SD_SEND);
}

void tcp_socket::shutdown() const {
    ::shutdown(winsock(*this), SD_BOTH);
}

void tcp_socket::set_no_delay() const {
    set_option(*this, IPPROTO_TCP, TCP_NODELAY, TRUE);
}

void tcp_socket::set_receive_buffer(int bytes) const {
    set_option(*this, SOL_SOCKET, SO_RCVBUF, bytes);
}

void tcp_socket::set_keep_alive(std::chrono::seconds idle, std::chrono::seconds interval) const {
    // The parameter type converts the seconds, so 30 s becomes the 30000 that tcp_keepalive
    // expects.
    const auto ms = [](std::chrono::milliseconds time) { return static_cast<ULONG>(time.count()); };
    control(*this, SIO_KEEPALIVE_VALS, tcp_keepalive{TRUE, ms(idle), ms(interval)});
    set_option(*this, SOL_SOCKET, SO_KEEPALIVE, TRUE);
}

}  // namespace Vellumcore::ZEM::platform
