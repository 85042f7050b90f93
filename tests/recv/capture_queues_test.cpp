// Which frame a capture takes, and how long it waits. The sanitizer checks that every frame is freed.

#include "recv/capture_queues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/waiting.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace Receive;
using namespace std::chrono_literals;

template <class Frame>
void push(capture_queues& queues, int count) {
    for (int i = 0; i < count; ++i) {
        Frame frame{};
        frame.timecode = i;
        frame.data = static_cast<decltype(frame.data)>(std::malloc(4));
        queues.push(frame);
    }
}

TEST(capture_queues, keeps_the_nine_newest_and_counts_the_rest) {
    capture_queues queues;
    push<ZEMlib_video_frame_v2>(queues, 20);
    ZEMlib_audio_frame_v2 audio;
    EXPECT_EQ(queues.capture(nullptr, &audio, nullptr, 0), ZEMlib_frame_type_none);
    EXPECT_EQ(queues.capture(nullptr, nullptr, nullptr, ZEMlib_wait_forever), ZEMlib_frame_type_none);

    const capture_queues::counters counters = queues.count();
    EXPECT_EQ(counters.total.video_count, 20);
    EXPECT_EQ(counters.dropped.video_count, 11);
    EXPECT_EQ(counters.waiting.video_count, 9);
    EXPECT_EQ(counters.total.audio_count + counters.dropped.metadata_count, 0);

    ZEMlib_video_frame_v2 video;
    ASSERT_EQ(queues.capture(&video, nullptr, nullptr, 0), ZEMlib_frame_type_video);
    EXPECT_EQ(video.timecode, 11);
    free_frame(video);
}

TEST(capture_queues, takes_from_the_longest_and_breaks_ties_by_video_then_audio) {
    capture_queues queues;
    push<ZEMlib_video_frame_v2>(queues, 1);
    push<ZEMlib_audio_frame_v2>(queues, 2);
    push<ZEMlib_metadata_frame>(queues, 3);
    std::string order;
    for (int i = 0; i < 7; ++i) {
        ZEMlib_video_frame_v2 video{};
        ZEMlib_audio_frame_v2 audio{};
        ZEMlib_metadata_frame text{};
        order += "-vam"[queues.capture(&video, &audio, &text, 0)];
        free_frame(video);
        free_frame(audio);
        free_frame(text);
    }
    EXPECT_EQ(order, "mamvam-");
}

TEST(capture_queues, other_kinds_of_frame_neither_shorten_nor_prolong_a_wait) {
    capture_queues queues;
    std::atomic<bool> returned = false;
    std::thread capturing([&] {
        ZEMlib_video_frame_v2 video;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(queues.capture(&video, nullptr, nullptr, 100), ZEMlib_frame_type_none);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
        returned = true;
    });
    EXPECT_TRUE(eventually([&] {
        push<ZEMlib_audio_frame_v2>(queues, 1);
        return returned.load();
    }));
    capturing.join();
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
