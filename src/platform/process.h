// The state of the host's process.
#pragma once

namespace Vellumcore::ZEM::platform {

// True once the system has ended every other thread, wherever it was, on the way out of the process. The host's own
// libraries still run their destructors then. Linux ends no thread before the last destructor has run.
bool other_threads_were_ended();

}  // namespace Vellumcore::ZEM::platform
