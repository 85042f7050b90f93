// Where the rows of a resampling come from, against positions worked out by hand in single precision.
#include "convert/scale_axis.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vellumcore::ZEM::test {
namespace {

TEST(scale_axis, puts_each_output_where_the_worked_figures_do) {
    // One worked output: the input sample it starts from and its phase, the 64ths of the way to
    // the next sample.
    struct row {
        int output;
        int64_t sample;  // Negative before the first input.
        int phase;
    };
    // `start` and `step` are in units of 1/65536 of a sample. From 1920 to 640 the start is 1.0
    // and the step 3.0, so output 359 falls on 1 + 3 * 359 = 1078. An axis with no rows has only
    // its start and step checked.
    struct axis {
        int source, target;
        int64_t start, step;
        std::vector<row> rows;
    };
    // clang-format off
    const std::vector<axis> axes{
        {1920, 640, 65536, 196608, {{0, 1, 0}, {359, 1078, 0}}},
        {720, 320, 40960, 147456, {}},
        {720, 360, 32768, 131072, {{0, 0, 32}, {359, 718, 32}}},
        {1000, 640, 18432, 102400, {}},
        {1080, 568, 29537, 124610, {{0, 0, 28}, {1, 2, 22}, {2, 4, 16}, {567, 1078, 34}}},
        {1080, 480, 40960, 147456, {{0, 0, 40}, {1, 2, 56}, {2, 5, 8}, {479, 1078, 24}}},
        {1080, 607, 25534, 116604, {{0, 0, 24}, {1, 2, 10}, {2, 3, 60}}},
        // The truncated step lets the positions fall behind.
        {479, 480, -68, 65399, {{0, -1, 63}, {1, 0, 63}, {479, 477, 63}}},
        {240, 480, -16384, 32768, {{0, -1, 48}, {1, 0, 16}, {2, 0, 48}, {3, 1, 16}, {479, 239, 16}}},
        {100, 400, -24576, 16384,
         {{1, -1, 56}, {2, 0, 8}, {3, 0, 24}, {4, 0, 40}, {5, 0, 56}, {398, 99, 8}, {399, 99, 24}}},
    };
    // clang-format on
    for (const auto& [source, target, start, step, rows] : axes) {
        const scale_axis down(source, target);
        EXPECT_TRUE(down.is_accurate()) << source << " to " << target;
        EXPECT_FALSE(down.is_unchanged()) << source << " to " << target;
        EXPECT_EQ(down.position(0), start) << source << " to " << target;
        // The step is checked as the distance between the first two positions.
        EXPECT_EQ(down.position(1) - down.position(0), step) << source << " to " << target;
        for (const auto& [output, sample, phase] : rows) {
            // The shift rounds down, so a position just before the first input belongs to sample
            // -1. From 479 to 480 the start of -68 gives sample -1 at phase 63, not sample 0.
            EXPECT_EQ(down.position(output) >> position_bits, sample) << source << " to " << target << ", " << output;
            EXPECT_EQ(phase_of(down.position(output)), phase) << source << " to " << target << ", " << output;
        }
    }
    // Equal sizes are the counterpart of the loop, where every axis must report a change.
    EXPECT_TRUE(scale_axis(1280, 1280).is_unchanged());
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
