/* Finds a source, reports on it once a second, and saves its last frame as a BMP file.
 *
 *     receive [PICTURE.bmp [SECONDS]]
 */
#include <stdio.h>
#include <stdlib.h>

#include "zem/zem.h"

enum { patience_ms = 20000, ticks_per_second = 10000000 };

static void put_u32(uint32_t value, FILE* file) {
    for (int shift = 0; shift < 32; shift += 8) fputc((int)(value >> shift & 0xFF), file);
}

/* The frame is BGRX or BGRA. */
static bool save_bmp(const ZEMlib_video_frame_v2* frame, const char* path) {
    const uint32_t bytes = (uint32_t)frame->row_bytes * frame->height;
    /* The file's size and where its pixels start, then a 40-byte description of 32-bit pixels with the top row first.
     */
    const uint32_t header[13] = {54 + bytes, 0, 54, 40, frame->width, -frame->height, 1 | 32 << 16, 0, bytes};
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    fputs("BM", file);
    for (int i = 0; i < 13; ++i) put_u32(header[i], file);
    const bool written = fwrite(frame->data, 1, bytes, file) == bytes;
    return fclose(file) == 0 && written;
}

/* Null when no source turns up. */
static ZEMlib_recv_handle connect_to_first_source(void) {
    const ZEMlib_find_settings find_settings = {.include_local = true};
    const ZEMlib_find_handle finder = ZEMlib_find_create_v2(&find_settings);
    const ZEMlib_source* sources = NULL;
    uint32_t count = 0;
    while (count == 0 && ZEMlib_find_wait_for_sources(finder, patience_ms)) {
        sources = ZEMlib_find_get_current_sources(finder, &count);
    }

    ZEMlib_recv_handle receiver = NULL;
    if (count > 0) {
        printf("Found %s at %s\n", sources[0].name, sources[0].address);
        const ZEMlib_recv_settings settings = {sources[0], ZEMlib_colour_format_BGRX_BGRA, ZEMlib_bandwidth_full,
                                               false};
        receiver = ZEMlib_recv_create_v2(&settings);
    }
    ZEMlib_find_destroy(finder);
    return receiver;
}

/* Keeps the newest picture in `video`, until one is a second younger than the one that was there. */
static bool watch_for_a_second(ZEMlib_recv_handle receiver, ZEMlib_video_frame_v2* video) {
    const int64_t start = video->timestamp;
    long frames = 0, samples = 0;
    while (video->timestamp - start < ticks_per_second) {
        ZEMlib_video_frame_v2 next;
        ZEMlib_audio_frame_v2 audio;
        switch (ZEMlib_recv_capture_v2(receiver, &next, &audio, NULL, patience_ms)) {
            case ZEMlib_frame_type_video:
                ZEMlib_recv_free_video_v2(receiver, video);
                *video = next;
                ++frames;
                break;
            case ZEMlib_frame_type_audio:
                samples += audio.samples;
                ZEMlib_recv_free_audio_v2(receiver, &audio);
                break;
            default: return false;
        }
    }

    const double seconds = (double)(video->timestamp - start) / ticks_per_second;
    ZEMlib_recv_performance dropped;
    ZEMlib_recv_get_performance(receiver, NULL, &dropped);
    printf("%dx%d %.4s, %.1f frames and %.0f audio samples a second, %ld frames dropped\n", video->width, video->height,
           (const char*)&video->fourcc, frames / seconds, samples / seconds, (long)dropped.video_count);
    fflush(stdout);
    return true;
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "frame.bmp";
    const int seconds = argc > 2 ? atoi(argv[2]) : 5;

    const ZEMlib_recv_handle receiver = connect_to_first_source();
    ZEMlib_video_frame_v2 video = {0};
    bool ok = ZEMlib_recv_capture_v2(receiver, &video, NULL, NULL, patience_ms) == ZEMlib_frame_type_video;
    /* Audio starts before the first picture does. */
    for (ZEMlib_audio_frame_v2 early; ZEMlib_recv_capture_v2(receiver, NULL, &early, NULL, 0);) {
        ZEMlib_recv_free_audio_v2(receiver, &early);
    }
    for (int second = 0; ok && second < seconds; ++second) ok = watch_for_a_second(receiver, &video);

    if (!ok) {
        fprintf(stderr, receiver ? "The source sends no video.\n" : "No source was found.\n");
    } else if (!save_bmp(&video, path)) {
        perror(path);
        ok = false;
    }
    ZEMlib_recv_free_video_v2(receiver, &video);
    ZEMlib_recv_destroy(receiver);
    return ok ? 0 : 1;
}
