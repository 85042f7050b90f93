/* ZEM: publish, find and receive live video, audio and metadata on a local network.
 *
 * This header is the whole interface, for C99 and C++ on x86-64. Unless a call says otherwise:
 *
 * - Records and texts that you pass are read during the call only. Texts end in a NUL; a null text is an absent one.
 * - Any thread may make any call, also on a handle that other threads use. Do not destroy a handle while a call on
 *   it runs, and do not use it afterwards.
 * - Bad input fails plainly. A call on a null handle does nothing, and answers null, false, 0 or no frame.
 * - A time-out is in milliseconds. 0 never waits, and ZEMlib_wait_forever never gives up.
 * - Timecodes and timestamps count 100-nanosecond units, timestamps since 1 January 1601 UTC.
 */
#ifndef ZEM_ZEM_H
#define ZEM_ZEM_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
#ifdef __ELF__
#pragma GCC visibility push(default)
#endif

/* ---- Constants -------------------------------------------------------------------------------------------------- */

#define ZEMlib_wait_forever UINT32_MAX

/* As the timecode of something you send: the sender makes one up. */
#define ZEMlib_timecode_synthesise INT64_MAX
/* As the timestamp of a received frame: the stream carried none. */
#define ZEMlib_timestamp_none INT64_MAX

/* Pixel formats: four characters, the first in the lowest byte. */
enum {
    /* 4:2:2 Y'CbCr, each pair of pixels as the bytes U, Y0, V, Y1. */
    ZEMlib_fourcc_UYVY = 0x59565955,
    /* A UYVY picture, directly followed by `height` lines of `row_bytes` / 2 bytes of alpha, one byte a pixel. */
    ZEMlib_fourcc_UYVA = 0x41565955,
    /* Four bytes a pixel, in the order of the name. An X byte carries no alpha. */
    ZEMlib_fourcc_BGRA = 0x41524742,
    ZEMlib_fourcc_BGRX = 0x58524742,
    ZEMlib_fourcc_RGBA = 0x41424752,
    ZEMlib_fourcc_RGBX = 0x58424752
};

/* How a picture relates to fields. */
enum {
    ZEMlib_frame_format_interleaved = 0, /* both fields, woven line by line */
    ZEMlib_frame_format_progressive = 1,
    ZEMlib_frame_format_field_0 = 2, /* the even lines alone */
    ZEMlib_frame_format_field_1 = 3  /* the odd lines alone */
};

/* What a receiver delivers: the first format for pictures without alpha, the second for those with it. Fields are
 * woven into frames, except with UYVY_UYVA, which costs least: it delivers pictures and fields as they are decoded,
 * unblended and without their metadata, so a frame that was sent interleaved arrives as its two fields. Any other value
 * delivers UYVY and drops alpha. */
enum {
    ZEMlib_colour_format_BGRX_BGRA = 0,
    ZEMlib_colour_format_UYVY_BGRA = 1,
    ZEMlib_colour_format_RGBX_RGBA = 2,
    ZEMlib_colour_format_UYVY_RGBA = 3,
    ZEMlib_colour_format_UYVY_UYVA = 100
};

/* Which streams a receiver takes. Any other value means full. */
enum {
    ZEMlib_bandwidth_metadata_only = -10,
    ZEMlib_bandwidth_preview = 0,     /* reduced-size video, audio and metadata */
    ZEMlib_bandwidth_audio_only = 10, /* audio and metadata */
    ZEMlib_bandwidth_full = 100
};

/* What a capture call has written. */
typedef enum ZEMlib_frame_type {
    ZEMlib_frame_type_none = 0,
    ZEMlib_frame_type_video = 1,
    ZEMlib_frame_type_audio = 2,
    ZEMlib_frame_type_metadata = 3
} ZEMlib_frame_type;

/* ---- Records ---------------------------------------------------------------------------------------------------- */

typedef struct ZEMlib_source {
    const char* name;    /* "MACHINE (sender's name)" */
    const char* address; /* "host:port" */
} ZEMlib_source;

/* A picture of at most 16,384 pixels a side. */
typedef struct ZEMlib_video_frame_v2 {
    int32_t width;
    int32_t height;         /* of a single field, that field's lines */
    uint32_t fourcc;        /* a ZEMlib_fourcc_ value */
    int32_t frame_rate_num; /* frames per second, as a fraction */
    int32_t frame_rate_den;
    float aspect_ratio;   /* display width over display height */
    int32_t frame_format; /* a ZEMlib_frame_format_ value */
    int64_t timecode;
    uint8_t* data;        /* the top line */
    int32_t row_bytes;    /* from one line to the next; received lines are packed */
    const char* metadata; /* a text that travels with the frame, or null */
    int64_t timestamp;    /* when the sender took the frame, by its clock; not read on sending */
} ZEMlib_video_frame_v2;

/* The older form, without metadata and timestamp. */
typedef struct ZEMlib_video_frame {
    int32_t width;
    int32_t height;
    uint32_t fourcc;
    int32_t frame_rate_num;
    int32_t frame_rate_den;
    float aspect_ratio;
    int32_t frame_format;
    int64_t timecode;
    uint8_t* data;
    int32_t row_bytes;
} ZEMlib_video_frame;

/* Planar floating-point audio. */
typedef struct ZEMlib_audio_frame_v2 {
    int32_t sample_rate;
    int32_t channels;
    int32_t samples; /* in each channel */
    int64_t timecode;
    float* data;           /* the first channel */
    int32_t channel_bytes; /* from one channel to the next; received channels are packed */
    const char* metadata;  /* as for video */
    int64_t timestamp;
} ZEMlib_audio_frame_v2;

/* The older form, without metadata and timestamp. */
typedef struct ZEMlib_audio_frame {
    int32_t sample_rate;
    int32_t channels;
    int32_t samples;
    int64_t timecode;
    float* data;
    int32_t channel_bytes;
} ZEMlib_audio_frame;

/* Interleaved audio, for the utility calls: sample i of channel c is data[i * channels + c]. */
typedef struct ZEMlib_audio_interleaved_16s {
    int32_t sample_rate;
    int32_t channels;
    int32_t samples;
    int64_t timecode;
    int32_t level_db; /* 32767 stands for the float 10^(level_db / 20), so for 1.0 at 0 */
    int16_t* data;
} ZEMlib_audio_interleaved_16s;

typedef struct ZEMlib_audio_interleaved_32f {
    int32_t sample_rate;
    int32_t channels;
    int32_t samples;
    int64_t timecode;
    float* data;
} ZEMlib_audio_interleaved_32f;

/* A text, by convention one XML element, of at most 16 MiB. */
typedef struct ZEMlib_metadata_frame {
    /* Not read on sending. At a receiver the bytes, the NUL included; at a sender the characters without the NUL, as
     * the C library counts them in the current locale, so bytes in the default one. */
    int32_t length;
    int64_t timecode;
    char* data;
} ZEMlib_metadata_frame;

typedef struct ZEMlib_tally {
    bool on_program;
    bool on_preview;
} ZEMlib_tally;

/* ---- Lifecycle -------------------------------------------------------------------------------------------------- */

/* Optional. Loads the plug-ins, and keeps the receive service alive between receivers until the matching
 * ZEMlib_destroy. False when the library cannot run here. Calls nest. */
bool ZEMlib_initialize(void);
/* Undoes one successful ZEMlib_initialize. Finders, senders and receivers live on. */
void ZEMlib_destroy(void);
/* A constant text. */
const char* ZEMlib_version(void);
/* Whether the processor has SSSE3, which the library needs. */
bool ZEMlib_is_supported_CPU(void);

/* ---- Finding sources -------------------------------------------------------------------------------------------- */

typedef struct ZEMlib_finder* ZEMlib_find_handle;

typedef struct ZEMlib_find_settings {
    /* False hides the sources that this machine announces by multicast. */
    bool include_local;
    /* Group names with commas between them. Null: the user's setting, or else "public". */
    const char* groups;
    /* Machines to ask directly, where multicast does not reach: "host" or "host:port", with commas between them.
     * Null: the user's setting. */
    const char* extra_addresses;
} ZEMlib_find_settings;

typedef struct ZEMlib_find_settings_v1 {
    bool include_local;
    const char* groups;
} ZEMlib_find_settings_v1;

/* Starts looking in the background. Null on failure, or without settings. */
ZEMlib_find_handle ZEMlib_find_create_v2(const ZEMlib_find_settings* settings);
ZEMlib_find_handle ZEMlib_find_create(const ZEMlib_find_settings_v1* settings);
void ZEMlib_find_destroy(ZEMlib_find_handle finder);

/* True when the list may have changed since the last wait that answered true. */
bool ZEMlib_find_wait_for_sources(ZEMlib_find_handle finder, uint32_t timeout_ms);
/* The sources known now, sorted by name and followed by an entry of two nulls. `count` may be null. The finder owns
 * the array and its texts, which stay valid until it returns the next array or is destroyed; so only one thread at
 * a time may ask one finder for its list. */
const ZEMlib_source* ZEMlib_find_get_current_sources(ZEMlib_find_handle finder, uint32_t* count);
/* The same, but with a time-out other than 0 it first waits for a change, and answers null if none comes. */
const ZEMlib_source* ZEMlib_find_get_sources(ZEMlib_find_handle finder, uint32_t* count, uint32_t timeout_ms);

/* ---- Sending ---------------------------------------------------------------------------------------------------- */

typedef struct ZEMlib_sender* ZEMlib_send_handle;

typedef struct ZEMlib_send_settings {
    const char* name;   /* published as "MACHINE (name)", with a space for each of \ / : * ? " < > | */
    const char* groups; /* with commas between them; null or empty: the user's setting, or else "public" */
    bool pace_video;    /* sending video waits so as to keep the frame rate */
    bool pace_audio;    /* sending audio waits so as to keep the sample rate */
} ZEMlib_send_settings;

/* Publishes a source. Null on failure, such as a name that is in use on this machine. MACHINE is the computer's name
 * up to 15 bytes, and "MACHINE (name)" holds at most 63 bytes: a longer name is cut between two characters to fit.
 * Two names that are alike once cut, or that differ only in the case of the letters A to Z, count as one. */
ZEMlib_send_handle ZEMlib_send_create(const ZEMlib_send_settings* settings);
/* Waits for an asynchronous frame to be coded, says goodbye to the receivers and withdraws the source. What has not
 * gone out by then is dropped; a receiver that has stopped reading delays this by about a second. */
void ZEMlib_send_destroy(ZEMlib_send_handle sender);

/* Returns when the picture's memory is yours again. An odd last column is left out, and so is a whole frame's odd last
 * line. `row_bytes` may be negative. A frame that makes no sense is ignored: one with no data, a rate of 0 or less,
 * lines that overlap, or an unknown format. A receiver that cannot keep up misses pictures, and one that falls 0.3 s
 * behind with its video or its audio is disconnected. */
void ZEMlib_send_send_video_v2(ZEMlib_send_handle sender, const ZEMlib_video_frame_v2* frame);
void ZEMlib_send_send_video(ZEMlib_send_handle sender, const ZEMlib_video_frame* frame);
/* May return while the picture is still being read. Leave its pixels alone until the sender's next video call of
 * either kind has returned, or the sender is destroyed. A null frame does nothing but that wait. */
void ZEMlib_send_send_video_async_v2(ZEMlib_send_handle sender, const ZEMlib_video_frame_v2* frame);
void ZEMlib_send_send_video_async(ZEMlib_send_handle sender, const ZEMlib_video_frame* frame);

/* Samples travel as 16 bits, scaled to the peak of their channel in this buffer. One that is not a number becomes 0,
 * and an infinite one that peak. A buffer with no data, a negative count, a rate of 0 or less, or over 256 MiB, or
 * with more samples than one channel of 256 MiB would hold, is ignored; one of no samples or no channels goes out
 * empty. */
void ZEMlib_send_send_audio_v2(ZEMlib_send_handle sender, const ZEMlib_audio_frame_v2* frame);
void ZEMlib_send_send_audio(ZEMlib_send_handle sender, const ZEMlib_audio_frame* frame);

/* To the receivers that are connected now. A "<zem_capabilities ..." element, here or below, is kept instead of the
 * one before it and goes to later receivers too, each "%IP%" replaced by the address that they connected to. */
void ZEMlib_send_send_metadata(ZEMlib_send_handle sender, const ZEMlib_metadata_frame* frame);
/* To those, and to each that connects later, until the list is cleared. */
void ZEMlib_send_add_connection_metadata(ZEMlib_send_handle sender, const ZEMlib_metadata_frame* frame);
void ZEMlib_send_clear_connection_metadata(ZEMlib_send_handle sender);

/* Takes the oldest XML element that receivers have sent; the newest 16 are kept. Answers metadata, or none with the
 * record zeroed. Give the text back with ZEMlib_send_free_metadata, before the sender is destroyed. The library's own
 * elements never show here, nor does <rosstalk command="..."/>, whose command goes to port 6677 of this machine.
 * XML that nests over 64 deep, or has over 524,288 elements, attributes and runs of text in all, is dropped. */
ZEMlib_frame_type ZEMlib_send_capture(ZEMlib_send_handle sender, ZEMlib_metadata_frame* frame, uint32_t timeout_ms);
void ZEMlib_send_free_metadata(ZEMlib_send_handle sender, const ZEMlib_metadata_frame* frame);

/* Waits for a change of the tally, which is on wherever any receiver has set it on. Writes the tally either way, and
 * answers whether it has changed since the last call. Without a record it answers false at once. */
bool ZEMlib_send_get_tally(ZEMlib_send_handle sender, ZEMlib_tally* tally, uint32_t timeout_ms);
/* Waits unless a receiver has connected, or a plug-in has wanted a stream, since the sender was made or its last
 * receiver left. Answers how many connections there are: a receiver that takes video makes two, and plug-ins that want
 * a stream make one. */
int32_t ZEMlib_send_get_no_connections(ZEMlib_send_handle sender, uint32_t timeout_ms);
/* Names the source that receivers turn to while this one is gone. Null: none, for receivers that connect from then on;
 * one that was told of a source keeps it. A source whose name or address holds a double quote is ignored. */
void ZEMlib_send_set_failover(ZEMlib_send_handle sender, const ZEMlib_source* source);

/* ---- Routing ---------------------------------------------------------------------------------------------------- */

typedef struct ZEMlib_router* ZEMlib_routing_handle;

typedef struct ZEMlib_routing_settings {
    const char* name;
    const char* groups;
} ZEMlib_routing_settings;

/* Publishes a source that sends its receivers on to another one; no picture passes through it. Fails as
 * ZEMlib_send_create does. */
ZEMlib_routing_handle ZEMlib_routing_create(const ZEMlib_routing_settings* settings);
void ZEMlib_routing_destroy(ZEMlib_routing_handle router);
/* A null source clears the route. False, with the route unchanged, when the name or address holds a double quote. */
bool ZEMlib_routing_change(ZEMlib_routing_handle router, const ZEMlib_source* source);
bool ZEMlib_routing_clear(ZEMlib_routing_handle router);

/* ---- Receiving -------------------------------------------------------------------------------------------------- */

typedef struct ZEMlib_receiver* ZEMlib_recv_handle;

typedef struct ZEMlib_recv_settings {
    ZEMlib_source source;   /* its name, its address, or both */
    uint32_t colour_format; /* a ZEMlib_colour_format_ value */
    int32_t bandwidth;      /* a ZEMlib_bandwidth_ value */
    bool keep_interlaced;   /* false blends the two fields of each interleaved picture */
} ZEMlib_recv_settings;

/* The older form: full bandwidth, and no blending. */
typedef struct ZEMlib_recv_settings_v1 {
    ZEMlib_source source;
    uint32_t colour_format;
} ZEMlib_recv_settings_v1;

typedef struct ZEMlib_recv_performance {
    int64_t video_count;
    int64_t audio_count;
    int64_t metadata_count;
} ZEMlib_recv_performance;

typedef struct ZEMlib_recv_queue {
    int32_t video_count;
    int32_t audio_count;
    int32_t metadata_count;
} ZEMlib_recv_queue;

/* Connects in the background; only the lookup of a host name in the address can make the call wait. Null on failure, or
 * without settings.
 *
 * The source need not exist yet. Without an address it is looked for every four seconds. A failed or lost connection is
 * tried again every two seconds, but only while the source can be found, with the user's groups and addresses: by its
 * name, or without one by its address. The first picture comes a second after the connection. */
ZEMlib_recv_handle ZEMlib_recv_create_v2(const ZEMlib_recv_settings* settings);
ZEMlib_recv_handle ZEMlib_recv_create(const ZEMlib_recv_settings_v1* settings);
/* Unlike the other handles, a receiver may be destroyed during calls on it: a waiting capture returns at once, and
 * later calls treat the handle as null. */
void ZEMlib_recv_destroy(ZEMlib_recv_handle receiver);

/* Takes one frame of a kind whose record is not null, from the longest such queue, and answers which record it
 * wrote. Each queue keeps its newest nine frames. The frame's memory is yours until you give it to the free call of
 * the same kind and form, and outlives the receiver. Damaged pictures are never delivered. Neither are texts that begin
 * with "<zem_" or "<qrx_", except zem_tally_echo, zem_capabilities, zem_product, zem_format and qrx_record. */
ZEMlib_frame_type ZEMlib_recv_capture_v2(ZEMlib_recv_handle receiver, ZEMlib_video_frame_v2* video,
                                         ZEMlib_audio_frame_v2* audio, ZEMlib_metadata_frame* metadata,
                                         uint32_t timeout_ms);
ZEMlib_frame_type ZEMlib_recv_capture(ZEMlib_recv_handle receiver, ZEMlib_video_frame* video, ZEMlib_audio_frame* audio,
                                      ZEMlib_metadata_frame* metadata, uint32_t timeout_ms);
/* These do not look at the handle. */
void ZEMlib_recv_free_video_v2(ZEMlib_recv_handle receiver, const ZEMlib_video_frame_v2* frame);
void ZEMlib_recv_free_video(ZEMlib_recv_handle receiver, const ZEMlib_video_frame* frame);
void ZEMlib_recv_free_audio_v2(ZEMlib_recv_handle receiver, const ZEMlib_audio_frame_v2* frame);
void ZEMlib_recv_free_audio(ZEMlib_recv_handle receiver, const ZEMlib_audio_frame* frame);
void ZEMlib_recv_free_metadata(ZEMlib_recv_handle receiver, const ZEMlib_metadata_frame* frame);

/* To the sender, now. False when it could not be handed on. A text that names "zem_video" or "zem_enabled_streams"
 * is withheld without failing, here and below: those are the library's to send. */
bool ZEMlib_recv_send_metadata(ZEMlib_recv_handle receiver, const ZEMlib_metadata_frame* frame);
/* To the sender, now and on every later connection, until the list is cleared. */
void ZEMlib_recv_add_connection_metadata(ZEMlib_recv_handle receiver, const ZEMlib_metadata_frame* frame);
void ZEMlib_recv_clear_connection_metadata(ZEMlib_recv_handle receiver);
/* Kept, and sent again on every later connection. */
bool ZEMlib_recv_set_tally(ZEMlib_recv_handle receiver, const ZEMlib_tally* tally);

/* The frames received so far, and those of them that were dropped because nobody captured them in time. Either
 * record may be null. */
void ZEMlib_recv_get_performance(ZEMlib_recv_handle receiver, ZEMlib_recv_performance* total,
                                 ZEMlib_recv_performance* dropped);
/* The frames that wait to be captured. */
void ZEMlib_recv_get_queue(ZEMlib_recv_handle receiver, ZEMlib_recv_queue* waiting);
/* 1 while connected, else 0. Of a receiver's two connections, the one that changed last counts. */
int32_t ZEMlib_recv_get_no_connections(ZEMlib_recv_handle receiver);

/* ---- Interleaved audio ------------------------------------------------------------------------------------------ */

/* Convert, then send as ZEMlib_send_send_audio does. */
void ZEMlib_util_send_send_audio_interleaved_16s(ZEMlib_send_handle sender, const ZEMlib_audio_interleaved_16s* audio);
void ZEMlib_util_send_send_audio_interleaved_32f(ZEMlib_send_handle sender, const ZEMlib_audio_interleaved_32f* audio);

/* You provide the destination's `data`, large enough, and its `level_db` or `channel_bytes` where it has one. The call
 * fills in the samples and the other fields. A destination whose `data` is null comes back with its format and counts
 * zero; a null record, or a source without its samples, changes nothing. 16-bit samples are truncated and clipped, so a
 * round trip through them is not exact. Any thread may call these. */
void ZEMlib_util_audio_to_interleaved_16s_v2(const ZEMlib_audio_frame_v2* from, ZEMlib_audio_interleaved_16s* to);
void ZEMlib_util_audio_to_interleaved_16s(const ZEMlib_audio_frame* from, ZEMlib_audio_interleaved_16s* to);
void ZEMlib_util_audio_to_interleaved_32f_v2(const ZEMlib_audio_frame_v2* from, ZEMlib_audio_interleaved_32f* to);
void ZEMlib_util_audio_to_interleaved_32f(const ZEMlib_audio_frame* from, ZEMlib_audio_interleaved_32f* to);
void ZEMlib_util_audio_from_interleaved_16s_v2(const ZEMlib_audio_interleaved_16s* from, ZEMlib_audio_frame_v2* to);
void ZEMlib_util_audio_from_interleaved_16s(const ZEMlib_audio_interleaved_16s* from, ZEMlib_audio_frame* to);
void ZEMlib_util_audio_from_interleaved_32f_v2(const ZEMlib_audio_interleaved_32f* from, ZEMlib_audio_frame_v2* to);
void ZEMlib_util_audio_from_interleaved_32f(const ZEMlib_audio_interleaved_32f* from, ZEMlib_audio_frame* to);

/* ---- Video conversion ------------------------------------------------------------------------------------------- */

/* BT.709, limited range. Each pointer is a picture's top line, and its stride, which may be negative, the bytes from
 * one line to the next. Nothing needs alignment. A null pointer, or a size of 0 or less, converts nothing. Any thread
 * may call these. */
void bgrx_to_uyvy(const unsigned char* source, int source_stride, unsigned char* destination, int destination_stride,
                  int width, int height);
/* For a destination that already holds the conversion of `reference`: converts only where the source differs from
 * that, up to eight pixels at a time, and answers 1 if it did anywhere, else 0. Updating the reference is up to you. */
int bgrx_to_uyvy_cond(const unsigned char* source, int source_stride, const unsigned char* reference,
                      int reference_stride, unsigned char* destination, int destination_stride, int width, int height);

/* ---- The interface as one table --------------------------------------------------------------------------------- */

/* Each member is the export of the same name with ZEMlib_ in front. No slot ever moves. */
typedef struct ZEMlib_v3 {
    bool (*initialize)(void);
    void (*destroy)(void);
    const char* (*version)(void);
    bool (*is_supported_CPU)(void);
    ZEMlib_find_handle (*find_create)(const ZEMlib_find_settings_v1*);
    ZEMlib_find_handle (*find_create_v2)(const ZEMlib_find_settings*);
    void (*find_destroy)(ZEMlib_find_handle);
    const ZEMlib_source* (*find_get_sources)(ZEMlib_find_handle, uint32_t*, uint32_t);
    ZEMlib_send_handle (*send_create)(const ZEMlib_send_settings*);
    void (*send_destroy)(ZEMlib_send_handle);
    void (*send_send_video)(ZEMlib_send_handle, const ZEMlib_video_frame*);
    void (*send_send_video_async)(ZEMlib_send_handle, const ZEMlib_video_frame*);
    void (*send_send_audio)(ZEMlib_send_handle, const ZEMlib_audio_frame*);
    void (*send_send_metadata)(ZEMlib_send_handle, const ZEMlib_metadata_frame*);
    ZEMlib_frame_type (*send_capture)(ZEMlib_send_handle, ZEMlib_metadata_frame*, uint32_t);
    void (*send_free_metadata)(ZEMlib_send_handle, const ZEMlib_metadata_frame*);
    bool (*send_get_tally)(ZEMlib_send_handle, ZEMlib_tally*, uint32_t);
    int32_t (*send_get_no_connections)(ZEMlib_send_handle, uint32_t);
    void (*send_clear_connection_metadata)(ZEMlib_send_handle);
    void (*send_add_connection_metadata)(ZEMlib_send_handle, const ZEMlib_metadata_frame*);
    void (*send_set_failover)(ZEMlib_send_handle, const ZEMlib_source*);
    ZEMlib_recv_handle (*recv_create_v2)(const ZEMlib_recv_settings*);
    ZEMlib_recv_handle (*recv_create)(const ZEMlib_recv_settings_v1*);
    void (*recv_destroy)(ZEMlib_recv_handle);
    ZEMlib_frame_type (*recv_capture)(ZEMlib_recv_handle, ZEMlib_video_frame*, ZEMlib_audio_frame*,
                                      ZEMlib_metadata_frame*, uint32_t);
    void (*recv_free_video)(ZEMlib_recv_handle, const ZEMlib_video_frame*);
    void (*recv_free_audio)(ZEMlib_recv_handle, const ZEMlib_audio_frame*);
    void (*recv_free_metadata)(ZEMlib_recv_handle, const ZEMlib_metadata_frame*);
    bool (*recv_send_metadata)(ZEMlib_recv_handle, const ZEMlib_metadata_frame*);
    bool (*recv_set_tally)(ZEMlib_recv_handle, const ZEMlib_tally*);
    void (*recv_get_performance)(ZEMlib_recv_handle, ZEMlib_recv_performance*, ZEMlib_recv_performance*);
    void (*recv_get_queue)(ZEMlib_recv_handle, ZEMlib_recv_queue*);
    void (*recv_clear_connection_metadata)(ZEMlib_recv_handle);
    void (*recv_add_connection_metadata)(ZEMlib_recv_handle, const ZEMlib_metadata_frame*);
    int32_t (*recv_get_no_connections)(ZEMlib_recv_handle);
    ZEMlib_routing_handle (*routing_create)(const ZEMlib_routing_settings*);
    void (*routing_destroy)(ZEMlib_routing_handle);
    bool (*routing_change)(ZEMlib_routing_handle, const ZEMlib_source*);
    bool (*routing_clear)(ZEMlib_routing_handle);
    void (*util_send_send_audio_interleaved_16s)(ZEMlib_send_handle, const ZEMlib_audio_interleaved_16s*);
    void (*util_audio_to_interleaved_16s)(const ZEMlib_audio_frame*, ZEMlib_audio_interleaved_16s*);
    void (*util_audio_from_interleaved_16s)(const ZEMlib_audio_interleaved_16s*, ZEMlib_audio_frame*);
    bool (*find_wait_for_sources)(ZEMlib_find_handle, uint32_t);
    const ZEMlib_source* (*find_get_current_sources)(ZEMlib_find_handle, uint32_t*);
    void (*util_audio_to_interleaved_32f)(const ZEMlib_audio_frame*, ZEMlib_audio_interleaved_32f*);
    void (*util_audio_from_interleaved_32f)(const ZEMlib_audio_interleaved_32f*, ZEMlib_audio_frame*);
    void (*util_send_send_audio_interleaved_32f)(ZEMlib_send_handle, const ZEMlib_audio_interleaved_32f*);
    void (*recv_free_video_v2)(ZEMlib_recv_handle, const ZEMlib_video_frame_v2*);
    void (*recv_free_audio_v2)(ZEMlib_recv_handle, const ZEMlib_audio_frame_v2*);
    ZEMlib_frame_type (*recv_capture_v2)(ZEMlib_recv_handle, ZEMlib_video_frame_v2*, ZEMlib_audio_frame_v2*,
                                         ZEMlib_metadata_frame*, uint32_t);
    void (*send_send_video_v2)(ZEMlib_send_handle, const ZEMlib_video_frame_v2*);
    void (*send_send_video_async_v2)(ZEMlib_send_handle, const ZEMlib_video_frame_v2*);
    void (*send_send_audio_v2)(ZEMlib_send_handle, const ZEMlib_audio_frame_v2*);
    void (*util_audio_to_interleaved_16s_v2)(const ZEMlib_audio_frame_v2*, ZEMlib_audio_interleaved_16s*);
    void (*util_audio_from_interleaved_16s_v2)(const ZEMlib_audio_interleaved_16s*, ZEMlib_audio_frame_v2*);
    void (*util_audio_to_interleaved_32f_v2)(const ZEMlib_audio_frame_v2*, ZEMlib_audio_interleaved_32f*);
    void (*util_audio_from_interleaved_32f_v2)(const ZEMlib_audio_interleaved_32f*, ZEMlib_audio_frame_v2*);
} ZEMlib_v3;

/* For an application that loads the library at run time and looks up this one name. The table is constant. */
const ZEMlib_v3* ZEMlib_v3_load(void);

#ifdef __ELF__
#pragma GCC visibility pop
#endif
#ifdef __cplusplus
}
#endif

#endif
