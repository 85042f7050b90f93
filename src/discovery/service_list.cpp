// Writing and reading service lists.
#include "discovery/service_list.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/limits.h"
#include "core/text.h"
#include "discovery/local_addresses.h"
#include "wire/xml.h"

namespace Vellumcore::ZEM {
namespace {

// Every record gets a copy of the addresses, so without a limit a document could ask for memory by the square.
constexpr size_t max_listed_addresses = 64;

// Texts are cut at a zero byte, which would end the document.
xml_node& add_element(xml_node& parent, const char* name, const std::string& text = {}) {
    // The document is found by walking up the parents, so a node must be attached before it gets
    // children or attributes of its own. The text is copied into the document's pool, but the name
    // is kept as a bare pointer and must outlive the document, as a literal does.
    xml_document& document = *parent.document();
    xml_node* element = document.allocate_node(rapidxml::node_element, name, document.allocate_string(text.c_str()));
    parent.append_node(element);
    return *element;
}

void add_attribute(xml_node& element, const char* name, const std::string& value) {
    xml_document& document = *element.document();
    element.append_attribute(document.allocate_attribute(name, document.allocate_string(value.c_str())));
}

void add_service(xml_node& list, const discovery_service_record& service) {
    xml_node& element = add_element(list, "service");
    add_attribute(element, "name", service.name);
    add_attribute(element, "port", std::to_string(service.port));
    if (!service.company.empty()) add_attribute(element, "company", service.company);
    if (service.groups.empty()) return;
    xml_node& groups = add_element(element, "groups");
    for (const std::string& group : service.groups) add_element(groups, "group", group);
}

// The first child of that name and every element after it, whatever its name.
std::vector<const xml_node*> elements_from(const xml_node* parent, const char* name) {
    std::vector<const xml_node*> elements;
    // A null parent, such as a groups element that is absent, gives an empty list. Comments and
    // stray text between the elements are passed over by the type check.
    for (const xml_node* node = parent ? parent->first_node(name) : nullptr; node; node = node->next_sibling()) {
        if (node->type() == rapidxml::node_element) elements.push_back(node);
    }
    return elements;
}

std::vector<platform::ipv4_address> read_addresses(const xml_node& root, platform::ipv4_address server_address) {
    std::vector<platform::ipv4_address> addresses;
    for (const xml_node* element : elements_from(root.first_node("addresses"), "address")) {
        const auto address = platform::parse_address(std::string(xml_value(*element)));
        // An entry that does not parse is skipped and takes up none of the 64 places.
        if (address && addresses.size() < max_listed_addresses) addresses.push_back(*address);
    }
    // This runs after the limit, so a loopback address removed here has used a place: 64 listed
    // with one loopback among them can leave 63.
    drop_foreign_loopback(addresses, server_address);
    return addresses;
}

// `source` holds what all sources of the server have in common.
std::optional<source_record> read_service(const xml_node& element, source_record source) {
    // The record came by value, so what is filled in here stays with this one service and the next
    // starts from the common part again. An absent attribute reads as empty text.
    const std::string_view port = xml_attribute(element, "port").value_or("");
    source.name = xml_attribute(element, "name").value_or("");
    if (source.name.empty() || port.empty()) return std::nullopt;
    source.port = leading_integer(port);
    // This needs the port set just above, which becomes part of the text: port 5961 ends it in
    // ":5961".
    source.address = format_ip_port(source.ipv4, source.port);
    source.company = xml_attribute(element, "company").value_or("");
    for (const xml_node* group : elements_from(element.first_node("groups"), "group")) {
        if (!xml_value(*group).empty()) source.groups.emplace_back(xml_value(*group));
    }
    return source;
}

}  // namespace

std::string write_service_list_xml(const std::vector<platform::ipv4_address>& addresses,
                                   const std::vector<discovery_service_record>& services) {
    // A rapidxml document carries a large memory pool inside itself, so it is put on the heap
    // instead of the thread's stack.
    const auto document = std::make_unique<xml_document>();
    xml_node& root = add_element(*document, "zem");
    xml_node& address_list = add_element(root, "addresses");
    for (const auto address : addresses) add_element(address_list, "address", platform::address_text(address));
    xml_node& service_list = add_element(root, "services");
    for (const discovery_service_record& service : services) add_service(service_list, service);
    return print_xml(*document);
}

std::optional<std::vector<source_record>> parse_service_list_xml(platform::ipv4_address server_address,
                                                                 uint16_t server_port, std::string_view text) {
    const auto document = std::make_unique<xml_document>();
    if (!try_parse_xml(text, *document)) return std::nullopt;

    source_record common;
    common.ipv4 = server_address;
    common.discovery_port = server_port;
    // Older servers put the services right into a root of another name, and list no addresses.
    const xml_node* services = document->first_node("zem_service_list");
    if (const xml_node* root = document->first_node("zem")) {
        common.machine_addresses = read_addresses(*root, server_address);
        // This replaces whatever the older root gave. Without a services element it becomes null,
        // and the result is an empty list, not a failure.
        services = root->first_node("services");
    } else if (!services) {
        return std::nullopt;
    }

    std::vector<source_record> sources;
    for (const xml_node* element : elements_from(services, "service")) {
        // A service without a name or port is left out, and the rest of the document still counts.
        if (auto source = read_service(*element, common)) sources.push_back(std::move(*source));
    }
    return sources;
}

void drop_foreign_loopback(std::vector<platform::ipv4_address>& listed, platform::ipv4_address server_address) {
    // The machine's own addresses are read only when the answer depends on them: the server was
    // reached by another address than loopback, and it listed a loopback one.
    if (platform::is_loopback(server_address) || std::ranges::none_of(listed, platform::is_loopback)) return;
    const auto ours = read_local_addresses();
    // If the local addresses cannot be read, the server is taken to be on another machine and its
    // loopback addresses go.
    if (!ours || !holds_address(*ours, server_address)) std::erase_if(listed, platform::is_loopback);
}

std::vector<std::string> document_splitter::append(std::span<const uint8_t> bytes) {
    std::vector<std::string> documents;
    std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    while (!overflowed_) {
        const size_t end = rest.find('\0');
        // With no zero byte left, this takes the whole rest. The bytes "ab", zero, "cd" return
        // "ab" and keep "cd"; a later "e" and zero then return "cde".
        unfinished_ += rest.substr(0, end);
        // The size is checked before a document is handed out, so one that is too long is not
        // returned even when its zero byte has come. Documents completed earlier in the same call
        // still are. The flag is not reset, so later calls return nothing.
        overflowed_ = unfinished_.size() > limits::text_bytes;
        if (end == std::string_view::npos || overflowed_) break;
        documents.push_back(std::exchange(unfinished_, {}));
        rest.remove_prefix(end + 1);
    }
    return documents;
}

}  // namespace Vellumcore::ZEM
