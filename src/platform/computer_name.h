// The name under which this machine publishes its sources.
#pragma once

#include <string>

namespace Vellumcore::ZEM::platform {

// At most 15 bytes, without any domain. Empty when the system cannot say.
std::string computer_name();

}  // namespace Vellumcore::ZEM::platform
