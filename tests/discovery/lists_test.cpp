// The lists that discovery reads and writes: groups, sources, servers and service lists.
#include <gmock/gmock.h>

#include "core/limits.h"
#include "discovery/discovery_client.h"
#include "discovery/groups.h"
#include "discovery/service_list.h"
#include "support/bytes.h"
#include "support/mdns_peer.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::string_literals;
using platform::loopback_address;
using platform::make_address;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Optional;

// Gives the functions that read and write discovery's lists plain and odd text, and compares whole
// results. Service lists are tested both ways: the writer's text goes to the reader, which adds
// what the text does not say, the address and port of the server that sent it. The
// document_splitter works one step earlier and cuts a stream of bytes into the documents that such
// a reader takes.
TEST(lists, groups_split_at_commas_outside_quotes) {
    // Spaces before a name are dropped and those after it stay. A closing quote ends its name, so
    // "a"b gives two names, but a quote inside a bare name is a plain character. Empty names are
    // dropped, quoted or not.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"a, b", {"a", "b"}},
        {"a ,b c", {"a ", "b c"}},
        {"a, \"b, c\" ,d", {"a", "b, c", "d"}},
        {"\"a\"b,c\"d", {"a", "b", "c\"d"}},
        {"\" open, end", {" open, end"}},
        {"\"\"", {}},
        {"\"", {}},
        {" , ,, ", {}},
    };
    for (const auto& [text, names] : cases) EXPECT_EQ(split_group_list(text), names) << text;
}

TEST(lists, sources_sort_without_case_and_with_high_bytes_first) {
    // Letters compare in lower case: "_" is 0x5F, before "a" at 0x61 but after "A" at 0x41. Bytes
    // from 0x80 on come before all ASCII, as they do when a char is signed.
    const std::vector<std::string> ascending{"\xC3\xA9", "_", "abc", "abcd", "cam (A)", "Cam (b)"};
    for (size_t i = 0; i < ascending.size(); ++i) {
        // Each pair is tried both ways, and each name against itself, which must not be less.
        for (size_t j = 0; j < ascending.size(); ++j) EXPECT_EQ(source_name_less(ascending[i], ascending[j]), i < j);
    }
    EXPECT_FALSE(source_name_less("CAM (B)", "cam (b)"));
}

TEST(lists, servers_keep_their_order_and_come_once) {
    std::vector<std::string> texts;
    for (const auto& server : parse_server_list("10.1.2.3:6000,, 10.0.0.9:,localhost:65537x,255.255.255.255, ,:7,"
                                                "no such host,10.1.2.3:6000,10.1.2.3,10.0.0.9:zero")) {
        texts.push_back(platform::endpoint_text(server));
    }
    // Hosts keep the order of their first mention, but the ports of one host ascend, so 5960
    // stands before 6000. The port 65537x is read up to its letter and wraps to 1 in 16 bits. The
    // broadcast address, an entry without a host and an unknown name are left out.
    EXPECT_THAT(texts, ElementsAre("10.1.2.3:5960", "10.1.2.3:6000", "10.0.0.9:0", "10.0.0.9:5960", "127.0.0.1:1"));
}

TEST(lists, a_service_list_is_written_so_and_read_back) {
    const std::string text = write_service_list_xml(
        {other_host, loopback_address}, {{5961, "PC (a<b & c)", "quorix", {"x", "<y>"}}, {5962, "PC (d)\0e"s, "", {}}});
    // An empty company or group list leaves no trace in the text. The second name stops at its
    // zero byte, which on a connection would end the document.
    EXPECT_EQ(text,
              "<zem><addresses><address>192.0.2.2</address><address>127.0.0.1</address></addresses><services>"
              "<service name=\"PC (a&lt;b &amp; c)\" port=\"5961\" company=\"quorix\">"
              "<groups><group>x</group><group>&lt;y&gt;</group></groups></service>"
              "<service name=\"PC (d)\" port=\"5962\"/></services></zem>");
    EXPECT_EQ(write_service_list_xml({}, {}), "<zem><addresses/><services/></zem>");

    // The text has no address for a service, so the reader joins the server's address with the
    // service's port.
    const source_record source = parse_service_list_xml(other_host, 6000, text).value().at(0);
    EXPECT_EQ(source.name, "PC (a<b & c)");
    EXPECT_EQ(source.address, "192.0.2.2:5961");
    EXPECT_EQ(source.discovery_port, 6000);
    EXPECT_EQ(source.company, "quorix");
    EXPECT_THAT(source.groups, ElementsAre("x", "<y>"));
}

TEST(lists, only_a_server_on_this_machine_offers_loopback) {
    const auto addresses_from = [](platform::ipv4_address server) {
        const char* text =
            "<zem><addresses><other>10.0.0.1</other><address>::1</address><address>127.0.0.1</address>"
            "<any>10.0.0.2</any><address/></addresses><services><service name='a' port='1'/></services></zem>";
        return parse_service_list_xml(server, 5960, text).value().at(0).machine_addresses;
    };
    // Reading starts at the first <address> and then takes its siblings under whatever name:
    // <other> comes too early, <any> counts. Loopback is dropped because here it would mean the
    // reader's own machine.
    EXPECT_THAT(addresses_from(other_host), ElementsAre(make_address(10, 0, 0, 2)));
    EXPECT_THAT(addresses_from(this_host), ElementsAre(loopback_address, make_address(10, 0, 0, 2)));
    EXPECT_THAT(addresses_from(loopback_address), ElementsAre(loopback_address, make_address(10, 0, 0, 2)));
}

TEST(lists, the_reader_takes_old_and_odd_documents_and_refuses_the_rest) {
    // The optional keeps a refused document apart from a sound one without sources.
    const auto read = [](const std::string& text) -> std::optional<std::vector<std::string>> {
        const auto sources = parse_service_list_xml(other_host, 5960, text);
        if (!sources) return std::nullopt;
        std::vector<std::string> lines;
        for (const source_record& source : *sources) lines.push_back(source.name + ' ' + source.address);
        return lines;
    };
    // The older root holds its services directly. A port is read as far as its digits go, so "
    // +7x" is 7 and "none" is 0, but a service with an empty or missing port or an empty name is
    // skipped.
    EXPECT_THAT(read("<zem_service_list><early name='no' port='1'/><service name='a' port=' +7x'/><service name='b'/>"
                     "<service name='' port='1'/><service name='c' port=''/>text<late name='d' port='none'/>"
                     "</zem_service_list>"),
                Optional(ElementsAre("a 192.0.2.2:7", "d 192.0.2.2:0")));
    // A <zem> root wins over the older one even when it stands second and is empty.
    EXPECT_THAT(read("<zem_service_list><service name='a' port='1'/></zem_service_list><zem/>"), Optional(IsEmpty()));

    std::string deep = "<zem>";
    // Nesting this deep must be refused, and not followed until the stack runs out.
    for (int i = 0; i < 100'000; ++i) deep += "<a>";
    for (const std::string& text : {""s, "<ZEM/>"s, "<zem><services>"s, deep}) EXPECT_EQ(read(text), std::nullopt);
}

TEST(lists, many_addresses_and_many_services_do_not_multiply) {
    const std::string text = write_service_list_xml(std::vector(1000, other_host), {{1, "a", "", {}}});
    // Each source carries its own copy of the machine's addresses, so the cap of 64 bounds the
    // product of the two lists.
    EXPECT_EQ(parse_service_list_xml(other_host, 5960, text).value().at(0).machine_addresses.size(), 64U);
}

TEST(lists, documents_end_at_zero_bytes_and_have_a_limit) {
    document_splitter splitter;
    EXPECT_THAT(splitter.append(bytes_of("on")), IsEmpty());
    EXPECT_THAT(splitter.append(bytes_of("e\0two\0thr"s)), ElementsAre("one", "two"));
    EXPECT_EQ(splitter.unfinished(), "thr");
    // Three characters are already waiting, so this fills the document to exactly the limit, which
    // is still allowed.
    splitter.append(bytes_of(std::string(limits::text_bytes - 3, 'x')));
    EXPECT_FALSE(splitter.overflowed());
    // One character more is too many. From then on nothing comes out, not even the complete "next"
    // behind it.
    EXPECT_THAT(splitter.append(bytes_of("x\0next\0"s)), IsEmpty());
    EXPECT_TRUE(splitter.overflowed());
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
