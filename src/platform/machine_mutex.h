// A named mutex that all processes of the machine share.
#pragma once

#include <chrono>
#include <memory>

namespace Vellumcore::ZEM::platform {

// Holds the mutex until the thread that made it destroys it. The mutex only keeps processes from crowding each other,
// so one that does not get it in time goes ahead without it, and one that may not use it at all does so at once. A
// holder that dies releases it.
class machine_mutex_lock {
public:
    machine_mutex_lock(const char* name, std::chrono::milliseconds patience);
    ~machine_mutex_lock();

    [[nodiscard]] bool owns_lock() const { return hold_ != nullptr; }

private:
    struct hold;
    std::unique_ptr<hold> hold_;
};

}  // namespace Vellumcore::ZEM::platform
