// One connection: the order of its channels under partial writes, closing, and callbacks that fail.
#include "net/connection.h"

#include "fixture.h"
#include "wire/stream_reader.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::chrono_literals;
using connection_test = served;

// Exercises a connection over real loopback sockets, with the fixture's server at one end and a
// raw_peer at the other. A test sets its callbacks, serves, dials, and then drives `newest`, the
// connection that the latest dial made. It judges by what the peer reads and by the counts of
// begun and ended sends, closings and disconnections. Where a close must not run into its time
// limit by chance, the scripted port is passed in, whose clock moves only by advance().
TEST_F(connection_test, hands_over_the_stream_in_order_and_keeps_the_backlog) {
    const auto sent = random_bytes(1'000'000);
    byte_string got;
    when_data = [&](const peer_ptr&, byte_string& backlog, std::span<const uint8_t> received) {
        // The backlog has to survive from one call to the next: `got` is filled only once the
        // pieces add up to the full million bytes.
        backlog.insert(backlog.end(), received.begin(), received.end());
        if (backlog.size() == sent.size()) got = backlog;
    };
    serve();
    const raw_peer peer = dial();
    EXPECT_EQ(newest->peer_name(), "127.0.0.1:" + std::to_string(peer.socket.local_endpoint().port));
    EXPECT_EQ(newest->local_address(), peer.socket.remote_endpoint());
    EXPECT_TRUE(listening->has_connections());
    peer.write(sent);
    peer.socket.shutdown_send();
    ASSERT_TRUE(eventually([&] { return disconnects == 1; }));
    EXPECT_TRUE(got == sent);
    EXPECT_FALSE(listening->has_connections());
}

// Every thread starts every channel, and the peer reads nothing until all is queued, so most writes are partial.
TEST_F(connection_test, three_channels_keep_their_order_under_partial_writes) {
    constexpr uint32_t per_channel = 60;
    const auto payload = [](uint32_t channel, uint32_t index) {
        // Sizes run from 1 to 150,000 bytes: index 20 on channel 1 gives 158,381 % 150,000 + 1 =
        // 8,382. The seed differs for each pair of channel and index, so a swapped message does
        // not pass for the expected one.
        return random_bytes(1 + (index * 7919 + channel) % 150'000, index * 3 + channel);
    };
    serve();
    const raw_peer peer = dial();
    context().smoothing = true;
    std::atomic<size_t> total = 0;
    std::vector<std::thread> senders;
    for (uint32_t channel = 0; channel < 3; ++channel) {
        senders.emplace_back([&, channel] {
            for (uint32_t index = 0; index < per_channel; ++index) {
                // The channel travels as the record that the reader returns as timecode, which
                // tells the receiving side whose sequence a message belongs to.
                const auto frame = wire_frame(1, 2, record_bytes(int64_t{channel}), payload(channel, index));
                const auto message = message_of(frame, channel, channel == 2 ? 0 : 0.005f);
                // The peer has to know how many bytes to wait for. Messages with a duration are
                // counted as their pieces, which carry headers of their own; those of channel 2,
                // whose duration is 0, are counted whole.
                for (const auto& piece : channel == 2 ? std::vector{message} : msg::split(message)) {
                    total += piece->size();
                }
                context().queue_msg(message);
                for (size_t any = 0; any < 3; ++any) newest->start_channel(any);
            }
        });
    }
    for (auto& sender : senders) sender.join();
    // Some sends must still be unfinished while the peer has read nothing, or the test would not
    // have met partial writes.
    EXPECT_LT(context().ended, 3 * int{per_channel});

    std::array<uint32_t, 3> counts{};
    stream_reader reader([&](const parsed_message& message, stream_buffer&) {
        const auto& text = std::get<text_message>(message);
        // The channels may interleave, but within each one the next message must be the one with
        // the next index, which the count supplies.
        EXPECT_TRUE(joined({text.payload}) == payload(text.timecode, counts.at(text.timecode)++));
    });
    EXPECT_TRUE(reader.feed(peer.read(total)));
    EXPECT_EQ(counts, (std::array{per_channel, per_channel, per_channel}));
    EXPECT_TRUE(eventually([&] { return context().ended == 3 * per_channel; }));
    EXPECT_EQ(context().begun, context().ended);
}

TEST_F(connection_test, what_a_peer_does_not_read_stays_in_flight) {
    serve();
    const raw_peer peer = dial();
    const auto frame = message_of(byte_string(470'000));
    for (int i = 0; i < 4; ++i) newest->send(frame);
    EXPECT_EQ(context().begun, 4);
    // This wait is meant to run out: of four messages of 470,000 bytes, at most one may count as
    // ended while the peer does not read.
    EXPECT_FALSE(eventually([&] { return context().ended > 1; }, 100ms));
}

TEST_F(connection_test, messages_that_cannot_be_sent_are_dropped) {
    serve();
    const raw_peer peer = dial();
    newest->send(nullptr);
    newest->send(msg::make(0, 0));
    newest->send(message_of(bytes_of("no such channel"), 5));
    newest->start_channel(5);
    // The fixture's context keeps a message in its queue even when it refuses it, so a connection
    // that started channel 1 regardless would send it and `begun` would come to 2.
    context().refusing = true;
    newest->send(message_of(bytes_of("refused"), 1));
    context().refusing = false;
    newest->send(message_of(bytes_of("sent")));
    EXPECT_EQ(peer.read_text(4), "sent");
    EXPECT_EQ(context().begun, 1);
}

TEST_F(connection_test, one_slot_sends_one_message_at_a_time_and_the_goodbye_last) {
    with_context = false;
    // Without channels or a context, messages go one after another whatever channel they name:
    // channel 5 is sent here, though it is dropped when there are three channels.
    serve(0, 0, script);
    const raw_peer peer = dial();
    const size_t flood_size = flood()->size();
    for (const auto& message : {flood(), message_of(bytes_of("second"), 5)}) newest->send(message);
    peer.read(flood_size);
    EXPECT_EQ(peer.read_text(6), "second");

    newest->send(flood());
    // One byte read shows that the flood is on its way, so the next text has to wait behind it.
    // The close drops that text but not the flood, whose rest still arrives before the goodbye.
    peer.read(1);
    newest->send(message_of(bytes_of("still queued")));
    newest->close(true, false, false);
    peer.read(flood_size - 1);
    EXPECT_EQ(peer.read_text(), "bye");
}

TEST_F(connection_test, a_graceful_close_drops_the_queues_and_ends_with_the_goodbye) {
    serve(3, unlimited_slots, script);
    const raw_peer peer = dial();
    newest->send(flood());
    context().queue_msg(message_of(bytes_of("queued"), 2));
    context().straggler = message_of(bytes_of("straggler "), 2);
    newest->close(true, false, false);
    // On a connection that is not yet closing, this call ends it without waiting for the peer.
    // After a graceful close has begun it cuts nothing short, and `closings` stays at 1.
    newest->close(true, false, true);
    newest->send(message_of(bytes_of("too late")));
    newest->send(message_of(bytes_of(" forced")), true);

    peer.read(flood()->size());
    EXPECT_EQ(peer.read_text(), "straggler bye forced");
    // The count is checked with no wait, so this close may return only after the disconnection has
    // been reported.
    newest->close(false, true, false);
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(context().closings, 1);
    // The four are the flood, the straggler, the goodbye and the forced text.
    EXPECT_EQ(context().ended, 4);
}

TEST_F(connection_test, a_peer_that_does_not_read_is_cut_off_after_a_second) {
    serve(3, unlimited_slots, script);
    const raw_peer peer = dial();
    newest->send(flood());
    newest->close(true, false, false);
    // The limit is exact: at 999 ms no timer fires, and one more millisecond cuts the peer off.
    EXPECT_EQ(script->advance(999), 0u);
    EXPECT_EQ(disconnects, 0);
    script->advance(1);
    ASSERT_TRUE(eventually([&] { return disconnects == 1; }));
    // Sends that are cut off end too, so the flood and the goodbye both count although the peer
    // read nothing.
    EXPECT_EQ(context().ended, 2);
}

TEST_F(connection_test, other_closes_need_no_time_to_pass) {
    const std::function<void(const raw_peer&)> closes[] = {[&](const raw_peer&) { newest->close(true, false, true); },
                                                           [&](const raw_peer& peer) {
                                                               newest->close(true, false, false);
                                                               peer.write(bytes_of("data"));
                                                           },
                                                           [&](const raw_peer&) {
                                                               // The timer is asked for inside close(), so the
                                                               // refusal needs to last only for that call. Without
                                                               // a timer to bound the wait, the connection has to
                                                               // end at once.
                                                               script->refuse_timers = true;
                                                               newest->close(true, false, false);
                                                               script->refuse_timers = false;
                                                           },
                                                           [&](const raw_peer&) {
                                                               // The goodbye stays null from here on, so this case
                                                               // has to come last in the list.
                                                               goodbye = nullptr;
                                                               newest->close(true, false, false);
                                                           }};
    serve(3, unlimited_slots, script);
    for (const auto& close : closes) {
        const raw_peer peer = dial();
        newest->send(flood());
        close(peer);
        // The scripted clock is never advanced, so none of these disconnections can come from the
        // time limit.
        EXPECT_TRUE(eventually([&] { return disconnects == connects; }));
    }
}

TEST_F(connection_test, the_disconnection_waits_for_a_callback_that_is_running) {
    std::atomic<int> inside = 0;
    const auto close_and_linger = [&](const peer_ptr& peer) {
        const int before = disconnects;
        peer->close(true, false, true);
        // Expected to run out: no disconnection may be reported in the 50 ms that this callback
        // lingers after its own close.
        EXPECT_FALSE(eventually([&] { return disconnects > before; }, 50ms));
        ++inside;
    };
    when_connected = [&](const peer_ptr& peer) {
        // The first connection lingers in its connected callback, the second in its data callback,
        // so `inside` goes up once in each round.
        if (connects == 1) close_and_linger(peer);
    };
    when_data = [&](const peer_ptr& peer, auto&, auto) { close_and_linger(peer); };
    serve();
    for (int round = 1; round <= 2; ++round) {
        const raw_peer peer = dial();
        peer.write(bytes_of("x"));
        EXPECT_TRUE(eventually([&] { return disconnects == round && inside == round; }));
    }
}

TEST_F(connection_test, a_callback_that_throws_ends_only_its_connection) {
    when_data = [](auto&, auto&, auto) { throw std::bad_alloc(); };
    // The fixture counts a disconnection after this callback, so the throw keeps `disconnects` at
    // 0 and the test goes by what the peers read.
    when_disconnected = [](auto&) { throw std::bad_alloc(); };
    serve();
    const raw_peer bystander = dial(), peer = dial();
    peer.write(bytes_of("x"));
    EXPECT_EQ(peer.read_text(), "");
    listening->close();
    // The bystander still gets its goodbye, which shows that the failure did not reach its
    // connection or the server.
    EXPECT_EQ(bystander.read_text(), "bye");
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
