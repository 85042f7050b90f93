// The decoder's entry points: they check a frame's framing, and hand the slices of each field to the workers.
#include <algorithm>
#include <array>
#include <optional>

#include "codec/dec/slice_decoder.h"
#include "codec/front/context.h"
#include "codec/front/crash_dump.h"
#include "codec/front/kvx.h"

namespace Vellumcore::ZEM {
namespace {

using Bytes = std::span<const uint8_t>;
using FieldSlices = std::array<Bytes, KvxSlicesPerField>;

// Turns a received frame into a picture. The framing of a field is checked first, then its header
// updates the context's quality and mode, and the workers decode the slices. Any failure goes
// through report_damage, which dumps the evidence and gives the caller a nonzero result.
// Difference frames build on the coefficients saved in the context, so frames must be decoded in
// the order they were coded.
constexpr int damaged = -1;

void DecompressBegin(KvxContext& context) {
    KvxTrace("DecompressBegin", "ColorSpace = %s", KvxTraitsOf(context.color_space).name);
    // Sized for a progressive frame, which any decoder may be handed.
    if (context.difference_mode) context.saved = KvxSavedCoefficients(context.kind, context.geometry(true));
}

// The bits of a field's slices. Empty when the field offset or a byte count does not fit the frame.
std::optional<FieldSlices> find_slices(Bytes frame, int field) {
    if (frame.size() < KvxFrameHeaderBytes) return std::nullopt;
    const size_t start = field == 0 ? KvxFrameHeaderBytes : KvxFrameHeader::read(frame.data()).field_offset;
    // An offset equal to the frame's size passes here, but leaves `rest` empty, so the first count
    // check below rejects it.
    if (start < KvxFrameHeaderBytes || start > frame.size()) return std::nullopt;
    Bytes rest = frame.subspan(start);
    FieldSlices slices;
    for (Bytes& slice : slices) {
        if (rest.size() < KvxSliceCountBytes) return std::nullopt;
        const size_t count = KvxReadByteCount(rest.data());
        // A count includes its own bytes. A smaller one would put the `subspan` below past the end
        // of the slice, while an equal one means a slice without bits.
        if (count < KvxSliceCountBytes || count > rest.size()) return std::nullopt;
        slice = rest.first(count).subspan(KvxSliceCountBytes);
        rest = rest.subspan(count);
    }
    return slices;
}

bool KvxDecodeField(KvxContext& context, const KvxTargetPicture& picture, const KvxSliceGeometry& geometry, Bytes frame,
                    int field) {
    const std::optional<FieldSlices> slices = find_slices(frame, field);
    // Returning before the header is applied leaves the context's quality and mode untouched by a
    // badly framed frame. Success also proves that the header can be read.
    if (!slices || !picture.has_planes_of(context.color_space)) return false;

    const KvxFrameHeader header = KvxFrameHeader::read(frame.data());
    context.difference_frame = header.difference;
    // This follows the assignment of the difference flag, because a real change of quality clears
    // it and the field is then decoded as a reference. An unusable quality keeps the current one.
    if (KvxIsUsableQuality(header.quality)) KvxSetQuality(context, header.quality);

    const KvxFieldDecodeJob job{context.kind,      context.color_space,  geometry,   picture,
                                context.quantiser, context.frame_mode(), context.cpu};
    bool sound[KvxSlicesPerField] = {};
    context.workers.run([&](int slice) {
        // Each slice writes its own element of `sound`, so the workers need no lock.
        sound[slice] = KvxDecodeSliceByKind(job, slice, (*slices)[slice], context.saved.slice(field, slice));
    });
    return std::ranges::count(sound, false) == 0;
}

int report_damage(const KvxContext& context, const KvxTargetPicture& picture, int lines, Bytes frame) {
    KvxWriteCrashDump(frame, picture, context.color_space, context.width, lines);
    return damaged;
}

int decode_one_field(KvxContext& context, const KvxTargetPicture& picture, bool progressive, Bytes frame, int field) {
    const KvxSliceGeometry geometry = context.geometry(progressive);
    if (KvxDecodeField(context, picture, geometry, frame, field)) return 0;
    return report_damage(context, picture, geometry.lines, frame);
}

}  // namespace

KvxContext* KvxDecoderCreateProgressive(const KvxFormatHeader& format, uint32_t fourcc) {
    return KvxCreateContext(format, fourcc, true, DecompressBegin).release();
}

KvxContext* KvxDecoderCreateInterlaced(const KvxFormatHeader& format, uint32_t fourcc) {
    return KvxCreateContext(format, fourcc, false, DecompressBegin).release();
}

int KvxDecoderDestroy(KvxContext* context) {
    delete context;
    return 0;
}

int KvxDecompressFirstField(KvxContext* context, const KvxTargetPicture& picture, Bytes frame) {
    return KvxDecompressField(context, picture, frame, 0);
}

int KvxDecompressField(KvxContext* context, const KvxTargetPicture& picture, Bytes frame, int field) {
    // Any nonzero field counts as 1, which keeps the index within the two fields.
    return decode_one_field(*context, picture, context->progressive, frame, field == 0 ? 0 : 1);
}

int KvxDecompressFrame(KvxContext* context, const KvxTargetPicture& picture, Bytes frame) {
    // The second field's framing is checked before the first field is written.
    if (!find_slices(frame, 1)) return report_damage(*context, picture, context->height, frame);
    // An offset right after the header means that no first field precedes it, so the slices found
    // there are those of a whole picture, even for an interlaced decoder.
    if (KvxFrameHeader::read(frame.data()).field_offset == KvxFrameHeaderBytes) {
        return decode_one_field(*context, picture, true, frame, 0);
    }
    bool sound = true;
    for (const int field : {0, 1}) {
        // `&=` does not short-circuit, so field 1 is decoded even when field 0 was damaged. At a
        // height of 1080 each field has 540 lines.
        sound &= KvxDecodeField(*context, picture.field(field), context->geometry(false), frame, field);
    }
    return sound ? 0 : report_damage(*context, picture, context->height, frame);
}

}  // namespace Vellumcore::ZEM
