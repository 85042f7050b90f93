// ExitProcess ends the other threads first, and only then has the loader shut the DLLs down.
#include "platform/process.h"

#include "platform/windows/system.h"

namespace Vellumcore::ZEM::platform {
namespace {

// Looked up at load, since the first use of a local static takes a lock that an ended thread could hold.
const auto shutdown_in_progress = system_function<BOOLEAN(NTAPI*)()>("ntdll.dll", "RtlDllShutdownInProgress");

}  // namespace

bool other_threads_were_ended() {
    return shutdown_in_progress && shutdown_in_progress();
}

}  // namespace Vellumcore::ZEM::platform
