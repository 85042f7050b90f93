// A sender behind the C interface, and the frames that tests give it.
#pragma once

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "send/scripted_peer.h"
#include "support/bytes.h"
#include "support/waiting.h"
#include "zem/zem.h"

namespace Vellumcore::ZEM::test {

constexpr const char* newest_versions = R"(<zem_version text="1" video="3" audio="2" chunk="1"/>)";
// Without pieces nothing is paced, so a test may send as fast as it reads.
constexpr const char* unpaced_versions = R"(<zem_version text="1" video="3" audio="2" chunk="0"/>)";
constexpr const char* all_streams = R"(<zem_enabled_streams video="true" audio="true" text="true"/>)";
constexpr const char* low_quality = R"(<zem_video quality="low"/>)";
constexpr const char* no_failover = R"(<zem_failover name="" ip=""/>)";

// A frame record with pixels of its own, which start as noise. There is not a byte to spare behind them.
struct test_frame : ZEMlib_video_frame_v2 {
    test_frame(int32_t columns, int32_t rows, uint32_t format = ZEMlib_fourcc_UYVY)
        : ZEMlib_video_frame_v2{columns, rows,    format, 60,      1, 1.5F, ZEMlib_frame_format_progressive,
                                0,       nullptr, 0,      nullptr, 0} {
        const bool is_rgb = format != ZEMlib_fourcc_UYVY && format != ZEMlib_fourcc_UYVA;
        row_bytes = columns * (is_rgb ? 4 : 2);
        pixels = random_bytes((row_bytes + (format == ZEMlib_fourcc_UYVA ? columns : 0)) * rows);
        data = pixels.data();
    }
    test_frame(const test_frame&) = delete;

    byte_string pixels;
};

struct test_audio : ZEMlib_audio_frame_v2 {
    test_audio(int32_t channel_count, std::vector<float> all) : ZEMlib_audio_frame_v2{}, planes(std::move(all)) {
        sample_rate = 48000;
        channels = channel_count;
        samples = static_cast<int32_t>(planes.size()) / channels;
        data = planes.data();
        channel_bytes = samples * 4;
    }
    test_audio(const test_audio&) = delete;

    std::vector<float> planes;
};

class sending : public testing::Test {
protected:
    ~sending() override { destroy(); }

    void create(const ZEMlib_send_settings& settings) {
        destroy();
        sender = ZEMlib_send_create(&settings);
        ASSERT_NE(sender, nullptr);
    }

    void SetUp() override { create({"camera", nullptr, false, false}); }
    void destroy() { ZEMlib_send_destroy(std::exchange(sender, nullptr)); }

    // A peer that has heard a plain greeting, and whose elements the sender has applied.
    std::unique_ptr<scripted_peer> join(const std::vector<const char*>& elements = {unpaced_versions, all_streams},
                                        const peer_options& options = {}) {
        auto peer = std::make_unique<scripted_peer>(options);
        peer->skip_past(no_failover);
        for (const char* element : elements) peer->say(element);
        await_handling(*peer);
        return peer;
    }

    void await_handling(scripted_peer& peer) {
        peer.say("<handled/>");
        EXPECT_EQ(capture().text, "<handled/>");
    }

    // Reads all that the sender has queued for the peer so far, unless it is paced.
    void drain(scripted_peer& peer) {
        send_text("<zem_drained/>");
        peer.skip_past("<zem_drained/>");
    }

    seen_text capture(uint32_t timeout_ms = patience_ms) {
        ZEMlib_metadata_frame frame;
        if (ZEMlib_send_capture(sender, &frame, timeout_ms) != ZEMlib_frame_type_metadata) return {};
        seen_text text{frame.data, frame.timecode};
        EXPECT_EQ(static_cast<size_t>(frame.length), text.text.size());
        ZEMlib_send_free_metadata(sender, &frame);
        return text;
    }

    void send_text(std::string text, int64_t timecode = 0,
                   decltype(&ZEMlib_send_send_metadata) call = ZEMlib_send_send_metadata) {
        const ZEMlib_metadata_frame frame{0, timecode, text.data()};
        call(sender, &frame);
    }

    bool connections_become(int count) {
        return eventually([&] { return ZEMlib_send_get_no_connections(sender, 0) == count; });
    }

    ZEMlib_send_handle sender = nullptr;
};

}  // namespace Vellumcore::ZEM::test
