// Loading other libraries at run time. The current directory is never searched.
#pragma once

#include <memory>
#include <string>

namespace Vellumcore::ZEM::platform {

class library {
public:
    library() = default;

    // Empty unless the path is absolute and the library loads.
    static library open(const std::string& path);
    // Adds the system's suffix to the name, and looks beside the application and then in the system's folders.
    static library open_installed(const std::string& name);

    explicit operator bool() const { return module_ != nullptr; }

    // Null when the library is empty or has no such export.
    template <class FunctionPointer>
    FunctionPointer find(const char* name) const {
        return module_ ? reinterpret_cast<FunctionPointer>(address_of(name)) : nullptr;
    }

    // Lets go of the library without unloading it.
    void keep_loaded() { static_cast<void>(module_.release()); }

private:
    struct unload {
        void operator()(void* module) const;
    };

    explicit library(void* module) : module_(module) {}
    void* address_of(const char* name) const;

    std::unique_ptr<void, unload> module_;
};

}  // namespace Vellumcore::ZEM::platform
