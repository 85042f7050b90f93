// Both ends of the relay, each against a peer that the test plays.
#include <gtest/gtest.h>

#include "discovery/engine_user.h"
#include "discovery/mdns_engine.h"
#include "discovery/relay_master.h"
#include "discovery/streams.h"
#include "support/mdns_peer.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::string_literals;

// A frame begins with its length in two bytes, low byte first, and a length of 0 stands alone as
// keep-alive. The suffix s keeps the zero bytes, at which a plain literal would end.
const std::string keep_alive = "\0\0"s;
const std::string smallest_query = "\0\0\0\0\0\1\0\0\0\0\0\0x"s;

platform::tcp_socket join_relay() {
    platform::tcp_socket client = dial(relay_endpoint);
    // The keep-alive shows that the master has taken the client on, so a datagram sent after this
    // call reaches it.
    EXPECT_EQ(read_bytes(client, 2), keep_alive);
    return client;
}

TEST(relay, forwards_only_plain_queries_and_answers) {
    // An answer has the flags \x84\0 and a query none. A count of \1\xFF, or 511, still passes,
    // while \2\0, or 512, does not. The other refusals are for a missing body, an ID other than 0,
    // flags \x80\0 and no question.
    const std::pair<std::string, bool> cases[] = {
        {smallest_query, true},
        {"\0\0\x84\0\1\xFF\1\xFF\1\xFF\1\xFFx"s, true},
        {smallest_query.substr(0, 12), false},
        {"\0\1\0\0\0\1\0\0\0\0\0\0x"s, false},
        {"\0\0\x80\0\0\1\0\0\0\0\0\0x"s, false},
        {"\0\0\0\0\0\0\0\0\0\0\0\0x"s, false},
        {"\0\0\0\0\0\1\0\0\0\0\2\0x"s, false},
    };
    for (const auto& [datagram, passes] : cases) {
        EXPECT_EQ(passes_relay_filter(bytes_of(datagram)), passes) << testing::PrintToString(datagram);
    }
}

TEST(relay, an_engine_hears_alone_only_while_the_port_is_refused_to_all_and_no_master_answers) {
    using enum platform::port_refusal;
    using enum relay_plan;
    // A connection settles the matter whatever the refusal. Without one, a port that is free or in
    // use may come good at the next try.
    const std::tuple<bool, platform::port_refusal, relay_plan> cases[] = {
        {true, none, use_relay},         {true, denied, use_relay},   {false, none, try_again_soon},
        {false, in_use, try_again_soon}, {false, denied, hear_alone}, {false, other, hear_alone},
    };
    for (const auto& [connected, refusal, plan] : cases) {
        EXPECT_EQ(plan_relay(connected, refusal), plan) << connected << " " << static_cast<int>(refusal);
    }
}

TEST(relay, the_one_master_frames_each_datagram_for_every_client) {
    auto refusal = platform::port_refusal::other;
    const auto master = relay_master::try_start({this_host}, refusal);
    ASSERT_TRUE(master);
    EXPECT_EQ(refusal, platform::port_refusal::none);
    EXPECT_FALSE(relay_master::try_start({this_host}, refusal));
    EXPECT_EQ(refusal, platform::port_refusal::in_use);
    std::vector<platform::tcp_socket> clients;
    clients.reserve(70);
    for (int i = 0; i < 70; ++i) clients.push_back(join_relay());

    const mdns_peer peer;
    peer.send(bytes_of("not DNS at all"));
    peer.send(bytes_of(smallest_query + std::string(32768, 'x')));
    peer.send(bytes_of(smallest_query));
    // The length \x15 is 21: 2 bytes for itself, 2 for the port, 4 for the address and 13 for the
    // query. Port and address have their high byte first, so \x14\xE9 is 5353.
    for (const auto& client : clients) EXPECT_EQ(read_bytes(client, 21), "\x15\0\x14\xE9\xC0\0\2\1"s + smallest_query);
}

TEST(relay, the_master_drops_clients_that_misbehave) {
    auto refusal = platform::port_refusal::none;
    const auto master = relay_master::try_start({this_host}, refusal);
    // Length 5 is too short for the 8 bytes ahead of a datagram, \x40\x9C is 40000, and the last
    // promises 32 bytes but stops after 12.
    for (const std::string& bytes : {"\5\0"s, "\x40\x9C"s, "\x20\0stops here"s}) {
        const platform::tcp_socket client = join_relay();
        client.send(bytes_of(bytes));
        EXPECT_TRUE(is_closed_by_peer(client));
    }
    const platform::tcp_socket leaving = join_relay();
    leaving.shutdown_send();
    EXPECT_TRUE(is_closed_by_peer(leaving));
}

TEST(relay, a_client_that_never_reads_is_dropped_and_holds_up_nobody) {
    engine_user user;
    const platform::tcp_socket deaf = join_relay();
    const mdns_peer peer;
    const std::string large = smallest_query + std::string(30'000, 'x');
    // The client reads nothing, so its buffers fill until the master closes it and sending fails.
    // The user must still get every datagram meanwhile.
    for (int sent = 1; deaf.send(bytes_of(keep_alive)).status != platform::io_status::failed; ++sent) {
        ASSERT_LT(sent, 5000);
        peer.send(bytes_of(large));
        ASSERT_TRUE(eventually([&] { return user.messages == sent; }));
    }
}

TEST(relay, ticks_go_on_under_steady_traffic) {
    engine_user user;
    const mdns_peer peer;
    EXPECT_TRUE(eventually([&] {
        peer.send(bytes_of(smallest_query));
        return user.ticks >= 3;
    }));
    EXPECT_EQ(user.last_source, this_host);
}

TEST(relay, an_engine_leaves_a_bad_master_and_replaces_one_that_is_gone) {
    platform::tcp_socket listener = platform::tcp_socket::listen(relay_endpoint);
    engine_user user;
    for (const std::string& bytes : {"\5\0"s, "\x40\x9C"s, "\x20"s}) {
        const platform::tcp_socket engine = accept_one(listener);
        engine.send(bytes_of(bytes));
        EXPECT_TRUE(is_closed_by_peer(engine));
    }

    platform::tcp_socket engine = accept_one(listener);
    const std::string frame = "\x15\0\x14\xE9\1\0\0\0"s + smallest_query;
    // Nine bytes of the second frame are its head and one byte of the query. The engine has to
    // keep them until the rest comes.
    engine.send(bytes_of(keep_alive + frame + frame.substr(0, 9)));
    ASSERT_TRUE(eventually([&] { return user.messages == 1; }));
    engine.send(bytes_of(frame.substr(9)));
    ASSERT_TRUE(eventually([&] { return user.messages == 2; }));
    EXPECT_EQ(user.last_source, platform::make_address(1, 0, 0, 0));
    EXPECT_EQ(read_bytes(engine, 2), keep_alive);

    // The listener goes first, or the engine could connect to it again and wait for a master that
    // never accepts.
    listener.close();
    engine.close();
    const mdns_peer peer;
    EXPECT_TRUE(eventually([&] {
        peer.send(bytes_of(smallest_query));
        return user.last_source == this_host;
    }));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
