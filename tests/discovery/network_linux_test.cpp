// Discovery across processes and machines, and while the network changes.
// Linux only: the machines are network namespaces.
#include <gmock/gmock.h>

#include "core/byte_order.h"
#include "core/weak_singleton.h"
#include "discovery/advertisement.h"
#include "discovery/engine_user.h"
#include "discovery/found.h"
#include "discovery/gateway_probe.h"
#include "discovery/mdns_engine.h"
#include "discovery/streams.h"
#include "support/mdns_peer.h"
#include "support/places.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

using platform::make_address;

command_line advertise(const char* name, const char* port, const char* groups = "public") {
    return {program_path("advertise"), name, port, groups};
}

// With -e the shell stops at the first command that fails, so an early failure in a row joined by
// semicolons is not hidden by a later success.
bool shell(const std::string& commands) {
    return run({"sh", "-ec", commands});
}

// Type, class and TTL of each record after the questions. The parser keeps neither class nor TTL of most records.
std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> record_heads(std::span<const uint8_t> datagram) {
    // The datagram must hold a whole header: the question count at offset 4 is read without a
    // check of the size.
    size_t at = dns::header_size;
    // A name is a row of labels, each a length byte and that many characters. It ends with a zero
    // byte or with a two-byte pointer, whose first byte has its top two bits set.
    const auto skip_name = [&] {
        while (at < datagram.size() && datagram[at] != 0 && (datagram[at] & 0xC0) != 0xC0) at += 1 + datagram[at];
        // A pointer takes two bytes and the closing zero one. For "\4_zem\0" the loop moves 5
        // bytes forward and this line adds 1. At the end of the datagram the 1 puts the position
        // past it, where no record is read.
        at += at < datagram.size() && datagram[at] != 0 ? 2 : 1;
    };
    for (size_t question = 0; question < load_be<uint16_t>(&datagram[4]); ++question) {
        skip_name();
        at += 4;
    }
    std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> heads;
    // The loop runs to the end of the datagram and not by the record counts, so the answers and
    // the sections after them come out as one list.
    while (at < datagram.size()) {
        skip_name();
        if (at + 10 > datagram.size()) break;
        heads.emplace_back(load_be<uint16_t>(&datagram[at]), load_be<uint16_t>(&datagram[at + 2]),
                           load_be<uint32_t>(&datagram[at + 4]));
        // The length of the data stands at offset 8. An A record with its 4 bytes of data moves
        // the position on by 14.
        at += 10 + load_be<uint16_t>(&datagram[at + 8]);
    }
    return heads;
}

// The engine of this test's users, scanning at every tick.
std::shared_ptr<mdns_engine> watchful_engine() {
    return weak_singleton<mdns_engine>::instance([] { return std::make_shared<mdns_engine>(0); });
}

// Near is in the group studio too, yet the second finder must not list it: with true as its first
// argument, a finder leaves out sources of its own machine that it hears by multicast. Secluded
// shows that the case of a group name does not matter.
TEST(network, sources_of_other_processes_and_machines_come_and_go_by_group) {
    mdns_listener finder(false, nullptr, nullptr);
    mdns_listener studio(true, "studio", nullptr);
    child_process near(advertise("Near", "7000", "public,studio"));
    child_process far(on_host(2, advertise("Far", "7001")));
    child_process secluded(on_host(3, advertise("Secluded", "7002", "Studio")));
    EXPECT_TRUE(comes_to_list(finder, {"host1 (Near) at 192.0.2.1:7000", "host2 (Far) at 192.0.2.2:7001"}));
    EXPECT_TRUE(comes_to_list(studio, {"host3 (Secluded) at 192.0.2.3:7002"}));

    // A finder that comes late has to ask.
    child_process late(on_host(4, {program_path("list_sources"), "2"}));
    EXPECT_EQ(late.read_line(), "host1 (Near) at 192.0.2.1:7000");
    EXPECT_EQ(late.read_line(), "host2 (Far) at 192.0.2.2:7001");
    EXPECT_EQ(late.wait(), 0);

    far.close_input();
    EXPECT_TRUE(comes_to_list(finder, {"host1 (Near) at 192.0.2.1:7000"}));
    near.close_input();
    EXPECT_TRUE(comes_to_list(finder, {}));
    EXPECT_EQ(near.wait(), 0);
}

TEST(network, finding_goes_on_after_the_relay_master_is_killed) {
    child_process master(advertise("Master", "7000", "unseen"));
    // The wait lets this process get the relay port before the finder's engine starts, so that the
    // kill below hits the master. Its group keeps it off the finder's list.
    ASSERT_TRUE(master.read_line());
    mdns_listener finder(false, nullptr, nullptr);
    child_process survivor(advertise("Survivor", "7001"));
    ASSERT_TRUE(comes_to_list(finder, {"host1 (Survivor) at 192.0.2.1:7001"}));

    // Far starts after the kill, so it can be listed only if the finder has got over the loss of
    // its master.
    master.kill();
    child_process far(on_host(2, advertise("Far", "7002")));
    EXPECT_TRUE(comes_to_list(finder, {"host1 (Survivor) at 192.0.2.1:7001", "host2 (Far) at 192.0.2.2:7002"}));
    // The survivor hears again too, or it would not answer.
    EXPECT_EQ(child_process(on_host(3, {program_path("list_sources"), "2"})).read_line(),
              "host1 (Survivor) at 192.0.2.1:7001");
}

TEST(network, extra_addresses_reach_where_multicast_does_not) {
    // The switch is there once a second machine has been, and then stops all multicast on its way to this one.
    ASSERT_TRUE(run(on_host(3, {"true"})));
    ASSERT_TRUE(shell("bridge link set dev port1 mcast_flood off"));
    mdns_listener by_multicast(false, nullptr, nullptr);
    child_process far(on_host(2, advertise("Far", "7000")));
    ASSERT_TRUE(far.read_line());

    mdns_listener by_address(true, nullptr, "192.0.2.2");
    ASSERT_TRUE(comes_to_list(by_address, {"host2 (Far) at 192.0.2.2:7000"}));
    EXPECT_THAT(by_address.copy_sources()[0].machine_addresses, testing::ElementsAre(other_host));
    far.close_input();
    EXPECT_TRUE(comes_to_list(by_address, {}));
    // A timeout of 0 asks for a change without waiting for one. The finder by address has listed
    // Far by now, but this one was not given the address and must not.
    EXPECT_FALSE(by_multicast.wait_for_change(0));
}

TEST(network, a_finder_without_arguments_follows_the_users_settings) {
    const temporary_folder folder;
    folder.write("zem/settings.json", R"({"Groups": {"Receive": "mine"}, "Networks": {"IPs": "127.0.0.1"}})");
    const scoped_environment settings("XDG_CONFIG_HOME", folder.path().string());
    const mdns first("Mine", 7000, false, "mine");
    child_process second(advertise("Also mine", "7001", "mine"));
    const mdns third("Public", 7002, false, "public");
    mdns_listener finder(true, nullptr, nullptr);
    EXPECT_TRUE(comes_to_list(finder, {"host1 (Also mine) at 127.0.0.1:7001", "host1 (Mine) at 127.0.0.1:7000"}));
}

// The parameter is the last byte of the peer's address: 1 puts the peer on this machine, next to
// the source, and 2 on another one.
class network_with_zeroconf : public testing::TestWithParam<int> {};

TEST_P(network_with_zeroconf, each_side_finds_the_source_of_the_other) {
    const std::string address = "192.0.2." + std::to_string(GetParam());
    const command_line python{"/usr/bin/python3", source_path("tests/discovery/zeroconf_peer.py"), address};
    const mdns source("Cam", 7000, false, "a,b");
    child_process peer(GetParam() == 1 ? python : on_host(GetParam(), python));
    EXPECT_EQ(peer.read_line_starting("host1"),
              "host1 (Cam)._zem._tcp.local. on host1-7000.local. at 192.0.2.1:7000 in a,b");

    mdns_listener finder(false, nullptr, nullptr);
    EXPECT_TRUE(comes_to_list(finder, {"PEER (Python) at " + address + ":7100"}));
    peer.close_input();
    EXPECT_TRUE(comes_to_list(finder, {}));
}

INSTANTIATE_TEST_SUITE_P(on_host, network_with_zeroconf, testing::Values(1, 2));

TEST(network, a_source_answers_by_unicast_on_request_and_leaves_unicast_to_other_responders) {
    const auto responder = platform::datagram_socket::open_multicast_receiver({platform::any_address, 5353});
    mdns_peer peer;
    const mdns source("Cam", 7000, false, "public");
    ASSERT_TRUE(peer.next_answer());

    // Bound to its own address, the asker hears no multicast.
    child_process asker(on_host(2, {"/usr/bin/python3", "-c", R"(
import socket
asker = socket.socket(type=socket.SOCK_DGRAM)
asker.bind(("192.0.2.2", 5353))
asker.sendto(b"\0\0\0\0\0\1\0\0\0\0\0\0\4_zem\4_tcp\5local\0\0\x0c\x80\1", ("224.0.0.251", 5353))
answer, origin = asker.recvfrom(9000)
asker.sendto(b"hello", origin)
print(b"Cam" in answer, origin, flush=True)
input()
)"}));
    // The question ends in class \x80\1: Internet, with the top bit asking for a unicast answer.
    // The answer has to come from port 5353.
    EXPECT_EQ(asker.read_line(), "True ('192.0.2.1', 5353)");
    // The asker sends hello to where the answer came from. It must end up at the other responder,
    // so the engine must not take unicast on the shared port.
    EXPECT_TRUE(eventually([&] {
        uint8_t greeting[5];
        platform::ipv4_endpoint origin;
        return responder.receive_from(greeting, origin).bytes == sizeof greeting;
    }));
}

TEST(network, a_source_follows_its_machine_to_a_new_address) {
    // Held from before the first user is made, so that the users below share the engine that scans
    // at every tick.
    const auto engine = watchful_engine();
    const mdns source("Cam", 7000, false, "public");
    mdns_listener finder(false, nullptr, "127.0.0.1");
    mdns_listener remote_only(true, nullptr, nullptr);
    ASSERT_TRUE(comes_to_list(finder, {"host1 (Cam) at 192.0.2.1:7000", "host1 (Cam) at 127.0.0.1:7000"}));

    engine_user user;
    mdns_peer ears;
    ASSERT_TRUE(shell("ip address flush dev lan0"));
    // Without this wait one scan could see the old address gone and the new one there, and the
    // lost address might not be withdrawn alone.
    ASSERT_TRUE(eventually([&] { return user.changes > 0; }));
    ASSERT_TRUE(shell("ip address add 192.0.2.77/24 dev lan0"));

    // The lost address goes alone, then the old records, and the new address stays in caches for the life of a record.
    const auto withdrawal_at = [](platform::ipv4_address address) {
        return [=](const mdns_message& message) {
            return message.flags == dns::answer_flags && !message.answers.empty() &&
                   message.answers[0].ttl == dns::withdrawal_ttl &&
                   std::ranges::find(message.a_records, address, &mdns_a_record::address) != message.a_records.end();
        };
    };
    using head = std::tuple<uint16_t, uint16_t, uint32_t>;
    constexpr uint16_t unique = dns::class_internet | dns::cache_flush;
    const head ptr{dns::type_ptr, unique, 1};
    const head srv{dns::type_srv, unique, 1};
    const head txt{dns::type_txt, unique, 1};
    ASSERT_TRUE(ears.next(withdrawal_at(this_host)));
    // The lost address goes without the flush bit, so a cache drops that one and keeps other
    // addresses of the host.
    EXPECT_THAT(record_heads(ears.datagram),
                testing::ElementsAre(ptr, srv, txt, head{dns::type_a, dns::class_internet, 1}));
    ASSERT_TRUE(ears.next(withdrawal_at(make_address(192, 0, 2, 77))));
    EXPECT_THAT(record_heads(ears.datagram), testing::ElementsAre(ptr, srv, txt, head{dns::type_a, unique, 4500},
                                                                  head{dns::type_nsec, unique, 4500}));

    EXPECT_EQ(child_process(on_host(2, {program_path("list_sources"), "1", "192.0.2.77"})).read_line(),
              "host1 (Cam) at 192.0.2.77:7000");
    EXPECT_TRUE(comes_to_list(finder, {"host1 (Cam) at 192.0.2.77:7000", "host1 (Cam) at 127.0.0.1:7000"}));
    EXPECT_FALSE(remote_only.wait_for_change(0));
}

TEST(network, users_hear_of_new_adapters_their_gateways_and_their_end) {
    const auto engine = watchful_engine();
    engine_user user;
    // The wait ends as soon as the count is one higher than before the commands. A change too many
    // shows up in the total of 3 at the end.
    const auto brings_change = [&](const char* commands) {
        const int before = user.changes;
        return shell(commands) && eventually([&] { return user.changes == before + 1; });
    };
    child_process gateway(on_host(2, {"sh", "-c", "echo up; read line"}));
    ASSERT_TRUE(gateway.read_line());
    EXPECT_FALSE(icmp_probe(make_address(192, 0, 2, 99)));
    EXPECT_TRUE(brings_change("ip route add default via 192.0.2.2"));
    // A veth pair carries traffic once both ends are up. The four commands together must count as
    // one change.
    EXPECT_TRUE(
        brings_change("ip link add lan1 type veth peer name end1; ip link set end1 up; ip link set lan1 up;"
                      "ip address add 10.0.0.1/8 dev lan1"));
    EXPECT_TRUE(brings_change("ip link delete lan1"));
    EXPECT_EQ(user.changes, 3);
}

TEST(network, multicast_leaves_once_for_each_subnet_and_unicast_from_every_adapter_on_it) {
    ASSERT_TRUE(
        shell("ip link add lan1 type veth peer name end1; ip link set end1 up; ip link set lan1 up;"
              "ip address add 192.0.2.50/24 dev lan1"));
    mdns_interfaces interfaces;
    EXPECT_TRUE(interfaces.update(platform::list_adapters().value()).added);
    EXPECT_FALSE(interfaces.update(platform::list_adapters().value()).added);
    const auto second = make_address(192, 0, 2, 50);
    EXPECT_THAT(interfaces.addresses(), testing::ElementsAre(this_host, second));

    const auto ears = platform::datagram_socket::open_multicast_receiver({platform::any_address, 5353});
    for (const auto address : {this_host, second}) ears.join(mdns_group.address, address);
    const mdns_name host{"host", "local"};
    const auto start = std::chrono::steady_clock::now();
    for (const auto target : {platform::any_address, make_address(10, 0, 0, 1), this_host}) {
        EXPECT_TRUE(interfaces.send(mdns_packet(dns::answer_flags), &host, target));
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));

    // The multicast gives the first datagram. The unicast to this_host gives the other two, one
    // from each adapter. The A record has to name the address it was sent from.
    for (const auto expected : {this_host, this_host, second}) {
        std::vector<uint8_t> datagram(512);
        platform::ipv4_endpoint from;
        platform::wait_readable(ears, nullptr, patience);
        mdns_message message;
        message.parse({datagram.data(), ears.receive_from(datagram, from).bytes});
        EXPECT_EQ(from, (platform::ipv4_endpoint{expected, 5353}));
        EXPECT_EQ(message.a_records.at(0).address, expected);
    }
}

TEST(network, an_engine_that_cannot_hear_leaves_the_relay_port_free_and_tries_again) {
    // Python binds the port on all addresses without sharing it, so the engine cannot open its
    // receiver while this process lives.
    child_process squatter({"/usr/bin/python3", "-c",
                            "import socket; s = socket.socket(type=socket.SOCK_DGRAM); s.bind(('', 5353)); "
                            "print('bound', flush=True); input()"});
    ASSERT_TRUE(squatter.read_line());
    engine_user user;
    // The listener is a temporary and ends with the statement, so the port is free again for the
    // engine's next try.
    EXPECT_TRUE(platform::tcp_socket::listen(relay_endpoint));

    squatter.kill();
    const mdns_peer peer;
    // The announcement is repeated because one sent before the engine has its receiver is lost.
    EXPECT_TRUE(eventually([&] {
        peer.announce({"A"});
        return user.messages > 0;
    }));
}

TEST(network, an_engine_refused_the_relay_port_hears_alone_until_it_can_have_the_port) {
    // Without its local routes the loopback address is none of this machine's: it can be neither bound nor reached.
    const auto change_routes = [](const std::string& change) {
        return shell("ip route " + change + " local 127.0.0.0/8 dev lo table local; ip route " + change +
                     " local 127.0.0.1 dev lo table local");
    };
    ASSERT_TRUE(change_routes("del"));
    engine_user user;
    const mdns_peer peer;
    // The result is kept and not asserted at once: a failed assertion would leave the test with
    // the loopback routes still missing.
    const bool heard = eventually([&] {
        peer.announce({"A"});
        return user.messages > 0;
    });
    ASSERT_TRUE(change_routes("add"));
    EXPECT_TRUE(heard);

    // Two zero bytes are a master's keep-alive, so reading them shows that the engine has taken
    // the port.
    EXPECT_TRUE(eventually([] { return read_bytes(dial(relay_endpoint), 2) == std::string(2, '\0'); }));
}

TEST(network, the_last_user_takes_every_thread_and_descriptor_along) {
    const auto use = [] {
        const mdns source("Cam", 7000, false, "public");
        const mdns_listener finder(false, nullptr, "127.0.0.1");
    };
    use();  // A sanitizer starts a thread of its own with the first.
    const int descriptors = open_descriptor_count();
    const int threads = thread_count();
    use();
    EXPECT_EQ(open_descriptor_count(), descriptors);
    // A thread that has finished can stay in the system's count for a moment, so the number may
    // need time to fall back.
    EXPECT_TRUE(eventually([&] { return thread_count() <= threads; }));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
