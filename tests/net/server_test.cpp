// The server: its ports, its accepts, closing, and one report of each disconnection.
#include "net/server.h"

#include <set>

#include "fixture.h"
#include "platform/thread.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::chrono_literals;
using server_test = served;

// Runs servers on real and scripted ports and checks which port they get, how they close and what
// they report. The plain tests make servers directly through this helper, where a null result
// means that no port was found. The others use the fixture, whose callbacks run while the test
// thread goes on, so they share atomics or a mutex with it and results are awaited with
// eventually().
std::shared_ptr<server> listen_on(uint16_t first, uint16_t count, bool reuse = false) {
    return server::make(iocp::instance(), nullptr, first, count, reuse, 0, 0);
}

TEST(server, takes_the_first_free_port_of_its_range) {
    const auto first = listen_on(5961, 2), second = listen_on(5961, 2);
    EXPECT_EQ(first->local_port(), 5961);
    EXPECT_EQ(second->local_port(), 5962);
    EXPECT_FALSE(listen_on(5961, 2));
    EXPECT_FALSE(listen_on(6000, 0));

    // A port is free again at once, although a connection that it closed still lingers.
    ASSERT_TRUE(first->start());
    const raw_peer peer(5961);
    // The connection must be known to the server before the close; otherwise the server would have
    // none to close, and nothing would linger on the port.
    ASSERT_TRUE(eventually([&] { return first->has_connections(); }));
    first->close();
    EXPECT_EQ(first->local_port(), -1);
    EXPECT_FALSE(first->start());
    // The second server still holds 5962. If 5961 were not free, the range of three would yield
    // 5963 and the comparison would fail, rather than a null server being dereferenced.
    EXPECT_EQ(listen_on(5961, 3)->local_port(), 5961);
}

TEST(server, the_search_passes_ports_that_are_taken_or_kept_back_and_ends_at_any_other_refusal) {
    using enum platform::port_refusal;
    // A port without an entry is not refused. In the second case 5963 would be free, but the
    // refusal `other` at 5962 ends the search before it; in the last case all four ports are
    // passed over and none is left.
    const std::pair<std::map<uint16_t, platform::port_refusal>, int> cases[] = {
        {{{5961, in_use}, {5962, denied}, {5963, denied}}, 5964},
        {{{5961, denied}, {5962, other}}, -1},
        {{{5961, other}}, -1},
        {{{5961, denied}, {5962, in_use}, {5963, denied}, {5964, in_use}}, -1},
    };
    for (const auto& [refusals, port] : cases) {
        const auto script = std::make_shared<scripted_port>();
        script->refused_ports = refusals;
        const auto found = server::make(std::make_shared<iocp>(script), nullptr, 5961, 4, false, 0, 0);
        EXPECT_EQ(found ? found->local_port() : -1, port) << testing::PrintToString(refusals);
    }
}

TEST(server, a_reused_port_is_shared) {
    LINUX_ONLY("Wine lets no two sockets listen on one port");
    const auto first = listen_on(5960, 1, true), second = listen_on(5960, 1, true);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->local_port(), 5960);
}

TEST(server, needs_a_service_with_workers) {
    EXPECT_FALSE(server::make(std::make_shared<iocp>(nullptr), nullptr, 0, 0, false, 0, 0));
}

TEST(iocp, its_workers_run_side_by_side) {
    struct meeting : iocp::client {
        void on_complete(io_context&, size_t) noexcept override {
            ++arrived;
            // Each handler holds its worker until as many have arrived as there are processors.
            // With fewer workers running at once the count is not reached, the waits run out and
            // `met` stays too low.
            if (eventually([&] { return arrived == platform::processor_count(); })) ++met;
        }
        void on_fail(io_context&) noexcept override {}

        std::atomic<int> arrived = 0, met = 0;
    } client;
    // A deque keeps its elements in place as it grows. The port is given references to them, which
    // a growing vector would leave dangling.
    std::deque<io_context> operations;
    const auto service = iocp::instance();
    EXPECT_EQ(service, iocp::instance());
    for (int i = 0; i < platform::processor_count(); ++i) service->port()->post(operations.emplace_back(client));
    EXPECT_TRUE(eventually([&] { return client.met == platform::processor_count(); }));
}

TEST_F(server_test, failed_accepts_are_retried_after_a_pause) {
    script->accepts_to_fail = 3;
    serve(3, unlimited_slots, script);
    const raw_peer peer(listening->local_port());
    size_t pauses = 0;
    EXPECT_TRUE(eventually([&] {
        // Each failed accept starts one pause, so the timers fired until the connection gets
        // through must add up to the three failures.
        pauses += script->advance(100);
        return connects == 1;
    }));
    EXPECT_EQ(pauses, 3u);
}

TEST_F(server_test, closing_says_goodbye_and_returns_although_a_peer_never_reads) {
    serve();
    const raw_peer healthy = dial(), stalled = dial();
    newest->send(flood());
    listening->close();
    EXPECT_EQ(disconnects, 2);
    EXPECT_EQ(healthy.read_text(), "bye");

    listening.reset();
    // The connection outlives its server as long as somebody holds it, so sending and closing must
    // still return after the server is gone.
    newest->send(flood(), true);
    newest->close(true, true, false);
}

TEST_F(server_test, closing_waits_for_a_disconnection_that_is_being_reported) {
    std::atomic<bool> reporting = false, closed = false;
    when_disconnected = [&](const peer_ptr&) {
        reporting = true;
        // Expects the wait to run out: `closed` is set after close() returns, and close() must not
        // return while this callback is still running.
        EXPECT_FALSE(eventually([&] { return closed.load(); }, 100ms));
    };
    serve();
    dial();
    ASSERT_TRUE(eventually([&] { return reporting.load(); }));
    listening->close();
    closed = true;
    EXPECT_EQ(disconnects, 1);
}

// Peers leave, sends fail and the server closes, all at once. Each round also ends the service, whose last holder must
// not be a worker.
TEST_F(server_test, every_connection_reports_one_disconnect_whatever_races) {
    const auto frame = message_of(byte_string(300'000), 0, 0.01f);
    std::mutex mutex;
    // Ordered by control block, which a weak pointer keeps alive, so a later connection cannot be
    // mistaken for an earlier one at the same address. Weak pointers also leave the connections
    // free to expire, which each round checks at its end.
    std::set<std::weak_ptr<connection>, std::owner_less<>> reported;
    when_connected = [&](const peer_ptr& peer) {
        peer->ctx_as<queueing_context>()->smoothing = connects % 2 == 0;
        peer->send(frame);
    };
    when_data = [&](const peer_ptr& peer, auto&, auto) { peer->send(frame); };
    when_disconnected = [&](const peer_ptr& peer) {
        const std::lock_guard lock(mutex);
        EXPECT_TRUE(reported.insert(peer).second);
    };
    for (int round = 0; round < 30; ++round) {
        serve();
        const std::weak_ptr<iocp> service = iocp::instance();
        std::vector<raw_peer> peers;
        for (int i = 0; i < 8; ++i) peers.emplace_back(listening->local_port()).write(bytes_of("x"));
        // Waits until a frame has begun to reach one peer, another in each round, so that sends
        // are under way when the peers leave and the server closes.
        peers[round % 8].read(1);
        std::thread leaving([&] { peers.clear(); });
        listening.reset();
        leaving.join();
        // The fixture's own reference would keep its connection alive and fail the expiry checks
        // below.
        newest.reset();
        EXPECT_EQ(disconnects, connects);
        EXPECT_TRUE(service.expired());
        for (const auto& peer : reported) EXPECT_TRUE(peer.expired());
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
