// Codes the pictures of one stream, with an encoder that it keeps matched to their form.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "codec/front/kvx.h"
#include "net/msg.h"
#include "send/buffer_pool.h"
#include "send/frame_desc.h"

namespace Vellumcore::ZEM {

class encoder_slot {
public:
    explicit encoder_slot(stream_index index) : index_(index) {}

    // The picture is UYVY or UYVA. Legacy pictures are coded as fields even where they are progressive, and carry the
    // oldest header. Null when the picture could not be coded.
    std::shared_ptr<msg> encode_video(const video_frame_desc& picture, std::string_view metadata, bool legacy);

    void release_encoder();

    // Does not wait for a coding that is under way.
    bool encoding_alpha() const { return encoding_alpha_; }

private:
    // The frame rate is no part of the form, so a change of rate alone keeps the encoder and its byte budget.
    struct picture_form {
        int32_t width = 0;
        int64_t frame_height = 0;
        bool has_alpha = false;
        bool progressive = false;
        bool legacy = false;

        bool operator==(const picture_form&) const = default;
        bool is_coded_whole() const { return progressive && !legacy; }
    };

    void drop_encoder();
    void create_encoder(const video_frame_desc& picture, const picture_form& form);
    size_t compress_video(const video_frame_desc& picture);

    const stream_index index_;
    std::atomic<bool> encoding_alpha_{false};
    buffer_pool payloads_;

    std::mutex mutex_;
    KvxEncoderHandle encoder_;
    picture_form form_;
    uint32_t wire_fourcc_ = 0;
    // Has room for the worst picture, of which a usual one touches little. Messages get a copy of the right size.
    std::shared_ptr<buffer> output_;
};

}  // namespace Vellumcore::ZEM
