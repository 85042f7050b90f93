// Paced sending: when the pieces of a message leave, and what waits behind them.
#include "net/pacing.h"

#include "fixture.h"

namespace Vellumcore::ZEM::test {
namespace {

// Checks when the pieces of a split message reach a raw peer. With the script as port, time moves
// through script->advance, which returns how many timers it fired, so silence and arrival can be
// pinned to a millisecond; one test uses real timers instead. Reading consumes the peer's stream,
// so messages must be expected in the order in which they leave.
class pacing : public served {
protected:
    raw_peer dial_smoothing() {
        serve(3, unlimited_slots, script);
        raw_peer peer = dial();
        context().smoothing = true;
        return peer;
    }

    static bool arrives(const raw_peer& peer, const std::shared_ptr<msg>& message) {
        return peer.read(message->size()) == message_bytes(*message);
    }
};

TEST_F(pacing, pieces_leave_at_their_times_and_the_message_is_in_flight_until_the_last) {
    const struct {
        size_t size;
        float duration;
        // Both lists fit even spacing rounded to whole milliseconds: steps of 4.5 ms give 0, 5, 9,
        // 14, and steps of 3.6 ms give 0, 4, 7, 11 and so on to 32. The last piece thus leaves
        // before the duration of 20 or 40 ms is over.
        std::vector<int> times;
    } cases[] = {{100'060, 0.02f, {0, 5, 9, 14}}, {327'680, 0.04f, {0, 4, 7, 11, 14, 18, 22, 25, 29, 32}}};
    const raw_peer peer = dial_smoothing();
    int sent = 0;
    for (const auto& [size, duration, times] : cases) {
        const auto message = message_of(random_bytes(size), 0, duration);
        const auto pieces = msg::split(message);
        newest->send(message);
        EXPECT_TRUE(arrives(peer, pieces[0]));
        for (size_t i = 1; i < times.size(); ++i) {
            // Stops one millisecond short of the next piece: between 5 and 9 it advances 3, which
            // must fire nothing, and then 1, which must fire one timer.
            EXPECT_EQ(script->advance(times[i] - times[i - 1] - 1), 0u);
            EXPECT_TRUE(peer.is_silent());
            EXPECT_EQ(context().begun, sent + 1);
            EXPECT_EQ(context().ended, sent);
            ASSERT_EQ(script->advance(1), 1u) << times[i];
            EXPECT_TRUE(arrives(peer, pieces[i]));
        }
        ++sent;
        EXPECT_TRUE(eventually([&] { return context().ended == sent; }));
    }
}

TEST_F(pacing, a_short_message_waits_behind_its_own_channel_only) {
    const raw_peer peer = dial_smoothing();
    const auto picture = message_of(random_bytes(100'060), 0, 0.02f), next = message_of(hashed_bytes(32'768), 0, 0.02f);
    const auto sound = message_of(hashed_bytes(32'768), 1, 0.02f), text = message_of(hashed_bytes(100'000), 2);
    const auto pieces = msg::split(picture);
    for (const auto& message : {picture, sound, next, text}) newest->send(message);
    // No time has passed yet. In the place of `next`, which shares channel 0 with the picture, the
    // picture's second piece arrives; `next` itself comes after the last piece.
    for (const auto& expected : {pieces[0], sound, pieces[1], text}) EXPECT_TRUE(arrives(peer, expected));
    EXPECT_EQ(script->advance(14), 3u);
    for (const auto& expected : {pieces[2], pieces[3], next}) EXPECT_TRUE(arrives(peer, expected));

    context().smoothing = false;
    newest->send(picture);
    EXPECT_TRUE(arrives(peer, picture));
}

TEST_F(pacing, pieces_that_get_no_timer_leave_at_once) {
    const raw_peer peer = dial_smoothing();
    script->refuse_timers = true;
    const auto picture = message_of(random_bytes(100'060), 0, 0.02f);
    newest->send(picture);
    for (const auto& piece : msg::split(picture)) EXPECT_TRUE(arrives(peer, piece));
}

TEST_F(pacing, real_timers_are_never_early_and_a_close_does_not_wait_for_them) {
    serve();
    const raw_peer peer = dial();
    context().smoothing = true;
    // The second piece of `slow` is due after 1e30 seconds, so it is still waiting when the server
    // closes. Being on channel 1, it must not hold up the picture on channel 0.
    const auto slow = message_of(random_bytes(40'000), 1, 1e30f), picture = message_of(random_bytes(100'060), 0, 0.02f);
    newest->send(slow);
    EXPECT_TRUE(arrives(peer, msg::split(slow)[0]));
    // Taken before the send, so that the measured time cannot come out shorter than the 14 ms at
    // which the last piece is due.
    const auto start = std::chrono::steady_clock::now();
    newest->send(picture);
    for (const auto& piece : msg::split(picture)) EXPECT_TRUE(arrives(peer, piece));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(14));
    listening->close();
    EXPECT_EQ(peer.read_text(), "bye");
}

TEST(piece_delay, a_senseless_duration_gives_no_delay) {
    // NaN fails every ordered comparison, so a check for negative values alone would let it
    // through to the conversion into whole time units.
    for (const float duration : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(piece_delay(duration, 1, 2).count(), 0);
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
