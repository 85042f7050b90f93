// Starts and joins the completion workers.
#include "net/iocp.h"

#include <exception>

#include "core/weak_singleton.h"
#include "platform/thread.h"

namespace Vellumcore::ZEM {

std::shared_ptr<iocp> iocp::instance() {
    return weak_singleton<iocp>::instance();
}

iocp::iocp(std::shared_ptr<platform::completion_port> port) : port_(std::move(port)) {
    if (!port_) return;
    const int count = platform::processor_count();
    workers_.reserve(count);
    for (int attempt = 0; attempt < count; ++attempt) {
        try {
            const int processor = static_cast<int>(workers_.size());
            workers_.push_back(platform::start_thread([this, processor] { worker_thread(processor); }));
        } catch (const std::exception&) {
            // The service runs with the workers that it can get.
        }
    }
}

void iocp::worker_thread(int processor) const {
    platform::set_thread_priority(platform::thread_priority::above_normal);
    platform::set_thread_affinity(processor);
    port_->run();
}

iocp::~iocp() {
    if (port_) port_->stop();
    for (std::thread& worker : workers_) worker.join();
}

}  // namespace Vellumcore::ZEM
