// A plug-in library that offers nothing.
#include "zem/plugin.h"

ZEM_PLUGIN_EXPORT Vellumcore::ZEM::ZEM_plugin_interface_v1* p_zem_plugin_v1() {
    return nullptr;
}
