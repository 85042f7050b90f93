// Allocating shared blocks of bytes, and views into part of one.
#include "core/buffer.h"

#include <cassert>
#include <new>
#include <utility>

namespace Vellumcore::ZEM {

static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16);

std::shared_ptr<buffer> buffer::make(size_t size) {
    return std::make_shared<buffer>(size);
}

std::shared_ptr<buffer> buffer::make_aligned(size_t size) noexcept {
    try {
        return make(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

buffer::buffer(size_t size) : data(new uint8_t[size]), size(size), capacity(size), storage_(data) {}

buffer::buffer(std::shared_ptr<buffer> parent, size_t offset, size_t size)
    : data(parent->data + offset), size(size), capacity(parent->capacity - offset), parent_(std::move(parent)) {
    assert(offset + size <= parent_->size);
}

}  // namespace Vellumcore::ZEM
