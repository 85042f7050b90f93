// Reuses the large buffers of one stream, so that a steady stream touches no new pages.
#pragma once

#include <cstddef>
#include <memory>

#include "core/buffer.h"

namespace Vellumcore::ZEM {

class buffer_pool {
public:
    buffer_pool();

    // Uninitialised bytes, with never much more room than was asked for. Any thread may release the buffer, also after
    // the pool is gone.
    std::shared_ptr<buffer> take(size_t size);

private:
    class shelf;
    std::shared_ptr<shelf> shelf_;
};

}  // namespace Vellumcore::ZEM
