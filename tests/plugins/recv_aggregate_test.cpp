// Which plug-in gets a receive request, and which is told to end it.
#include "plugins/recv_aggregate.h"

#include <gmock/gmock.h>

#include "support/test_plugin.h"

namespace Vellumcore::ZEM::plugins {
namespace {

// Keeps the last text, and refuses every other frame.
struct text_callbacks final : ZEM_recv_callbacks {
    void* alloc_video(const recv_video_info*, uint32_t*, uint32_t*, void**) override { return nullptr; }
    void* alloc_audio(const recv_audio_info*, uint32_t*, uint32_t*, void**) override { return nullptr; }
    void* alloc_metadata(const recv_metadata_info*, char** data) override { return *data = room; }
    void on_video(void*, bool, const recv_video_info*) override {}
    void on_audio(void*, bool, const recv_audio_info*) override {}
    void on_metadata(void*, bool, const recv_metadata_info*) override { text = room; }
    void on_connection_changed(bool) override {}

    char room[16]{};
    std::string text;
};

// Answers as it is told to, whatever it stores.
struct careless_plugin final : plugin_recv_interface {
    careless_plugin(bool answer, plugin_recv_instance* stored) : answer(answer), stored(stored) {}

    bool create(plugin_recv_instance** instance, const recv_connect_settings*) override {
        *instance = stored;
        return answer;
    }
    void destroy(plugin_recv_instance*) override { ADD_FAILURE() << "it made nothing"; }

    bool answer;
    plugin_recv_instance* stored;
};

struct stray_instance final : plugin_recv_instance {
    void send_metadata(const char*, int64_t) override {}
};

class recv_aggregate_test : public testing::Test {
protected:
    recv_aggregate_test() {
        first.set_sources({{"both", "x://1"}});
        second.set_sources({{"both", "y://1"}, {"second", "y://2"}});
    }

    plugin_recv_instance* open(recv_aggregate& through, const char* name) {
        const recv_connect_settings settings{name, "z://9", &callbacks, 1};
        plugin_recv_instance* instance = &stray;
        const bool made = through.create(&instance, &settings);
        EXPECT_EQ(made, instance != nullptr);
        return instance;
    }

    test::test_plugin first, second;
    text_callbacks callbacks;
    stray_instance stray;
    recv_aggregate aggregate{{first.recv_interface(), second.recv_interface()}};
};

TEST_F(recv_aggregate_test, the_first_plugin_that_accepts_serves_the_request_and_ends_it) {
    plugin_recv_instance* of_second = open(aggregate, "second");
    plugin_recv_instance* of_first = open(aggregate, "both");
    ASSERT_EQ(first.receivers().size(), 1u);
    ASSERT_EQ(second.receivers().size(), 1u);
    EXPECT_EQ(second.receivers()[0].from.address, "z://9");
    EXPECT_EQ(second.receivers()[0].port_class, 1u);

    of_second->send_metadata("<up/>", 5);
    EXPECT_EQ(second.receivers()[0].texts.at(0).xml, "<up/>");
    EXPECT_TRUE(second.deliver_metadata(0, "<down/>", 6));
    EXPECT_EQ(callbacks.text, "<down/>");

    aggregate.destroy(of_second);
    EXPECT_EQ(first.receivers().size(), 1u);
    EXPECT_EQ(second.receivers().size(), 0u);
    aggregate.destroy(of_first);
    EXPECT_EQ(first.receivers().size(), 0u);
}

TEST_F(recv_aggregate_test, a_request_that_is_incomplete_or_unwanted_fails) {
    EXPECT_EQ(open(aggregate, "neither"), nullptr);

    recv_connect_settings settings{"both", "", &callbacks};
    plugin_recv_instance* instance = &stray;
    EXPECT_FALSE(aggregate.create(nullptr, &settings));
    EXPECT_FALSE(aggregate.create(&instance, nullptr));
    EXPECT_EQ(instance, nullptr);
    settings.callbacks = nullptr;
    EXPECT_FALSE(aggregate.create(&instance, &settings));
    EXPECT_EQ(first.receivers().size(), 0u);
}

TEST_F(recv_aggregate_test, only_a_true_answer_with_an_instance_counts) {
    careless_plugin refuses(false, &stray), stores_nothing(true, nullptr);
    recv_aggregate careless({&stores_nothing, &refuses, second.recv_interface()});
    EXPECT_EQ(open(careless, "neither"), nullptr);
    EXPECT_NE(open(careless, "second"), nullptr);

    careless.destroy(&stray);
    careless.destroy(nullptr);
    EXPECT_EQ(second.receivers().size(), 1u);
}

TEST_F(recv_aggregate_test, receivers_left_open_end_with_the_aggregate) {
    {
        recv_aggregate brief({first.recv_interface(), second.recv_interface()});
        ASSERT_TRUE(open(brief, "both") && open(brief, "second"));
    }
    EXPECT_EQ(first.receivers().size() + second.receivers().size(), 0u);
}

}  // namespace
}  // namespace Vellumcore::ZEM::plugins
