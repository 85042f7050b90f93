// What a source says on the network, and what its discovery server serves.
#include "discovery/advertisement.h"

#include <gmock/gmock.h>

#include "discovery/discovery_server.h"
#include "discovery/engine_user.h"
#include "discovery/found.h"
#include "discovery/streams.h"
#include "platform/computer_name.h"
#include "support/mdns_peer.h"

namespace Vellumcore::ZEM::test {
namespace {

using testing::ElementsAre;

// Plays the network around a source and its discovery server, and checks what each of them puts on
// the wire. An mdns_peer stands for the other machines: it hears queries and announcements, and
// sends its own. The list of local sources comes over TCP as documents that end in a zero byte,
// which read_document() takes one at a time. Order matters in these tests: a peer is made before
// the thing it must hear, and a test waits for the first query before it announces. The lists are
// compared as whole strings, so one document too many or too few shows at the next read.
std::string full_name(const std::string& source) {
    return platform::computer_name() + " (" + source + ")";
}

// The next answer's name and the life of its PTR record.
std::pair<std::string, uint32_t> next_said(mdns_peer& peer) {
    const mdns_answer answer = peer.next_answer().value().answers.at(0);
    return {answer.target.front(), answer.ttl};
}

std::string read_document(const platform::tcp_socket& client) {
    std::string text;
    // One byte per read leaves the next document in the socket for the next call. An empty read
    // ends the text just as the zero byte does.
    for (std::string byte; !(byte = read_bytes(client, 1)).empty() && byte[0] != '\0';) text += byte;
    return text;
}

TEST(advertisement, announces_answers_strangers_and_withdraws) {
    mdns_peer peer;
    engine_user clock;
    // It is optional so that reset() can end the source in mid-test and its withdrawal can be
    // heard.
    std::optional<mdns> source(std::in_place, "Cam 1", 7000, false, "a, b");
    const mdns_message announced = peer.next_answer().value();
    const mdns_service service = mdns_extract_services(announced, zem_service_type(), 0).at(0);
    EXPECT_EQ(service.instance.front(), full_name("Cam 1"));
    EXPECT_EQ(service.address, this_host);
    EXPECT_EQ(service.port, 7000);
    EXPECT_THAT(mdns_match_service(announced, service.instance), ElementsAre("groups=a, b", "discovery=5960"));

    // The discovery server asks too. Once it knows the source, the next announcement is the test's doing.
    while (peer.next_query().value().answers.empty()) continue;
    // With known set, the query already lists the source's PTR record, so the source has no reason
    // to answer.
    const auto ask = [&](const mdns_name& name, bool known) {
        mdns_packet query(dns::query_flags);
        query.write_question(name);
        if (known) query.write_ptr(zem_service_type(), false, 4000, service.instance);
        peer.send(query.bytes());
    };
    // The goal is fixed when the lambda runs: at 7 ticks it waits for 9. The first of the two may
    // belong to a round already under way, so only the second shows that a whole round has passed.
    const auto pass_ticks = [&] { return eventually([&, end = clock.ticks + 2] { return clock.ticks >= end; }); };
    ASSERT_TRUE(pass_ticks());
    // Made only now, this peer has nothing in its queue from the start of the source.
    mdns_peer fresh_ears;
    ask(zem_service_type(), false);
    EXPECT_EQ(next_said(fresh_ears), std::pair(full_name("Cam 1"), 4500U));

    ask(zem_service_type(), true);
    // Neither this question for the instance itself nor the one before it may be answered. An
    // answer would carry 4500 seconds and reach fresh_ears before the withdrawal, which carries 1.
    ask(service.instance, false);
    ASSERT_TRUE(pass_ticks());
    source.reset();
    EXPECT_EQ(next_said(fresh_ears), std::pair(full_name("Cam 1"), 1U));
}

TEST(advertisement, a_new_name_replaces_the_old_one) {
    mdns_listener finder(false, nullptr, nullptr);
    mdns source("old", 7000, false, "public");
    ASSERT_TRUE(comes_to_list(finder, {full_name("old") + " at 192.0.2.1:7000"}));
    // The same name again is no change, hence false.
    EXPECT_FALSE(source.set_name("old"));

    const std::string long_name(300, 'n');
    EXPECT_TRUE(source.set_name(long_name));
    std::string instance_name;
    std::string source_name;
    source.get_names(instance_name, source_name);
    EXPECT_EQ(source_name, long_name);
    // A DNS label holds at most 63 bytes, so the instance name is cut while the source keeps its
    // full name of 300.
    EXPECT_EQ(instance_name.size(), 63U);
    EXPECT_TRUE(comes_to_list(finder, {instance_name + " at 192.0.2.1:7000"}));
}

TEST(advertisement, names_no_server_when_its_port_is_taken) {
    // Held until the end of the test, this socket keeps the discovery server from its port, so the
    // TXT record must lack the "discovery=" string.
    const auto squatter = platform::tcp_socket::listen({platform::any_address, discovery_server_port});
    mdns_peer peer;
    const mdns source("Cam", 7000, true, "public");
    EXPECT_THAT(peer.next_answer().value().txt_records.at(0).strings, ElementsAre("company=quorix", "groups=public"));
}

TEST(discovery_server, pushes_the_sources_of_this_machine_to_every_client) {
    mdns_peer peer;
    const auto server = discovery::instance();
    ASSERT_TRUE(peer.next_query());
    const platform::tcp_socket neighbour = dial({this_host, 5960});
    const std::string start = "<zem><addresses><address>192.0.2.1</address><address>127.0.0.1</address></addresses>";
    EXPECT_EQ(read_document(neighbour), start + "<services/></zem>");
    // What a client sends must not disturb the lists that it is sent.
    neighbour.send(bytes_of("ignored"));

    // A source on another machine is not in this server's list. Were it pushed, its document would
    // come before that of "own" and fail the next read.
    peer.announce({"far"});
    peer.announce({"own", this_host, 7000, 4500, {"company=c", "groups=g"}});
    const std::string services =
        "<services><service name=\"own\" port=\"7000\" company=\"c\"><groups><group>g</group></groups></service>"
        "</services></zem>";
    EXPECT_EQ(read_document(neighbour), start + services);
    // A new client gets the current list at once, and one that comes over loopback is told only
    // the loopback address.
    EXPECT_EQ(read_document(dial({platform::loopback_address, 5960})),
              "<zem><addresses><address>127.0.0.1</address></addresses>" + services);

    // New groups alone are no news, so the next document is that of the expiry.
    peer.announce({"own", this_host, 7000, 2, {"groups=h"}});
    EXPECT_EQ(read_document(neighbour), start + "<services/></zem>");
}

TEST(discovery_server, owes_a_client_that_does_not_read_only_the_newest_list) {
    mdns_peer peer;
    const auto server = discovery::instance();
    engine_user engine;
    ASSERT_TRUE(peer.next_query());
    const platform::tcp_socket client = dial({this_host, 5960});
    read_document(client);

    // Each change makes a document of 1 KB more, and all of them are more than the sockets hold.
    constexpr size_t changes = 60;
    // In XML each & becomes five bytes, so the name fills 1200 bytes there, yet the TXT string has
    // only 248 and stays below its limit of 255. The sixty documents hold 1 + 2 + ... + 60 = 1830
    // services, over 2 MB.
    const std::string company = "company=" + std::string(240, '&');
    for (uint16_t port = 1; port <= changes; ++port) {
        // Read before the announcement goes out, so that a message counted at once is not missed.
        const int heard = engine.messages;
        peer.announce({std::to_string(port), this_host, port, 4500, {company}});
        ASSERT_TRUE(eventually([&] { return engine.messages > heard; }));
    }

    document_splitter splitter;
    std::vector<std::string> documents;
    std::vector<uint8_t> piece(1 << 20);
    ASSERT_TRUE(eventually([&] {
        // A document may be spread over several reads; the splitter keeps the unfinished end for
        // the next one.
        for (auto& text : splitter.append({piece.data(), client.receive(piece).bytes})) documents.push_back(text);
        return !documents.empty() && documents.back().find("port=\"60\"") != std::string::npos;
    }));
    // Fewer documents than changes means that stale lists were dropped, though the last one still
    // came.
    EXPECT_LT(documents.size(), changes);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
