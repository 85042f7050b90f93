// The host's process on Linux, which ends no thread before the last destructor has run.
#include "platform/process.h"

namespace Vellumcore::ZEM::platform {

bool other_threads_were_ended() {
    return false;
}

}  // namespace Vellumcore::ZEM::platform
