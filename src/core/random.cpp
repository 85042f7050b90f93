// One generator for the whole process, seeded by the system.
#include "core/random.h"

#include <mutex>
#include <random>

#include "core/immortal.h"

namespace Vellumcore::ZEM {
namespace {

struct shared_generator {
    std::mutex mutex;
    std::mt19937 engine{std::random_device()()};
};

}  // namespace

uint32_t random_below(uint32_t limit) {
    auto& generator = immortal<shared_generator>();
    const std::lock_guard lock(generator.mutex);
    return static_cast<uint32_t>(generator.engine() % limit);
}

}  // namespace Vellumcore::ZEM
