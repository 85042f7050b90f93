// The conversions of the C interface: between planar and interleaved audio, and from BGRX to UYVY.
#include <cstring>

#include "convert/audio.h"
#include "convert/pixels.h"
#include "zem/zem.h"

using namespace Vellumcore::ZEM;

namespace {

// The fields that both planar records begin with. They are copied out because the record may be of either type.
const ZEMlib_audio_frame* copy_shared_fields(const void* frame, ZEMlib_audio_frame& copy) {
    // Null is handed on as null, so that begin_conversion can still empty a destination without
    // data. Otherwise the result points into `copy`, which the caller must keep alive.
    if (frame == nullptr) return nullptr;
    std::memcpy(&copy, frame, sizeof copy);
    return &copy;
}

// Fills in the destination's description and says whether to convert. A destination without data is emptied, and a
// source that lacks the samples it announces changes nothing.
template <class Source, class Target>
bool begin_conversion(const Source* src, Target* dst) {
    if (dst == nullptr) return false;
    // This comes before the look at the source, so a destination without data is emptied even when
    // the source is null.
    if (dst->data == nullptr) {
        dst->sample_rate = dst->channels = dst->samples = 0;
        dst->timecode = 0;
        // One template serves several record types; a field is reset only where the record has it.
        if constexpr (requires { dst->channel_bytes; }) dst->channel_bytes = 0;
        if constexpr (requires { dst->level_db; }) dst->level_db = 0;
        return false;
    }
    // Missing data is accepted when there are no channels or no samples: the description is still
    // copied and the loops then do nothing.
    if (src == nullptr || (src->data == nullptr && src->channels > 0 && src->samples > 0)) return false;

    // The destination's channel_bytes and level_db are left as they are, because the conversion
    // that follows reads them as the caller's settings. The caller's buffer must hold the source's
    // channels and samples, whatever counts the destination had before.
    dst->sample_rate = src->sample_rate;
    dst->channels = src->channels;
    dst->samples = src->samples;
    dst->timecode = src->timecode;
    if constexpr (requires { dst->metadata; }) {
        dst->metadata = nullptr;
        dst->timestamp = 0;
    }
    return true;
}

// The destination is written through its real type rather than a shared copy, so begin_conversion
// can also clear the fields that only one of the records has.
template <class Frame>
void from_interleaved_16s(const ZEMlib_audio_interleaved_16s* src, Frame* dst) {
    if (!begin_conversion(src, dst)) return;
    interleaved_16s_to_planar(src->data, dst->data, dst->channel_bytes, src->samples, src->channels,
                              reference_level(src->level_db));
}

template <class Frame>
void from_interleaved_32f(const ZEMlib_audio_interleaved_32f* src, Frame* dst) {
    if (!begin_conversion(src, dst)) return;
    interleaved_32f_to_planar(src->data, dst->data, dst->channel_bytes, src->samples, src->channels, 1.0F);
}

}  // namespace

// The level comes from the destination, which the caller sets beforehand. Its reciprocal is the
// scale, so at level 20 a float of 10 corresponds to 16-bit full scale.
void ZEMlib_util_audio_to_interleaved_16s(const ZEMlib_audio_frame* src, ZEMlib_audio_interleaved_16s* dst) {
    ZEMlib_audio_frame frame{};
    if (!begin_conversion(copy_shared_fields(src, frame), dst)) return;
    planar_to_interleaved_16s(frame.data, frame.channel_bytes, dst->data, frame.samples, frame.channels,
                              1.0F / reference_level(dst->level_db));
}

void ZEMlib_util_audio_to_interleaved_32f(const ZEMlib_audio_frame* src, ZEMlib_audio_interleaved_32f* dst) {
    ZEMlib_audio_frame frame{};
    if (!begin_conversion(copy_shared_fields(src, frame), dst)) return;
    planar_to_interleaved_32f(frame.data, frame.channel_bytes, dst->data, frame.samples, frame.channels, 1.0F);
}

// The newer names are the same two functions, although they are declared with the newer record.
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wattribute-alias"
#endif
// An alias names its target by symbol, so the function must keep its unmangled name and be defined
// in this same source file. Both names share one body, which reads just the fields that
// copy_shared_fields takes from the start of the record.
[[gnu::alias("ZEMlib_util_audio_to_interleaved_16s")]] void ZEMlib_util_audio_to_interleaved_16s_v2(
    const ZEMlib_audio_frame_v2* src, ZEMlib_audio_interleaved_16s* dst);
[[gnu::alias("ZEMlib_util_audio_to_interleaved_32f")]] void ZEMlib_util_audio_to_interleaved_32f_v2(
    const ZEMlib_audio_frame_v2* src, ZEMlib_audio_interleaved_32f* dst);
#pragma GCC diagnostic pop

void ZEMlib_util_audio_from_interleaved_16s(const ZEMlib_audio_interleaved_16s* src, ZEMlib_audio_frame* dst) {
    from_interleaved_16s(src, dst);
}

// This cannot be an alias like the two above: the type of the destination decides at compile time
// whether metadata and timestamp are cleared.
void ZEMlib_util_audio_from_interleaved_16s_v2(const ZEMlib_audio_interleaved_16s* src, ZEMlib_audio_frame_v2* dst) {
    from_interleaved_16s(src, dst);
}

void ZEMlib_util_audio_from_interleaved_32f(const ZEMlib_audio_interleaved_32f* src, ZEMlib_audio_frame* dst) {
    from_interleaved_32f(src, dst);
}

void ZEMlib_util_audio_from_interleaved_32f_v2(const ZEMlib_audio_interleaved_32f* src, ZEMlib_audio_frame_v2* dst) {
    from_interleaved_32f(src, dst);
}

void bgrx_to_uyvy(const uint8_t* src, int src_stride, uint8_t* dst, int dst_stride, int width, int height) {
    if (src == nullptr || dst == nullptr) return;
    bgrx_to_uyvy_2(src, src_stride, dst, dst_stride, width, height);
}

// A result of 0 means either that a pointer was null or that the conversion reported false; the
// two cannot be told apart.
int bgrx_to_uyvy_cond(const uint8_t* src, int src_stride, const uint8_t* reference, int reference_stride, uint8_t* dst,
                      int dst_stride, int width, int height) {
    if (src == nullptr || reference == nullptr || dst == nullptr) return 0;
    return changed_bgrx_to_uyvy(src, src_stride, reference, reference_stride, dst, dst_stride, width, height) ? 1 : 0;
}
