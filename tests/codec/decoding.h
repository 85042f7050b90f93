// Pictures for the decoder's tests to decode into.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/encoding.h"
#include "codec/front/kvx.h"

namespace Vellumcore::ZEM::test {

// It starts as the same noise for the same size, so comparing two of them also finds a byte that was wrongly written.
struct target_picture : source_picture {
    using source_picture::source_picture;

    KvxTargetPicture target() {
        const KvxSourcePicture planes = view();
        return {{first.data(), planes.first.stride}, {second.data(), planes.second.stride}};
    }

    // The second plane after the first.
    std::vector<uint8_t> joined() const {
        std::vector<uint8_t> bytes = first;
        bytes.insert(bytes.end(), second.begin(), second.end());
        return bytes;
    }
};

inline bool operator==(const source_picture& a, const source_picture& b) {
    return a.first == b.first && a.second == b.second;
}

inline KvxDecoderHandle decoder_for(const source_picture& picture, uint32_t kind, uint32_t tag = 0) {
    return KvxDecoderHandle(KvxDecoderCreateProgressive(picture.format(tag), kind));
}

// What a new decoder makes of a sound frame.
target_picture decoded(const frame_bytes& frame, uint32_t kind, KvxColorSpace output, int width, int height);

}  // namespace Vellumcore::ZEM::test
