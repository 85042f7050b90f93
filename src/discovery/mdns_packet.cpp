// The DNS writer, with name compression.
#include "discovery/mdns_packet.h"

#include <algorithm>

#include "core/byte_order.h"

namespace Vellumcore::ZEM {
namespace {

constexpr uint16_t unique_class = dns::class_internet | dns::cache_flush;
constexpr uint16_t opt_payload_size = 512;  // An OPT record carries this in place of a class.

}  // namespace

mdns_packet::mdns_packet(uint16_t flags) : bytes_(dns::header_size) {
    store_be<uint16_t>(&bytes_[2], flags);
}

template <class Fill>
bool mdns_packet::write_entry(section where, Fill fill) {
    const size_t start = bytes_.size();
    entry_is_sound_ = true;
    fill();
    if (!entry_is_sound_ || bytes_.size() > max_size) {
        bytes_.resize(start);
        std::erase_if(suffixes_, [&](const written_suffix& suffix) { return suffix.offset >= start; });
        return false;
    }
    uint8_t* count = &bytes_[static_cast<size_t>(where)];
    store_be<uint16_t>(count, load_be<uint16_t>(count) + 1);
    return true;
}

template <class Fill>
bool mdns_packet::write_record(section where, const mdns_name& name, uint16_t type, uint16_t record_class, uint32_t ttl,
                               Fill fill_data) {
    return write_entry(where, [&] {
        put_name(name);
        put16(type);
        put16(record_class);
        put32(ttl);
        put16(0);
        const size_t data_start = bytes_.size();
        fill_data();
        store_be<uint16_t>(&bytes_[data_start - 2], static_cast<uint16_t>(bytes_.size() - data_start));
    });
}

bool mdns_packet::write_question(const mdns_name& service_type) {
    return write_entry(section::question, [&] {
        put_name(service_type);
        put16(dns::type_ptr);
        put16(dns::class_internet);
    });
}

bool mdns_packet::write_ptr(const mdns_name& name, bool cache_flush, uint32_t ttl, const mdns_name& target) {
    return write_record(section::answer, name, dns::type_ptr, cache_flush ? unique_class : dns::class_internet, ttl,
                        [&] { put_name(target); });
}

bool mdns_packet::write_srv(const mdns_name& name, uint32_t ttl, uint16_t port, const mdns_name& target) {
    return write_record(section::additional, name, dns::type_srv, unique_class, ttl, [&] {
        put32(0);  // The priority and the weight.
        put16(port);
        put_name(target);
    });
}

bool mdns_packet::write_txt(const mdns_name& name, uint32_t ttl, const std::vector<std::string>& strings) {
    return write_record(section::additional, name, dns::type_txt, unique_class, ttl, [&] {
        for (const std::string& text : strings) put_string(text, dns::max_string_size);
    });
}

bool mdns_packet::write_a(const mdns_name& host, platform::ipv4_address address, uint32_t ttl) {
    const uint16_t record_class = ttl <= dns::withdrawal_ttl ? dns::class_internet : unique_class;
    return write_record(section::additional, host, dns::type_a, record_class, ttl, [&] { put32(byte_swap(address)); });
}

bool mdns_packet::write_nsec(const mdns_name& host) {
    return write_record(section::additional, host, dns::type_nsec, unique_class, dns::record_ttl, [&] {
        put_name(host);
        put16(1);  // Window 0, with a bitmap of one byte.
        bytes_.push_back(0x80 >> dns::type_a);
    });
}

bool mdns_packet::write_opt_guid(const mdns_sender_id& identifier) {
    return write_record(section::additional, {}, dns::type_opt, opt_payload_size, 0, [&] {
        put16(dns::sender_id_option);
        put16(identifier.size());
        for (const uint8_t byte : dns::reverse_halves(identifier)) bytes_.push_back(byte);
    });
}

void mdns_packet::put16(size_t value) {
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
    bytes_.push_back(static_cast<uint8_t>(value));
}

void mdns_packet::put32(uint32_t value) {
    put16(value >> 16);
    put16(value);
}

void mdns_packet::put_string(const std::string& text, size_t limit) {
    if (text.size() > limit) entry_is_sound_ = false;
    bytes_.push_back(static_cast<uint8_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void mdns_packet::put_name(const mdns_name& name) {
    size_t size = 1;
    for (const std::string& label : name) {
        size += 1 + label.size();
        if (label.empty() || size > dns::max_name_size) entry_is_sound_ = false;
    }
    for (auto label = name.begin(); label != name.end(); ++label) {
        mdns_name rest(label, name.end());
        const auto earlier = std::ranges::find(suffixes_, rest, &written_suffix::labels);
        if (earlier != suffixes_.end()) {
            put16(dns::name_pointer + earlier->offset);
            return;
        }
        suffixes_.push_back({bytes_.size(), std::move(rest)});
        put_string(*label, dns::max_label_size);
    }
    bytes_.push_back(0);
}

}  // namespace Vellumcore::ZEM
