// The discovery server: it lists this machine's sources over TCP, for finders that multicast does not reach.
// Every process with a sender runs one. They share one port, and each lists the sources of them all.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "discovery/browse_cache.h"
#include "discovery/mdns_user.h"
#include "discovery/schedules.h"
#include "discovery/service_list.h"
#include "net/server.h"

namespace Vellumcore::ZEM {

// The sources heard on the given addresses, once for each port, sorted by name.
std::vector<discovery_service_record> list_local_services(const browse_cache& cache, const address_list& addresses);

class discovery final : private Utilities::mDNS::mDNS_interface_desc, private i_data_receiver {
public:
    // The process's server, which lives as long as somebody holds it.
    static std::shared_ptr<discovery> instance();

    discovery();
    ~discovery() override;

    // -1 when the port could not be had. The object then does nothing.
    [[nodiscard]] int server_port() const;

private:
    void on_mdns(const mdns_message& message, int64_t now_ms) override;
    void on_tick(int64_t now_ms) override;
    void on_interfaces_changed(const std::vector<platform::ipv4_address>& lost_addresses, int64_t now_ms) override;

    std::unique_ptr<i_context> create_context(const std::shared_ptr<connection>& client) override;
    void on_connected(const std::shared_ptr<connection>& client) override;
    void on_data(const std::shared_ptr<connection>&, std::vector<uint8_t>&, std::span<const uint8_t>) override {}
    void on_disconnected(const std::shared_ptr<connection>& client) override;
    std::shared_ptr<msg> goodbye_message() override { return nullptr; }

    void rebuild_services();
    void push_list(connection& client) const;

    // These belong to the engine's thread.
    send_schedule schedule_;
    browse_cache cache_;

    // Held while a document is built and queued, so that an older one never follows a newer.
    // Only the engine's thread changes the addresses and the services, and may read them without it.
    std::mutex mutex_;
    address_list local_addresses_;
    std::vector<discovery_service_record> services_;
    std::vector<std::shared_ptr<connection>> clients_;

    std::shared_ptr<server> server_;
};

}  // namespace Vellumcore::ZEM
