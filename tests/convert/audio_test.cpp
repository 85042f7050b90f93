// The audio utilities, through their exported functions.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "zem/zem.h"

namespace {

using floats = std::vector<float>;
using shorts = std::vector<int16_t>;

// Gathers the fields that the record types have in common, so that records of different types can
// be compared.
template <class Record>
auto description(const Record& record) {
    return std::tuple<int, int, int, int64_t>(record.sample_rate, record.channels, record.samples, record.timecode);
}

// A record that describes `data`, at 48 kHz with time code 99.
template <class Record, class Sample>
Record record_of(std::vector<Sample>& data, int channels, int samples) {
    Record record{};
    record.sample_rate = 48000;
    record.channels = channels;
    record.samples = samples;
    record.timecode = 99;
    // The record only points into the vector, which must outlive it and must not be resized
    // meanwhile.
    record.data = data.data();
    return record;
}

// Everything but the data pointer is zero, so a description found here later was written by the
// conversion.
template <class Record, class Sample>
Record room_in(std::vector<Sample>& data) {
    Record record{};
    record.data = data.data();
    return record;
}

// The samples come by value because a record needs a pointer to data it may modify. The reference
// level is an input although it sits in the target record, so the conversion has to leave it as it
// was.
shorts to_16s(floats samples, int level_db) {
    shorts result(samples.size());
    const auto src = record_of<ZEMlib_audio_frame>(samples, 1, static_cast<int>(samples.size()));
    auto dst = room_in<ZEMlib_audio_interleaved_16s>(result);
    dst.level_db = level_db;
    ZEMlib_util_audio_to_interleaved_16s(&src, &dst);
    EXPECT_EQ(dst.level_db, level_db);
    return result;
}

floats from_16s(shorts samples, int level_db) {
    floats result(samples.size());
    auto src = record_of<ZEMlib_audio_interleaved_16s>(samples, 1, static_cast<int>(samples.size()));
    src.level_db = level_db;
    auto dst = room_in<ZEMlib_audio_frame>(result);
    ZEMlib_util_audio_from_interleaved_16s(&src, &dst);
    return result;
}

// Full scale is 32767 and fractions are cut towards zero: 0.5 gives 16383.5, hence 16383. Clipping
// reaches -32768, one beyond what -1 gives, and NaN ends at the upper limit. A level of 20 dB
// divides by ten, so 1 becomes 3276; -20 dB multiplies by ten, so 0.5 clips.
TEST(audio, floats_are_scaled_truncated_and_clipped) {
    EXPECT_EQ(to_16s({1, -1, 0.5, -0.5, 1.5, -1.5, 0.000001F, NAN, -INFINITY}, 0),
              (shorts{32767, -32767, 16383, -16383, 32767, -32768, 0, 32767, -32768}));
    EXPECT_EQ(to_16s({1, -1, 1.5}, 20), (shorts{3276, -3276, 4915}));
    EXPECT_EQ(to_16s({0.5}, -20), shorts{32767});
}

// The divisor is 32767 for both signs, so -32768 comes out slightly below -1. At 20 dB the result
// is ten times larger: 3276 * 10 / 32767 is about 0.99979.
TEST(audio, integers_are_scaled_by_the_reference_level) {
    EXPECT_EQ(from_16s({32767, -32767, -32768, 16383, 0}, 0),
              (floats{1, -1, -1.000030517578125, 0.4999847412109375, 0}));
    EXPECT_EQ(from_16s({32767, 3276}, 20), (floats{10, 0.999786376953125}));
}

// Channels start 12 bytes apart but hold two floats, 8 bytes, so a -7 marks each gap. At 60 dB a
// sample is scaled by 32.767: 11 gives 360.4 and is stored as 360.
TEST(audio, channels_are_interleaved_and_the_gaps_between_them_left_alone) {
    floats planar{1, 2, -7, 11, 12, -7, 21, 22}, interleaved(6);
    shorts integers(6);
    auto frame = record_of<ZEMlib_audio_frame_v2>(planar, 3, 2);
    frame.channel_bytes = 12;
    auto as_32f = room_in<ZEMlib_audio_interleaved_32f>(interleaved);
    auto as_16s = room_in<ZEMlib_audio_interleaved_16s>(integers);
    as_16s.level_db = 60;
    ZEMlib_util_audio_to_interleaved_32f_v2(&frame, &as_32f);
    ZEMlib_util_audio_to_interleaved_16s_v2(&frame, &as_16s);
    EXPECT_EQ(interleaved, (floats{1, 11, 21, 2, 12, 22}));
    EXPECT_EQ(integers, (shorts{32, 360, 688, 65, 393, 720}));
    EXPECT_EQ(description(as_32f), description(frame));
    EXPECT_EQ(description(as_16s), description(frame));

    // The target is filled with -7, the value that marks the gaps in `planar`, so one comparison
    // checks both the samples and the untouched gaps. The stride is set by the caller beforehand.
    const auto expect_back = [&]<class Source, class Frame>(void (*convert)(const Source*, Frame*), const Source& src,
                                                            float tolerance) {
        floats back(planar.size(), -7);
        auto dst = room_in<Frame>(back);
        dst.channel_bytes = 12;
        convert(&src, &dst);
        for (size_t i = 0; i < planar.size(); ++i) EXPECT_NEAR(back[i], planar[i], tolerance);
        EXPECT_EQ(description(dst), description(frame));
    };
    expect_back(ZEMlib_util_audio_from_interleaved_32f, as_32f, 0);
    expect_back(ZEMlib_util_audio_from_interleaved_32f_v2, as_32f, 0);
    // One integer step at 60 dB is 1000 / 32767, about 0.031, and truncation can lose nearly that
    // much.
    expect_back(ZEMlib_util_audio_from_interleaved_16s, as_16s, 0.04F);
    expect_back(ZEMlib_util_audio_from_interleaved_16s_v2, as_16s, 0.04F);
}

// Conversion replaces the description, keeps the caller's stride, and clears the metadata and
// timestamp, which belonged to the old contents. Without data it is the other way round: the
// description and stride become zero while metadata and timestamp stay.
TEST(audio, the_newer_frame_loses_its_metadata_and_timestamp_unless_it_has_no_data) {
    floats samples{1}, room(1), none;
    const auto src = record_of<ZEMlib_audio_interleaved_32f>(samples, 1, 1);
    for (floats* data : {&room, &none}) {
        auto dst = record_of<ZEMlib_audio_frame_v2>(*data, 5, 5);
        dst.channel_bytes = 4;
        dst.metadata = "<a/>";
        dst.timestamp = 7;
        ZEMlib_util_audio_from_interleaved_32f_v2(&src, &dst);
        const bool converted = data == &room;
        EXPECT_EQ(description(dst), description(converted ? src : ZEMlib_audio_interleaved_32f{}));
        EXPECT_EQ(dst.channel_bytes, converted ? 4 : 0);
        EXPECT_EQ(dst.metadata == nullptr, converted);
        EXPECT_EQ(dst.timestamp, converted ? 0 : 7);
    }
}

// The reference level is cleared along with the description, unlike in a conversion that succeeds,
// where it is kept.
TEST(audio, an_interleaved_record_without_data_is_emptied) {
    floats samples{1};
    shorts none;
    const auto src = record_of<ZEMlib_audio_frame>(samples, 1, 1);
    auto dst = record_of<ZEMlib_audio_interleaved_16s>(none, 5, 5);
    dst.level_db = 20;
    ZEMlib_util_audio_to_interleaved_16s(&src, &dst);
    EXPECT_EQ(description(dst), description(ZEMlib_audio_frame{}));
    EXPECT_EQ(dst.level_db, 0);
}

TEST(audio, null_records_missing_samples_and_empty_counts_convert_nothing) {
    const auto check = []<class Source, class Target>(void (*convert)(const Source*, Target*)) {
        std::vector<std::remove_pointer_t<decltype(Source::data)>> none;
        std::vector<std::remove_pointer_t<decltype(Target::data)>> room{5};
        auto dst = room_in<Target>(room);
        auto src = record_of<Source>(none, 1, 1);
        convert(nullptr, &dst);
        convert(&src, nullptr);
        convert(&src, &dst);
        EXPECT_EQ(description(dst), description(Target{}));

        // Empty counts are judged before the missing data: the description is copied, negative
        // counts included, whereas the 1 by 1 record above left it zero. The pair of -1 and -1 has
        // a positive product, so a test on the product alone would let it through.
        for (const auto& [channels, samples] : {std::pair{0, 1}, {1, 0}, {1, -1}, {-1, -1}}) {
            src = record_of<Source>(none, channels, samples);
            convert(&src, &dst);
            EXPECT_EQ(description(dst), description(src));
        }
        EXPECT_EQ(room[0], 5);
    };
    check(ZEMlib_util_audio_to_interleaved_16s);
    check(ZEMlib_util_audio_to_interleaved_32f);
    check(ZEMlib_util_audio_from_interleaved_16s);
    check(ZEMlib_util_audio_from_interleaved_32f_v2);
}

}  // namespace
