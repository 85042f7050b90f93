// The sender as plug-ins see it, and its operations that go beyond the C interface.

#include <atomic>
#include <future>

#include "core/fourcc.h"
#include "send/device_send.h"
#include "send/fixture.h"
#include "support/installed_plugin.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

class sending_to_a_plugin : public sending {
protected:
    void SetUp() override {
        plugin->accept_senders(true);
        create({"a:camera", "studio", false, false});
    }
    void TearDown() override { destroy(); }

    test_plugin::sender seen() { return plugin->senders().at(0); }

    installed_plugin plugin;
};

TEST_F(sending_to_a_plugin, it_gets_the_streams_that_it_wants) {
    test_frame frame(1280, 8, ZEMlib_fourcc_UYVA);
    test_audio audio(2, {1, 2, 99, 3, 4, 99});
    audio.samples = 2;
    audio.planes.pop_back();
    audio.metadata = frame.metadata = "<take/>";
    ZEMlib_send_send_audio_v2(sender, &audio);
    send_text("<note/>", ZEMlib_timecode_synthesise);
    EXPECT_EQ(ZEMlib_send_get_no_connections(sender, 0), 0);

    plugin->want_streams(true, true, true);
    EXPECT_EQ(ZEMlib_send_get_no_connections(sender, patience_ms), 1);
    ZEMlib_send_send_video_v2(sender, &frame);
    ZEMlib_send_send_audio_v2(sender, &audio);
    plugin->want_streams(false, false, true);
    ZEMlib_send_send_video_v2(sender, &frame);

    auto [name, groups, videos, audios, texts] = seen();
    EXPECT_EQ(name + " " + groups, "a:camera studio");
    ASSERT_THAT((std::array{videos.size(), audios.size(), texts.size()}), ElementsAre(2, 1, 1));
    std::ranges::sort(videos, {}, [](const test_plugin::video& video) { return video.frame.stream; });
    EXPECT_THAT((std::array{videos[0].frame.width, videos[0].frame.height}), ElementsAre(640, 4));
    EXPECT_EQ(joined({videos[1].pixels, videos[1].alpha}), frame.pixels);
    EXPECT_THAT(audios[0].samples, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(videos[1].metadata + audios[0].metadata + texts[0].xml, "<take/><take/><note/>");
    EXPECT_EQ(texts[0].timecode, ZEMlib_timecode_synthesise);
}

TEST_F(sending_to_a_plugin, once_it_has_wanted_a_stream_the_count_is_answered_at_once) {
    plugin->want_streams(true, false, false);
    plugin->want_streams(false, false, false);
    auto count = std::async(std::launch::async, ZEMlib_send_get_no_connections, sender, ZEMlib_wait_forever);
    if (count.wait_for(patience) != std::future_status::ready) {
        plugin->want_streams(false, false, true);  // Ends the wait.
        FAIL() << "the count waited";
    }
    EXPECT_EQ(count.get(), 0);
}

TEST_F(sending_to_a_plugin, its_tally_and_texts_count_as_a_receivers) {
    const auto peer = join({newest_versions, R"(<zem_tally on_preview="true"/>)"});
    plugin->set_tally(true, false);
    peer->skip_past(R"(<zem_tally_echo on_program="true" on_preview="true"/>)");
    plugin->send_to_senders("<qrx_hidden/>", 1);
    plugin->send_to_senders("<shown/>", 2);
    EXPECT_EQ(capture(0).timecode, 2);
}

TEST_F(sending_to_a_plugin, a_frame_completes_only_when_it_lets_go) {
    plugin->want_streams(false, true, false);
    const test_frame frame(32, 16);
    plugin->hold_frames(true);
    ZEMlib_send_send_video_async_v2(sender, &frame);
    ASSERT_TRUE(eventually([&] { return seen().videos.size() == 1; }));
    auto released = std::async(std::launch::async, ZEMlib_send_send_video_async_v2, sender, nullptr);
    EXPECT_EQ(released.wait_for(100ms), std::future_status::timeout);
    plugin->hold_frames(false);
    released.get();

    // This one it lets go of only as it is destroyed.
    plugin->hold_frames(true);
    ZEMlib_send_send_video_async_v2(sender, &frame);
    destroy();
    EXPECT_TRUE(plugin->senders().empty());
}

class embedded_sender : public testing::Test, protected ZEM_send_async_completion {
protected:
    void SetUp() override { create({.name = "a:camera"}); }
    void TearDown() override { device.reset(); }

    void create(const device_send_settings& settings) {
        device.reset();
        device.emplace(
            settings, [this](const timed_text&) { ++handled; },
            [this](uintptr_t entry, uintptr_t key) { on_kept(entry, key); });
    }

    void introduce(scripted_peer& peer, const std::vector<const char*>& elements) {
        const int before = handled;
        for (const char* element : elements) peer.say(element);
        peer.say("<handled/>");
        ASSERT_TRUE(eventually([&] { return handled > before; }));
    }

    void completed() override { ++completions; }
    bool completions_become(int count) {
        return eventually([&] { return completions == count; });
    }

    std::atomic<int> handled{0}, completions{0};
    std::function<void(uintptr_t, uintptr_t)> on_kept;
    const test_frame pixels{1280, 16};
    video_frame_desc picture{
        .width = 1280, .height = 16, .rate_n = 50, .rate_d = 1, .data = pixels.data, .stride = 2560};
    std::optional<device_send> device;
};

TEST_F(embedded_sender, tells_its_port_and_names_and_can_be_renamed) {
    std::string instance, source;
    EXPECT_EQ(device->local_port(), 5961);
    for (const char* refused : {static_cast<const char*>(nullptr), "", "a camera"})
        EXPECT_FALSE(device->set_source_name(refused));
    EXPECT_TRUE(device->set_source_name("other"));
    device->get_names(instance, source);
    EXPECT_THAT(instance, testing::EndsWith(" (other)"));
    EXPECT_EQ(source, "other");
}

TEST_F(embedded_sender, sends_a_text_to_one_address) {
    scripted_peer other, chosen;
    other.skip_past(no_failover);
    chosen.skip_past(no_failover);
    device->send_text_to("<private/>", 1, chosen.socket().local_endpoint());
    device->send_metadata("<public/>", 2);
    EXPECT_EQ(chosen.next_text(), "<private/>");
    EXPECT_EQ(other.next_text(), "<public/>");
}

TEST_F(embedded_sender, an_override_decides_the_form_whoever_is_connected) {
    scripted_peer newest, oldest;
    introduce(newest, {unpaced_versions, all_streams});
    device->set_video_protocol_override(protocol_override::legacy);
    device->send_video(picture, nullptr, nullptr);
    EXPECT_EQ(newest.next_video().version, 1);

    device->set_video_protocol_override(protocol_override::newest);
    EXPECT_EQ(device->get_video_protocol_override(), protocol_override::newest);
    introduce(oldest, {all_streams});
    device->send_video(picture, nullptr, nullptr);
    EXPECT_EQ(newest.next_video().version, 3);
    device.reset();
    oldest.read_to_end();
    EXPECT_TRUE(oldest.videos.empty());
}

TEST_F(embedded_sender, a_raw_picture_is_coded_whole_and_only_on_demand) {
    create({.name = "on demand", .on_demand = 1});
    picture.field_mode = field_kind::interleaved;
    EXPECT_FALSE(device->send_video_frame(picture, {}, this));
    EXPECT_EQ(completions, 1);

    scripted_peer peer;
    introduce(peer, {unpaced_versions, all_streams});
    std::promise<uintptr_t> kept;
    on_kept = [&](uintptr_t entry, uintptr_t) { kept.set_value(entry); };
    EXPECT_TRUE(device->send_video_frame(picture, {.keep_frames = true, .listener_key = 1}, this));
    const seen_video video = peer.next_video();
    EXPECT_EQ(int32_t{video.header.field_mode}, 3);
    ASSERT_TRUE(completions_become(2));

    listener_frame full, preview;
    const uintptr_t entry = kept.get_future().get();
    EXPECT_FALSE(device->get_listener_frames(entry, nullptr, nullptr));
    ASSERT_TRUE(device->get_listener_frames(entry, &full, &preview));
    EXPECT_EQ(joined({full.data}), video.payload);
    EXPECT_EQ(full.fourcc, make_fourcc("KVX2"));
    EXPECT_TRUE(preview.data.empty());
    device->release_listener_frames(entry);
    EXPECT_FALSE(device->get_listener_frames(entry, &full, &preview));
}

TEST_F(embedded_sender, a_raw_picture_is_dropped_behind_five_others) {
    // The listener runs on a coder's thread, and so can hold it up.
    std::promise<void> held, go_on;
    on_kept = [&](uintptr_t, uintptr_t) {
        held.set_value();
        go_on.get_future().wait();
    };
    device->send_video_frame(picture, {.force = {false, true}, .keep_frames = true, .listener_key = 1}, this);
    held.get_future().wait();
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(device->send_video_frame(picture, {.force = {false, true}}, this), i <= 5);
    EXPECT_EQ(completions, 1);
    go_on.set_value();
    device.reset();
    EXPECT_EQ(completions, 7);
}

TEST_F(embedded_sender, foretells_the_settings_of_both_streams) {
    const auto [preview, full] = device->get_codec_settings({.width = 3840, .height = 2160, .rate_n = 30, .rate_d = 1});
    EXPECT_THAT((std::array{preview.width, preview.height, preview.bits_per_second}),
                ElementsAre(640, 360, 31'250'000));
    EXPECT_THAT((std::array{preview.fourcc, full.fourcc}), ElementsAre(make_fourcc("KVX2"), make_fourcc("KVX0")));
    EXPECT_EQ(device->get_codec_settings({.width = 16, .height = 16})[full_stream].fourcc, 0U);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
