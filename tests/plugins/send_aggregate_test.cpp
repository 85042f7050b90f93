// Frames fan out to the plug-ins that want them and complete once; the plug-ins' reports merge.
#include "plugins/send_aggregate.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "support/test_plugin.h"

namespace Vellumcore::ZEM::plugins {
namespace {

using testing::ElementsAre;

// Notes each report as its flags' digits.
struct noting_sender final : send_data_callbacks_type {
    void on_metadata(const plugin_metadata_frame* frame) override { texts.emplace_back(frame->text); }
    void on_tally(bool program, bool preview) override { tallies.push_back({digit(program), digit(preview)}); }
    void on_streams_wanted(bool preview, bool full, bool audio) override {
        wants.push_back({digit(preview), digit(full), digit(audio)});
    }
    static char digit(bool flag) { return flag ? '1' : '0'; }

    std::vector<std::string> texts, tallies, wants;
};

struct counted_completion final : ZEM_send_async_completion {
    void completed() override { ++count; }
    std::atomic<int> count = 0;
};

// Reports everything as on while it is offered a sender, and then stores no instance.
struct fickle_plugin final : plugin_send_interface {
    explicit fickle_plugin(bool answer) : answer(answer) {}

    bool create(ZEM::send_inst_interface**, const plugin_send_settings* settings) override {
        settings->callbacks->on_tally(true, true);
        settings->callbacks->on_streams_wanted(true, true, true);
        return answer;
    }
    void destroy(ZEM::send_inst_interface*) override { ADD_FAILURE() << "it made nothing"; }

    bool answer;
};

class send_aggregate_test : public testing::Test {
protected:
    void SetUp() override {
        first.accept_senders(true);
        second.accept_senders(true);
        ASSERT_TRUE(aggregate.create(&instance, &offer));
    }

    void TearDown() override {
        aggregate.destroy(instance);
        EXPECT_EQ(first.senders().size() + second.senders().size(), 0u);
    }

    static std::vector<size_t> frames_taken(test::test_plugin& plugin) {
        const auto seen = plugin.senders().at(0);
        return {seen.videos.size(), seen.audios.size(), seen.texts.size()};
    }

    const plugin_video_frame preview{.stream = 0}, full{.stream = 1};
    const plugin_audio_frame audio{};
    const plugin_metadata_frame text{.text = "<a/>"};

    test::test_plugin first, refusing, second;
    noting_sender sender;
    counted_completion done;
    const device_send_settings settings{"camera", "studio"};
    const plugin_send_settings offer{&settings, &sender};
    send_aggregate aggregate{{first.send_interface(), refusing.send_interface(), second.send_interface()}};
    send_inst_interface* instance = nullptr;
};

TEST_F(send_aggregate_test, each_plugin_gets_the_streams_it_wants_and_all_metadata) {
    EXPECT_EQ(second.senders().at(0).name, "camera");
    const auto send_one_of_each = [&] {
        instance->send_video(&preview, &done);
        instance->send_video(&full, &done);
        instance->send_audio(&audio, &done);
        instance->send_metadata(&text, &done);
    };
    send_one_of_each();
    EXPECT_THAT(frames_taken(first), ElementsAre(0, 0, 1));

    first.want_streams(false, true, false);
    second.want_streams(true, false, true);
    send_one_of_each();
    ASSERT_THAT(frames_taken(first), ElementsAre(1, 0, 2));
    ASSERT_THAT(frames_taken(second), ElementsAre(1, 1, 2));
    EXPECT_EQ(first.senders()[0].videos[0].frame.stream, 1u);
    EXPECT_EQ(second.senders()[0].videos[0].frame.stream, 0u);
    EXPECT_EQ(done.count, 8);
}

TEST_F(send_aggregate_test, a_frame_completes_when_its_last_holder_lets_go) {
    first.want_streams(false, true, false);
    first.hold_frames(true);
    second.hold_frames(true);
    counted_completion text_done;
    instance->send_video(&full, &done);
    instance->send_metadata(&text, &text_done);
    EXPECT_EQ(done.count, 0);

    first.hold_frames(false);
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(text_done.count, 0);
    second.hold_frames(false);
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(text_done.count, 1);
}

TEST_F(send_aggregate_test, the_sender_hears_what_any_plugin_has_on) {
    first.set_tally(false, false);
    first.set_tally(true, false);
    first.set_tally(true, false);
    second.set_tally(true, true);
    first.set_tally(false, false);
    second.set_tally(false, true);
    EXPECT_THAT(sender.tallies, ElementsAre("10", "11", "11", "01"));

    first.want_streams(true, false, false);
    second.want_streams(false, false, true);
    second.want_streams(false, false, true);
    first.want_streams(false, true, false);
    EXPECT_THAT(sender.wants, ElementsAre("100", "101", "011"));

    second.send_to_senders("<b/>", 0);
    first.send_to_senders("<a/>", 0);
    EXPECT_THAT(sender.texts, ElementsAre("<b/>", "<a/>"));
}

TEST_F(send_aggregate_test, every_frame_completes_once_while_plugins_change_their_minds) {
    constexpr int rounds = 2000;
    std::vector<counted_completion> frames(2 * rounds);
    {
        std::vector<std::jthread> threads;
        for (test::test_plugin* plugin : {&first, &second}) {
            threads.emplace_back([plugin] {
                for (int i = rounds; i >= 0; --i) {
                    plugin->want_streams(i & 1, i & 2, i & 4);
                    plugin->hold_frames(i & 8);
                }
            });
        }
        threads.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) instance->send_video(i & 1 ? &full : &preview, &frames[i]);
        });
        for (int i = 0; i < rounds; ++i) instance->send_audio(&audio, &frames[rounds + i]);
    }
    EXPECT_TRUE(std::ranges::all_of(frames, [](const counted_completion& frame) { return frame.count == 1; }));
    EXPECT_EQ(sender.wants.back(), "000");
}

TEST_F(send_aggregate_test, a_plugin_that_makes_no_instance_leaves_nothing_on) {
    for (const bool answer : {false, true}) {
        sender = {};
        fickle_plugin fickle(answer);
        send_aggregate unwilling({&fickle, refusing.send_interface()});
        send_inst_interface* none = instance;
        EXPECT_FALSE(unwilling.create(&none, &offer));
        EXPECT_EQ(none, nullptr);
        EXPECT_THAT(sender.tallies, ElementsAre("11", "00"));
        EXPECT_THAT(sender.wants, ElementsAre("111", "000"));
    }
}

TEST_F(send_aggregate_test, an_incomplete_offer_reaches_no_plugin) {
    const plugin_send_settings no_callbacks{&settings, nullptr};
    send_inst_interface* none = instance;
    EXPECT_FALSE(aggregate.create(nullptr, &offer));
    EXPECT_FALSE(aggregate.create(&none, nullptr));
    EXPECT_FALSE(aggregate.create(&none, &no_callbacks));
    EXPECT_EQ(none, nullptr);
    aggregate.destroy(none);
    EXPECT_EQ(first.senders().size(), 1u);
}

}  // namespace
}  // namespace Vellumcore::ZEM::plugins
