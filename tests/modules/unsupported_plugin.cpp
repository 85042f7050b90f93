// A plug-in library that cannot run on this machine.
#include "zem/plugin.h"

namespace {

using namespace Vellumcore::ZEM;

struct unsupported_plugin final : ZEM_plugin_interface_v1 {
    bool is_supported() override {
        ++questions;
        return false;
    }
    plugin_recv_interface* recv_interface() override { return nullptr; }
    plugin_send_interface* send_interface() override { return nullptr; }
    plugin_find_interface* find_interface() override { return nullptr; }

    int questions = 0;
} plugin;

}  // namespace

ZEM_PLUGIN_EXPORT ZEM_plugin_interface_v1* p_zem_plugin_v1() {
    return &plugin;
}

// Starts again from 0 when the library is unloaded.
ZEM_PLUGIN_EXPORT int questions_since_load() {
    return plugin.questions;
}
