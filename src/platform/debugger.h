// Texts for an attached debugger.
#pragma once

namespace Vellumcore::ZEM::platform {

void debugger_print(const char* text);

}  // namespace Vellumcore::ZEM::platform
