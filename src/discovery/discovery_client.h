// Follows the source list of one discovery server, and keeps trying to reach it for as long as it lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/looping_thread.h"
#include "discovery/source_record.h"

namespace Vellumcore::ZEM {

// Reads "host[:port],host[:port]...". Hosts are looked up, which can block. Those that are not found are left out, and
// so are repeats. The result keeps the order of the addresses, and for each address has the ports ascending.
std::vector<platform::ipv4_endpoint> parse_server_list(std::string_view text);

// The pause after a failed attempt, given how many have failed in a row before it.
int64_t retry_delay_ms(size_t earlier_failures);

class i_zem_find_remote_update {
public:
    // The server's whole list, on its client's thread.
    virtual void on_remote_update(const platform::ipv4_endpoint& server, std::vector<source_record> records) = 0;

protected:
    ~i_zem_find_remote_update() = default;
};

class discovery_client {
public:
    // The owner may be called from now until the destructor returns.
    discovery_client(i_zem_find_remote_update& owner, const platform::ipv4_endpoint& server);

private:
    void connect_and_follow();
    void follow(const platform::tcp_socket& socket);
    void read_document(const std::string& text);
    void forget_records();

    i_zem_find_remote_update& owner_;
    const platform::ipv4_endpoint server_;
    size_t failures_ = 0;
    bool has_records_ = false;
    looping_thread thread_;
};

}  // namespace Vellumcore::ZEM
