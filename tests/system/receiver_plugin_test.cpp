// A receiver whose source a plug-in provides.

#include <gmock/gmock.h>

#include <set>

#include "support/application.h"
#include "support/installed_plugin.h"
#include "support/test_card.h"

namespace Vellumcore::ZEM::test {
namespace {

// Puts a plug-in in the place of the network: the fixture lists a source in it, the receiver opens
// its requests there, and the tests push frames in through the plug-in and take them out through
// the public calls. Texts go the other way, from the receiver to the plug-in's record of its
// requests. Each test starts with both requests open, since the setup waits for them.
class plugin_receiver : public testing::Test {
protected:
    // The receiver comes first, and waits until the source is listed.
    void SetUp() override {
        // The listed name differs from the wanted one in case only, and must still match. The
        // listed address replaces the receiver's old one, as the first test checks.
        plugin->set_sources({{"STUDIO (Camera)", "test://camera"}});
        ASSERT_TRUE(eventually([&] { return plugin->receivers().size() == 2; }));
    }

    // The plug-in is declared before the receiver because members are destroyed in reverse order:
    // the receiver goes first, while its plug-in is still there.
    installed_plugin plugin;
    app_receiver receiver{{.name = "studio (camera)", .address = "old://127.0.0.1:1"}};
};

TEST_F(plugin_receiver, announces_its_streams_and_tally_and_ends_its_requests) {
    const ZEMlib_tally tally{false, true};
    ZEMlib_recv_set_tally(receiver, &tally);
    plugin->set_connected(true);
    // Two requests are open, yet they serve one source and count as one connection.
    EXPECT_EQ(ZEMlib_recv_get_no_connections(receiver), 1);

    EXPECT_TRUE(eventually([&] {
        // A set makes the order of the two requests irrelevant. A request without texts adds an
        // empty string, so the comparison holds only once both have spoken.
        std::set<std::string> last_texts;
        for (const auto& open : plugin->receivers()) last_texts.insert(open.texts.empty() ? "" : open.texts.back().xml);
        return last_texts == std::set<std::string>{R"(<zem_tally on_program="false" on_preview="true"/>)",
                                                   R"(<zem_video quality="high"/>)"};
    }));
    EXPECT_THAT(plugin->receivers()[0].from, testing::FieldsAre("STUDIO (Camera)", "test://camera"));

    receiver.destroy();
    // There is no waiting here: the requests must have ended by the time destroy returns.
    EXPECT_THAT(plugin->receivers(), testing::IsEmpty());
}

TEST_F(plugin_receiver, takes_its_frames_unless_they_failed_or_make_no_sense) {
    const float samples[] = {0.25F, -0.5F};
    // The failed round goes first, with timecode 1. If any of its frames got through, the captures
    // below would meet it before the good ones with timecode 2.
    for (const bool failed : {true, false}) {
        const int64_t timecode = failed ? 1 : 2;
        for (const int field : {0, 1}) {
            const test_card card{20, 12, ZEMlib_fourcc_UYVA, ZEMlib_frame_format_field_0 + field};
            // Each field carries 6 lines, half of the card's 12, so that two deliveries make one
            // picture.
            const recv_video_info info{
                .width = 20, .height = 6, .has_alpha = true, .frame_format = 1 + field, .timecode = timecode};
            // In the failed round only the second field is marked, so the picture has to be given
            // up after a good first half.
            EXPECT_TRUE(plugin->deliver_video(0, info, card.pixels().data(), failed && field == 1));
        }
        EXPECT_TRUE(plugin->deliver_audio(0, {.samples = 1, .channels = 2, .timecode = timecode}, samples, failed));
        EXPECT_TRUE(plugin->deliver_metadata(0, "<a/>", timecode, failed));
    }
    EXPECT_FALSE(plugin->deliver_video(0, {.width = -1, .height = -1}, nullptr));
    // INT32_MAX samples in 2 channels make 4294967294 values, more than a signed 32-bit count can
    // hold.
    EXPECT_FALSE(plugin->deliver_audio(0, {.samples = INT32_MAX, .channels = 2}, nullptr));

    // A wait of 0 is enough, because the deliveries above have already returned.
    const captured_video video = receiver.video(0);
    ASSERT_EQ(video.timecode, 2);
    EXPECT_LE((test_card{20, 12, ZEMlib_fourcc_BGRA}.distance_to(video.data)), card_tolerance);
    const captured_audio audio = receiver.audio(0);
    ASSERT_EQ(audio.timecode, 2);
    // With one sample in each channel, element 1 is the second channel's sample.
    EXPECT_EQ(audio.data[1], -0.5F);
    EXPECT_EQ(receiver.text(0).timecode, 2);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
