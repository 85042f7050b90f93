// A process-wide object that lives exactly as long as somebody holds it.
#pragma once

#include <memory>
#include <mutex>

#include "core/immortal.h"

namespace Vellumcore::ZEM {

template <class T>
class weak_singleton {
public:
    // The living T, or else a new one from `make`, which may answer null. The last holder destroys it outside the
    // lock, so a new T can be made while the one before it is still ending.
    template <class Make>
    static std::shared_ptr<T> instance(Make make) {
        auto& self = immortal<weak_singleton>();
        const std::lock_guard lock(self.mutex_);
        std::shared_ptr<T> object = self.cache_.lock();
        if (!object) {
            object = make();
            self.cache_ = object;
        }
        return object;
    }

    static std::shared_ptr<T> instance() {
        return instance([] { return std::make_shared<T>(); });
    }

private:
    std::mutex mutex_;
    std::weak_ptr<T> cache_;
};

}  // namespace Vellumcore::ZEM
