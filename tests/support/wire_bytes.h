// Messages of the stream written out by hand, as a peer that may be faulty or hostile would send them.
#pragma once

#include <initializer_list>
#include <vector>

#include "wire/headers.h"

namespace Vellumcore::ZEM::test {

using byte_string = std::vector<uint8_t>;

inline byte_string joined(std::initializer_list<std::span<const uint8_t>> parts) {
    byte_string all;
    for (const auto part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

template <class Record>
byte_string record_bytes(const Record& record) {
    byte_string bytes(sizeof record);
    write_header(bytes.data(), record);
    return bytes;
}

// Not scrambled.
inline byte_string wire_frame(uint16_t version, uint16_t type, std::span<const uint8_t> header,
                              std::span<const uint8_t> payload) {
    const zem_send::msg_header frame{version, type, static_cast<uint32_t>(header.size()),
                                     static_cast<uint32_t>(payload.size())};
    return joined({record_bytes(frame), header, payload});
}

inline byte_string wire_piece(uint16_t channel, size_t offset, size_t total, std::span<const uint8_t> carried) {
    const zem_send::chunk_header chunk{static_cast<uint32_t>(offset), static_cast<uint32_t>(carried.size()),
                                       static_cast<uint32_t>(total), channel};
    return wire_frame(1, zem_send::type_chunk, record_bytes(chunk), carried);
}

}  // namespace Vellumcore::ZEM::test
