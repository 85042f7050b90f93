// Copies messages and cuts them into pieces, without touching their bytes.
#include "net/msg.h"

#include <algorithm>

#include "wire/headers.h"

namespace Vellumcore::ZEM {
namespace {

constexpr size_t gather_part_size = 8192;

std::shared_ptr<msg> make_like(const msg& source) {
    auto message = msg::make(source.channel, source.duration);
    if (source.ctx) message->ctx = source.ctx->clone();
    return message;
}

// The piece that starts at the offset, with its two headers and as yet none of its bytes.
std::shared_ptr<msg> start_piece(const msg& source, size_t offset, size_t total) {
    using namespace zem_send;
    const auto length = static_cast<uint32_t>(std::min(piece_size, total - offset));
    auto piece = make_like(source);
    piece->piece_index = offset / piece_size + 1;
    piece->piece_count = (total + piece_size - 1) / piece_size;
    piece->first_piece = offset == 0;
    piece->last_piece = offset + length == total;
    piece->buffers.reserve(3);
    piece->buffers.push_back(make_msg_header_buffer({chunk_version, type_chunk, sizeof(chunk_header), length}));
    piece->buffers.push_back(make_chunk_header_buffer(
        {static_cast<uint32_t>(offset), length, static_cast<uint32_t>(total), static_cast<uint16_t>(source.channel)}));
    return piece;
}

}  // namespace

std::shared_ptr<msg> msg::make(size_t channel, float duration) {
    auto message = std::make_shared<msg>();
    message->channel = channel;
    message->duration = duration;
    return message;
}

std::shared_ptr<msg> msg::clone(const std::shared_ptr<msg>& source) {
    auto copy = make_like(*source);
    copy->buffers = source->buffers;
    return copy;
}

std::vector<std::shared_ptr<msg>> msg::split(const std::shared_ptr<msg>& source) {
    if (source->buffers.empty()) return {};
    const size_t total = source->size();
    if (total <= zem_send::piece_size) return {source};

    std::vector<std::shared_ptr<msg>> pieces;
    size_t offset = 0;
    for (const auto& part : source->buffers) {
        for (size_t used = 0; used < part->size;) {
            const size_t carried = offset % zem_send::piece_size;
            if (carried == 0) pieces.push_back(start_piece(*source, offset, total));
            const size_t take = std::min(zem_send::piece_size - carried, part->size - used);
            pieces.back()->buffers.push_back(std::make_shared<buffer>(part, used, take));
            used += take;
            offset += take;
        }
    }
    return pieces;
}

size_t msg::size() const {
    size_t total = 0;
    for (const auto& part : buffers) total += part->size;
    return total;
}

platform::gather_list msg::build_wsabufs() const {
    platform::gather_list parts;
    parts.reserve(buffers.size() + size() / gather_part_size);
    for (const auto& part : buffers) {
        for (size_t at = 0; at < part->size; at += gather_part_size) {
            parts.emplace_back(part->data + at, std::min(gather_part_size, part->size - at));
        }
    }
    return parts;
}

}  // namespace Vellumcore::ZEM
