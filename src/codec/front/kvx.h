// The KVX codec's interface.
//
// A context serves one stream and one caller at a time; different contexts are independent. A context for pictures
// larger than 1920x1080 whose width is a multiple of 16 owns four threads, which work only during a call. No function
// throws, and none allocates once the context exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "codec/core/frame_format.h"
#include "codec/core/picture.h"
#include "codec/front/format_header.h"

namespace Vellumcore::ZEM {

struct KvxContext;

// The creators return null for a FourCC that names no stream kind, for a size that is zero or past the limit, and when
// memory runs out. The format's height is that of a whole frame, also when fields come one at a time.
//
// A quality of 51 to 99 is snapped to one that can be coded, and one above 100 gives 99. Any other, 100 included,
// gives 96. Every picture format goes into every kind: alpha is dropped, or made opaque, as the kind needs.
KvxContext* KvxEncoderCreateProgressive(const KvxFormatHeader& format, uint32_t fourcc, int quality);
KvxContext* KvxEncoderCreateInterlaced(const KvxFormatHeader& format, uint32_t fourcc, int quality);
int KvxEncoderDestroy(KvxContext* context);

// Lets the quality follow a byte target for each frame; 0 keeps it fixed. Returns 0.
int KvxEncoderSetFrameBytes(KvxContext* context, int bytes_per_frame);

// The room that `out` must have below: enough for the worst picture. A usual frame touches a small part of it, so it is
// best left uninitialised.
size_t KvxMaxFrameBytes(const KvxContext* context);

// Each writes one frame and four zero bytes, and returns the count of both, which is what gets sent. The result is 0
// when `out` is smaller than KvxMaxFrameBytes, the picture lacks a plane, or the frame is too large for the 24-bit
// counts of its format.
size_t KvxCompressProgressive(KvxContext* context, std::span<uint8_t> out, const KvxSourcePicture& picture);
// Codes the even lines and the odd lines as the two fields of one frame. For an interlaced encoder.
size_t KvxCompressInterlaced(KvxContext* context, std::span<uint8_t> out, const KvxSourcePicture& picture);
// Codes field 0 or 1, given as a picture of half the height, as a frame of its own. For an interlaced encoder.
size_t KvxCompressField(KvxContext* context, std::span<uint8_t> out, const KvxSourcePicture& picture, int field);
// The same for a field whose second plane, if it has one, follows its first.
size_t KvxCompressFieldNoPlane(KvxContext* context, std::span<uint8_t> out, const uint8_t* picture, ptrdiff_t stride,
                               int field);
// Writes the last frame again so that it needs no earlier one. The result is also 0 outside difference mode, and until
// a whole frame has been coded since the quality last changed: a progressive frame at whose start it changed does not
// count.
size_t KvxGetReferenceFrame(KvxContext* context, std::span<uint8_t> out);

// The format describes the pictures to decode into. Null as for the encoder's creators.
KvxContext* KvxDecoderCreateProgressive(const KvxFormatHeader& format, uint32_t fourcc);
KvxContext* KvxDecoderCreateInterlaced(const KvxFormatHeader& format, uint32_t fourcc);
int KvxDecoderDestroy(KvxContext* context);

// Each reads nothing outside `frame`, whatever it holds. The result is 0, or nonzero for a damaged frame, which may
// leave the picture partly written.
//
// Decodes field 0, which for a progressive decoder is the whole picture.
int KvxDecompressFirstField(KvxContext* context, const KvxTargetPicture& picture, std::span<const uint8_t> frame);
// Decodes a whole picture from one field or two, as the frame's header says.
int KvxDecompressFrame(KvxContext* context, const KvxTargetPicture& picture, std::span<const uint8_t> frame);
// Decodes field 0 or 1 into a picture of its own. Field 1 is read at the frame's field offset.
int KvxDecompressField(KvxContext* context, const KvxTargetPicture& picture, std::span<const uint8_t> frame, int field);

// Owners for the creators' results.
template <int (*destroy)(KvxContext*)>
struct KvxDestroyer {
    void operator()(KvxContext* context) const { destroy(context); }
};
using KvxEncoderHandle = std::unique_ptr<KvxContext, KvxDestroyer<KvxEncoderDestroy>>;
using KvxDecoderHandle = std::unique_ptr<KvxContext, KvxDestroyer<KvxDecoderDestroy>>;

}  // namespace Vellumcore::ZEM
