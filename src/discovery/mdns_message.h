// Reads received DNS messages, as far as service discovery needs them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/address.h"

namespace Vellumcore::ZEM {

// The labels of a name, without the empty root label. Names that differ in letter case are different names.
using mdns_name = std::vector<std::string>;

// Tells apart the queriers of one machine. All zero stands for none.
using mdns_sender_id = std::array<uint8_t, 16>;

namespace dns {

inline constexpr size_t header_size = 12;
inline constexpr size_t max_label_size = 63;
inline constexpr size_t max_name_size = 255;  // On the wire, with the length bytes and the root label.
inline constexpr size_t max_string_size = 255;

inline constexpr uint16_t query_flags = 0;
inline constexpr uint16_t answer_flags = 0x8400;

inline constexpr uint16_t type_a = 1;
inline constexpr uint16_t type_ptr = 12;
inline constexpr uint16_t type_txt = 16;
inline constexpr uint16_t type_srv = 33;
inline constexpr uint16_t type_opt = 41;
inline constexpr uint16_t type_nsec = 47;

inline constexpr uint16_t class_internet = 1;
inline constexpr uint16_t unicast_response = 0x8000;  // In the class of a question.
inline constexpr uint16_t cache_flush = 0x8000;       // In the class of a record.

inline constexpr uint16_t name_pointer = 0xC000;
inline constexpr uint16_t sender_id_option = 5960;

inline constexpr uint32_t record_ttl = 4500;  // In seconds.
inline constexpr uint32_t withdrawal_ttl = 1;

// An identifier travels with each of its halves reversed, so this converts in both directions.
mdns_sender_id reverse_halves(mdns_sender_id id);

}  // namespace dns

struct mdns_question {
    mdns_name name;
    uint16_t type = 0;
    uint16_t record_class = 0;
};

struct mdns_answer {
    mdns_name name;
    uint16_t type = 0;
    uint32_t ttl = 0;
    mdns_name target;  // Of a PTR record.
};

struct mdns_srv_record {
    mdns_name name;
    uint16_t port = 0;
    mdns_name target;
};

struct mdns_a_record {
    mdns_name name;
    platform::ipv4_address address = 0;
};

struct mdns_txt_record {
    mdns_name name;
    std::vector<std::string> strings;
};

struct mdns_message {
    uint16_t id = 0;
    uint16_t flags = 0;
    std::vector<mdns_question> questions;
    std::vector<mdns_answer> answers;
    // These three come from the answer section and the additional section alike.
    std::vector<mdns_srv_record> srv_records;
    std::vector<mdns_a_record> a_records;
    std::vector<mdns_txt_record> txt_records;
    platform::ipv4_address source_address = 0;  // Who sent the datagram. Parsing leaves it alone.
    mdns_sender_id sender_id{};

    // Keeps every record that is whole and sound. False when the data ends in the middle of one.
    bool parse(std::span<const uint8_t> data);
    void clear();
    [[nodiscard]] bool has_ptr_answer(const mdns_name& name, const mdns_name& target) const;
};

struct mdns_service {
    mdns_name instance;  // Never empty.
    platform::ipv4_address address = 0;
    bool alive = false;  // False for a withdrawal.
    uint16_t port = 0;
    int64_t expires_ms = 0;
};

// The service type under which all sources are published.
mdns_name zem_service_type();

// The instances of a service type for which the message holds a PTR, an SRV and an A record.
std::vector<mdns_service> mdns_extract_services(const mdns_message& message, const mdns_name& service_type,
                                                int64_t now_ms);

// The strings of the first TXT record of that name.
std::vector<std::string> mdns_match_service(const mdns_message& message, const mdns_name& name);

}  // namespace Vellumcore::ZEM
