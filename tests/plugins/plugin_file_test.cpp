// The plug-in file's rules.
#include "plugins/plugin_file.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Vellumcore::ZEM::plugins {
namespace {

using testing::ElementsAre;

// The values themselves do not matter: 99 and even -3 are accepted, as long as both are integers.
const std::string versions = R"("ZEM_MAJOR_VERSION": 99, "ZEM_MINOR_VERSION": -3)";
// This and the next are members without the braces around them, to be joined into one object by
// the tests. Each adds one entry.
const std::string one_plugin = R"("Plugins": {"a": {"dll_x64": "/a"}})";
const std::string one_source = R"("Sources": {"a": {"Name": "n", "IP": "i"}})";

plugin_file read(const std::string& text) {
    std::istringstream stream(text);
    return read_plugin_file(stream);
}

// Counts libraries and sources together: for a file with one of each, 2 means that both were kept
// and 0 that the whole file was ignored.
size_t entries(const plugin_file& file) {
    return file.libraries.size() + file.sources.size();
}

TEST(plugin_file, keeps_the_complete_and_enabled_entries_in_order) {
    // Only a literal false turns an entry off; the text "false", 0 and null do not. When a member
    // is repeated within an entry, its first value counts, and the second "Plugins" object is
    // ignored likewise. Two entries of the same name, like the two called "a", are both kept. Key
    // names must match in case, so "DLL_X64" is no path.
    const plugin_file file = read("{" + versions + R"(,
        "Plugins": {
            "z": {"dll_x64": "/first", "Enabled": true},
            "off": {"dll_x64": "/off", "Enabled": false},
            "a": {"dll_x64": "/text", "Enabled": "false"},
            "a": {"dll_x64": "/zero", "Enabled": 0},
            "twice": {"dll_x64": "/caf\u00e9", "dll_x64": "/second", "Enabled": true, "Enabled": false},
            "no path": {"DLL_X64": "/case"}, "number": {"dll_x64": 7}, "null": {"dll_x64": null},
            "text": "/entry", "list": [{"dll_x64": "/list"}], "nothing": null
        },
        "Sources": {
            "b": {"Name": "B", "IP": "any text"},
            "off": {"Name": "off", "IP": "x", "Enabled": false},
            "no name": {"IP": "x"}, "no address": {"Name": "x"},
            "bad name": {"Name": 1, "IP": "x"}, "bad address": {"Name": "x", "IP": [1]}, "number": 3,
            "a": {"Name": "A", "IP": "", "Enabled": null}
        },
        "Plugins": {"late": {"dll_x64": "/late"}}
    })");
    EXPECT_THAT(file.libraries, ElementsAre("/first", "/text", "/zero", "/caf\xC3\xA9"));
    // An address must be a text but may be an empty one.
    EXPECT_THAT(file.sources, ElementsAre(listed_source{"B", "any text"}, listed_source{"A", ""}));
}

TEST(plugin_file, needs_two_integer_versions) {
    const auto with = [](const std::string& members) {
        return entries(read("{" + members + ", " + one_plugin + ", " + one_source + "}"));
    };
    // These are the limits of a signed 32-bit integer, and 2147483648 below is one too many.
    EXPECT_EQ(with(R"("ZEM_MAJOR_VERSION": 2147483647, "ZEM_MINOR_VERSION": -2147483648)"), 2u);
    EXPECT_EQ(with(R"("ZEM_MAJOR_VERSION": 1)"), 0u);
    EXPECT_EQ(with(R"("ZEM_MINOR_VERSION": 1)"), 0u);
    // 1.0 and 1e3 are whole in value but are not written as integers. Each bad value is tried in
    // either place beside a valid 0, so it alone can be the cause.
    for (const std::string bad : {"1.0", "1e3", "\"1\"", "2147483648", "true", "null", "{}"}) {
        EXPECT_EQ(with(R"("ZEM_MINOR_VERSION": 0, "ZEM_MAJOR_VERSION": )" + bad), 0u) << bad;
        EXPECT_EQ(with(R"("ZEM_MAJOR_VERSION": 0, "ZEM_MINOR_VERSION": )" + bad), 0u) << bad;
    }
}

TEST(plugin_file, needs_a_plugins_object_but_no_sources) {
    // A missing "Plugins" or one that is an array discards the sources as well, while an empty
    // object keeps them. A bad "Sources" costs only the sources, and the one library stays.
    const std::pair<std::string, size_t> cases[] = {
        {one_source, 0},
        {R"("Plugins": [], )" + one_source, 0},
        {R"("Plugins": {}, )" + one_source, 1},
        {one_plugin, 1},
        {one_plugin + R"(, "Sources": "text")", 1},
        {one_plugin + R"(, "Sources": [{"Name": "n", "IP": "i"}])", 1},
    };
    for (const auto& [members, count] : cases) {
        EXPECT_EQ(entries(read(std::string("{").append(versions).append(", ").append(members).append("}"))), count)
            << members;
    }
}

TEST(plugin_file, ignores_whatever_is_not_one_strict_json_object) {
    // Lacks its closing brace, so that each text below can end it in its own way.
    const std::string open = "{" + versions + ", " + one_plugin;
    // Shows that the base text is valid once closed, even with a line break after it, so each 0
    // below is due to what was changed.
    ASSERT_EQ(entries(read(open + "}\r\n")), 1u);
    const std::string texts[] = {
        "",
        "7",
        "null",
        "[" + open + "}]",
        open,
        open + ",}",
        open + "} {}",
        open + "/* note */}",
        std::string(1 << 20, '['),
    };
    // The last text is 1,048,576 open brackets, deep enough to exhaust the stack of a reader that
    // calls itself for each level. Cutting the text keeps a failure message short.
    for (const std::string& text : texts) EXPECT_EQ(entries(read(text)), 0u) << text.substr(0, 200);

    // A stream opened on a folder yields no text, which must count as an empty file and not raise
    // an error.
    std::ifstream folder(std::filesystem::current_path());
    EXPECT_EQ(entries(read_plugin_file(folder)), 0u);
}

}  // namespace
}  // namespace Vellumcore::ZEM::plugins
