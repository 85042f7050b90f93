// Debugger strings on Linux.
#include "platform/debugger.h"

namespace Vellumcore::ZEM::platform {

// Linux has no channel to a debugger, and a library keeps off its host's streams.
void debugger_print(const char*) {}

}  // namespace Vellumcore::ZEM::platform
