/*
 * A global object writes a plug-in file into a temporary folder and points AllUsersProfile there
 * before main starts. Each installed_plugin then loads the module from that same path and steers
 * it, and its destructor undoes what a test may have set.
 */
#include "support/installed_plugin.h"

#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "plugins/plugin_loader.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

struct installation {
    installation() { write_plugin_file(folder, {module_path("test_plugin")}); }

    // Must come before the variable, which takes its path. Both exist by the time the
    // constructor's body writes the file.
    temporary_folder folder;
    scoped_environment variable{"AllUsersProfile", folder.path().string()};
};

const installation from_the_start;

}  // namespace

installed_plugin::installed_plugin()
    : plugin_(static_cast<test_plugin*>(plugins::load_plugin(module_path("test_plugin")))) {
    if (!plugin_) throw std::runtime_error("the test plug-in does not load");
}

installed_plugin::~installed_plugin() {
    plugin_->set_sources({});
    plugin_->accept_senders(false);
    plugin_->hold_frames(false);
}

void write_plugin_file(const temporary_folder& folder, const std::vector<std::string>& libraries,
                       const std::vector<test_plugin::source>& sources) {
    // Each object opens with an entry that is turned off, so that every further one can start with a comma.
    std::ostringstream json;
    json << R"({"ZEM_MAJOR_VERSION": 1, "ZEM_MINOR_VERSION": 0, "Plugins": {"": {"Enabled": false})";
    // std::quoted puts a backslash before quotes and backslashes, as JSON needs for a Windows
    // path: C:\a becomes "C:\\a".
    for (const std::string& path : libraries) json << R"(, "": {"dll_x64": )" << std::quoted(path) << '}';
    json << R"(}, "Sources": {"": {"Enabled": false})";
    for (const auto& [name, address] : sources) {
        json << R"(, "": {"Name": )" << std::quoted(name) << R"(, "IP": )" << std::quoted(address) << '}';
    }
    json << "}}";
    folder.write("Quorix/ZEM/zem-plugins.v1.json", json.str());
}

}  // namespace Vellumcore::ZEM::test
