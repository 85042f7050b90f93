// Loads a plug-in library and asks it for its main object.
#include "plugins/plugin_loader.h"

#include "platform/library.h"

namespace Vellumcore::ZEM::plugins {

ZEM_plugin_interface_v1* load_plugin(const std::string& path) {
    platform::library library = platform::library::open(path);
    const auto factory = library.find<plugin_factory*>("p_zem_plugin_v1");
    ZEM_plugin_interface_v1* plugin = factory ? factory() : nullptr;
    // Only a plug-in that declines expects to be unloaded. Any other library may have started threads of its own.
    if (plugin && !plugin->is_supported()) return nullptr;
    library.keep_loaded();
    return plugin;
}

}  // namespace Vellumcore::ZEM::plugins
