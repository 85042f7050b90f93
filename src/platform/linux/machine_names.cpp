// Machine-wide mutexes and name reservations. Both are abstract Unix sockets: only one socket can have a name, the
// name is free again when its process dies, and it stays inside its network namespace.
#include <sys/un.h>

#include <algorithm>
#include <string_view>
#include <thread>

#include "platform/linux/native_socket.h"
#include "platform/machine_mutex.h"
#include "platform/name_reservation.h"

namespace Vellumcore::ZEM::platform {
namespace {

enum class claim_result { claimed, taken, impossible };

// A name too long for a socket address ends in its FNV-1a hash instead.
std::string fit_name(const std::string& name) {
    constexpr size_t room = sizeof(sockaddr_un::sun_path) - 1;
    constexpr size_t hash_digits = 20;
    if (name.size() <= room) return name;
    uint64_t hash = 0xCBF29CE484222325;
    for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3;
    return name.substr(0, room - hash_digits) + std::to_string(hash);
}

socket_handle open_unix_socket() {
    return socket_handle(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

claim_result claim_name(const socket_handle& socket, const std::string& name) {
    const std::string fitted = fit_name(name);
    sockaddr_un address{AF_UNIX, {}};
    std::ranges::copy(fitted, address.sun_path + 1);
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + fitted.size());
    if (bind(descriptor(socket), reinterpret_cast<const sockaddr*>(&address), size) == 0) return claim_result::claimed;
    return errno == EADDRINUSE ? claim_result::taken : claim_result::impossible;
}

}  // namespace

struct name_reservation::claim {
    socket_handle socket = open_unix_socket();
};

name_reservation::name_reservation(const std::string& name)
    : claim_(std::make_unique<claim>()), was_taken_(claim_name(claim_->socket, name) == claim_result::taken) {}

name_reservation::~name_reservation() = default;

struct machine_mutex_lock::hold {
    socket_handle socket = open_unix_socket();
};

machine_mutex_lock::machine_mutex_lock(const char* name, std::chrono::milliseconds patience)
    : hold_(std::make_unique<hold>()) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    claim_result result = claim_name(hold_->socket, name);
    while (result == claim_result::taken && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        result = claim_name(hold_->socket, name);
    }
    if (result != claim_result::claimed) hold_.reset();
}

machine_mutex_lock::~machine_mutex_lock() = default;

}  // namespace Vellumcore::ZEM::platform
