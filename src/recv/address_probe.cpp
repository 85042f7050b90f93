// Reading the addresses from the first document that a discovery server pushes.
#include "recv/address_probe.h"

#include <array>
#include <string>

#include "discovery/service_list.h"
#include "recv/source_resolver.h"

namespace Vellumcore::ZEM::Receive {
namespace {

constexpr std::chrono::milliseconds probe_time{200};

// The addresses open the document, so its start is enough.
constexpr size_t most_document_bytes = 65536;

// Empty when it does not come in time.
std::string read_document(const platform::ipv4_endpoint& server, const stop_signal& stop,
                          stop_signal::time_point deadline) {
    const auto socket = platform::tcp_socket::open();
    if (!stop.connect(socket, server, deadline)) return {};
    socket.set_no_delay();

    std::string document;
    while (document.size() < most_document_bytes && document.find('\0') == document.npos) {
        if (!stop.wait_readable(socket, deadline)) return {};
        std::array<uint8_t, 4096> block;
        const platform::io_result result = socket.receive(block);
        if (result.status == platform::io_status::closed || result.status == platform::io_status::failed) break;
        document.append(block.begin(), block.begin() + result.bytes);
    }
    return document.substr(0, document.find('\0'));
}

// Takes the text between the next `open` and the `close` after it from the front of `rest`.
std::optional<std::string_view> take_between(std::string_view& rest, std::string_view open, std::string_view close) {
    const size_t start = rest.find(open);
    const size_t end = start == rest.npos ? start : rest.find(close, start + open.size());
    if (end == rest.npos) return std::nullopt;
    const std::string_view text = rest.substr(start + open.size(), end - start - open.size());
    rest.remove_prefix(end);
    return text;
}

}  // namespace

std::vector<std::string> listed_addresses(std::string_view document) {
    std::vector<std::string> addresses;
    std::string_view list = take_between(document, "<addresses>", "</addresses>").value_or("");
    while (const auto address = take_between(list, "<address>", "</")) addresses.emplace_back(*address);
    return addresses;
}

platform::ipv4_address probe_address(const platform::ipv4_endpoint& server, const stop_signal& stop) {
    const auto deadline = std::chrono::steady_clock::now() + probe_time;
    std::vector<platform::ipv4_address> usable;
    for (const std::string& host : listed_addresses(read_document(server, stop, deadline))) {
        const auto found = platform::resolve(host);
        if (std::chrono::steady_clock::now() > deadline) return server.address;
        if (!found.empty()) usable.push_back(found.front());
    }
    drop_foreign_loopback(usable, server.address);
    return usable.size() > 1 ? random_entry(usable) : server.address;
}

}  // namespace Vellumcore::ZEM::Receive
