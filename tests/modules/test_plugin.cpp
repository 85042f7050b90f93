// The steerable test plug-in as a real plug-in library.
#include "support/test_plugin.h"

ZEM_PLUGIN_EXPORT Vellumcore::ZEM::ZEM_plugin_interface_v1* p_zem_plugin_v1() {
    // Never destroyed: the library's threads may still call it while the process exits.
    static auto* const plugin = new Vellumcore::ZEM::test::test_plugin;
    return plugin;
}
