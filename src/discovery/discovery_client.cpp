// The thread that connects to a discovery server and reads what it pushes.
#include "discovery/discovery_client.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/text.h"
#include "discovery/service_list.h"

namespace Vellumcore::ZEM {
namespace {

// A connection that ends sooner counts as a failed attempt, or a server that accepts and closes would be dialled
// without a pause.
constexpr int64_t lasting_connection_ms = 500;

constexpr platform::ipv4_address broadcast_address = platform::make_address(255, 255, 255, 255);

std::optional<platform::ipv4_endpoint> parse_server(std::string_view piece) {
    // In a piece that is empty or all blanks the search finds nothing. The minimum then removes
    // the whole piece, and the empty host rejects it below.
    piece.remove_prefix(std::min(piece.find_first_not_of(' '), piece.size()));
    const std::string host(piece.substr(0, piece.find(':')));
    if (host.empty()) return std::nullopt;
    const std::vector<platform::ipv4_address> addresses = platform::resolve(host);
    // Only the first address found for a host is used.
    if (addresses.empty() || addresses.front() == broadcast_address) return std::nullopt;
    // "studio:5970" has a host of 6 characters, so the port starts at 7. For plain "studio" the
    // minimum gives 6, the end of the text, where 7 would make substr throw. The port is then
    // empty and the default applies.
    const std::string_view port = piece.substr(std::min(host.size() + 1, piece.size()));
    return {{addresses.front(), port.empty() ? discovery_server_port : static_cast<uint16_t>(leading_integer(port))}};
}

// A new address goes to the end. For a known one, the search walks past its lower ports and stops
// at the place for this one, where a repeat would already stand. Ports 7000, 5000 and 7000 of one
// host end as 5000, 7000.
void insert_server(std::vector<platform::ipv4_endpoint>& servers, const platform::ipv4_endpoint& server) {
    auto place = std::ranges::find(servers, server.address, &platform::ipv4_endpoint::address);
    while (place != servers.end() && place->address == server.address && place->port < server.port) ++place;
    if (place == servers.end() || *place != server) servers.insert(place, server);
}

}  // namespace

std::vector<platform::ipv4_endpoint> parse_server_list(std::string_view text) {
    std::vector<platform::ipv4_endpoint> servers;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find(',', start), text.size());
        if (const auto server = parse_server(text.substr(start, end - start))) insert_server(servers, *server);
        // Steps over the comma. After the last piece this lies beyond the text and ends the loop.
        start = end + 1;
    }
    return servers;
}

int64_t retry_delay_ms(size_t earlier_failures) {
    constexpr std::array<int64_t, 5> delays{500, 500, 1000, 5000, 10000};
    // Failures in a row wait 500, 500, 1000 and 5000 ms, and from the fifth on 10000 ms each.
    return delays[std::min(earlier_failures, delays.size() - 1)];
}

discovery_client::discovery_client(i_zem_find_remote_update& owner, const platform::ipv4_endpoint& server)
    : owner_(owner), server_(server) {
    // The thread is the last member, so it is destroyed first, while the fields it uses still
    // exist.
    thread_.start(platform::thread_priority::normal, [this] { connect_and_follow(); });
}

void discovery_client::connect_and_follow() {
    int64_t lasted_ms = 0;
    if (const auto socket = platform::tcp_socket::open(); thread_.signal().connect(socket, server_, std::nullopt)) {
        const int64_t start_ms = discovery_clock_ms();
        follow(socket);
        lasted_ms = discovery_clock_ms() - start_ms;
    } else {
        // Drops a list that the previous connection left standing when it closed.
        forget_records();
    }
    if (lasted_ms >= lasting_connection_ms) {
        failures_ = 0;
    } else {
        // The count is raised after its use, so the first failure looks up 0. A connection that
        // lasted is followed by a new attempt without a pause.
        thread_.signal().sleep_until(at_ms(discovery_clock_ms() + retry_delay_ms(failures_++)));
    }
}

void discovery_client::follow(const platform::tcp_socket& socket) {
    document_splitter documents;
    std::array<uint8_t, 4096> piece{};
    while (!documents.overflowed()) {
        thread_.signal().wait_readable(socket, std::nullopt);
        // The thread is being stopped, so the owner is not told to drop the records.
        if (thread_.signal().raised()) return;
        const platform::io_result result = socket.receive(piece);
        if (result.status == platform::io_status::closed || result.status == platform::io_status::failed) break;
        for (const std::string& text : documents.append(std::span(piece).first(result.bytes))) read_document(text);
    }
    // Must precede the last document, or it would wipe the list that this one brings.
    forget_records();
    // A server may end its only document by closing. That list stands until the next attempt.
    read_document(documents.unfinished());
}

void discovery_client::read_document(const std::string& text) {
    auto records = parse_service_list_xml(server_.address, server_.port, text);
    // Text that does not parse leaves the owner's list as it was.
    if (!records) return;
    // Read before the records are moved away below.
    has_records_ = !records->empty();
    owner_.on_remote_update(server_, std::move(*records));
}

void discovery_client::forget_records() {
    // Clearing the flag as it is read means that the owner hears of the loss once, and not at all
    // if it held no records.
    if (std::exchange(has_records_, false)) owner_.on_remote_update(server_, {});
}

}  // namespace Vellumcore::ZEM
