// Fills the plug-ins' frame records, and keeps what they point to alive.
#include "send/plugin_link.h"

#include <cstring>
#include <string>
#include <utility>

#include "core/c_interface.h"
#include "core/fourcc.h"
#include "plugins/plugin_detection.h"

namespace Vellumcore::ZEM {
namespace {

// A frame record in the plug-ins' hands, with all that it points to. It frees itself when they complete it.
template <class Record>
struct loan final : ZEM_send_async_completion {
    // Copies the metadata, because the caller's view need not last until the plug-ins are done.
    explicit loan(std::string_view metadata) : text(metadata) {}
    // Makes the loan its own owner, so it must come from new, and nobody may touch it after this
    // call.
    void completed() override { delete this; }

    // Gives the plug-ins null instead of an empty string. The pointer leads into this loan and is
    // good for as long as the loan is.
    const char* text_or_null() const { return text.empty() ? nullptr : text.c_str(); }

    // Filled in after construction, because its pointers lead to the members below.
    Record record;
    const std::string text;
    // The pixels of a derived picture, or the copied samples of an audio frame. A metadata loan
    // leaves this and the next member null.
    std::shared_ptr<buffer> bytes;
    // Holds the video frame's owner without knowing its type. Releasing the loan lets go of it.
    std::shared_ptr<const void> frame;
};

plugin_send_interface& send_plugins() {
    return *plugins::plugin_detection::instance()->send_interface();
}

}  // namespace

// Leaves the instance null, so the sends do nothing until create has succeeded. The connection
// list is kept by reference and must outlive the link.
plugin_link::plugin_link(connection_list& connections, user_metadata_handler on_user_metadata)
    : connections_(connections), on_user_metadata_(std::move(on_user_metadata)) {}

plugin_link::~plugin_link() {
    // Without a successful create there may be no instance to give back.
    if (instance_ != nullptr) send_plugins().destroy(instance_);
}

// Passes this object on for the plug-ins' callbacks, so it has to stay at its address. That is why
// the link cannot be copied.
bool plugin_link::create(const device_send_settings& settings) {
    const plugin_send_settings offer{&settings, this};
    return send_plugins().create(&instance_, &offer);
}

void plugin_link::send_video(stream_index stream, const derived_picture& picture, std::string_view metadata,
                             const std::shared_ptr<const void>& frame) {
    // The wishes start out false, so no picture is lent before on_streams_wanted has asked for its
    // stream. An unwanted one costs no allocation.
    if (instance_ == nullptr || !wants_video_[stream]) return;
    const video_frame_desc& desc = picture.desc;
    // A plain pointer, because ownership goes to the plug-ins with the send below and comes back
    // through completed.
    auto* lent = new loan<plugin_video_frame>(metadata);
    // The record's data pointers lead into memory that these two owners keep alive, so both are
    // stored before the record goes out.
    lent->bytes = picture.pixels;
    lent->frame = frame;
    lent->record = {.fourcc = desc.layout == pixel_layout::uyva ? make_fourcc("UYVA") : make_fourcc("UYVY"),
                    .field_mode = static_cast<int32_t>(desc.field_mode),
                    .stream = stream,
                    .data = desc.data,
                    .stride = desc.stride,
                    .alpha = desc.alpha,
                    .alpha_stride = desc.alpha_stride,
                    .width = desc.width,
                    .height = desc.height,
                    .rate_n = desc.rate_n,
                    .rate_d = desc.rate_d,
                    .aspect = desc.aspect,
                    .timecode = desc.timecode,
                    .metadata = lent->text_or_null()};
    // The loan is passed twice, as the record to read and as the completion to call. It may be
    // gone when this returns, so it is not used afterwards.
    instance_->send_video(&lent->record, lent);
}

// Copies the samples, unlike send_video, since the caller hands over no owner that could keep them
// alive.
void plugin_link::send_audio(const audio_frame_desc& audio, std::string_view metadata) {
    if (instance_ == nullptr || !wants_audio_) return;
    // Channel by channel, because the caller's memory may end with the last sample and not with a whole stride.
    const size_t channel_bytes = sizeof(float) * audio.samples;
    // Packs the channels without gaps, whatever the caller's stride: two channels of 1600 samples
    // take 6400 bytes each, and the second starts at byte 6400.
    auto copy = buffer::make(channel_bytes * audio.channels);
    for (int32_t c = 0; c < audio.channels; ++c)
        std::memcpy(copy->data + channel_bytes * c, audio.channel(c), channel_bytes);

    auto* lent = new loan<plugin_audio_frame>(metadata);
    // Must precede the record, whose data pointer is read from this member.
    lent->bytes = std::move(copy);
    lent->record = {.data = reinterpret_cast<const float*>(lent->bytes->data),
                    .channel_stride = static_cast<int32_t>(channel_bytes),
                    .channels = audio.channels,
                    .samples = audio.samples,
                    .sample_rate = audio.sample_rate,
                    .timecode = audio.timecode,
                    .metadata = lent->text_or_null()};
    instance_->send_audio(&lent->record, lent);
}

void plugin_link::send_metadata(std::string_view text, int64_t timecode) {
    if (instance_ == nullptr) return;
    auto* lent = new loan<plugin_metadata_frame>(text);
    // Points to the loan's own copy, which ends in a null character as a string view need not. An
    // empty text arrives as an empty string, not as null.
    lent->record = {.timecode = timecode, .text = lent->text.c_str()};
    instance_->send_metadata(&lent->record, lent);
}

// Drops a null frame and a text of which sendable_text leaves nothing. The handler gets a string
// of its own.
void plugin_link::on_metadata(const plugin_metadata_frame* frame) {
    if (frame == nullptr) return;
    const std::string_view text = sendable_text(frame->text);
    if (!text.empty()) guarded([&] { on_user_metadata_({std::string(text), frame->timecode}); });
}

void plugin_link::on_tally(bool on_program, bool on_preview) {
    guarded([&] { connections_.set_plugin_tally({on_program, on_preview}); });
}

// Each flag is set by itself, so a send running at the same time may see one new wish and one old.
// The connection list is told afterwards.
void plugin_link::on_streams_wanted(bool preview_video, bool full_video, bool audio) {
    wants_video_[preview_stream] = preview_video;
    wants_video_[full_stream] = full_video;
    wants_audio_ = audio;
    connections_.set_plugin_streams({{preview_video, full_video}, audio});
}

}  // namespace Vellumcore::ZEM
