// A receiver's two connections, and what it says on each.
#include "recv/recv_local.h"

#include "core/c_interface.h"
#include "core/random.h"

namespace Vellumcore::ZEM::Receive {
namespace {

constexpr uint32_t video_port_class = 0;

video_delivery delivery_for(const ZEMlib_recv_settings& settings) {
    return {settings.colour_format, !is_set(settings.keep_interlaced)};
}

source_target source_of(const ZEMlib_recv_settings& settings) {
    return {std::string(text_or_empty(settings.source.name)), std::string(text_or_empty(settings.source.address))};
}

}  // namespace

zem_recv_local::zem_recv_local(const ZEMlib_recv_settings& settings)
    : bandwidth_(settings.bandwidth),
      audio_callbacks_(queues_, delivery_for(settings), [this](bool up) { on_audio_connection_changed(up); }),
      video_callbacks_(queues_, delivery_for(settings), [this](bool up) { on_video_connection_changed(up); }),
      audio_connection_({source_of(settings), &audio_callbacks_, random_below(2)}, service_->resolver()),
      video_connection_({source_of(settings), &video_callbacks_, video_port_class}, service_->resolver()) {}

// The callbacks use the connections until they have stopped.
zem_recv_local::~zem_recv_local() {
    video_connection_.stop();
    audio_connection_.stop();
}

void zem_recv_local::start() {
    audio_connection_.start();
    if (bandwidth_ != ZEMlib_bandwidth_audio_only && bandwidth_ != ZEMlib_bandwidth_metadata_only) {
        video_connection_.start();
    }
}

bool zem_recv_local::send_metadata(const char* text, int64_t timecode) {
    return is_reserved(text) || audio_connection_.send_metadata(text, timecode);
}

void zem_recv_local::set_tally(bool on_program, bool on_preview) {
    const std::lock_guard lock(metadata_mutex_);
    stored_tally_ = tally_text(on_program, on_preview);
    audio_connection_.send_metadata(stored_tally_.c_str(), 0);
}

void zem_recv_local::add_connection_metadata(const char* text, int64_t timecode) {
    if (is_reserved(text)) return;
    const std::lock_guard lock(metadata_mutex_);
    connection_metadata_.push_back({text, timecode});
    audio_connection_.send_metadata(text, timecode);
}

void zem_recv_local::clear_connection_metadata() {
    const std::lock_guard lock(metadata_mutex_);
    connection_metadata_.clear();
}

void zem_recv_local::on_audio_connection_changed(bool connected) {
    if (connected) {
        const bool wants_audio = bandwidth_ != ZEMlib_bandwidth_metadata_only;
        audio_connection_.send_metadata(enabled_streams_text(false, wants_audio, true).c_str(), 0);
        const std::lock_guard lock(metadata_mutex_);
        if (!stored_tally_.empty()) audio_connection_.send_metadata(stored_tally_.c_str(), 0);
        for (const stored_text& stored : connection_metadata_) {
            audio_connection_.send_metadata(stored.text.c_str(), stored.timecode);
        }
    }
    connected_ = connected;
}

void zem_recv_local::on_video_connection_changed(bool connected) {
    if (connected) {
        video_connection_.send_metadata(enabled_streams_text(true, false, false).c_str(), 0);
        video_connection_.send_metadata(quality_text(bandwidth_ != ZEMlib_bandwidth_preview).c_str(), 0);
    }
    connected_ = connected;
}

}  // namespace Vellumcore::ZEM::Receive
