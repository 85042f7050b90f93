// The pixel conversions and the scaler at 1920x1080, against libyuv.
#include <libyuv.h>

#include "convert/frame_scaler.h"
#include "convert/pixels.h"
#include "support/compare.h"
#include "support/photograph.h"

namespace Vellumcore::ZEM::bench {
namespace {

// Times two pixel conversions and a downscale of one photograph, each beside the libyuv calls that
// do the same job. Every benchmark prepares its buffers first and then hands two callables to the
// comparison, ours before the peer's. Both callables read the same picture and write to the same
// target, so neither gains from its memory.
constexpr int width = 1920;
constexpr int height = 1080;

// The format libyuv calls ARGB lies in memory as B, G, R, A, so both sides read the same bytes.
void bgrx_to_uyvy_1080(benchmark::State& state) {
    const auto bgrx = photograph_bgrx(width, height);
    std::vector<uint8_t> uyvy(2 * width * height);
    compare(
        state, [&] { bgrx_to_uyvy_2(bgrx.data(), 4 * width, uyvy.data(), 2 * width, width, height); },
        [&] { libyuv::ARGBToUYVY(bgrx.data(), 4 * width, uyvy.data(), 2 * width, width, height); });
}
BENCHMARK(bgrx_to_uyvy_1080);

void uyvy_to_bgrx_1080(benchmark::State& state) {
    const auto uyvy = photograph_uyvy(width, height);
    std::vector<uint8_t> bgrx(4 * width * height);
    compare(
        state, [&] { uyvy_to_bgrx(uyvy.data(), 2 * width, bgrx.data(), 4 * width, width, height); },
        [&] { libyuv::UYVYToARGB(uyvy.data(), 2 * width, bgrx.data(), 4 * width, width, height); });
}
BENCHMARK(uyvy_to_bgrx_1080);

// The peer scales planes, so it is handed the same picture already taken apart.
void scale_1080_to_360(benchmark::State& state) {
    constexpr int small_width = 640;
    constexpr int small_height = 360;
    const auto uyvy = photograph_uyvy(width, height);
    // The preview holds either result: 640x360 in UYVY is 460,800 bytes, and so are planes of
    // 230,400, 115,200 and 115,200.
    std::vector<uint8_t> y(width * height), u(y.size() / 2), v(y.size() / 2), preview(2 * small_width * small_height);
    libyuv::UYVYToI422(uyvy.data(), 2 * width, y.data(), width, u.data(), width / 2, v.data(), width / 2, width,
                       height);

    frame_scaler scaler;
    const auto ours = [&] {
        scaler.scale_uyvy(uyvy.data(), 2 * width, width, height, preview.data(), 2 * small_width, small_width,
                          small_height);
    };
    const auto peer = [&] {
        uint8_t* target = preview.data();
        for (const auto* plane : {&y, &u, &v}) {
            // Chroma in 4:2:2 is halved in width only, so all three planes shrink by three each
            // way: 1920 to 640, or 960 to 320, and 1080 to 360.
            const int from = plane == &y ? width : width / 2;
            const int to = plane == &y ? small_width : small_width / 2;
            libyuv::ScalePlane(plane->data(), from, from, height, target, to, to, small_height, libyuv::kFilterBox);
            target += to * small_height;
        }
    };
    compare(state, ours, peer);
}
BENCHMARK(scale_1080_to_360);

}  // namespace
}  // namespace Vellumcore::ZEM::bench
