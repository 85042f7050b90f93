// Shared blocks of bytes, through which one payload reaches many connections uncopied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace Vellumcore::ZEM {

// Owns its bytes, or is a view into a parent that it keeps alive. Nothing is locked: fill it before sharing it.
class buffer {
public:
    // Uninitialised storage, aligned to 16 bytes. Without memory `make` throws, and `make_aligned` answers null.
    static std::shared_ptr<buffer> make(size_t size);
    static std::shared_ptr<buffer> make_aligned(size_t size) noexcept;

    explicit buffer(size_t size);
    // A view of `size` of the parent's valid bytes.
    buffer(std::shared_ptr<buffer> parent, size_t offset, size_t size);
    buffer(const buffer&) = delete;
    buffer& operator=(const buffer&) = delete;

    std::span<uint8_t> bytes() const { return {data, size}; }

    uint8_t* data;
    size_t size;      // valid bytes
    size_t capacity;  // usable bytes

protected:
    // For a derived class that holds the storage itself.
    buffer(void* storage, size_t size) : data(static_cast<uint8_t*>(storage)), size(size), capacity(size) {}

private:
    std::unique_ptr<uint8_t[]> storage_;
    std::shared_ptr<buffer> parent_;
};

// A buffer whose bytes are one T, in the same allocation as the buffer itself.
template <class T>
class type_buffer : public buffer {
public:
    static std::shared_ptr<type_buffer> make(const T& value = {}) { return std::make_shared<type_buffer>(value); }

    explicit type_buffer(const T& initial) : buffer(&value, sizeof(T)), value(initial) {}

    T value;
};

}  // namespace Vellumcore::ZEM
