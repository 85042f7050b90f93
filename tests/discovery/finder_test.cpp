// The network finder, against sources and servers that the test plays.
#include <gmock/gmock.h>

#include "discovery/found.h"
#include "discovery/service_list.h"
#include "discovery/streams.h"
#include "support/mdns_peer.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// Runs finders against sources that a peer announces by multicast and against discovery servers
// that the test plays on TCP sockets. A server's message is a service list in XML that ends in a
// zero byte, as document() makes it; the finder's list follows the newest whole one.
// comes_to_list() waits on the finder's signal until the entire list matches, so an entry too many
// fails as surely as one missing. Tests with a peer wait for the finder's first query before they
// announce.
std::string document(const char* name, const char* group = "public") {
    return write_service_list_xml({}, {{7000, name, "", {group}}}) + '\0';
}

TEST(finder, lists_only_its_groups_and_may_hide_this_machine) {
    mdns_peer peer;
    // A quoted empty name counts as no group at all, so this finder looks for "public", like the
    // one that is given nullptr.
    mdns_listener everything(false, "\"\"", "");
    mdns_listener remote_only(true, nullptr, nullptr);
    mdns_listener studio(false, "x, Studio", "");
    ASSERT_TRUE(peer.next_query());

    peer.announce({.name = "no groups", .txt_strings = {}});
    // A source that claims a loopback address is listed by none of the finders.
    peer.announce({"loopback", platform::loopback_address});
    peer.announce({"own", this_host});
    peer.announce({.name = "studio", .txt_strings = {"groups=STUDIO"}});
    peer.announce({.name = "Both", .txt_strings = {"groups=studio,Public"}});
    EXPECT_TRUE(comes_to_list(everything, {"Both at 192.0.2.2:5961", "own at 192.0.2.1:5961"}));
    EXPECT_TRUE(comes_to_list(remote_only, {"Both at 192.0.2.2:5961"}));
    // Groups match without regard to case, and one common group is enough.
    EXPECT_TRUE(comes_to_list(studio, {"Both at 192.0.2.2:5961", "studio at 192.0.2.2:5961"}));
    EXPECT_THAT(studio.copy_sources().at(0).local_adapters, ElementsAre(this_host));

    // The finders are called in order, so the first has heard this once the last has.
    everything.wait_for_change(0);
    peer.announce({.name = "studio", .ttl = 1});
    EXPECT_TRUE(comes_to_list(studio, {"Both at 192.0.2.2:5961"}));
    // The source was never in this finder's list, so its going must not raise the signal.
    EXPECT_FALSE(everything.wait_for_change(0));
}

TEST(finder, asks_twice_after_news_and_again_when_a_source_expires) {
    mdns_peer peer;
    mdns_listener finder(false, nullptr, nullptr);
    ASSERT_TRUE(peer.next_query());
    // Queries must leave from port 5353, because multicast DNS treats one from another port as a
    // simple resolver's and answers it directly.
    EXPECT_EQ(peer.origin, (platform::ipv4_endpoint{this_host, 5353}));

    const fake_source source{"A"};
    peer.announce(source);
    // Each query after the news already names the source as known.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(peer.next_query().value().has_ptr_answer(zem_service_type(), source.instance()));
    EXPECT_TRUE(comes_to_list(finder, {"A at 192.0.2.2:5961"}));

    // A shorter life for a known source is no news. The next query is therefore the one after the
    // expiry, and it no longer names the source.
    peer.announce({.name = "A", .ttl = 2});
    EXPECT_TRUE(peer.next_query().value().answers.empty());
    EXPECT_TRUE(comes_to_list(finder, {}));
}

TEST(finder, asks_twice_after_the_withdrawal_of_a_source_never_heard) {
    mdns_peer peer;
    mdns_listener finder(false, nullptr, nullptr);
    ASSERT_TRUE(peer.next_query());

    peer.announce({.name = "A", .ttl = 0});
    for (int i = 0; i < 2; ++i) {
        const auto query = peer.next_query();
        ASSERT_TRUE(query);
        EXPECT_TRUE(query->answers.empty());
    }
    EXPECT_TRUE(finder.copy_sources().empty());
}

TEST(finder, follows_a_server_through_its_documents_and_connections) {
    platform::tcp_socket listener = platform::tcp_socket::listen({this_host, 6000});
    // Although this finder hides its own machine, it keeps what a server on that machine lists.
    mdns_listener finder(true, nullptr, "192.0.2.1:6000");
    platform::tcp_socket client = accept_one(listener);

    const std::string third = document("third");
    // One send carries two whole documents, a broken one and the first 20 bytes of another. The
    // second document must stand: the broken one does not clear the list, and the piece has to
    // wait for its end.
    client.send(bytes_of(document("first") + document("second") + "<zem><broken" + '\0' + third.substr(0, 20)));
    EXPECT_TRUE(comes_to_list(finder, {"second at 192.0.2.1:7000"}));
    client.send(bytes_of(third.substr(20)));
    EXPECT_TRUE(comes_to_list(finder, {"third at 192.0.2.1:7000"}));
    client.send(bytes_of(document("foreign", "other group")));
    EXPECT_TRUE(comes_to_list(finder, {}));
    // Fills the list again, so that the hang-up has something to clear.
    client.send(bytes_of(third));
    EXPECT_TRUE(comes_to_list(finder, {"third at 192.0.2.1:7000"}));
    client.close();
    EXPECT_TRUE(comes_to_list(finder, {}));

    // A document that ends with its connection counts, but not for ever.
    client = accept_one(listener);
    // The zero byte is left off, so only the end of the connection can end this document.
    client.send(bytes_of(third.substr(0, third.size() - 1)));
    client.close();
    EXPECT_TRUE(comes_to_list(finder, {"third at 192.0.2.1:7000"}));
    // With nobody listening the finder cannot connect again, and the list it had kept must go.
    listener.close();
    EXPECT_TRUE(comes_to_list(finder, {}));
}

TEST(finder, pauses_between_calls_to_a_server_that_hangs_up) {
    const platform::tcp_socket listener = platform::tcp_socket::listen({this_host, discovery_server_port});
    const auto start = std::chrono::steady_clock::now();
    const mdns_listener finder(false, nullptr, "192.0.2.1");
    // The accepted socket is a temporary, so it closes as soon as its document is sent.
    for (int i = 0; i < 3; ++i) accept_one(listener).send(bytes_of(document("A")));
    // Three connections have two pauses of 500 ms between them; the missing 10 ms allow for coarse
    // timers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 990ms);
}

TEST(finder, hangs_up_on_a_document_without_end) {
    const platform::tcp_socket listener = platform::tcp_socket::listen({this_host, discovery_server_port});
    const mdns_listener finder(false, nullptr, "192.0.2.1");
    const platform::tcp_socket client = accept_one(listener);
    // No zero byte ever comes, so the document only grows until the finder closes the connection,
    // which the sender sees as a failed send.
    const std::vector<uint8_t> filler(1 << 20, ' ');
    EXPECT_TRUE(eventually([&] { return client.send(filler).status == platform::io_status::failed; }));
}

TEST(finder, can_come_and_go_while_servers_talk) {
    std::vector<platform::tcp_socket> listeners;
    for (const uint16_t port : {6000, 6001}) listeners.push_back(platform::tcp_socket::listen({this_host, port}));
    for (int round = 0; round < 50; ++round) {
        // Nobody is at the last two addresses: one refuses, and one never answers.
        const mdns_listener finder(false, nullptr, "192.0.2.1:6000,192.0.2.1:6001,192.0.2.1:6002,192.0.2.99");
        // Both connections are made before the finder is destroyed, which may happen while
        // documents are still on their way and the other two calls are open.
        for (const auto& listener : listeners) accept_one(listener).send(bytes_of(document("A") + document("B")));
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
