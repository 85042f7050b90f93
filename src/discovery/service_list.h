// The XML document in which a discovery server lists its machine's addresses and sources.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/source_record.h"

namespace Vellumcore::ZEM {

inline constexpr uint16_t discovery_server_port = 5960;

struct discovery_service_record {
    int32_t port = 0;
    std::string name;
    std::string company;
    std::vector<std::string> groups;
};

std::string write_service_list_xml(const std::vector<platform::ipv4_address>& addresses,
                                   const std::vector<discovery_service_record>& services);

// The sources of a document, all taken to run on the server's own address. Empty when the text is no service list.
std::optional<std::vector<source_record>> parse_service_list_xml(platform::ipv4_address server_address,
                                                                 uint16_t server_port, std::string_view text);

// Every server lists 127.0.0.1, but a client on another machine would dial itself there. Removes the loopback
// addresses from what a server listed, unless the server runs on this machine.
void drop_foreign_loopback(std::vector<platform::ipv4_address>& listed, platform::ipv4_address server_address);

// Cuts what a server sends into documents, each of which ends with a zero byte.
class document_splitter {
public:
    // The documents that these bytes complete.
    std::vector<std::string> append(std::span<const uint8_t> bytes);

    [[nodiscard]] const std::string& unfinished() const { return unfinished_; }
    // True once a document has outgrown the limit on texts. The stream is then not worth reading on.
    [[nodiscard]] bool overflowed() const { return overflowed_; }

private:
    std::string unfinished_;
    bool overflowed_ = false;
};

}  // namespace Vellumcore::ZEM
