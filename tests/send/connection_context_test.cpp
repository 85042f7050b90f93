// One receiver's state and what is admitted for it, without a socket and on a clock that the test moves.

#include "send/connection_context.h"

#include <gmock/gmock.h>

#include "core/limits.h"
#include "send/control_texts.h"
#include "support/bytes.h"
#include "support/wire_bytes.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

const steady_time start = steady_time() + 1h;

std::shared_ptr<msg> picture_msg(stream_index stream, int32_t per_second = 60, bool legacy = false) {
    return make_video_msg({.rate_n = per_second, .rate_d = 1}, {stream, 0, legacy}, "", buffer::make(10));
}

struct receiver : connection_context {
    using connection_context::connection_context;

    bool says(std::string_view text, steady_time now = start) {
        const auto document = std::make_unique<xml_document>();
        return try_parse_xml(text, *document) && on_metadata(*document->first_node(), now);
    }

    void wants_everything() {
        says(version_text());
        says(R"(<zem_enabled_streams video="true" audio="true"/>)");
    }

    const coded_picture picture{picture_msg(preview_stream), picture_msg(full_stream)};
};

TEST(receiver_state, versions_not_announced_first_are_the_oldest) {
    const auto versions = [](const receiver& r) {
        const receiver_state state = r.state();
        return std::vector<int>{state.video_version.number, state.audio_version.number, state.chunk_version.number};
    };
    receiver silent(0), partial(0), misspelt(0);
    EXPECT_THAT(versions(silent), ElementsAre(3, 2, 0));

    EXPECT_TRUE(partial.says(R"(<zem_version video="2x"/>)"));
    EXPECT_THAT(versions(partial), ElementsAre(2, 2, 0));
    partial.says("<zem_tally/>");
    EXPECT_THAT(versions(partial), ElementsAre(2, 1, 0));

    EXPECT_FALSE(misspelt.says(R"(<ZEM_version video="3" audio="2" chunk="1"/>)"));
    EXPECT_THAT(versions(misspelt), ElementsAre(1, 1, 0));
    EXPECT_FALSE(misspelt.is_smoothing());
    misspelt.says(version_text());
    EXPECT_THAT(versions(misspelt), ElementsAre(3, 2, 1));
    EXPECT_TRUE(misspelt.is_smoothing());
}

TEST(receiver_state, values_ignore_case_and_absent_ones_change_nothing) {
    receiver r(0);
    r.says(R"(<zem_tally on_program="TRUE" on_preview="1"/>)");
    EXPECT_EQ(r.state().tally, (tally_state{true, true}));
    r.says(R"(<zem_tally on_preview="yes"/>)");
    EXPECT_EQ(r.state().tally, (tally_state{true, false}));

    r.says(R"(<zem_video quality="LoW" quality_timestamp="-5000000000 ticks"/>)");
    r.says(R"(<zem_video quality="medium"/>)");
    EXPECT_EQ(r.state().quality, preview_stream);
    EXPECT_EQ(r.state().quality_timestamp, -5'000'000'000);
}

TEST(admission, video_is_held_by_the_port_after_it_is_turned_on_or_changes_quality) {
    for (const auto& [port, hold] : {std::pair{5962, 1000ms}, std::pair{5963, 2000ms}}) {
        receiver r(port);
        r.wants_everything();
        EXPECT_EQ(r.queue_latest_picture(r.picture, start + hold).outcome, admission::unwanted);
        EXPECT_TRUE(r.state().is_waiting());
        EXPECT_EQ(r.queue_latest_picture(r.picture, start + hold + 1ms).outcome, admission::send);
        EXPECT_EQ(r.queue_latest_picture(r.picture, start + hold + 2ms).outcome, admission::unwanted);

        r.says(R"(<zem_video quality="high"/>)", start + 10s);
        EXPECT_EQ(r.queue_frame(r.picture, start + 10s).outcome, admission::send);
        r.says(R"(<zem_video quality="low"/>)", start + 10s);
        EXPECT_EQ(r.queue_frame(r.picture, start + 10s + hold).outcome, admission::unwanted);
        EXPECT_EQ(r.queue_frame(r.picture, start + 10s + hold + 1ms).outcome, admission::send);
        EXPECT_FALSE(r.state().is_waiting());
    }
    receiver at_once(5964);
    at_once.wants_everything();
    EXPECT_EQ(at_once.queue_frame(at_once.picture, start).outcome, admission::send);
}

TEST(admission, streams_that_are_off_let_only_protocol_texts_through) {
    receiver r(0);
    const float sample = 1;
    const auto audio = make_audio_msg({.channels = 1, .sample_rate = 48000, .data = &sample, .samples = 1}, "");
    EXPECT_EQ(r.queue_frame(r.picture, start).outcome, admission::unwanted);
    EXPECT_EQ(r.queue_frame(audio).outcome, admission::unwanted);
    EXPECT_EQ(r.queue_frame(make_text("<note/>", 0)).outcome, admission::send);

    r.says(R"(<zem_enabled_streams text="false"/>)");
    EXPECT_EQ(r.queue_frame(make_text("<ZEM_product/>", 0)).outcome, admission::unwanted);
    EXPECT_EQ(r.queue_frame(make_text("<zem_product/>", 0)).outcome, admission::send);
    EXPECT_EQ(r.queue_frame(make_protocol_text("<note/>")).outcome, admission::send);

    r.on_closing();
    EXPECT_EQ(r.queue_frame(make_protocol_text("<note/>")).outcome, admission::unwanted);
    EXPECT_FALSE(r.queue_msg(make_protocol_text("<note/>")));
    EXPECT_TRUE(r.queue_msg(make_goodbye_msg()));
}

TEST(admission, a_stream_turned_off_loses_what_still_waits_for_it) {
    receiver r(5964);
    r.wants_everything();
    const float sample = 1;
    const auto audio = make_audio_msg({.channels = 1, .sample_rate = 48000, .data = &sample, .samples = 1}, "");
    const auto offer_all = [&] {
        EXPECT_EQ(r.queue_frame(r.picture, start).outcome, admission::send);
        EXPECT_EQ(r.queue_frame(audio).outcome, admission::send);
        EXPECT_EQ(r.queue_frame(make_protocol_text("<zem_note/>")).outcome, admission::send);
    };
    const auto waiting = [&] {
        std::vector<size_t> channels;
        for (const size_t channel : {zem_send::type_video, zem_send::type_audio, zem_send::type_text}) {
            while (r.next_msg(channel)) channels.push_back(channel);
        }
        return channels;
    };

    // Only a stream that the element names, and turns off, is emptied; an element without it keeps the texts.
    offer_all();
    r.says(R"(<zem_enabled_streams audio="false"/>)");
    EXPECT_THAT(waiting(), ElementsAre(zem_send::type_video, zem_send::type_text));
    r.says(R"(<zem_enabled_streams audio="true"/>)");
    offer_all();
    r.says(R"(<zem_enabled_streams video="false" audio="1" text="TRUE"/>)");
    EXPECT_THAT(waiting(), ElementsAre(zem_send::type_audio, zem_send::type_text));

    r.says(R"(<zem_enabled_streams video="true" text="false"/>)");
    offer_all();
    r.says(R"(<zem_tally on_program="true"/>)");
    r.says(R"(<zem_enabled_streams audio="true"/>)");
    EXPECT_EQ(r.queue_frame(make_protocol_text("<zem_note/>")).outcome, admission::send);
    r.says(R"(<zem_enabled_streams text="0"/>)");
    EXPECT_THAT(waiting(), ElementsAre(zem_send::type_video, zem_send::type_audio));

    r.on_closing();
    r.clear_queues();
    EXPECT_TRUE(r.queue_msg(make_goodbye_msg()));
    r.says(R"(<zem_enabled_streams text="false"/>)");
    EXPECT_THAT(waiting(), ElementsAre(zem_send::type_text));
}

TEST(admission, smoothing_drops_more_as_more_is_in_flight) {
    const auto dropped_of_16 = [](int32_t messages) {
        video_admission smoothing;
        std::vector<int> dropped;
        for (int picture = 1; picture <= 16; ++picture) {
            if (smoothing.admit({messages}).outcome == admission::drop) dropped.push_back(picture);
        }
        return dropped;
    };
    EXPECT_THAT(dropped_of_16(1), ElementsAre());
    EXPECT_THAT(dropped_of_16(2), ElementsAre(10, 13, 16));
    EXPECT_THAT(dropped_of_16(3), ElementsAre(6, 8, 10, 12, 14, 16));

    video_admission smoothing;
    EXPECT_EQ(smoothing.admit({20}), (admission{admission::drop, 0}));
    EXPECT_EQ(smoothing.admit({20}), (admission{admission::drop, 1}));
    EXPECT_EQ(smoothing.admit({0}), (admission{admission::send, 2}));
    EXPECT_EQ(smoothing.admit({0}), (admission{admission::send, 0}));
}

TEST(admission, a_receiver_is_cut_off_at_three_tenths_of_a_second) {
    EXPECT_EQ(video_admission().admit({1, 2'999'999}).outcome, admission::send);
    EXPECT_EQ(video_admission().admit({1, 3'000'000}).outcome, admission::disconnect);

    receiver r(0);
    r.wants_everything();
    const auto tenth = picture_msg(full_stream, 10);
    for (int i = 0; i < 3; ++i) r.on_send_begin(*tenth);
    EXPECT_EQ(r.queue_frame(r.picture, start).outcome, admission::disconnect);
    r.on_send_end(*tenth);
    EXPECT_EQ(r.queue_frame(r.picture, start).outcome, admission::send);
}

TEST(admission, unread_texts_are_bounded_however_small) {
    receiver r(0);
    const auto echo = make_protocol_text(tally_echo_text({}));
    int unread = 0;
    for (; unread < 1'000'000 && r.queue_frame(echo).outcome == admission::send; ++unread) {
        r.on_send_begin(*r.next_msg(zem_send::type_text));
    }
    EXPECT_THAT(unread, testing::AllOf(testing::Gt(10'000), testing::Lt(100'000)));
    EXPECT_EQ(r.queue_frame(echo).outcome, admission::disconnect);
}

std::vector<timed_text> texts_from(const std::vector<byte_string>& blocks) {
    receiver_input input;
    for (const byte_string& block : blocks) EXPECT_TRUE(input.feed(block));
    return input.take_texts();
}

TEST(receiver_input, the_first_byte_decides_the_framing_for_good) {
    const auto plain = [](std::string_view text) { return joined({bytes_of(text)}); };
    EXPECT_THAT(texts_from({plain("<a/>\r\n"), plain(" <b"), joined({bytes_of("/>"), byte_string(1)}), plain("<c")}),
                ElementsAre(timed_text{"<a/>"}, timed_text{" <b/>"}));

    // The second message begins with the byte '<', as its version.
    const auto framed = [](uint16_t version, uint16_t type, std::string_view text) {
        return wire_frame(version, type, record_bytes(int64_t{7}), bytes_of(text));
    };
    EXPECT_THAT(texts_from({framed(2, 2, "<a/>"), framed('<', 2, "<b/>\n"), framed(3, 2, "<c/>"), framed(1, 9, "<d/>"),
                            joined({make_text_frame("<e/>", 8)->bytes()})}),
                ElementsAre(timed_text{"<a/>", 7}, timed_text{"<e/>", 8}));
}

TEST(receiver_input, refuses_a_text_past_the_limit) {
    receiver_input plain, framed;
    EXPECT_TRUE(plain.feed(byte_string(limits::text_bytes, '<')));
    EXPECT_FALSE(plain.feed(bytes_of("x\n")));
    EXPECT_TRUE(plain.take_texts().empty());
    EXPECT_FALSE(framed.feed(record_bytes(zem_send::msg_header{1, zem_send::type_text, 8, limits::text_bytes + 2})));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
