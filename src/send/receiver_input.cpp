// The two framings of a receiver's texts.
#include "send/receiver_input.h"

#include "core/limits.h"

namespace Vellumcore::ZEM {
namespace {

// Texts of version 0 to 2 are kept. Later ones are skipped without closing the connection.
constexpr uint16_t first_unknown_text_version = 3;

}  // namespace

// The reader's callback holds this object's address, so the object must not be copied.
receiver_input::receiver_input()
    : reader_([this](const parsed_message& message, stream_buffer&) { on_message(message); },
              stream_reader::wanted::whole_texts) {}

// The first byte ever received settles the framing for good. Empty input returns early, as it has
// no first byte to look at.
bool receiver_input::feed(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return true;
    if (framing_ == framing::undecided) framing_ = bytes.front() == '<' ? framing::plain : framing::framed;
    return framing_ == framing::plain ? feed_plain(bytes) : reader_.feed(bytes);
}

// An unfinished line waits in line_ for the next call. Of "a\r\nb", "a" is completed at the '\r',
// the '\n' finds an empty line and adds nothing, and "b" waits.
bool receiver_input::feed_plain(std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) {
        if (line_.size() > limits::text_bytes) return false;
        if (byte != '\0' && byte != '\n' && byte != '\r') {
            line_ += static_cast<char>(byte);
        } else if (!line_.empty()) {
            texts_.push_back({std::exchange(line_, {})});
        }
    }
    // Catches a line that passed the limit with the very last byte, which the check inside the
    // loop has not seen.
    return line_.size() <= limits::text_bytes;
}

void receiver_input::on_message(const parsed_message& message) {
    // The reader was asked for whole texts only, so the message holds this type.
    const auto& text = std::get<text_message>(message);
    if (text.version < first_unknown_text_version) texts_.push_back({std::string(text.text), text.timecode});
}

}  // namespace Vellumcore::ZEM
