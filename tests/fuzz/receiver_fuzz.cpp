// Any stream, from the reader through the decoder to the capture: no fault, and no byte of a frame left unwritten.
//
// The input is a script, since random bytes alone hardly ever make a picture. Each step takes a sound message, lays the
// input's bytes over a part of it, and feeds it.

#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/allocator_interface.h>

#include <cstdlib>
#include <cstring>

#include "recv/control_texts.h"
#include "support/application.h"
#include "support/bytes.h"
#include "support/delivery_chain.h"
#include "support/sender_messages.h"

namespace Vellumcore::ZEM::test {
namespace {

std::vector<byte_string> sound_messages() {
    std::vector<byte_string> messages{
        {}, text_bytes("<a/>"), audio_bytes(0), audio_bytes({make_fourcc("fowt"), 2, 2, 48000, 0}, hashed_bytes(16))};
    for (const uint32_t kind : {make_fourcc("KVX0"), make_fourcc("KVX3"), make_fourcc("KVX7"), make_fourcc("ZEM2")}) {
        for (int32_t frame_format = 0; frame_format < 4; ++frame_format) {
            const test_card card{22, 20, ZEMlib_fourcc_UYVA, frame_format};
            messages.push_back(card_encoder(card, kind).code(card).bytes());
        }
    }
    return messages;
}

// While this is not 0, new memory is filled with it.
uint8_t filling = 0;

void fill(const volatile void* memory, size_t size) {
    if (filling != 0) std::memset(const_cast<void*>(memory), filling, size);
}

void append(std::vector<uint32_t>& sums, const void* data, size_t size) {
    if (data) sums.push_back(crc32({static_cast<const uint8_t*>(data), size}));
}

// Silent channels cost no bytes, so a few can stand for the largest audio buffer. That is sound, but slow.
bool is_slow(const parsed_message& message) {
    const auto* audio = std::get_if<audio_message>(&message);
    return audio && audio->header.samples > 100'000 && audio->header.samples <= 1 << 26;
}

std::vector<uint32_t> checksums_of_frames(const byte_string& stream, uint32_t colour_format, bool blend_fields) {
    std::vector<uint32_t> sums;
    delivery_chain chain(colour_format, blend_fields);
    stream_reader([&](const parsed_message& message, stream_buffer&) {
        if (!is_slow(message)) chain.dispatcher.dispatch_frame(message, &chain.callbacks);
        captured_video video;
        captured_audio audio;
        captured_text text;
        chain.queues.capture(&video, &audio, &text, 0);
        append(sums, video.data,
               (video.row_bytes + (video.fourcc == ZEMlib_fourcc_UYVA ? video.width : 0)) * video.height);
        append(sums, audio.data, audio.channel_bytes * audio.channels);
        append(sums, text.data, text.length + 1);
        if (video.metadata) append(sums, video.metadata, std::strlen(video.metadata));
        if (text) Receive::parse_name_ip_attributes(text.data);
    }).feed(stream);
    return sums;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<byte_string> messages = sound_messages();
    [[maybe_unused]] static const int hooked =
        __sanitizer_install_malloc_and_free_hooks(fill, [](const volatile void*) {});

    FuzzedDataProvider script(data, size);
    const auto colour_format = script.PickValueInArray<uint32_t>({0, 1, 2, 3, 100, 77});
    const bool blend_fields = script.ConsumeBool();
    byte_string stream;
    for (int step = 0; step < 8 && script.remaining_bytes() > 0; ++step) {
        const byte_string& message = messages[script.ConsumeIntegralInRange<size_t>(0, messages.size() - 1)];
        const size_t place = stream.size() + script.ConsumeIntegralInRange<size_t>(0, message.size());
        const byte_string overlay = script.ConsumeBytes<uint8_t>(script.ConsumeIntegral<uint8_t>());
        stream.insert(stream.end(), message.begin(), message.end());
        stream.resize(std::max(stream.size(), place + overlay.size()));
        std::ranges::copy(overlay, stream.begin() + place);
    }

    // A byte that nobody wrote differs between the two runs.
    filling = 0x55;
    const auto first = checksums_of_frames(stream, colour_format, blend_fields);
    filling = 0xAA;
    const auto second = checksums_of_frames(stream, colour_format, blend_fields);
    filling = 0;
    if (first != second) std::abort();
    return 0;
}

}  // namespace Vellumcore::ZEM::test
