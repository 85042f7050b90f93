// Listeners and connections that work with overlapped calls. The system posts a completion for every call that it has
// taken on, even one that it finished at once; only a call that it refuses is completed by hand.
#include <array>
#include <vector>

#include "platform/windows/native_port.h"
#include "platform/windows/native_socket.h"
// After the system's other headers, which it needs.
#include <mswsock.h>

namespace Vellumcore::ZEM::platform {
namespace {

using namespace std::chrono_literals;

constexpr DWORD send_timeout_ms = 40;

bool was_taken_on(bool finished) {
    return finished || WSAGetLastError() == WSA_IO_PENDING;
}

WSABUF describe(std::span<const uint8_t> bytes) {
    return {static_cast<ULONG>(byte_count(bytes)), reinterpret_cast<char*>(const_cast<uint8_t*>(bytes.data()))};
}

// Without a send buffer the system sends straight from the caller's memory, and completes when the peer has it.
void set_for_streaming(const tcp_socket& socket) {
    socket.set_no_delay();
    set_option(socket, SOL_SOCKET, SO_SNDBUF, 0);
}

// Calls that are pending fail. Their memory is in use until their completions arrive, as always.
void abandon(tcp_socket& socket) {
    if (!socket) return;
    CancelIoEx(reinterpret_cast<HANDLE>(socket.native()), nullptr);
    socket.shutdown();
    socket.close();
}

class overlapped_socket final : public async_socket {
public:
    overlapped_socket(const native_port& port, tcp_socket socket) : port_(port), socket_(std::move(socket)) {
        set_for_streaming(socket_);
        socket_.set_keep_alive(60s, 10s);
        set_option(socket_, SOL_SOCKET, SO_SNDTIMEO, send_timeout_ms);
    }

    ipv4_endpoint local_address() const override { return socket_.local_endpoint(); }
    ipv4_endpoint peer_address() const override { return socket_.remote_endpoint(); }

    size_t receive_buffer_size() const override {
        int bytes = 0;
        int size = sizeof bytes;
        getsockopt(winsock(socket_), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&bytes), &size);
        return bytes;
    }

    void start_receive(io_operation& operation, std::span<uint8_t> space) noexcept override {
        WSABUF buffer = describe(space);
        DWORD flags = 0;
        OVERLAPPED* const overlapped = port_.begin(operation);
        if (!socket_ ||
            !was_taken_on(WSARecv(winsock(socket_), &buffer, 1, nullptr, &flags, overlapped, nullptr) == 0)) {
            port_.finish(operation, false);
        }
    }

    void start_send(io_operation& operation, const gather_list& parts) noexcept override {
        if (socket_ && try_send(operation, parts)) return;
        // A message is missing from the stream, so no other may follow.
        close();
        port_.finish(operation, false);
    }

    void close() noexcept override { abandon(socket_); }

private:
    bool try_send(io_operation& operation, const gather_list& parts) noexcept {
        try {
            list_buffers(parts);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // The system copies the list before it returns.
        const auto count = static_cast<DWORD>(buffers_.size());
        return was_taken_on(
            WSASend(winsock(socket_), buffers_.data(), count, nullptr, 0, port_.begin(operation), nullptr) == 0);
    }

    // Parts that touch become one buffer: the system locks each in memory by itself, and Wine takes at most 1024.
    void list_buffers(const gather_list& parts) {
        buffers_.assign(1, parts.empty() ? WSABUF{} : describe(parts[0].first(0)));
        for (const auto& part : parts) {
            const WSABUF next = describe(part);
            if (WSABUF& last = buffers_.back(); last.buf + last.len == next.buf) {
                last.len += next.len;
            } else {
                buffers_.push_back(next);
            }
        }
    }

    const native_port& port_;
    tcp_socket socket_;
    std::vector<WSABUF> buffers_;
};

class overlapped_listener final : public async_listener {
public:
    overlapped_listener(const native_port& port, tcp_socket socket, LPFN_ACCEPTEX accept_ex)
        : port_(port), socket_(std::move(socket)), accept_ex_(accept_ex) {}

    int local_port() const override { return socket_ ? socket_.local_endpoint().port : -1; }

    void start_accept(io_operation& operation) noexcept override {
        accepted_ = tcp_socket::open();
        DWORD received = 0;
        if (!socket_ || !accepted_ ||
            !was_taken_on(accept_ex_(winsock(socket_), winsock(accepted_), addresses_.data(), 0, address_room,
                                     address_room, &received, port_.begin(operation)))) {
            port_.finish(operation, false);
        }
    }

    std::shared_ptr<async_socket> take_accepted() override {
        tcp_socket socket = std::move(accepted_);
        // Only after this does the socket know its addresses, and can be shut down.
        const bool usable = socket_ && set_option(socket, SOL_SOCKET, SO_UPDATE_ACCEPT_CONTEXT, winsock(socket_));
        if (!usable || !port_.associate(socket)) return nullptr;
        return std::make_shared<overlapped_socket>(port_, std::move(socket));
    }

    void close() noexcept override { abandon(socket_); }

private:
    static constexpr DWORD address_room = sizeof(sockaddr_in) + 16;

    const native_port& port_;
    tcp_socket socket_;
    LPFN_ACCEPTEX accept_ex_;
    // The pending accept works on these two.
    tcp_socket accepted_;
    std::array<uint8_t, 2 * address_room> addresses_{};
};

}  // namespace

listen_result native_port::listen(uint16_t port, port_use use) {
    tcp_socket socket = tcp_socket::open();
    LPFN_ACCEPTEX accept_ex = nullptr;
    constexpr GUID accept_ex_id = WSAID_ACCEPTEX;
    if (!control(socket, SIO_GET_EXTENSION_FUNCTION_POINTER, accept_ex_id, &accept_ex, sizeof accept_ex)) return {};
    set_for_streaming(socket);
    if (!start_listening(socket, {any_address, port}, use)) return {nullptr, refusal_of(WSAGetLastError())};
    if (!associate(socket)) return {};
    return {std::make_shared<overlapped_listener>(*this, std::move(socket), accept_ex)};
}

}  // namespace Vellumcore::ZEM::platform
