/* Publishes moving colour bars and a tone.
 *
 *     send [NAME [SECONDS]]
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "zem/zem.h"

/* Renders a test picture and a matching slice of tone for each frame, and sends both until the
   requested time is up. The two static buffers are refilled in place, and the frame records in
   main point at them throughout. One buffer holds exactly one frame's worth of sound, 48000 / 30 =
   1600 samples, so the rates must divide evenly or sound and picture drift apart. */
enum { width = 1920, height = 1080, frame_rate = 30, sample_rate = 48000, samples = sample_rate / frame_rate };

/* As 0xRRGGBB, which lies in memory as BGRX. */
static const uint32_t bars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};

static uint32_t pixels[height][width];
static float tone[2][samples];

/* The bars drift to the left, above a grey ramp that stands still. */
static void draw(int64_t frame) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            /* Each bar is 240 pixels wide and moves 4 a frame: x = 239 shows bar 0 in frame 0 and
               bar 1 in frame 1. The multiplication copies the grey level, 0 to 255, into all three
               colour bytes. */
            pixels[y][x] = y < height * 3 / 4 ? bars[(x + 4 * frame) * 8 / width % 8] : 0x010101u * (x * 256 / width);
        }
    }
}

/* 1 kHz on both channels. */
static void sound(int64_t frame) {
    for (int i = 0; i < samples; ++i) {
        /* Counting from the first frame keeps the wave unbroken between buffers: frame 1 starts at
           sample 1600, right after 1599. */
        const double seconds = (double)(frame * samples + i) / sample_rate;
        tone[0][i] = tone[1][i] = (float)(0.1 * sin(6.283185307179586 * 1000 * seconds));
    }
}

int main(int argc, char** argv) {
    const ZEMlib_send_settings settings = {.name = argc > 1 ? argv[1] : "Bars", .pace_video = true};
    /* The cast comes first so that the product is computed in 64 bits. */
    const int64_t frames = argc > 2 ? (int64_t)atoi(argv[2]) * frame_rate : INT64_MAX;

    const ZEMlib_send_handle sender = ZEMlib_send_create(&settings);
    if (!sender) {
        fprintf(stderr, "Cannot publish \"%s\". Is the name in use?\n", settings.name);
        return 1;
    }

    const ZEMlib_video_frame_v2 video = {.width = width,
                                         .height = height,
                                         .fourcc = ZEMlib_fourcc_BGRX,
                                         .frame_rate_num = frame_rate,
                                         .frame_rate_den = 1,
                                         .aspect_ratio = 16.0f / 9,
                                         .frame_format = ZEMlib_frame_format_progressive,
                                         .timecode = ZEMlib_timecode_synthesise,
                                         .data = (uint8_t*)pixels,
                                         .row_bytes = sizeof pixels[0]};
    const ZEMlib_audio_frame_v2 audio = {.sample_rate = sample_rate,
                                         .channels = 2,
                                         .samples = samples,
                                         .timecode = ZEMlib_timecode_synthesise,
                                         .data = tone[0],
                                         .channel_bytes = sizeof tone[0]};

    /* The synchronous video call is what lets draw overwrite the pixels on the next pass. */
    for (int64_t frame = 0; frame < frames; ++frame) {
        draw(frame);
        sound(frame);
        ZEMlib_send_send_audio_v2(sender, &audio);
        ZEMlib_send_send_video_v2(sender, &video); /* Waits until the frame is due. */
    }

    ZEMlib_send_destroy(sender);
    return 0;
}
