// Cuts the bytes that one receiver sends into texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "wire/stream_reader.h"

namespace Vellumcore::ZEM {

struct timed_text {
    std::string text;
    int64_t timecode = 0;

    bool operator==(const timed_text&) const = default;
};

// A peer sends either framed messages or, if its first byte is '<', plain lines.
class receiver_input {
public:
    receiver_input();
    receiver_input(const receiver_input&) = delete;
    receiver_input& operator=(const receiver_input&) = delete;

    // False when the framing is broken or a text is past the limit. The connection is then to be closed.
    bool feed(std::span<const uint8_t> bytes);

    // The texts completed since the last call.
    std::vector<timed_text> take_texts() { return std::exchange(texts_, {}); }

private:
    enum class framing { undecided, plain, framed };

    bool feed_plain(std::span<const uint8_t> bytes);
    void on_message(const parsed_message& message);

    framing framing_ = framing::undecided;
    std::string line_;
    stream_reader reader_;
    std::vector<timed_text> texts_;
};

}  // namespace Vellumcore::ZEM
