// Browses like a finder, and pushes the list to each client when it connects and whenever the list changes.
#include "discovery/discovery_server.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "core/weak_singleton.h"

namespace Vellumcore::ZEM {
namespace {

// Each document replaces the one before, so a client that reads slowly or never is owed only the newest.
class newest_document final : public i_connection_context {
public:
    bool has_queue() const override { return true; }

    bool queue_msg(const std::shared_ptr<msg>& message) override {
        waiting_ = message;
        return true;
    }

    // Taking the document leaves null behind, so each is handed out once and an idle connection
    // gets nothing.
    std::shared_ptr<msg> next_msg(size_t /*channel*/) override { return std::exchange(waiting_, nullptr); }

private:
    std::shared_ptr<msg> waiting_;  // Guarded by the connection's lock.
};

address_list read_served_addresses() {
    // If the addresses cannot be read, loopback alone is served.
    address_list addresses = read_local_addresses().value_or(address_list{});
    // With an empty mask, loopback is on every client's subnet.
    if (!holds_address(addresses, platform::loopback_address)) addresses.push_back({platform::loopback_address, 0});
    return addresses;
}

}  // namespace

std::vector<discovery_service_record> list_local_services(const browse_cache& cache, const address_list& addresses) {
    // A sender that crashed was never withdrawn, and the next takes its port. The one heard last is the living one.
    std::map<uint16_t, const discovery_host_record*> by_port;
    for (const auto& [address, records] : cache.hosts()) {
        if (!holds_address(addresses, address)) continue;
        for (const discovery_host_record& record : records) {
            if (!record.service.alive) continue;
            // A reference to the map's own entry, so the assignment below stores the choice. A
            // port met for the first time starts as null.
            const discovery_host_record*& newest = by_port[record.service.port];
            // The later expiry stands for the one heard last. On a tie the first one met stays.
            if (!newest || record.service.expires_ms > newest->service.expires_ms) newest = &record;
        }
    }
    std::vector<discovery_service_record> services;
    for (const auto& [port, record] : by_port) {
        source_record source = record->to_source();
        services.push_back({port, std::move(source.name), std::move(source.company), std::move(source.groups)});
    }
    // The map yields ascending ports and a stable sort keeps that order among equal names, so the
    // same sources give the same list each time.
    std::ranges::stable_sort(services, source_name_less, &discovery_service_record::name);
    return services;
}

std::shared_ptr<discovery> discovery::instance() {
    return weak_singleton<discovery>::instance();
}

discovery::discovery()
    : local_addresses_(read_served_addresses()),
      server_(server::make(iocp::instance(), this, discovery_server_port, /*port_count=*/1, /*reuse_address=*/true,
                           /*channel_count=*/1, /*slots_per_channel=*/1)) {
    // Without a running server the object never joins the engine. The empty pointer then marks it
    // as idle for the destructor and for server_port.
    if (server_ && server_->start()) {
        AddInterface();
    } else {
        server_.reset();
    }
}

discovery::~discovery() {
    if (!server_) return;
    // Leaves the engine before the server closes, so that no new list is pushed to connections
    // that are ending.
    RemoveInterface();
    server_->close();
}

int discovery::server_port() const {
    // With -1, make_txt_strings leaves the discovery key out of a source's records.
    return server_ ? server_->local_port() : -1;
}

void discovery::on_mdns(const mdns_message& message, int64_t now_ms) {
    if (!cache_.merge(message, now_ms)) return;
    schedule_.restart(now_ms, next_tick_delay_ms());
    rebuild_services();
}

void discovery::on_tick(int64_t now_ms) {
    const bool expired = cache_.expire(now_ms);
    if (expired) rebuild_services();
    // An expiry sends a query at once, whatever the schedule says. The lapsed service is no longer
    // listed as known, so it can answer if it still lives.
    if (!expired && !schedule_.is_due(now_ms)) return;
    schedule_.restart(now_ms);
    if (!send_query(cache_.make_query(local_addresses_, now_ms))) schedule_.on_send_failed();
}

void discovery::on_interfaces_changed(const std::vector<platform::ipv4_address>& /*lost_addresses*/, int64_t now_ms) {
    {
        // Connection callbacks read the addresses in push_list, so replacing them takes the lock.
        // The cache and the schedule below belong to this thread and need none.
        const std::lock_guard lock(mutex_);
        local_addresses_ = read_served_addresses();
    }
    // What was heard may have come through an interface that is gone. Clients get an empty list if
    // they had sources, and a fuller one as the answers return.
    cache_.clear();
    schedule_.restart(now_ms, send_schedule::retry_delay_ms);
    rebuild_services();
}

std::unique_ptr<i_context> discovery::create_context(const std::shared_ptr<connection>& /*client*/) {
    return std::make_unique<newest_document>();
}

void discovery::on_connected(const std::shared_ptr<connection>& client) {
    // Joining and the first push happen under one lock, so no change of the list can slip between
    // them and be missed.
    const std::lock_guard lock(mutex_);
    clients_.push_back(client);
    push_list(*client);
}

void discovery::on_disconnected(const std::shared_ptr<connection>& client) {
    const std::lock_guard lock(mutex_);
    std::erase(clients_, client);
}

void discovery::rebuild_services() {
    std::vector<discovery_service_record> services = list_local_services(cache_, local_addresses_);
    // Answers that merely renew a source end here, without a push. The lock is taken only
    // afterwards, since no other thread changes the services.
    if (source_lists_equal(services, services_)) return;
    const std::lock_guard lock(mutex_);
    services_ = std::move(services);
    for (const std::shared_ptr<connection>& client : clients_) push_list(*client);
}

// The caller holds the mutex. The text is made for each client anew, because it names the
// addresses that face that client.
void discovery::push_list(connection& client) const {
    const std::string text =
        write_service_list_xml(addresses_facing(local_addresses_, client.peer_address().address), services_);
    // The extra byte carries the terminating zero to the client: 300 characters travel as 301
    // bytes.
    const std::shared_ptr<buffer> document = buffer::make(text.size() + 1);
    std::memcpy(document->data, text.c_str(), document->size);
    const std::shared_ptr<msg> message = msg::make(0, 0);
    message->buffers.push_back(document);
    client.send(message);
}

}  // namespace Vellumcore::ZEM
