// A sender's instance in the plug-ins: it lends them frames, and hears their tally, their wishes and their texts.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string_view>

#include "send/connection_list.h"
#include "send/derived_pictures.h"
#include "send/send_thread.h"
#include "zem/plugin.h"

namespace Vellumcore::ZEM {

class plugin_link final : private send_data_callbacks_type {
public:
    plugin_link(connection_list& connections, user_metadata_handler on_user_metadata);
    plugin_link(const plugin_link&) = delete;
    plugin_link& operator=(const plugin_link&) = delete;
    ~plugin_link();

    // False when no plug-in takes the sender. The sends below then do nothing.
    bool create(const device_send_settings& settings);

    // The picture is not copied: its pixels and `frame` are held until the plug-ins have done with it.
    void send_video(stream_index stream, const derived_picture& picture, std::string_view metadata,
                    const std::shared_ptr<const void>& frame);
    void send_audio(const audio_frame_desc& audio, std::string_view metadata);
    void send_metadata(std::string_view text, int64_t timecode);

private:
    void on_metadata(const plugin_metadata_frame* frame) override;
    void on_tally(bool on_program, bool on_preview) override;
    void on_streams_wanted(bool preview_video, bool full_video, bool audio) override;

    connection_list& connections_;
    const user_metadata_handler on_user_metadata_;
    std::array<std::atomic<bool>, stream_count> wants_video_{};
    std::atomic<bool> wants_audio_{false};
    send_inst_interface* instance_ = nullptr;
};

}  // namespace Vellumcore::ZEM
