// Initialising the library, and asking whether it can run.
#include <memory>
#include <mutex>
#include <vector>

#include "core/c_interface.h"
#include "core/cpu.h"
#include "core/immortal.h"
#include "plugins/plugin_detection.h"
#include "recv/recv_service.h"
#include "zem/zem.h"

using namespace Vellumcore::ZEM;

namespace {

// One reference for each initialisation. They are apart from the receivers' own, which a surplus destroy cannot take.
struct initialisations {
    std::mutex mutex;
    std::vector<std::shared_ptr<Receive::recv_service>> references;
};

}  // namespace

bool ZEMlib_is_supported_CPU() {
    return cpu_has_ssse3() && guarded([] { return plugins::plugin_detection::instance()->is_supported(); });
}

bool ZEMlib_initialize() {
    return ZEMlib_is_supported_CPU() && guarded([] {
               auto& held = immortal<initialisations>();
               const std::lock_guard lock(held.mutex);
               held.references.push_back(Receive::recv_service::acquire());
               return true;
           });
}

void ZEMlib_destroy() {
    guarded([] {
        auto& held = immortal<initialisations>();
        const std::lock_guard lock(held.mutex);
        if (!held.references.empty()) held.references.pop_back();
    });
}
