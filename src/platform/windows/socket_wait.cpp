// Waiting on sockets with select. WSAPoll does not report a failed attempt to connect before Windows 10 2004, and a
// socket has room for only one event, which two waiting threads would take from each other.
#include <array>
#include <vector>

#include "platform/windows/native_socket.h"

namespace Vellumcore::ZEM::platform {
namespace {

// An fd_set of any size: a count, then the sockets. A receiver waits many times for each frame, so a short list takes
// no allocation.
class socket_set {
public:
    explicit socket_set(size_t room) : many_(room < few_.size() ? 0 : room + 1) {}

    void add(const socket_handle& socket) {
        if (!has(socket)) slots_[++slots_[0]] = winsock(socket);
    }
    bool has(const socket_handle& socket) const {
        return std::count(slots_ + 1, slots_ + 1 + slots_[0], winsock(socket));
    }

    // Null when it is empty.
    fd_set* get() { return slots_[0] != 0 ? reinterpret_cast<fd_set*>(slots_) : nullptr; }

private:
    static_assert(offsetof(fd_set, fd_array) == sizeof(SOCKET));

    std::array<SOCKET, 8> few_{};
    std::vector<SOCKET> many_;
    SOCKET* const slots_ = many_.empty() ? few_.data() : many_.data();
};

// Answers what select does. It refuses to wait on nothing.
int select_for(fd_set* readable, fd_set* writable, fd_set* failed, std::optional<std::chrono::milliseconds> timeout) {
    const auto ms = static_cast<long>(timeout ? std::clamp<int64_t>(timeout->count(), 0, LONG_MAX) : 0);
    if (!readable && !writable) {
        Sleep(timeout ? ms : INFINITE);
        return 0;
    }
    timeval limit{ms / 1000, ms % 1000 * 1000};
    return select(0, readable, writable, failed, timeout ? &limit : nullptr);
}

}  // namespace

// Since select takes only sockets, this is one that sends to itself. Being connected, it hears nobody else.
waker::waker() : handle_(open_socket(SOCK_DGRAM, IPPROTO_UDP)) {
    const bool bound = handle_.bind({loopback_address, 0});
    native_endpoint self(handle_.local_endpoint());
    if (!bound || connect(winsock(handle_), self.get(), self.size) != 0) handle_.close();
}

void waker::wake() const {
    const char signal = 0;
    send(winsock(handle_), &signal, 1, 0);
}

void waker::reset() const {
    char signal = 0;
    while (recv(winsock(handle_), &signal, 1, 0) > 0) {
    }
}

wait_result wait(std::span<socket_watch> watches, const waker* interrupt,
                 std::optional<std::chrono::milliseconds> timeout) {
    socket_set readable(watches.size() + 1), writable(watches.size()), failed(watches.size());
    for (const socket_watch& watch : watches) {
        if (watch.want_read && *watch.socket) readable.add(*watch.socket);
        if (watch.want_write && *watch.socket) {
            writable.add(*watch.socket);
            failed.add(*watch.socket);
        }
    }
    if (interrupt && *interrupt) readable.add(interrupt->handle());

    // After an error the sets are as they were, so every socket counts as ready and its next call finds out.
    const bool timed_out = select_for(readable.get(), writable.get(), failed.get(), timeout) == 0;

    for (socket_watch& watch : watches) {
        const auto is_in = [&](const socket_set& set) {
            return !timed_out && (set.has(*watch.socket) || failed.has(*watch.socket));
        };
        watch.readable = watch.want_read && is_in(readable);
        watch.writable = watch.want_write && is_in(writable);
    }
    if (timed_out) return wait_result::timed_out;
    if (!interrupt || !readable.has(interrupt->handle())) return wait_result::ready;
    interrupt->reset();
    return wait_result::woken;
}

}  // namespace Vellumcore::ZEM::platform
