// Runs the four slices of a field, side by side when the context has threads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "codec/core/slice_geometry.h"

namespace Vellumcore::ZEM {

class KvxWorkers {
public:
    KvxWorkers() = default;
    KvxWorkers(const KvxWorkers&) = delete;
    KvxWorkers& operator=(const KvxWorkers&) = delete;
    ~KvxWorkers() { stop(); }

    // Starts one thread for each slice. If one cannot be started, there are none.
    void start();
    bool threaded() const { return threads_[0].joinable(); }

    // Calls `job(slice)`, which must not throw, for each slice, and returns when all four are done. Without threads
    // the calls are made here, in order.
    template <class Job>
    void run(const Job& job) {
        run({&job, [](const void* erased, int slice) { (*static_cast<const Job*>(erased))(slice); }});
    }

private:
    struct Task {
        const void* job = nullptr;
        void (*call)(const void* job, int slice) = nullptr;
    };

    void run(Task task);
    void work(int slice);
    void stop();

    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    Task task_;
    uint32_t pending_ = 0;  // One bit for each slice that is not done yet.
    bool quit_ = false;

    std::thread threads_[KvxSlicesPerField];
};

}  // namespace Vellumcore::ZEM
