// The test plug-in, installed as a real one for the library to load.
//
//     test::installed_plugin plugin;
//     plugin->set_sources({{"STUDIO (Camera)", "test://camera"}});
//
// The library reads the plug-in file once in a process. So a program that uses this header anywhere has the plug-in
// installed from its start, for the library that ships and for the one linked in alike. Tests that do not steer it see
// no difference.
#pragma once

#include <string>
#include <vector>

#include "support/places.h"
#include "support/test_plugin.h"

namespace Vellumcore::ZEM::test {

// Steers the installed plug-in, and leaves it idle again for the next test.
class installed_plugin {
public:
    installed_plugin();
    installed_plugin(const installed_plugin&) = delete;
    installed_plugin& operator=(const installed_plugin&) = delete;
    ~installed_plugin();

    test_plugin* operator->() const { return plugin_; }

private:
    test_plugin* plugin_;
};

// Writes a plug-in file where the library finds it when AllUsersProfile names the folder.
void write_plugin_file(const temporary_folder& folder, const std::vector<std::string>& libraries,
                       const std::vector<test_plugin::source>& sources = {});

}  // namespace Vellumcore::ZEM::test
