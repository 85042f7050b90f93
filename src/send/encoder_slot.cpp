// Creates a stream's encoder, and turns a picture into its video message.
#include "send/encoder_slot.h"

#include <cstring>
#include <utility>

#include "core/fourcc.h"
#include "send/messages.h"
#include "send/stream_settings.h"

namespace Vellumcore::ZEM {
namespace {

constexpr int starting_quality = 98;

}  // namespace

std::shared_ptr<msg> encoder_slot::encode_video(const video_frame_desc& picture, std::string_view metadata,
                                                bool legacy) {
    const picture_form form{picture.width, picture.frame_height(), picture.layout == pixel_layout::uyva,
                            picture.field_mode == field_kind::progressive, legacy};
    const std::lock_guard lock(mutex_);
    if (!encoder_ || form != form_) create_encoder(picture, form);
    const size_t size = encoder_ ? compress_video(picture) : 0;
    if (size == 0) return nullptr;

    auto payload = payloads_.take(size);
    std::memcpy(payload->data, output_->data, size);
    return make_video_msg(picture, {index_, wire_fourcc_, legacy}, metadata, std::move(payload));
}

void encoder_slot::release_encoder() {
    const std::lock_guard lock(mutex_);
    drop_encoder();
}

void encoder_slot::drop_encoder() {
    encoder_.reset();
    output_.reset();
    encoding_alpha_ = false;
}

void encoder_slot::create_encoder(const video_frame_desc& picture, const picture_form& form) {
    drop_encoder();
    const stream_settings settings = settings_for(picture);
    const KvxFormatHeader format{.width = settings.width,
                                 .height = settings.height,
                                 .bit_count = static_cast<uint16_t>(form.has_alpha ? 32 : 16),
                                 .compression = make_fourcc("UYVY")};
    const auto create = form.is_coded_whole() ? KvxEncoderCreateProgressive : KvxEncoderCreateInterlaced;
    KvxEncoderHandle encoder(create(format, settings.fourcc, starting_quality));
    if (!encoder) return;
    KvxEncoderSetFrameBytes(encoder.get(), settings.bytes_per_frame);

    output_ = buffer::make(KvxMaxFrameBytes(encoder.get()));
    encoder_ = std::move(encoder);
    form_ = form;
    wire_fourcc_ = settings.fourcc;
    encoding_alpha_ = form.has_alpha;
}

size_t encoder_slot::compress_video(const video_frame_desc& picture) {
    const KvxSourcePicture source{{picture.data, picture.stride}, {picture.alpha, picture.alpha_stride}};
    if (form_.is_coded_whole()) return KvxCompressProgressive(encoder_.get(), output_->bytes(), source);
    if (!picture.is_field()) return KvxCompressInterlaced(encoder_.get(), output_->bytes(), source);
    return KvxCompressField(encoder_.get(), output_->bytes(), source, picture.field_mode == field_kind::first ? 0 : 1);
}

}  // namespace Vellumcore::ZEM
