// Pacing and made-up timecodes, on a clock that the test moves.

#include <gtest/gtest.h>

#include "send/pacer.h"
#include "send/send_clock.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::chrono_literals;

// An hour past the clock's zero point, so that no instant here equals a default steady_time.
const steady_time start = steady_time() + 1h;
constexpr auto video = send_clock::stream::video;
constexpr auto audio = send_clock::stream::audio;

TEST(pacer, periods_follow_the_rate) {
    // A period counts units of 1/480000 s, which makes common rates whole: 480000 x 1001 / 30000 =
    // 16'016. One sample at 44100 Hz would be 10.88 and is rounded to 11.
    EXPECT_EQ(period_of({.rate_n = 30000, .rate_d = 1001}).count(), 16'016);
    EXPECT_EQ(period_of({.rate_n = 25, .rate_d = 1, .field_mode = field_kind::interleaved}).count(), 19'200);
    EXPECT_EQ(period_of({.rate_n = 25, .rate_d = 1, .field_mode = field_kind::second}).count(), 9'600);
    EXPECT_EQ(period_of({.sample_rate = 48000, .samples = 1602}).count(), 16'020);
    EXPECT_EQ(period_of({.sample_rate = 44100, .samples = 1}).count(), 11);
}

TEST(pacer, keeps_an_exact_schedule_for_days) {
    pacer schedule(true);
    steady_time now = start;
    for (int frame = 0; frame < 300; ++frame) now = schedule.schedule(pacing_period(16'016), now);
    EXPECT_EQ(now - start, 9'976'633'333ns);  // 299 periods

    // A period is 33'366'666.67 ns. Cutting each to whole nanoseconds would lose 4 ms over
    // 6'000'000 periods, so the sum must stay in exact units.
    for (int frame = 300; frame <= 6'000'000; ++frame) now = schedule.schedule(pacing_period(16'016), now);
    EXPECT_EQ(now - start, 200'200s);
}

TEST(pacer, restarts_after_a_stall_and_caps_a_period) {
    pacer schedule(true);
    EXPECT_EQ(schedule.schedule(40ms, start), start);
    EXPECT_EQ(schedule.schedule(40ms, start + 1s), start + 1s);
    // A period sets the slot of the call after it: this one still gets 1000 + 40 ms, and its 5000
    // s show up in the next, cut to 1000 s.
    EXPECT_EQ(schedule.schedule(5000s, start + 1s), start + 1040ms);
    EXPECT_EQ(schedule.schedule(40ms, start + 2s), start + 1040ms + 1000s);
}

TEST(send_clock, a_stream_stays_seamless_until_it_is_50_ms_off) {
    send_clock clock(70'000'000, start);
    EXPECT_EQ(clock.synthesize_timecode(video, 333'667, start + 5900us), 70'050'000);
    // Timecodes count 100 ns. Due is 70'050'000 + 333'667, and the clock reads 70'880'000: 49.6 ms
    // off, so the stream goes on. The next call is off by exactly 50 ms and takes the clock's
    // time.
    EXPECT_EQ(clock.synthesize_timecode(video, 16'333, start + 88ms), 70'383'667);
    EXPECT_EQ(clock.synthesize_timecode(video, 333'667, start + 90ms), 70'900'000);
}

TEST(send_clock, a_stream_that_starts_joins_the_other) {
    send_clock clock(70'000'000, start);
    EXPECT_EQ(clock.synthesize_timecode(video, 400'000, start), 70'000'000);
    EXPECT_EQ(clock.synthesize_timecode(audio, 100'000, start + 30ms), 70'000'000);
    // Now neither its own next timecode nor the current picture is near, but the next picture is.
    EXPECT_EQ(clock.synthesize_timecode(audio, 100'000, start + 70ms), 70'400'000);
}

TEST(send_clock, a_text_takes_the_nearest_edge_of_a_frame) {
    send_clock clock(70'000'000, start);
    EXPECT_EQ(clock.now(start + 3ms), 70'030'000);
    clock.synthesize_timecode(video, 400'000, start);
    // The picture spans 70'000'000 to 70'400'000. Its middle, at 20 ms, still goes to the earlier
    // edge. Up to 50 ms past the end the edge holds, and after that the clock counts.
    EXPECT_EQ(clock.now(start + 20ms), 70'000'000);
    EXPECT_EQ(clock.now(start + 21ms), 70'400'000);
    EXPECT_EQ(clock.now(start + 90ms), 70'400'000);
    EXPECT_EQ(clock.now(start + 91ms), 70'910'000);
}

TEST(send_clock, follows_the_timecodes_of_the_application) {
    send_clock clock(70'000'000, start);
    EXPECT_EQ(clock.stamp(video, -9'000'000, 400'000, start + 1s), -9'000'000);
    EXPECT_EQ(clock.stamp(audio, synthesized_timecode, 400'000, start + 1100ms), -8'000'000);

    clock.stamp(video, INT64_MAX - 1, 400'000, start);
    // 1 ms adds 10'000 units: two lead from INT64_MAX - 1 to INT64_MIN, and 9'998 remain.
    EXPECT_EQ(clock.now(start + 1ms), INT64_MIN + 9'998);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
