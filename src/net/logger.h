// The token of the transport's logging, shared by everything that may log. The lines themselves go to the log sink.
#pragma once

#include <memory>

#include "core/weak_singleton.h"

namespace Vellumcore::ZEM {

struct logger {
    // The same object for as long as anyone holds it.
    static std::shared_ptr<logger> instance() { return weak_singleton<logger>::instance(); }
};

}  // namespace Vellumcore::ZEM
