// Damaged frames are reported, stay inside their buffers, and leave a dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "codec/decoder_model.h"
#include "codec/decoding.h"
#include "support/bytes.h"
#include "support/cpu_levels.h"
#include "support/places.h"

namespace Vellumcore::ZEM::test {
namespace {

using enum KvxColorSpace;

constexpr uint32_t kvx0 = make_fourcc("KVX0");
constexpr uint32_t kvx1 = make_fourcc("KVX1");
constexpr const char* input_dump = "KVX_Crash_Input";
constexpr const char* output_dump = "KVX_Crash_Output";
// Completes a macroblock after its first luma block, with three luma and two chroma blocks that
// have no AC coefficient.
constexpr std::string_view five_flat_blocks = "100 0110 100 0110 100 0110 00 0110 00 0110";

// Gives no bytes when the file is missing, so a comparison with an expected dump then fails.
std::vector<uint8_t> content_of(const char* name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Dumps go into the current directory.
class damaged_frame : public testing::Test {
protected:
    damaged_frame() { std::filesystem::current_path(folder_.path()); }
    // The folder is left before the member folder_ is destroyed, since a current directory cannot
    // be removed on every platform.
    ~damaged_frame() override { std::filesystem::current_path(before_); }

    // A dump and a nonzero result must go together.
    static bool is_refused(std::span<const uint8_t> frame, uint32_t kind, int width = 16, int height = 16) {
        target_picture picture(uyva, width, height);
        const bool refused = KvxDecompressFrame(decoder_for(picture, kind).get(), picture.target(), frame) != 0;
        // remove() returns whether the file was there, so this checks for the dump and also clears
        // it away for the next call.
        EXPECT_EQ(std::filesystem::remove(input_dump), refused);
        EXPECT_EQ(std::filesystem::remove(output_dump), refused);
        return refused;
    }

private:
    // Initialised before the constructor body changes the directory, so it still holds the old
    // one.
    std::filesystem::path before_ = std::filesystem::current_path();
    temporary_folder folder_;
};

TEST_F(damaged_frame, is_found_in_the_framing) {
    const bit_string grey = bit_string("100 0110").put(five_flat_blocks);
    const frame_bytes sound = frame_of(96, {{grey}, {grey}});
    ASSERT_FALSE(is_refused(sound, kvx0));
    // Every shorter prefix of a sound frame, the empty one included, must be refused.
    for (size_t size = 0; size < sound.size(); ++size) {
        EXPECT_TRUE(is_refused(frame_bytes(sound.begin(), sound.begin() + size), kvx0)) << size;
    }
    // The values take three bytes each: the offset at 1 ends where the first count begins, and the
    // last count ends the frame.
    const size_t field_offset = 1, first_count = 4, last_count = sound.size() - 3;
    const std::pair<size_t, size_t> changes[] = {
        {field_offset, 0},        {field_offset, 3}, {field_offset, sound.size()},
        {field_offset, 0xFFFFFF}, {first_count, 0},  {first_count, 0xFFFFFF},
        {last_count, 2},          {last_count, 4},
    };
    for (const auto& [at, value] : changes) {
        // Each change starts from a fresh copy, so just one value is wrong at a time.
        frame_bytes frame = sound;
        KvxWriteByteCount(&frame[at], value);
        EXPECT_TRUE(is_refused(frame, kvx0)) << at << ' ' << value;
    }
}

TEST_F(damaged_frame, is_found_one_step_past_the_end_of_a_block) {
    // The last level comes as a short word, as one of three in a look-up, as a long word and as an escape.
    const std::vector<run_level> endings[] = {{{0, 1}}, {{0, 1}, {0, 1}, {0, 1}}, {{16, 1}}, {{31, 1}}, {{5, 99}}};
    at_each_cpu_level([&](cpu_level) {
        for (const auto& ending : endings) {
            // Position 63 is the last coefficient of a block and must pass; 64 is the first one
            // outside and must be refused.
            for (const int last_position : {63, 64}) {
                coded_block block{0, {{last_position - 1, 1}}};
                for (const run_level& code : ending) {
                    // A code moves on by its run plus one, so the first run gives up that much and
                    // the last level lands on last_position. For 63 and the ending {16, 1}, the
                    // first run is 62 - 17 = 45, its level is at 46, and 46 + 17 = 63.
                    block.levels[0].run -= code.run + 1;
                    block.levels.push_back(code);
                }
                const bit_string bits = bit_string().put(KvxComponentLuma, block).put(five_flat_blocks);
                EXPECT_EQ(is_refused(frame_of(96, {{bits}}), kvx0), last_position > 63);
            }
        }
    });
}

TEST_F(damaged_frame, is_found_one_step_past_the_end_of_an_alpha_half) {
    const auto with_alpha = [](std::string_view codes) {
        return frame_of(96, {{bit_string("100 0110").put(five_flat_blocks).put(codes)}});
    };
    // The long code reaches the last sample of its half and is still sound. One more code after it
    // passes the end, in the second half here and in the first half below.
    EXPECT_FALSE(is_refused(with_alpha("110  111 1111111 10  110"), kvx1));
    EXPECT_TRUE(is_refused(with_alpha("110  111 1111111 10  0 10  110"), kvx1));
    EXPECT_TRUE(is_refused(with_alpha("0 10  111 1111111 10  110  110"), kvx1));
}

TEST_F(damaged_frame, is_found_when_a_slice_ends_too_soon_on_any_thread) {
    // Only the last bit is missing, and it would have been a zero.
    EXPECT_TRUE(is_refused(frame_of(96, {{bit_string("010 0 0110 100 0110 100 0110 100 0110 00 0110 00 011")}}), kvx0));

    // 1920 by 1088 is 120 by 68 macroblocks, so each of the four slices gets 17 rows of 120. All
    // macroblocks are alike, so dealing them out in turn gives whole slices.
    field_bits slices;
    for (int i = 0; i < 120 * 17 * 4; ++i) slices[i % 4].put("100 0110").put(five_flat_blocks);
    ASSERT_FALSE(is_refused(frame_of(96, {slices}), kvx0, 1920, 1088));
    // Only the third slice is empty, so the failure of one slice must reach the result of the
    // whole frame.
    slices[2] = bit_string();
    EXPECT_TRUE(is_refused(frame_of(96, {slices}), kvx0, 1920, 1088));
}

TEST_F(damaged_frame, is_dumped_once_with_its_picture) {
    target_picture picture(uyva, 20, 10);
    const auto decoder = decoder_for(picture, kvx0);
    const frame_bytes first = hashed_bytes(100);
    EXPECT_NE(KvxDecompressFirstField(decoder.get(), picture.target(), first), 0);
    // The second failure on the same decoder has another input and another picture. It is still
    // reported, but the dumps must keep what the first one wrote.
    EXPECT_NE(KvxDecompressField(decoder.get(), target_picture(uyva, 20, 10, 2).target(), hashed_bytes(200), 1), 0);

    EXPECT_EQ(content_of(input_dump), first);
    EXPECT_EQ(content_of(output_dump), picture.joined());
}

TEST_F(damaged_frame, is_dumped_with_the_start_of_a_large_picture) {
    target_picture picture(uyvy, 1000, 1000);
    EXPECT_NE(KvxDecompressFrame(decoder_for(picture, kvx0).get(), picture.target(), hashed_bytes(3)), 0);
    // The picture has 1000 * 1000 * 2 = 2,000,000 bytes, and the dump stops after the first
    // 691,200 of them.
    picture.first.resize(691200);
    EXPECT_EQ(content_of(output_dump), picture.first);
}

TEST_F(damaged_frame, is_dumped_as_texts_when_there_is_no_memory_to_read) {
    const auto decoder = decoder_for(source_picture(uyvy, 16, 16), kvx0);
    // With neither a frame nor a picture the call still returns a failure, and each dump holds a
    // text in place of the bytes.
    EXPECT_NE(KvxDecompressFrame(decoder.get(), {}, {}), 0);
    EXPECT_TRUE(std::ranges::equal(content_of(input_dump), bytes_of("Could Not Read Input Memory.\n")));
    EXPECT_TRUE(std::ranges::equal(content_of(output_dump), bytes_of("Could Not Read Outputput Memory.\n")));
    // The frame is sound here, so the missing picture alone must make the call fail.
    EXPECT_NE(KvxDecompressFrame(decoder.get(), {}, frame_of(96, {{bit_string("100 0110").put(five_flat_blocks)}})), 0);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
