// A thread that works through a queue of jobs, and exists only while there is work.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "core/c_interface.h"
#include "platform/thread.h"

namespace Vellumcore::ZEM {

template <class Job>
class job_thread {
public:
    static constexpr std::chrono::milliseconds default_idle_time{5000};

    job_thread(const char* name, std::function<void(Job&)> work,
               std::chrono::milliseconds idle_time = default_idle_time)
        : name_(name), work_(std::move(work)), idle_time_(idle_time) {}

    job_thread(const job_thread&) = delete;
    job_thread& operator=(const job_thread&) = delete;

    // Finishes the jobs that are queued.
    ~job_thread() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    // Throws when no thread can be started, and the job is then not queued.
    void push(Job job) {
        {
            const std::lock_guard lock(mutex_);
            if (!running_) start();
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    // The jobs not yet begun.
    size_t waiting() const {
        const std::lock_guard lock(mutex_);
        return jobs_.size();
    }

private:
    void start() {
        if (thread_.joinable()) thread_.join();
        thread_ = platform::start_thread([this] { run(); });
        running_ = true;
    }

    void run() {
        platform::set_thread_name(name_);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait_for(lock, idle_time_, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) break;
            run_oldest(lock);
            lock.lock();
        }
        running_ = false;
    }

    // Leaves the lock released. The job is destroyed by then, and so before the next one begins.
    void run_oldest(std::unique_lock<std::mutex>& lock) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        guarded([&] { work_(job); });
    }

    const char* const name_;
    const std::function<void(Job&)> work_;
    const std::chrono::milliseconds idle_time_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace Vellumcore::ZEM
