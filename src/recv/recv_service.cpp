// The receive service's life.
#include "recv/recv_service.h"

#include "core/log.h"
#include "core/weak_singleton.h"

namespace Vellumcore::ZEM::Receive {

std::shared_ptr<recv_service> recv_service::acquire() {
    return weak_singleton<recv_service>::instance();
}

recv_service::~recv_service() {
    log_line(log_tag_receive, L"Shutting down ZEM service");
}

const source_resolver& recv_service::resolver() {
    const std::lock_guard lock(mutex_);
    return resolver_ ? *resolver_ : resolver_.emplace();
}

}  // namespace Vellumcore::ZEM::Receive
