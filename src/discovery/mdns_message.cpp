// The DNS parser. Anyone on the network can write its input, so every read goes through one bounded reader.
#include "discovery/mdns_message.h"

#include <algorithm>
#include <optional>

#include "core/byte_order.h"

namespace Vellumcore::ZEM {
namespace {

constexpr int max_pointer_jumps = 16;

// Reads one stretch of a message. Past its end it reads nothing and zeros, and remembers that it ran out.
class dns_reader {
public:
    dns_reader(std::span<const uint8_t> message, std::span<const uint8_t> stretch)
        : message_(message), rest_(stretch) {}

    [[nodiscard]] bool at_end() const { return rest_.empty(); }
    [[nodiscard]] bool ran_out() const { return ran_out_; }

    std::span<const uint8_t> bytes(size_t count) {
        if (count > rest_.size()) {
            ran_out_ = true;
            rest_ = {};
            return {};
        }
        const auto taken = rest_.first(count);
        rest_ = rest_.subspan(count);
        return taken;
    }

    template <class Number>
    Number number() {
        Number value = 0;
        for (const uint8_t byte : bytes(sizeof(Number))) value = static_cast<Number>(value << 8 | byte);
        return value;
    }

    std::string text(size_t size) {
        const auto taken = bytes(size);
        return {taken.begin(), taken.end()};
    }

    // A reader of the next bytes, which this one then skips.
    dns_reader stretch(size_t size) { return {message_, bytes(size)}; }

    // Empty when the name is cut off or too long.
    std::optional<mdns_name> name() {
        mdns_name labels;
        size_t size = 1;
        if (!append_labels(labels, size, 0) || size > dns::max_name_size) return std::nullopt;
        return labels;
    }

private:
    bool append_labels(mdns_name& labels, size_t& size, int jumps) {
        // A name that is too long is still walked to its end, so that the records after it can be read.
        while (!at_end() && (jumps == 0 || size <= dns::max_name_size)) {
            const auto length = number<uint8_t>();
            if (length == 0) break;
            if ((length << 8) >= dns::name_pointer) {
                const size_t offset = (length << 8 | number<uint8_t>()) - dns::name_pointer;
                if (ran_out_ || jumps == max_pointer_jumps || offset >= message_.size()) break;
                return dns_reader(message_, message_.subspan(offset)).append_labels(labels, size, jumps + 1);
            }
            size += 1 + length;
            std::string label = text(length);
            if (size <= dns::max_name_size) labels.push_back(std::move(label));
        }
        return !ran_out_;
    }

    std::span<const uint8_t> message_;
    std::span<const uint8_t> rest_;
    bool ran_out_ = false;
};

struct dns_record {
    mdns_name name;
    uint16_t type;
    uint32_t ttl;
    dns_reader data;
};

void read_question(dns_reader& in, mdns_message& message) {
    auto name = in.name();
    const auto type = in.number<uint16_t>();
    const auto record_class = in.number<uint16_t>();
    if (name && !in.ran_out()) message.questions.push_back({std::move(*name), type, record_class});
}

std::optional<dns_record> read_record(dns_reader& in) {
    auto name = in.name();
    const auto type = in.number<uint16_t>();
    in.number<uint16_t>();  // The class.
    const auto ttl = in.number<uint32_t>();
    const dns_reader data = in.stretch(in.number<uint16_t>());
    if (!name || in.ran_out()) return std::nullopt;
    return dns_record{std::move(*name), type, ttl, data};
}

void keep_service_details(const dns_record& record, mdns_message& message) {
    dns_reader data = record.data;
    if (record.type == dns::type_a) {
        const auto address = byte_swap(data.number<uint32_t>());
        if (!data.ran_out()) message.a_records.push_back({record.name, address});
    } else if (record.type == dns::type_srv) {
        data.number<uint32_t>();  // The priority and the weight.
        const auto port = data.number<uint16_t>();
        if (auto target = data.name()) message.srv_records.push_back({record.name, port, std::move(*target)});
    } else if (record.type == dns::type_txt) {
        std::vector<std::string> strings;
        while (!data.at_end()) strings.push_back(data.text(data.number<uint8_t>()));
        if (!data.ran_out()) message.txt_records.push_back({record.name, std::move(strings)});
    }
}

void read_answer(dns_reader& in, mdns_message& message) {
    auto record = read_record(in);
    if (!record) return;
    keep_service_details(*record, message);
    auto target = record->type == dns::type_ptr ? record->data.name() : mdns_name{};
    if (target) message.answers.push_back({std::move(record->name), record->type, record->ttl, std::move(*target)});
}

void skip_authority(dns_reader& in, mdns_message& /*message*/) {
    read_record(in);
}

void read_options(dns_reader options, mdns_message& message) {
    while (!options.at_end()) {
        const auto code = options.number<uint16_t>();
        const auto value = options.bytes(options.number<uint16_t>());
        if (code != dns::sender_id_option || value.size() != message.sender_id.size()) continue;
        std::ranges::copy(value, message.sender_id.begin());
        message.sender_id = dns::reverse_halves(message.sender_id);
    }
}

void read_additional(dns_reader& in, mdns_message& message) {
    const auto record = read_record(in);
    if (!record) return;
    keep_service_details(*record, message);
    if (record->type == dns::type_opt) read_options(record->data, message);
}

template <class Record>
const Record* find_named(const std::vector<Record>& records, const mdns_name& name) {
    const auto found = std::ranges::find(records, name, &Record::name);
    return found == records.end() ? nullptr : &*found;
}

}  // namespace

mdns_sender_id dns::reverse_halves(mdns_sender_id id) {
    std::reverse(id.begin(), id.begin() + 8);
    std::reverse(id.begin() + 8, id.end());
    return id;
}

bool mdns_message::parse(std::span<const uint8_t> data) {
    clear();
    dns_reader in(data, data);
    dns_reader header = in.stretch(dns::header_size);
    id = header.number<uint16_t>();
    flags = header.number<uint16_t>();
    for (const auto read_entry : {read_question, read_answer, skip_authority, read_additional}) {
        for (auto left = header.number<uint16_t>(); left > 0 && !in.at_end(); --left) read_entry(in, *this);
    }
    return !in.ran_out();
}

void mdns_message::clear() {
    const platform::ipv4_address source = source_address;
    *this = {};
    source_address = source;
}

bool mdns_message::has_ptr_answer(const mdns_name& name, const mdns_name& target) const {
    return std::ranges::any_of(answers, [&](const mdns_answer& answer) {
        return answer.type == dns::type_ptr && answer.name == name && answer.target == target;
    });
}

mdns_name zem_service_type() {
    return {"_zem", "_tcp", "local"};
}

std::vector<mdns_service> mdns_extract_services(const mdns_message& message, const mdns_name& service_type,
                                                int64_t now_ms) {
    std::vector<mdns_service> services;
    for (const mdns_answer& answer : message.answers) {
        // A pointer to the root has no first label to name the source.
        if (answer.type != dns::type_ptr || answer.name != service_type || answer.target.empty()) continue;
        const mdns_srv_record* server = find_named(message.srv_records, answer.target);
        const mdns_a_record* host = server ? find_named(message.a_records, server->target) : nullptr;
        if (!host) continue;
        services.push_back({answer.target, host->address, answer.ttl > dns::withdrawal_ttl, server->port,
                            now_ms + int64_t{answer.ttl} * 1000});
    }
    return services;
}

std::vector<std::string> mdns_match_service(const mdns_message& message, const mdns_name& name) {
    const mdns_txt_record* record = find_named(message.txt_records, name);
    return record ? record->strings : std::vector<std::string>{};
}

}  // namespace Vellumcore::ZEM
