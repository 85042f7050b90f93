// What one receiver has told the sender: its protocol versions, the streams and the quality it wants, and its tally.
#pragma once

#include <chrono>
#include <cstdint>

#include "send/frame_desc.h"
#include "send/send_clock.h"
#include "send/tally.h"
#include "wire/headers.h"
#include "wire/xml.h"

namespace Vellumcore::ZEM {

// The video version of the oldest receivers. While one of them is connected, pictures are made in its form for all.
inline constexpr uint16_t legacy_video_version = 1;

class receiver_state {
public:
    struct protocol_version {
        uint16_t number;
        bool known = false;
    };

    // A receiver picks its port so that the remainder tells how long its video pauses after a change of quality.
    explicit receiver_state(uint16_t peer_port) : quality_hold_(peer_port % 3) {}

    // Applies one element. False when it is none of the protocol's, and so is meant for the application.
    bool on_metadata(const xml_node& element, steady_time now);

    bool is_on_hold(steady_time now) const { return quality_wait_ && now - quality_change_ <= quality_hold_; }

    // Whether the receiver has had no picture since it asked for video or for another quality. It is offered the latest
    // one, so that a source which sends rarely still shows.
    bool is_waiting() const { return waiting_; }
    void on_latest_picture_offered() { waiting_ = waiting_ && quality_wait_; }
    void on_picture_taken() { waiting_ = quality_wait_ = false; }

    protocol_version video_version{zem_send::video_version};
    protocol_version audio_version{zem_send::audio_version};
    protocol_version chunk_version{0};
    bool video_enabled = false;
    bool audio_enabled = false;
    bool text_enabled = true;
    stream_index quality = full_stream;
    int64_t quality_timestamp = 0;
    tally_state tally;

private:
    void apply_versions(const xml_node& element);
    void assume_legacy_versions();
    void apply_quality(const xml_node& element, steady_time now);
    void apply_streams(const xml_node& element, steady_time now);
    void restart_video(steady_time now);

    std::chrono::seconds quality_hold_;
    steady_time quality_change_;
    bool quality_wait_ = false;
    bool waiting_ = false;
};

}  // namespace Vellumcore::ZEM
