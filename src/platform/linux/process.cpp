#include "platform/process.h"

namespace Vellumcore::ZEM::platform {

bool other_threads_were_ended() {
    return false;
}

}  // namespace Vellumcore::ZEM::platform
