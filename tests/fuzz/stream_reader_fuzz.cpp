// Any bytes, read as a stream: no fault, and the same messages and verdict however they are cut.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "wire/stream_reader.h"

namespace Vellumcore::ZEM {
namespace {

// Reads the same bytes through a stream_reader in two ways, by feed in one go and by writing
// pieces of at most 256 bytes into the reader's own receive space, and aborts if the outcomes
// differ. An outcome is the texts and payloads seen, in order, with the last verdict. The bytes
// then go to parse_message as one message.
struct outcome {
    std::string seen;
    bool intact = true;

    bool operator==(const outcome&) const = default;
};

std::string_view text_of(const text_message& message) {
    return message.text;
}

template <class Header>
std::string_view text_of(const media_message<Header>& message) {
    return message.metadata.value_or("");
}

outcome read_stream(std::span<const uint8_t> bytes, size_t cut, bool in_place) {
    outcome result;
    stream_reader reader([&](const parsed_message& message, stream_buffer& storage) {
        std::visit(
            [&](const auto& any) {
                // The payload has to end exactly where the message's storage ends, with nothing
                // behind it.
                if (any.payload.data() + any.payload.size() != storage.data() + storage.size()) std::abort();
                result.seen.append(text_of(any)).append(any.payload.begin(), any.payload.end()).append("|");
            },
            message);
    });
    while (!bytes.empty() && result.intact) {
        size_t count = std::min(cut, bytes.size());
        if (in_place) {
            const auto space = reader.receive_space();
            // The reader may offer less room than the cut; what does not fit goes in on the next
            // round.
            count = std::min(count, space.size());
            std::copy_n(bytes.begin(), count, space.begin());
        }
        result.intact = in_place ? reader.received(count) : reader.feed(bytes.first(count));
        bytes = bytes.subspan(count);
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span stream(data + 1, size - 1);
    if (read_stream(stream, size, false) != read_stream(stream, data[0] + 1, true)) std::abort();

    // An allocation of its own, as long as the stream, lets a sanitizer notice a read past the
    // end.
    std::vector<uint8_t> exact(stream.begin(), stream.end());
    parse_message(exact);
    return 0;
}

}  // namespace Vellumcore::ZEM
