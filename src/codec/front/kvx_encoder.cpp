// The encoder's half of the codec's interface.
#include <algorithm>

#include "codec/front/context.h"
#include "codec/front/frame_encoder.h"
#include "codec/front/kvx.h"

namespace Vellumcore::ZEM {
namespace {

// Guards the frame encoder with checks on the caller's picture and buffer, and ends each coded
// frame with a zeroed trailer. The compress calls test the planes first, then write_frame tests
// the room, and only then does coding change the context, so a refused call leaves the run of
// difference frames intact. When fields come singly, field 0 must precede field 1, since it
// settles the quality and mode that field 1 uses.
KvxContext* create_encoder(const KvxFormatHeader& format, uint32_t fourcc, int quality, bool progressive) {
    std::unique_ptr<KvxContext> context =
        KvxCreateContext(format, fourcc, progressive, [](KvxContext& fresh) { CompressBegin(fresh); });
    // Other values keep the default that KvxCreateContext has set: 30 leaves 96, while 150 is
    // snapped to 99.
    if (context && (KvxIsUsableQuality(quality) || quality > 100)) KvxSetQuality(*context, quality);
    return context.release();
}

// Runs `encode` if there is room for any frame, and appends the trailer.
template <class Encode>
size_t write_frame(const KvxContext* context, std::span<uint8_t> out, const Encode& encode) {
    // The encoders write without checking bounds, and workers start their slices at worst-case
    // offsets, so the full bound is required even for a simple picture.
    if (out.size() < KvxMaxFrameBytes(context)) return 0;
    const size_t size = encode();
    if (size == 0) return 0;
    // This fits, because KvxMaxFrameBytes has already counted the trailer.
    std::fill_n(out.data() + size, KvxFrameTrailerBytes, 0);
    return size + KvxFrameTrailerBytes;
}

// An unknown picture format is coded as empty slices, so it needs no planes.
bool is_readable(const KvxContext* context, const KvxSourcePicture& picture) {
    return context->color_space == KvxColorSpace::invalid || picture.has_planes_of(context->color_space);
}

}  // namespace

KvxContext* KvxEncoderCreateProgressive(const KvxFormatHeader& format, uint32_t fourcc, int quality) {
    return create_encoder(format, fourcc, quality, true);
}

KvxContext* KvxEncoderCreateInterlaced(const KvxFormatHeader& format, uint32_t fourcc, int quality) {
    return create_encoder(format, fourcc, quality, false);
}

// Deleting null does nothing, so the result of a failed creation may be passed here.
int KvxEncoderDestroy(KvxContext* context) {
    delete context;
    return 0;
}

int KvxEncoderSetFrameBytes(KvxContext* context, int bytes_per_frame) {
    KvxSetRateTargets(context->rate_control, bytes_per_frame, context->progressive);
    return 0;
}

size_t KvxMaxFrameBytes(const KvxContext* context) {
    return KvxEncodedFrameBound(*context) + KvxFrameTrailerBytes;
}

size_t KvxCompressProgressive(KvxContext* context, std::span<uint8_t> out, const KvxSourcePicture& picture) {
    if (!is_readable(context, picture)) return 0;
    return write_frame(context, out, [&] { return KvxEncodeProgressiveFrame(*context, out.data(), picture); });
}

size_t KvxCompressInterlaced(KvxContext* context, std::span<uint8_t> out, const KvxSourcePicture& picture) {
    if (!is_readable(context, picture)) return 0;
    // A progressive context gets 0 here, as KvxEncodeInterlacedFrame refuses it.
    return write_frame(context, out, [&] { return KvxEncodeInterlacedFrame(*context, out.data(), picture); });
}

size_t KvxCompressField(KvxContext* context, std::span<uint8_t> out, const KvxSourcePicture& picture, int field) {
    if (!is_readable(context, picture)) return 0;
    return write_frame(context, out, [&] { return KvxEncodeSingleField(*context, out.data(), picture, field); });
}

size_t KvxCompressFieldNoPlane(KvxContext* context, std::span<uint8_t> out, const uint8_t* picture, ptrdiff_t stride,
                               int field) {
    // The line count locates the second plane behind the first: 540 lines for an interlaced height
    // of 1080.
    const int lines = context->geometry(context->progressive).lines;
    return KvxCompressField(context, out, KvxSourcePicture::contiguous(context->color_space, picture, stride, lines),
                            field);
}

size_t KvxGetReferenceFrame(KvxContext* context, std::span<uint8_t> out) {
    // No pixels are read, so there are no planes to check. The difference state stays as it is,
    // and the next frame may still be a difference frame.
    return write_frame(context, out, [&] { return KvxEncodeReferenceFrame(*context, out.data()); });
}

}  // namespace Vellumcore::ZEM
