// Debugger strings on Windows.
#include "platform/debugger.h"

#include "platform/windows/system.h"

namespace Vellumcore::ZEM::platform {

void debugger_print(const char* text) {
    OutputDebugStringA(text);
}

}  // namespace Vellumcore::ZEM::platform
