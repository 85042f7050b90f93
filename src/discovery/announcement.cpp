// Builds a source's names and strings so that each fits its place in a DNS message.
#include "discovery/announcement.h"

#include <algorithm>

#include "discovery/groups.h"

namespace Vellumcore::ZEM {
namespace {

// Steps back from the limit while the first byte to be dropped continues a character. With a limit
// of 5, "abcdé" has six bytes and the sixth is the second half of "é", so the cut moves to 4 and
// leaves "abcd".
std::string_view cut_between_characters(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    // UTF-8 continues a character with up to three bytes of the form 10xxxxxx.
    for (int back = 0; back < 3 && limit > 0 && (text[limit] & 0xC0) == 0x80; ++back) --limit;
    return text.substr(0, limit);
}

}  // namespace

mdns_packet announcement::to_packet(uint32_t ttl) const {
    mdns_packet packet(dns::answer_flags);
    packet.write_ptr(zem_service_type(), ttl <= dns::withdrawal_ttl, ttl, instance);
    packet.write_srv(instance, ttl, port, host_name);
    if (!txt_strings.empty()) packet.write_txt(instance, ttl, txt_strings);
    return packet;
}

mdns_name make_instance_name(const std::string& computer_name, std::string_view source_name) {
    std::string label = computer_name + " (";
    // One byte stays free for the closing bracket. A DNS label holds 63 bytes, so after "STUDIO ("
    // with its 8 the source name may take 54.
    label += cut_between_characters(source_name, dns::max_label_size - label.size() - 1);
    label += ')';
    mdns_name name = zem_service_type();
    name.insert(name.begin(), label);
    return name;
}

mdns_name make_host_name(const std::string& computer_name, uint16_t port) {
    std::string label = computer_name + '-' + std::to_string(port);
    // "MY PC" with port 5961 becomes "MY-PC-5961". The port keeps apart the sources of one
    // computer.
    std::ranges::replace(label, ' ', '-');
    return {label, "local"};
}

std::vector<std::string> make_txt_strings(bool company_flag, std::string_view groups, int discovery_port) {
    std::vector<std::string> strings;
    if (company_flag) strings.emplace_back("company=quorix");
    const std::string groups_key = "groups=";
    // The key shares the string with the list: of the 255 bytes that a TXT string can hold,
    // "groups=" takes 7 and leaves 248.
    const std::string group_list = fit_group_list(groups, dns::max_string_size - groups_key.size());
    if (!group_list.empty()) strings.push_back(groups_key + group_list);
    if (discovery_port >= 0) strings.push_back("discovery=" + std::to_string(discovery_port));
    return strings;
}

}  // namespace Vellumcore::ZEM
