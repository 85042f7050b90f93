// The two-lane forms of the kernels, for processors with AVX2.
#include "convert/filter_step.h"
#include "convert/pixel_kernels.h"

namespace Vellumcore::ZEM::avx2 {

// The kernel in the header has internal linkage, so this file compiles its own copy, with two
// lanes. The ZEM:: is needed: without it the call would find this very function and recurse.
// `count` is a multiple of 16.
bool rgb_groups_to_uyvy(rgb_order order, const uint8_t* src, uint8_t* dst, uint8_t* alpha, int64_t count) {
    return ZEM::rgb_groups_to_uyvy(order, src, dst, alpha, count);
}

void uyvy_groups_to_rgb(rgb_order order, const uint8_t* src, const uint8_t* alpha, uint8_t* dst, int64_t count) {
    ZEM::uyvy_groups_to_rgb(order, src, alpha, dst, count);
}

void filter_steps(filter_form form, const filter_entry* entries, int64_t count, const uint8_t* source,
                  uint8_t* target) {
    ZEM::filter_steps(form, entries, count, source, target);
}

}  // namespace Vellumcore::ZEM::avx2
