// Any bytes from a receiver, taken the way a sender takes them: cut into texts, parsed, applied to the connection and
// sorted. Whatever state that leaves, the frames that are then queued for the receiver must be sound messages.

#include <algorithm>
#include <cstdlib>

#include "send/connection_context.h"
#include "send/control_texts.h"

namespace Vellumcore::ZEM {
namespace {

// Feeds the fuzzer's bytes to a receiver_input twice, once in one go and once in pieces of 1 to
// 256 bytes, and aborts unless both give the same texts. Each text that parses as XML is applied
// to one connection_context, which carries its state from text to text. After each such text two
// kinds of video and one of audio are queued, and what next_msg hands out must agree with the
// admission and parse as a message.
std::vector<timed_text> texts_in(std::span<const uint8_t> bytes, size_t cut) {
    receiver_input input;
    while (!bytes.empty() && input.feed(bytes.first(std::min(cut, bytes.size())))) {
        bytes = bytes.subspan(std::min(cut, bytes.size()));
    }
    return input.take_texts();
}

void expect_sound_queue(connection_context& context, size_t channel, const admission& decision) {
    const auto message = context.next_msg(channel);
    // One message is taken after each queueing, so one left over from an earlier call would show
    // up here under an outcome other than send.
    if ((message != nullptr) != (decision.outcome == admission::send)) std::abort();
    if (!message) return;
    std::vector<uint8_t> bytes;
    for (const auto& part : message->buffers) bytes.insert(bytes.end(), part->data, part->data + part->size);
    if (!parse_message(bytes)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const std::span stream(data + 1, size - 1);
    const std::vector<timed_text> texts = texts_in(stream, size);
    // The sum is an int, so a choice of 255 gives 256 and the cut is never 0, which would keep the
    // loop in texts_in from moving on.
    if (texts != texts_in(stream, choice + 1)) std::abort();

    const float sample = 1;
    const auto audio = make_audio_msg({.channels = 1, .sample_rate = 48000, .data = &sample, .samples = 1}, "<a/>");
    const auto video =
        make_video_msg({.rate_n = 50, .rate_d = 1}, {full_stream, 0, choice > 127}, "<v/>", buffer::make(0));
    static xml_document document;
    connection_context context(choice);
    steady_time now;
    for (const timed_text& received : texts) {
        // Time is counted, not read from a clock, so an input replays the same way: the first text
        // comes at 700 ms, the second at 1400.
        now += std::chrono::milliseconds(700);
        if (!try_parse_xml(received.text, document)) continue;
        if (!context.on_metadata(*document.first_node(), now)) destination_of(received.text);
        // The queueing call is an argument, so it has finished before next_msg is asked for its
        // message.
        expect_sound_queue(context, zem_send::type_video, context.queue_latest_picture({video, nullptr}, now));
        expect_sound_queue(context, zem_send::type_video, context.queue_frame({video, video}, now));
        expect_sound_queue(context, zem_send::type_audio, context.queue_frame(audio));
    }
    return 0;
}

}  // namespace Vellumcore::ZEM
