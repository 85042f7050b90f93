// What all receivers of a process share. It lives while a receiver does, or the library is initialised.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "recv/source_resolver.h"

namespace Vellumcore::ZEM::Receive {

class recv_service {
public:
    // A reference is released by letting go of it.
    static std::shared_ptr<recv_service> acquire();

    ~recv_service();

    // Made for the first receiver, so that initialising the library opens no socket.
    const source_resolver& resolver();

private:
    std::mutex mutex_;
    std::optional<source_resolver> resolver_;
};

}  // namespace Vellumcore::ZEM::Receive
