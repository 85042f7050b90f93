// A receiver's socket, its queues in both directions, and the address probe.

#include <gmock/gmock.h>

#include <future>
#include <set>

#include "recv/address_probe.h"
#include "recv/dialler.h"
#include "recv/recv_socket.h"
#include "support/bytes.h"
#include "support/scripted_sender.h"
#include "support/sender_messages.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace Receive;
using namespace std::chrono_literals;

class receiver_socket : public testing::Test {
protected:
    scripted_sender sender;
    stop_signal stop;
    const resolved_source source{"source", {platform::loopback_address, sender.port()}};
    recv_socket socket{dial(source, 0, stop), source.name};
    accepted_receiver peer{sender.accept()};
};

TEST_F(receiver_socket, local_ports_tell_the_class) {
    for (uint32_t round = 0; round < 20; ++round) {
        const uint32_t port_class = round % 2;
        EXPECT_EQ(dial(source, port_class, stop).local_endpoint().port % 3u, 1 - port_class);
    }
}

TEST_F(receiver_socket, texts_that_the_socket_cannot_take_at_once_follow_whole_and_in_order) {
    const std::string long_text(4'000'000, 'x');
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(socket.send_text(long_text, i));
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(peer.read_text() == long_text + "@" + std::to_string(i));
}

TEST_F(receiver_socket, a_peer_that_never_reads_fails_the_sends_and_ends_the_stream) {
    const std::string long_text(1'000'000, 'x');
    size_t sent = 0;
    while (sent < 100 && socket.send_text(long_text, 0)) ++sent;
    EXPECT_GE(sent, send_queue::slot_count);
    ASSERT_LT(sent, 100u);
    EXPECT_FALSE(socket.send_text("<a/>", 0));
    EXPECT_FALSE(socket.received().pop());
}

TEST_F(receiver_socket, thousands_of_tiny_messages_wait_for_a_slow_reader) {
    constexpr size_t count = 5000;
    for (size_t i = 0; i < count; ++i) ASSERT_TRUE(peer.send(text_bytes("<a/>", i)));
    ASSERT_TRUE(eventually([&] { return socket.received().size() == count; }));
    for (int64_t i = 0; i < int64_t{count}; ++i) {
        auto entry = socket.received().pop().value();
        ASSERT_EQ(std::get<text_message>(entry.message).timecode, i);
        socket.received().recycle(std::move(entry.storage));
    }
}

TEST_F(receiver_socket, a_reader_that_stalls_holds_a_bounded_backlog_and_loses_the_stream) {
    const byte_string message = text_bytes(std::string(1'000'000, 'x'));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(peer.send(message));
    EXPECT_TRUE(eventually([&] { return !socket.send_text("", 0); }));
    EXPECT_EQ(socket.received().size(), 4u);
}

TEST(received_queue, a_full_queue_takes_more_once_the_reader_makes_room) {
    received_queue queue(1);
    stream_buffer storage;
    ASSERT_TRUE(queue.push(text_message{}, storage, 0ms));
    EXPECT_FALSE(queue.push(text_message{}, storage, 1ms));
    auto waiting = std::async(std::launch::async, [&] { return queue.push(text_message{}, storage, patience); });
    EXPECT_TRUE(queue.pop());
    EXPECT_TRUE(waiting.get());
    queue.end();
    EXPECT_TRUE(queue.pop());
    EXPECT_FALSE(queue.pop());
}

// What the probe makes of a server that sends these bytes and then stays open.
std::string probed(const std::string& sent) {
    const scripted_sender server;
    const stop_signal stop;
    auto probe = std::async(std::launch::async, [&] {
        return probe_address({platform::loopback_address, server.port()}, stop);
    });
    const accepted_receiver client(server.accept(1s));
    client.send(bytes_of(sent));
    return platform::address_text(probe.get());
}

TEST(address_probe, picks_among_several_addresses_that_come_in_time) {
    const std::string two = "<addresses><address>10.0.0.1</address><address>10.0.0.2</address></addresses>";
    std::set<std::string> picks;
    EXPECT_TRUE(eventually([&] {
        picks.insert(probed(two + '\0'));
        return picks.contains("10.0.0.1") && picks.contains("10.0.0.2");
    }));
    EXPECT_EQ(probed(two), "127.0.0.1");
    EXPECT_EQ(probed(std::string(1'000'000, ' ') + two + '\0'), "127.0.0.1");
    EXPECT_EQ(probed(std::string("<addresses><address>10.0.0.1</address></addresses>") + '\0'), "127.0.0.1");
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
