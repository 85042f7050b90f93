// What a context makes of its format: the colour space, and whether it has workers.
#include <gtest/gtest.h>

#include "codec/encoding.h"

namespace Vellumcore::ZEM::test {
namespace {

// The bit count decides along with the compression code: UYVY is uyvy at 16 bits and uyva at 24. A
// pair that names no colour space gives invalid.
TEST(format_header, names_a_colour_space) {
    const struct {
        uint32_t compression;
        uint16_t bit_count;
        KvxColorSpace color_space;
    } cases[] = {{make_fourcc("UYVY"), 16, KvxColorSpace::uyvy},
                 {make_fourcc("UYVY"), 24, KvxColorSpace::uyva},
                 {make_fourcc("VYUY"), 16, KvxColorSpace::yuy2},
                 {make_fourcc("YV12"), 12, KvxColorSpace::invalid},
                 {make_fourcc("DIB "), 32, KvxColorSpace::rgb32},
                 {3, 24, KvxColorSpace::rgb24},
                 {0, 16, KvxColorSpace::invalid}};
    for (const auto& [compression, bit_count, color_space] : cases) {
        EXPECT_EQ(KvxColorSpaceFromHeader({.bit_count = bit_count, .compression = compression}), color_space);
    }
}

TEST(codec_context, has_workers_for_large_pictures_of_whole_macroblock_columns) {
    const auto threaded = [](int width, int height) {
        return KvxCreateContext({.width = width, .height = height}, make_fourcc("KVX0"), true, [](KvxContext&) {})
            ->workers.threaded();
    };
    // 1920 by 1080 is just too small, while eight more rows are enough. 1928 by 1200 is larger
    // than both, but 1928 / 16 = 120.5 columns. The last case shows that the height may be
    // negative and need not be a multiple of 16.
    EXPECT_FALSE(threaded(1920, 1080));
    EXPECT_FALSE(threaded(1928, 1200));
    EXPECT_TRUE(threaded(1920, 1088));
    EXPECT_TRUE(threaded(2048, -1080));
}

TEST(codec_workers, run_each_slice_once_for_every_job) {
    KvxWorkers workers;
    workers.start();
    int runs[KvxSlicesPerField] = {};
    for (int job = 1; job <= 500; ++job) {
        // Each slice counts in its own element, so the counters need no lock. Reading them right
        // after run() relies on its returning only when all slices are done.
        workers.run([&](int slice) { ++runs[slice]; });
        for (const int count : runs) ASSERT_EQ(count, job);
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
