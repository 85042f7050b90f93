// The sender's face for a host that embeds it: operations that go beyond the C interface.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/address.h"
#include "send/frame_desc.h"
#include "send/stream_settings.h"
#include "zem/plugin.h"

namespace Vellumcore::ZEM {

// Which receivers the form of the pictures is chosen for. With `none`, it is the oldest that is connected.
enum class protocol_override : uint32_t { none = 0, newest = 1, legacy = 2 };

struct raw_frame_options {
    std::array<bool, stream_count> force{};  // Codes a stream even if nobody wants it.
    // With both of these set, the coded picture is kept and announced to the frames listener.
    bool keep_frames = false;
    uintptr_t listener_key = 0;
};

// One stream of a kept picture. The bytes last until the entry is released.
struct listener_frame {
    uint32_t fourcc = 0;
    int64_t timecode = 0;
    int32_t width = 0;
    int32_t height = 0;
    float aspect = 0;
    int32_t rate_n = 0;
    int32_t rate_d = 0;
    field_kind field_mode = field_kind::progressive;
    std::span<const uint8_t> data;
};

namespace zem_send {

class i_zem_send {
public:
    virtual ~i_zem_send() = default;

    virtual int local_port() const = 0;

    // The name that finders show, and the source's own part of it.
    virtual void get_names(std::string& instance_name, std::string& source_name) const = 0;
    // False for a name that is null, empty or the present one.
    virtual bool set_source_name(const char* name) = 0;

    // Whether pictures may depend on earlier ones.
    virtual bool wants_side_data() const = 0;

    virtual protocol_override get_video_protocol_override() const = 0;
    virtual void set_video_protocol_override(protocol_override value) = 0;

    // Queues one picture as it is, without pacing it or splitting it into fields, for the streams that someone wants.
    // False when nobody does, or when the coders are too far behind. The completion, if any, is called either way.
    virtual bool send_video_frame(const video_frame_desc& picture, const raw_frame_options& options,
                                  ZEM_send_async_completion* completion) = 0;

    // Fills the outputs that are not null and whose stream was coded. False for an unknown entry, or with no output.
    virtual bool get_listener_frames(uintptr_t entry, listener_frame* full, listener_frame* preview) const = 0;
    virtual void release_listener_frames(uintptr_t entry) = 0;

    // Sends a text to the one receiver at that address.
    virtual void send_text_to(const char* text, int64_t timecode, const platform::ipv4_endpoint& peer) = 0;

    // How frames of this size, rate and layout would be coded, by stream. All zero where they could not be.
    virtual std::array<stream_settings, stream_count> get_codec_settings(const video_frame_desc& frame) const = 0;
};

}  // namespace zem_send
}  // namespace Vellumcore::ZEM
