// The state of one encoder or decoder, and the set-up that the two share.
#include "codec/front/context.h"

#include <cstdlib>
#include <new>

#include "core/limits.h"

namespace Vellumcore::ZEM {
namespace {

// Builds the context that encoders and decoders share and keeps its quality-dependent state
// consistent. Creation checks the stream kind and size, fills the fixed fields, sets the default
// quality, then lets `begin` use all that. Later quality changes go through KvxSetQuality.
constexpr int largest_unthreaded_picture = 1920 * 1080;

}  // namespace

std::unique_ptr<KvxContext> KvxCreateContext(const KvxFormatHeader& format, uint32_t fourcc, bool progressive,
                                             void (*begin)(KvxContext& context)) {
    const std::optional<KvxStreamKind> kind = KvxParseFourcc(fourcc);
    // Widened before abs, because -2147483648 has no positive 32-bit counterpart.
    if (!kind || !limits::picture_fits(format.width, std::abs(int64_t{format.height}))) return nullptr;
    try {
        auto context = std::make_unique<KvxContext>();
        context->kind = *kind;
        context->color_space = KvxColorSpaceFromHeader(format);
        context->width = format.width;
        context->height = std::abs(format.height);
        context->progressive = progressive;
        context->difference_mode = format.tag == KvxDifferenceModeTag;
        context->cpu = current_cpu_level();
        KvxSetQuality(*context, KvxDefaultQuality);
        // 1920x1080 itself stays unthreaded, while 3840x2160 starts the workers.
        if (context->width * context->height > largest_unthreaded_picture && context->width % KvxMacroblockSize == 0) {
            context->workers.start();
        }
        begin(*context);
        return context;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void KvxSetQuality(KvxContext& context, int quality) {
    quality = KvxSnapQuality(quality);
    // An unchanged quality must not interrupt a run of difference frames.
    if (quality == context.quality) return;
    context.quality = quality;
    context.quantiser = KvxMakeQuantiser(quality);
    // Coefficients saved under the old quantiser are no base for differences under the new one.
    context.difference_frame = false;
    context.field_coded[0] = context.field_coded[1] = false;
    context.rate_control.largest_size = 0;
}

}  // namespace Vellumcore::ZEM
