// The sender proper: one published source, behind a send handle or a routing handle.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/advertisement.h"
#include "platform/name_reservation.h"
#include "send/async_completion.h"
#include "send/connection_list.h"
#include "send/i_zem_send.h"
#include "send/listener_list.h"
#include "send/pacer.h"
#include "send/plugin_link.h"
#include "send/send_clock.h"
#include "send/stream_server.h"
#include "send/video_pipeline.h"
#include "zem/zem.h"

namespace Vellumcore::ZEM {

// Any thread may call it, and several at once.
class device_send final : public zem_send::i_zem_send {
public:
    // Throws when another sender of this machine has the name, or is published under the same name (which holds only
    // the start of a long one), or when no port, thread or memory can be had.
    device_send(const device_send_settings& settings, const user_metadata_handler& on_user_metadata,
                frames_listener listener = {});
    ~device_send() override;

    // Paces the picture and gives it its timestamp and timecode. An odd last column is left out, and so is a whole
    // frame's odd last row. Without a completion it returns when the picture has been coded.
    void send_video(video_frame_desc picture, const char* metadata, pending_completion completion);
    void send_audio(audio_frame_desc audio, const char* metadata);
    void send_metadata(const char* text, int64_t timecode);

    // Adds a text that every receiver gets, now or when it connects.
    void set_connection_metadata(const char* text, int64_t timecode);
    void clear_connection_metadata() { connections_.clear_connection_metadata(); }

    // Both refuse a source that no element can hold. A null route ends the routing.
    bool set_failover(const ZEMlib_source& source);
    bool set_route(const ZEMlib_source* target);

    int connection_count(uint32_t timeout_ms) { return connections_.connection_count(timeout_ms); }
    merged_tally::reading wait_for_tally(uint32_t timeout_ms) { return connections_.wait_for_tally(timeout_ms); }

    int local_port() const override { return server_.local_port(); }
    void get_names(std::string& instance_name, std::string& source_name) const override;
    bool set_source_name(const char* name) override;
    bool wants_side_data() const override { return false; }
    protocol_override get_video_protocol_override() const override { return connections_.get_override(); }
    void set_video_protocol_override(protocol_override value) override { connections_.set_override(value); }
    bool send_video_frame(const video_frame_desc& picture, const raw_frame_options& options,
                          ZEM_send_async_completion* completion) override;
    bool get_listener_frames(uintptr_t entry, listener_frame* full, listener_frame* preview) const override;
    void release_listener_frames(uintptr_t entry) override { listeners_.release(entry); }
    void send_text_to(const char* text, int64_t timecode, const platform::ipv4_endpoint& peer) override;
    std::array<stream_settings, stream_count> get_codec_settings(const video_frame_desc& frame) const override;

private:
    std::string source_name() const { return advertisement_->get_name(); }
    void stamp(video_frame_desc& picture);
    int64_t text_timecode(int64_t timecode) const;
    bool are_coders_behind() const;

    // Each of these uses only those above it, so destruction stops the coders first, then the plug-ins, then the
    // server, and gives up the names last.
    const bool on_demand_;
    const std::unique_ptr<platform::name_reservation> name_reservation_;
    const std::unique_ptr<platform::name_reservation> published_name_reservation_;
    send_clock clock_;
    pacer video_pacer_;
    pacer audio_pacer_;
    std::optional<mdns> advertisement_;  // Made once the port is known, and before the first connection.
    connection_list connections_;
    stream_server server_;
    plugin_link plugins_;
    listener_list listeners_;
    video_pipeline video_;
};

}  // namespace Vellumcore::ZEM
