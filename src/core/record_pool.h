// Recycles the small records that are made for every frame or message, so that a steady stream allocates none.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "core/immortal.h"

namespace Vellumcore::ZEM {

// Raw storage for objects of type T, last in, first out. The heap gets them back only when the library is unloaded.
template <class T>
class record_pool {
public:
    static record_pool& instance() {
        // A library's exit functions also run when it is unloaded.
        [[maybe_unused]] static const int registered = std::atexit([] { immortal<record_pool>().drain(); });
        return immortal<record_pool>();
    }

    // Null when memory has run out.
    void* take() noexcept {
        static_assert(alignof(T) <= alignment && alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        {
            const std::lock_guard lock(mutex_);
            if (free_) return std::exchange(free_, free_->next);
        }
        return ::operator new(std::max(sizeof(T), alignment), std::nothrow);
    }

    void give_back(void* record) noexcept {
        const std::lock_guard lock(mutex_);
        free_ = ::new (record) link{free_};
    }

    // Frees the spare records. The pool stays usable, since threads may run on while the process exits. Those may
    // also have been ended while they held the lock, so this does not wait for it.
    void drain() noexcept {
        const std::unique_lock lock(mutex_, std::try_to_lock);
        while (lock && free_) ::operator delete(std::exchange(free_, free_->next));
    }

private:
    static constexpr size_t alignment = 16;

    struct link {
        link* next;
    };

    std::mutex mutex_;
    link* free_ = nullptr;
};

// As a base of the final class T, makes `new T` and `delete` use T's pool.
template <class T>
struct pooled {
    static void* operator new([[maybe_unused]] size_t size, const std::nothrow_t&) noexcept {
        assert(size == sizeof(T));
        return record_pool<T>::instance().take();
    }

    static void* operator new(size_t size) {
        if (void* record = operator new(size, std::nothrow)) return record;
        throw std::bad_alloc();
    }

    static void operator delete(void* record) noexcept { record_pool<T>::instance().give_back(record); }
    static void operator delete(void* record, const std::nothrow_t&) noexcept { operator delete(record); }
};

}  // namespace Vellumcore::ZEM
