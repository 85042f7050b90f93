// Codes pictures as frames: the header, the fields, and the choice between reference and difference frames.
#include "codec/front/frame_encoder.h"

#include <cstring>

#include "codec/core/frame_format.h"
#include "codec/enc/slice_encoder.h"

namespace Vellumcore::ZEM {
namespace {

// The four slices of a field.
struct CodedField {
    size_t bytes = 0;
    bool counts_fit = true;
    bool dc_out_of_range = false;

    void append(const KvxCodedSlice& slice) {
        bytes += slice.bytes;
        counts_fit &= slice.bytes <= KvxMaxByteCount;
        dc_out_of_range |= slice.dc_out_of_range;
    }
};

KvxSliceGeometry geometry_of(const KvxContext& context) {
    return context.geometry(context.progressive);
}

KvxEncodeJob job_for(KvxContext& context, int field, int slice) {
    return {context.kind, context.color_space, geometry_of(context), slice,
            context.cpu,  &context.quantiser,  context.frame_mode(), context.saved.slice(field, slice)};
}

KvxSourceField whole_picture(const KvxContext& context, const KvxSourcePicture& picture) {
    return {picture, KvxSecondPlaneLines(context.color_space, geometry_of(context).lines)};
}

KvxSourceField field_of(const KvxContext& context, const KvxSourcePicture& picture, int field) {
    const int second_lines = (KvxSecondPlaneLines(context.color_space, context.height) + 1 - field) / 2;
    // The fields of a 4:2:0 picture of two lines share its only chroma line.
    if (second_lines == 0) return {{picture.first.field(field), picture.second}, 1};
    return {picture.field(field), second_lines};
}

// Each worker writes where its slice would start after the largest slices possible, and the gaps are closed afterwards.
CodedField encode_slices_on_workers(KvxContext& context, uint8_t* out, const KvxSourceField& source, int field) {
    uint8_t* starts[KvxSlicesPerField] = {out};
    for (int slice = 1; slice < KvxSlicesPerField; ++slice) {
        starts[slice] = starts[slice - 1] + KvxMaxSliceBytes(context.kind, geometry_of(context), slice - 1);
    }
    KvxCodedSlice slices[KvxSlicesPerField];
    context.workers.run([&](int slice) {
        slices[slice] = KvxEncodeSliceByKind(job_for(context, field, slice), source, starts[slice]);
    });

    CodedField coded;
    for (int slice = 0; slice < KvxSlicesPerField; ++slice) {
        if (slice != 0) std::memmove(out + coded.bytes, starts[slice], slices[slice].bytes);
        coded.append(slices[slice]);
    }
    return coded;
}

CodedField KvxEncodeFieldSlices(KvxContext& context, uint8_t* out, const KvxSourceField& source, int field) {
    context.field_coded[field] = true;
    if (context.workers.threaded()) return encode_slices_on_workers(context, out, source, field);
    CodedField coded;
    for (int slice = 0; slice < KvxSlicesPerField; ++slice) {
        coded.append(KvxEncodeSliceByKind(job_for(context, field, slice), source, out + coded.bytes));
    }
    return coded;
}

CodedField encode_saved_slices(KvxContext& context, uint8_t* out, int field) {
    CodedField coded;
    for (int slice = 0; slice < KvxSlicesPerField; ++slice) {
        coded.append(KvxEncodeSavedSlice(job_for(context, field, slice), out + coded.bytes));
    }
    return coded;
}

// Field 0 decides the quality of the frame and whether it is a difference frame, and drives the rate control.
CodedField encode_first_field(KvxContext& context, uint8_t* out, const KvxSourceField& source) {
    KvxRateControl& rate = context.rate_control;
    context.difference_frame = context.difference_mode && context.field_coded[0];
    if (const int requested = rate.take_requested_quality(); KvxIsUsableQuality(requested)) {
        KvxSetQuality(context, requested);
    }
    if (context.difference_frame && rate.take_forced_reference()) context.difference_frame = false;

    CodedField coded = KvxEncodeFieldSlices(context, out, source, 0);
    const auto size = [&] { return static_cast<int64_t>(KvxFrameHeaderBytes + coded.bytes); };
    const bool outgrown = KvxRateUpdate(rate, size(), context.quality, context.difference_frame);
    if (outgrown || coded.dc_out_of_range) {
        context.difference_frame = false;
        coded = encode_saved_slices(context, out, 0);
    }
    KvxRateDifferenceStep(rate, size(), context.quality, context.difference_frame);
    return coded;
}

// Writes the header of a frame whose fields are in place. A frame of one field has an empty `first` or `second`, as
// its field offset is to be 4 or its size.
size_t finish_frame(const KvxContext& context, uint8_t* out, bool difference, const CodedField& first,
                    const CodedField& second) {
    const size_t field_offset = KvxFrameHeaderBytes + first.bytes;
    if (!first.counts_fit || !second.counts_fit || field_offset > KvxMaxByteCount) return 0;
    KvxFrameHeader{context.quality, difference, field_offset}.write(out);
    return field_offset + second.bytes;
}

// Decoders never see a frame that could not be written, so the next one must not build on it.
size_t restart_unless_sent(KvxContext& context, size_t size) {
    if (size == 0) context.field_coded[0] = context.field_coded[1] = context.difference_frame = false;
    return size;
}

size_t finish_new_frame(KvxContext& context, uint8_t* out, const CodedField& first, const CodedField& second) {
    return restart_unless_sent(context, finish_frame(context, out, context.difference_frame, first, second));
}

}  // namespace

int CompressBegin(KvxContext& context) {
    if (context.difference_mode) context.saved = KvxSavedCoefficients(context.kind, geometry_of(context));
    const KvxColorSpaceTraits& traits = KvxTraitsOf(context.color_space);
    KvxTrace("CompressBegin", "Resolution = %dx%d (%s)", context.width, context.height * (context.progressive ? 2 : 1),
             traits.name);

    constexpr int unsuited = -2;
    if (context.color_space == KvxColorSpace::invalid) return unsuited;
    if (context.color_space == KvxColorSpace::rgb24) return 0;
    return traits.has_alpha == (context.kind.alpha != KvxAlpha::none) ? 0 : unsuited;
}

size_t KvxEncodedFrameBound(const KvxContext& context) {
    size_t field_bytes = 0;
    for (int slice = 0; slice < KvxSlicesPerField; ++slice) {
        field_bytes += KvxMaxSliceBytes(context.kind, geometry_of(context), slice);
    }
    return KvxFrameHeaderBytes + field_bytes * (context.progressive ? 1 : 2);
}

size_t KvxEncodeProgressiveFrame(KvxContext& context, uint8_t* out, const KvxSourcePicture& picture) {
    // There is no second field to wait for. Marked before the field, so that a change of quality at its start clears
    // the mark again.
    context.field_coded[1] = true;
    const CodedField coded = encode_first_field(context, out + KvxFrameHeaderBytes, whole_picture(context, picture));
    return finish_new_frame(context, out, {}, coded);
}

size_t KvxEncodeInterlacedFrame(KvxContext& context, uint8_t* out, const KvxSourcePicture& picture) {
    if (context.progressive) return 0;
    uint8_t* const slices = out + KvxFrameHeaderBytes;
    const CodedField first = encode_first_field(context, slices, field_of(context, picture, 0));
    const CodedField second = KvxEncodeFieldSlices(context, slices + first.bytes, field_of(context, picture, 1), 1);
    if (second.dc_out_of_range) return restart_unless_sent(context, KvxEncodeReferenceFrame(context, out));
    return finish_new_frame(context, out, first, second);
}

size_t KvxEncodeSingleField(KvxContext& context, uint8_t* out, const KvxSourcePicture& picture, int field) {
    uint8_t* const slices = out + KvxFrameHeaderBytes;
    const KvxSourceField source = whole_picture(context, picture);
    if (field == 0) return finish_new_frame(context, out, encode_first_field(context, slices, source), {});

    CodedField coded = KvxEncodeFieldSlices(context, slices, source, 1);
    if (coded.dc_out_of_range) {
        context.difference_frame = false;
        coded = encode_saved_slices(context, slices, 1);
    }
    return finish_new_frame(context, out, {}, coded);
}

size_t KvxEncodeReferenceFrame(KvxContext& context, uint8_t* out) {
    if (!context.difference_mode || !context.field_coded[0] || !context.field_coded[1]) return 0;
    uint8_t* const slices = out + KvxFrameHeaderBytes;
    const CodedField first = encode_saved_slices(context, slices, 0);
    if (context.progressive) return finish_frame(context, out, false, {}, first);
    return finish_frame(context, out, false, first, encode_saved_slices(context, slices + first.bytes, 1));
}

}  // namespace Vellumcore::ZEM
