// Where a Windows process looks for the plug-in file.
#include <gtest/gtest.h>

#include "platform/windows/system.h"
#include "support/places.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

std::string seen_by_a_new_process() {
    child_process program({program_path("show_plugin_file")});
    return program.read_line().value_or("");
}

TEST(plugin_file, is_below_all_users_profile_and_not_below_the_drive_root) {
    wchar_t before[MAX_PATH] = {};
    const bool was_set = GetEnvironmentVariableW(L"AllUsersProfile", before, MAX_PATH) != 0;
    // The C library's own setter removes a variable that it is given empty, so the process environment is set
    // directly, as a parent might leave it.
    SetEnvironmentVariableW(L"AllUsersProfile", L"C:\\ProgramData");
    EXPECT_EQ(seen_by_a_new_process(), "C:\\ProgramData\\Quorix\\ZEM\\zem-plugins.v1.json");
    SetEnvironmentVariableW(L"AllUsersProfile", L"");
    EXPECT_EQ(seen_by_a_new_process(), "none");
    SetEnvironmentVariableW(L"AllUsersProfile", nullptr);
    EXPECT_EQ(seen_by_a_new_process(), "none");
    SetEnvironmentVariableW(L"AllUsersProfile", was_set ? before : nullptr);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
