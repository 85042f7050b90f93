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
            workers_.emplace_back([this, processor = static_cast<int>(workers_.size())] {
                platform::set_thread_priority(platform::thread_priority::above_normal);
                platform::set_thread_affinity(processor);
                port_->run();
            });
        } catch (const std::exception&) {
            // The service runs with the workers that it can get.
        }
    }
}

iocp::~iocp() {
    if (port_) port_->stop();
    for (std::thread& worker : workers_) worker.join();
}

}  // namespace Vellumcore::ZEM
