// The growing block of bytes in which an incoming message is gathered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace Vellumcore::ZEM {

class stream_buffer {
public:
    stream_buffer() = default;
    stream_buffer(stream_buffer&& other) noexcept { swap(other); }
    stream_buffer& operator=(stream_buffer&& other) noexcept;

    uint8_t* data() const { return data_.get(); }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }

    // The free bytes behind the content, at least `count` of them. Capacity doubles as bytes arrive, but does not run
    // far ahead of `final_size`, the size that the content is expected to reach.
    std::span<uint8_t> room(size_t count, size_t final_size);

    // Takes bytes that were written into the room as content.
    void commit(size_t count) { size_ += count; }

    // Keeps the memory.
    void clear() { size_ = 0; }

private:
    void swap(stream_buffer& other) noexcept;

    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace Vellumcore::ZEM
