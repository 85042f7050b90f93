// Address texts, TCP sockets, multicast senders, and the waker that ends a wait.
#include "platform/socket.h"

#include <gtest/gtest.h>

#include "platform/datagram_socket.h"
#include "support/bytes.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace platform;
using namespace std::chrono_literals;

// Exercises the socket wrappers on real sockets of this machine. None of the calls for accepting,
// receiving or connecting waits by itself, so the tests pair them with wait_readable or
// wait_writable, and an empty socket or a status tells of failure. What the network stack does in
// its own time, such as reporting a closed peer, is polled with eventually().
tcp_socket dial(const ipv4_endpoint& remote) {
    tcp_socket socket = tcp_socket::open();
    const bool ended = socket.start_connect(remote) && wait_writable(socket, nullptr, patience) == wait_result::ready;
    // A socket also becomes writable when its connection attempt has failed, so the end of the
    // wait does not prove success and is_connected() has to decide.
    return ended && socket.is_connected() ? std::move(socket) : tcp_socket();
}

TEST(address, texts_go_both_ways) {
    EXPECT_EQ(parse_address("192.0.2.17"), make_address(192, 0, 2, 17));
    EXPECT_EQ(endpoint_text({make_address(192, 0, 2, 255), 5961}), "192.0.2.255:5961");
    // In turn: nothing, a part too few, a part above 255, a port behind the address, and a name,
    // which is left to resolve().
    for (const char* text : {"", "1.2.3", "1.2.3.256", "1.2.3.4:5", "host"}) EXPECT_FALSE(parse_address(text)) << text;
    EXPECT_EQ(resolve("localhost").at(0), loopback_address);
}

TEST(tcp_socket, carries_bytes_and_reports_the_end_without_a_signal) {
    // Port 0 lets the system choose a free one, which is then asked for through local_endpoint().
    const tcp_socket listener = tcp_socket::listen({loopback_address, 0});
    EXPECT_FALSE(listener.accept());
    const tcp_socket client = dial(listener.local_endpoint());
    ASSERT_EQ(wait_readable(listener, nullptr, patience), wait_result::ready);
    tcp_socket server = listener.accept();
    EXPECT_EQ(server.remote_endpoint(), client.local_endpoint());

    uint8_t block[8];
    EXPECT_EQ(client.receive(block).status, io_status::would_block);
    EXPECT_EQ(server.send(bytes_of("abc")).bytes, 3u);
    server.close();
    ASSERT_EQ(wait_readable(client, nullptr, patience), wait_result::ready);
    // The bytes sent before the close must still arrive; the end of the stream is reported after
    // them.
    EXPECT_EQ(client.receive(block).bytes, 3u);
    EXPECT_TRUE(eventually([&] { return client.receive(block).status == io_status::closed; }));
    // The first send after the peer's close may succeed, as the refusal comes back later. On Linux
    // a send on such a connection can raise SIGPIPE, which would end the whole test program.
    EXPECT_TRUE(eventually([&] { return client.send(block).status == io_status::failed; }));
}

TEST(tcp_socket, a_port_has_one_listener_unless_it_is_shared) {
    const ipv4_endpoint port{any_address, 5961};
    EXPECT_FALSE(dial({loopback_address, port.port}));
    tcp_socket first = tcp_socket::listen(port);
    ASSERT_TRUE(first);
    EXPECT_FALSE(tcp_socket::listen(port));
    // The exclusive listener has to go first, because sharing needs the consent of every socket on
    // the port.
    first.close();

    LINUX_ONLY("Wine lets no two sockets listen on one port");
    first = tcp_socket::listen(port, port_use::shared);
    EXPECT_TRUE(first && tcp_socket::listen(port, port_use::shared));
}

// Bound to one address of the port that a responder has on all addresses, a sender would win every unicast datagram
// sent to that port and address.
TEST(datagram_socket, a_multicast_sender_leaves_unicast_to_the_responder_beside_it_and_can_answer_anybody) {
    const ipv4_endpoint here{make_address(192, 0, 2, 1), 5353};
    const datagram_socket responder = datagram_socket::open_multicast_receiver({any_address, here.port});
    const datagram_socket sender =
        datagram_socket::open_multicast_sender(here.address, {make_address(224, 0, 0, 251), 5353});
    const datagram_socket querier = datagram_socket::open_multicast_receiver({any_address, 0});
    ASSERT_TRUE(responder && sender && querier);

    const auto next = [](const datagram_socket& socket, ipv4_endpoint& origin) {
        uint8_t datagram[16];
        if (wait_readable(socket, nullptr, patience) != wait_result::ready) return std::string();
        const io_result result = socket.receive_from(datagram, origin);
        return std::string(datagram, datagram + result.bytes);
    };
    ipv4_endpoint origin;
    ASSERT_TRUE(querier.send_to(bytes_of("query"), here));
    EXPECT_EQ(next(responder, origin), "query");
    uint8_t space[16];
    // The responder has already received the query, so delivery is over and an empty queue here is
    // conclusive.
    EXPECT_EQ(sender.receive_from(space, origin).status, io_status::would_block);

    // The querier is bound to all addresses, so its local endpoint supplies just the port and the
    // address must be put in.
    const ipv4_endpoint asker{here.address, querier.local_endpoint().port};
    ASSERT_TRUE(sender.send_to(bytes_of("answer"), asker));
    EXPECT_EQ(next(querier, origin), "answer");
    // The answer must come from port 5353 of this host, the same endpoint to which the query was
    // sent.
    EXPECT_EQ(origin, here);
}

TEST(waker, ends_one_wait_however_often_it_was_signalled) {
    const tcp_socket silent = tcp_socket::listen({loopback_address, 0});
    const waker interrupt;
    interrupt.wake();
    interrupt.wake();
    EXPECT_EQ(wait_readable(silent, &interrupt, patience), wait_result::woken);
    // Both signals were used up by the first wait; a leftover one would end this wait as woken.
    EXPECT_EQ(wait_readable(silent, &interrupt, 1ms), wait_result::timed_out);

    const std::jthread other([&] { interrupt.wake(); });
    // Without sockets or a time limit, the waker alone can end this wait, whether it signals
    // before or during it.
    EXPECT_EQ(wait({}, &interrupt, std::nullopt), wait_result::woken);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
