// Applications are compiled against these layouts, so a change to any of them stops the build.

#include <cstddef>

#include "core/fourcc.h"
#include "zem/zem.h"

// Pins the binary layout of the ZEMlib_ records and the values of the fourcc codes at compile
// time, so it adds nothing to the running library. SIZE and FIELD paste their first argument onto
// a ZEMlib_ name: SIZE(tally, 2) asserts that sizeof(ZEMlib_tally) is 2. The asserts share no
// state and may stand in any order.
#define SIZE(record, size) static_assert(sizeof(ZEMlib_##record) == (size))
#define FIELD(record, field, offset) static_assert(offsetof(ZEMlib_##record, field) == (offset))
// The name is used both as a token and as text: FOURCC(UYVY) compares ZEMlib_fourcc_UYVY with
// make_fourcc("UYVY"), which must therefore work in a constant expression.
#define FOURCC(name) static_assert(ZEMlib_fourcc_##name == Vellumcore::ZEM::make_fourcc(#name))

SIZE(source, 16);
FIELD(source, address, 8);

SIZE(find_settings_v1, 16);
FIELD(find_settings_v1, groups, 8);

SIZE(find_settings, 24);
FIELD(find_settings, groups, 8);
FIELD(find_settings, extra_addresses, 16);

SIZE(recv_settings_v1, 24);
FIELD(recv_settings_v1, colour_format, 16);

SIZE(recv_settings, 32);
FIELD(recv_settings, colour_format, 16);
FIELD(recv_settings, bandwidth, 20);
// Starts at 24, exactly where recv_settings_v1 ends, so colour_format stays at 16 in both.
FIELD(recv_settings, keep_interlaced, 24);

SIZE(routing_settings, 16);
FIELD(routing_settings, groups, 8);

SIZE(send_settings, 24);
FIELD(send_settings, groups, 8);
FIELD(send_settings, pace_video, 16);
FIELD(send_settings, pace_audio, 17);

SIZE(video_frame, 56);
FIELD(video_frame, height, 4);
FIELD(video_frame, fourcc, 8);
FIELD(video_frame, frame_rate_num, 12);
FIELD(video_frame, frame_rate_den, 16);
FIELD(video_frame, aspect_ratio, 20);
FIELD(video_frame, frame_format, 24);
FIELD(video_frame, timecode, 32);
FIELD(video_frame, data, 40);
FIELD(video_frame, row_bytes, 48);

// Repeats the offsets of video_frame, then puts metadata at 56, the size of that older record.
SIZE(video_frame_v2, 72);
FIELD(video_frame_v2, height, 4);
FIELD(video_frame_v2, fourcc, 8);
FIELD(video_frame_v2, frame_rate_num, 12);
FIELD(video_frame_v2, frame_rate_den, 16);
FIELD(video_frame_v2, aspect_ratio, 20);
FIELD(video_frame_v2, frame_format, 24);
FIELD(video_frame_v2, timecode, 32);
FIELD(video_frame_v2, data, 40);
FIELD(video_frame_v2, row_bytes, 48);
FIELD(video_frame_v2, metadata, 56);
FIELD(video_frame_v2, timestamp, 64);

SIZE(audio_frame, 40);
FIELD(audio_frame, channels, 4);
FIELD(audio_frame, samples, 8);
FIELD(audio_frame, timecode, 16);
FIELD(audio_frame, data, 24);
FIELD(audio_frame, channel_bytes, 32);

SIZE(audio_frame_v2, 56);
FIELD(audio_frame_v2, channels, 4);
FIELD(audio_frame_v2, samples, 8);
FIELD(audio_frame_v2, timecode, 16);
FIELD(audio_frame_v2, data, 24);
FIELD(audio_frame_v2, channel_bytes, 32);
FIELD(audio_frame_v2, metadata, 40);
FIELD(audio_frame_v2, timestamp, 48);

SIZE(audio_interleaved_16s, 40);
FIELD(audio_interleaved_16s, channels, 4);
FIELD(audio_interleaved_16s, samples, 8);
FIELD(audio_interleaved_16s, timecode, 16);
// These eight bytes push data to 32, while audio_interleaved_32f has it at 24.
FIELD(audio_interleaved_16s, level_db, 24);
FIELD(audio_interleaved_16s, data, 32);

SIZE(audio_interleaved_32f, 32);
FIELD(audio_interleaved_32f, channels, 4);
FIELD(audio_interleaved_32f, samples, 8);
FIELD(audio_interleaved_32f, timecode, 16);
FIELD(audio_interleaved_32f, data, 24);

SIZE(metadata_frame, 24);
FIELD(metadata_frame, timecode, 8);
FIELD(metadata_frame, data, 16);

SIZE(tally, 2);
FIELD(tally, on_preview, 1);

SIZE(recv_performance, 24);
FIELD(recv_performance, audio_count, 8);
FIELD(recv_performance, metadata_count, 16);

// Counts lie 4 bytes apart here but 8 in recv_performance, so the two records cannot stand in for
// each other.
SIZE(recv_queue, 12);
FIELD(recv_queue, audio_count, 4);
FIELD(recv_queue, metadata_count, 8);

SIZE(frame_type, 4);

// Only the total is compared, so the order of the members rests on their declaration.
SIZE(v3, 456);

FOURCC(UYVY);
FOURCC(UYVA);
FOURCC(BGRA);
FOURCC(BGRX);
FOURCC(RGBA);
FOURCC(RGBX);
