// Growth of a stream buffer.
#include "wire/stream_buffer.h"

#include <algorithm>
#include <utility>

namespace Vellumcore::ZEM {

stream_buffer& stream_buffer::operator=(stream_buffer&& other) noexcept {
    stream_buffer taken(std::move(other));
    swap(taken);
    return *this;
}

std::span<uint8_t> stream_buffer::room(size_t count, size_t final_size) {
    if (capacity_ - size_ < count) {
        // An eighth to spare, so that a stream of pictures that vary in size soon stops growing the buffer.
        const size_t capacity = std::max(size_ + count, std::min(2 * capacity_, final_size + final_size / 8));
        auto larger = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        std::copy_n(data_.get(), size_, larger.get());
        data_ = std::move(larger);
        capacity_ = capacity;
    }
    return {data_.get() + size_, capacity_ - size_};
}

void stream_buffer::swap(stream_buffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
}

}  // namespace Vellumcore::ZEM
