// The bit-rate curve, and the choice of stream kind and preview size.
#include "send/stream_settings.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/fourcc.h"

namespace Vellumcore::ZEM {
namespace {

// Picks the coding of a picture from its size, rate and alpha. settings_for rounds the rate to
// whole frames a second, and video_bitrate_target interpolates on a curve over pixels per second
// to get the bit rate, from which the bytes per frame follow. preview_size works apart from that
// and scales the longer side down to 640. The functions keep no state.
struct rate_point {
    int64_t pixels_per_second;
    int32_t megabits;
};

// The points have to ascend from 0. Rates are clamped to the last one, so the search for a segment
// ends inside the table.
constexpr std::array<rate_point, 7> rate_curve{{
    {0, 5},
    {6'912'000, 25},
    {10'368'000, 50},
    {62'208'000, 90},
    {497'664'000, 200},
    {1'990'656'000, 300},
    {std::numeric_limits<int32_t>::max(), 300},
}};
constexpr float alpha_share = 1.25F;
constexpr float headroom = 1.25F;

constexpr int64_t most_pixels_in_422 = int64_t{1920} * 1080;
constexpr int64_t longest_preview_side = 640;
constexpr int64_t shortest_preview_side = 2;

uint32_t stream_fourcc(int64_t pixels, bool has_alpha) {
    if (has_alpha) return make_fourcc("KVX7");
    return pixels > most_pixels_in_422 ? make_fourcc("KVX0") : make_fourcc("KVX2");
}

// Shrinks `side` to the preview's limit, and `other` with it.
void fit_preview_side(int64_t& side, int64_t& other) {
    if (side <= longest_preview_side) return;
    // Rounded down to an even number: 1366x768 gives 359, thus 358. It divides by the old `side`,
    // which is therefore overwritten last.
    other = std::max((other * longest_preview_side / side) & ~int64_t{1}, shortest_preview_side);
    side = longest_preview_side;
}

}  // namespace

stream_settings settings_for(const video_frame_desc& picture) {
    const bool has_alpha = picture.layout == pixel_layout::uyva;
    const auto height = static_cast<int32_t>(picture.frame_height());
    // Rounds to the nearest: 30000/1001 becomes 30. A rate of 1/5 gives 0 and is raised to 1, as
    // the result is a divisor below.
    const int64_t per_second = std::max<int64_t>((int64_t{picture.rate_n} + picture.rate_d / 2) / picture.rate_d, 1);
    const int32_t bits = video_bitrate_target(picture.width, height, per_second, has_alpha);
    return {.width = picture.width,
            .height = height,
            .fourcc = stream_fourcc(int64_t{picture.width} * height, has_alpha),
            .bits_per_second = bits,
            .bytes_per_frame = static_cast<int32_t>(bits / (per_second * 8))};
}

int32_t video_bitrate_target(int32_t width, int32_t height, int64_t frames_per_second, bool has_alpha) {
    const int64_t rate = std::min(int64_t{width} * height * frames_per_second, rate_curve.back().pixels_per_second);
    size_t segment = 0;
    while (rate_curve[segment + 1].pixels_per_second < rate) ++segment;
    const rate_point& low = rate_curve[segment];
    const rate_point& high = rate_curve[segment + 1];

    const float share = static_cast<float>(rate - low.pixels_per_second) /
                        static_cast<float>(high.pixels_per_second - low.pixels_per_second);
    // 1280x720 at 30 is 27,648,000 pixels a second, a third of the way from 50 to 90: 63.3
    // megabits, or 79.2 with the headroom.
    float megabits = share * static_cast<float>(high.megabits - low.megabits) + static_cast<float>(low.megabits);
    if (has_alpha) megabits *= alpha_share;
    const float bits = megabits * headroom * 1e6F + 0.5F;
    return static_cast<int32_t>(bits);
}

picture_extent preview_size(const video_frame_desc& picture) {
    int64_t width = picture.width;
    int64_t height = picture.frame_height();
    fit_preview_side(width, height);
    // Sees the sides that the first call left: 1080x1920 becomes 640x1136 and then 360x640.
    fit_preview_side(height, width);
    // The least side of 2 can exceed the picture: 2000x1 gives 640x2, cut back to 640x1 here.
    return {static_cast<int32_t>(std::min<int64_t>(width, picture.width)),
            static_cast<int32_t>(std::min<int64_t>(height, picture.height))};
}

}  // namespace Vellumcore::ZEM
