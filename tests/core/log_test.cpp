// The debug-output library is looked for once in a process, so each case starts a program of its own.

#include <gtest/gtest.h>

#include "support/places.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

namespace fs = std::filesystem;

class log_sink_search : public testing::Test {
protected:
    // Copies a test module into the folder under the file name the search looks for, keeping the
    // platform's own extension.
    static void install(const std::string& module, const temporary_folder& folder) {
        const fs::path file = module_path(module);
        fs::copy_file(file, folder.path() / ("Pelorvane.Debug.x64" + file.extension().string()));
    }

    // Runs a copy of the program from the `application` folder, so that the folder beside the
    // executable is one the test controls. The exit code must be 0 whether or not a library was
    // found.
    std::string first_line() const {
        const fs::path original = program_path("write_log_line");
        const fs::path copy = application.path() / original.filename();
        fs::copy_file(original, copy);
        child_process program({copy.string(), current.path().string()});
        std::string line = program.read_line().value_or("");
        EXPECT_EQ(program.wait(), 0);
        return line;
    }

    temporary_folder application, current;
};

TEST_F(log_sink_search, hands_the_raw_line_to_a_library_beside_the_application) {
    install("debug_output", application);
    EXPECT_EQ(first_line(), "ZEMS|%S listening on port %d|camera|5961");
}

TEST_F(log_sink_search, ignores_the_current_directory) {
    install("debug_output", current);
    // With this path the dynamic loader itself would search the current directory for a bare
    // library name.
    const scoped_environment loader_path("LD_LIBRARY_PATH", ".");
    // The program's own `level` line coming first shows that no library printed the log line
    // before it.
    EXPECT_TRUE(first_line().starts_with("level"));
}

TEST_F(log_sink_search, drops_lines_when_the_library_lacks_the_export) {
    install("no_exports", application);
    EXPECT_TRUE(first_line().starts_with("level"));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
