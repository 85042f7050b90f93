// Reading and writing values at any alignment, in either byte order.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>

namespace Vellumcore::ZEM {

static_assert(std::endian::native == std::endian::little);

// These are always inlined, so that files built for wider vectors leave no copy for baseline code to link.

template <std::unsigned_integral T>
[[gnu::always_inline]] constexpr T byte_swap(T value) {
    if constexpr (sizeof(T) == 2) return __builtin_bswap16(value);
    if constexpr (sizeof(T) == 4) return __builtin_bswap32(value);
    if constexpr (sizeof(T) == 8) return __builtin_bswap64(value);
    return value;
}

template <class T>
[[gnu::always_inline]] inline T load_le(const void* from) {
    T value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

template <class T>
[[gnu::always_inline]] inline void store_le(void* to, const T& value) {
    std::memcpy(to, &value, sizeof value);
}

template <std::unsigned_integral T>
[[gnu::always_inline]] inline T load_be(const void* from) {
    return byte_swap(load_le<T>(from));
}

template <std::unsigned_integral T>
[[gnu::always_inline]] inline void store_be(void* to, T value) {
    store_le(to, byte_swap(value));
}

}  // namespace Vellumcore::ZEM
