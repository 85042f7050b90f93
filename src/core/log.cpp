// Looks for the debug-output library once, on the first log line.
#include "core/log.h"

#include "core/c_interface.h"
#include "platform/library.h"

namespace Vellumcore::ZEM {
namespace {

void log_sink_fallback(const wchar_t*, const wchar_t*, ...) {}

log_function log_sink_load() {
    auto library = platform::library::open_installed("Pelorvane.Debug.x64");
    const auto output = library.find<log_function>("debug_api_output");
    library.keep_loaded();
    return output;
}

}  // namespace

log_function log_sink() {
    static const log_function loaded = guarded(log_sink_load);
    return loaded ? loaded : log_sink_fallback;
}

}  // namespace Vellumcore::ZEM
