// Loading shared objects by absolute path alone, so that no search path of the host's decides what runs.
#include "platform/library.h"

#include <dlfcn.h>

#include <filesystem>

namespace Vellumcore::ZEM::platform {

library library::open(const std::string& path) {
    return library(path.starts_with('/') ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr);
}

library library::open_installed(const std::string& name) {
    // The loader's own search is not used: an empty entry in LD_LIBRARY_PATH stands for the current directory.
    std::error_code ignored;
    const std::string application = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
    const std::string file = name + ".so";
    for (const std::filesystem::path folder :
         {application.c_str(), "/usr/local/lib", "/usr/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib"}) {
        if (library found = open(folder / file)) return found;
    }
    return {};
}

void* library::address_of(const char* name) const {
    return dlsym(module_.get(), name);
}

void library::unload::operator()(void* module) const {
    dlclose(module);
}

}  // namespace Vellumcore::ZEM::platform
