// Keeps the few buffers that were released last.
#include "send/buffer_pool.h"

#include <array>
#include <mutex>
#include <utility>

namespace Vellumcore::ZEM {

class buffer_pool::shelf {
public:
    std::unique_ptr<buffer> take(size_t size) {
        const std::lock_guard lock(mutex_);
        for (auto& spare : spares_) {
            if (spare && spare->capacity >= size && spare->capacity / 2 <= size) return std::move(spare);
        }
        return nullptr;
    }

    // Moves the others back as far as the first gap. Without a gap, the oldest falls off the end.
    void put(std::unique_ptr<buffer> released) {
        const std::lock_guard lock(mutex_);
        for (auto& spare : spares_) {
            if (released) std::swap(spare, released);
        }
    }

private:
    std::mutex mutex_;
    std::array<std::unique_ptr<buffer>, 4> spares_;  // The newest first.
};

buffer_pool::buffer_pool() : shelf_(std::make_shared<shelf>()) {}

std::shared_ptr<buffer> buffer_pool::take(size_t size) {
    std::unique_ptr<buffer> taken = shelf_->take(size);
    // Coded pictures vary a little in size. Room that is never written costs no pages.
    if (!taken) taken = std::make_unique<buffer>(size + size / 4);
    taken->size = size;
    return {taken.release(), [home = shelf_](buffer* released) { home->put(std::unique_ptr<buffer>(released)); }};
}

}  // namespace Vellumcore::ZEM
