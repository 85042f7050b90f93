// Loads a plug-in library and asks it for its main object.
#include "plugins/plugin_loader.h"

#include "core/log.h"
#include "platform/library.h"
#include "platform/trusted_file.h"

namespace Vellumcore::ZEM::plugins {

ZEM_plugin_interface_v1* load_plugin(const std::string& path) {
    const platform::trusted_file file = platform::check_library_trust(std::u8string(path.begin(), path.end()));
    if (!file.doubt.empty()) log_line(log_tag_plugins, L"Plug-in not loaded: %hs", file.doubt.c_str());
    if (file.path.empty()) return nullptr;
    const std::u8string checked = file.path.u8string();
    platform::library library = platform::library::open(std::string(checked.begin(), checked.end()));
    const auto factory = library.find<plugin_factory*>("p_zem_plugin_v1");
    ZEM_plugin_interface_v1* plugin = factory ? factory() : nullptr;
    // Only a plug-in that declines expects to be unloaded. Any other library may have started threads of its own.
    if (plugin && !plugin->is_supported()) return nullptr;
    library.keep_loaded();
    return plugin;
}

}  // namespace Vellumcore::ZEM::plugins
