// The address text and the order of sources.
#include "discovery/source_record.h"

#include "core/text.h"

namespace Vellumcore::ZEM {

std::string format_ip_port(platform::ipv4_address ipv4, int32_t port) {
    return platform::address_text(ipv4) + ':' + std::to_string(port);
}

bool source_name_less(std::string_view a, std::string_view b) {
    const auto rank = [](char c) { return static_cast<int8_t>(ascii_lower(c)); };
    return std::ranges::lexicographical_compare(a, b, {}, rank, rank);
}

}  // namespace Vellumcore::ZEM
