// Makes the process's aggregate from the plug-in file, and fetches each kind of interface when it is first needed.
#include "plugins/plugin_detection.h"

#include <fstream>
#include <utility>

#include "core/cpu.h"
#include "core/immortal.h"
#include "core/log.h"
#include "platform/plugin_file.h"
#include "platform/trusted_file.h"
#include "plugins/plugin_file.h"
#include "plugins/plugin_loader.h"

namespace Vellumcore::ZEM::plugins {
namespace {

plugin_file read_installed_file() {
    const auto path = platform::plugin_file_path();
    if (!path) return {};
    // Whoever may change the file chooses the code that every process of every user runs.
    const platform::trusted_file file = platform::check_trust(*path);
    if (!file.doubt.empty()) log_line(log_tag_plugins, L"Plug-in file not read: %hs", file.doubt.c_str());
    if (file.path.empty()) return {};
    std::ifstream text(file.path, std::ios::binary);
    return read_plugin_file(text);
}

plugin_detection load_installed_plugins() {
    plugin_file file = read_installed_file();
    std::vector<ZEM_plugin_interface_v1*> plugins;
    for (const std::string& path : file.libraries) {
        if (ZEM_plugin_interface_v1* plugin = load_plugin(path)) plugins.push_back(plugin);
    }
    return {std::move(plugins), std::move(file.sources)};
}

}  // namespace

// Never destroyed. Its destructor would wait for the find thread and for the plug-ins' own threads, which at process
// exit may never end, or be gone already along with the plug-ins' state.
ZEM_plugin_interface_v1* plugin_detection::instance() {
    struct installed {
        plugin_detection aggregate = load_installed_plugins();
    };
    return &immortal<installed>().aggregate;
}

plugin_detection::plugin_detection(std::vector<ZEM_plugin_interface_v1*> plugins,
                                   std::vector<listed_source> file_sources)
    : plugins_(std::move(plugins)), file_sources_(std::move(file_sources)) {}

bool plugin_detection::is_supported() {
    return cpu_has_ssse3();
}

template <class Aggregate, class Interface, class... Arguments>
Aggregate* plugin_detection::fetch(on_first_use<Aggregate>& kind, Interface* (ZEM_plugin_interface_v1::*ask)(),
                                   const Arguments&... arguments) {
    const std::lock_guard lock(kind.mutex);
    if (!kind.aggregate) {
        std::vector<Interface*> offered;
        for (ZEM_plugin_interface_v1* plugin : plugins_) {
            if (Interface* answer = (plugin->*ask)()) offered.push_back(answer);
        }
        kind.aggregate.emplace(std::move(offered), arguments...);
    }
    return &*kind.aggregate;
}

plugin_recv_interface* plugin_detection::recv_interface() {
    return fetch(recv_, &ZEM_plugin_interface_v1::recv_interface);
}

plugin_send_interface* plugin_detection::send_interface() {
    return fetch(send_, &ZEM_plugin_interface_v1::send_interface);
}

plugin_find_interface* plugin_detection::find_interface() {
    return fetch(find_, &ZEM_plugin_interface_v1::find_interface, file_sources_);
}

}  // namespace Vellumcore::ZEM::plugins
