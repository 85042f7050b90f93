// Loading real plug-in libraries, and the process's aggregate from first use to exit.
#include "plugins/plugin_detection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/library.h"
#include "plugins/noting_listener.h"
#include "plugins/plugin_loader.h"
#include "support/cpu_levels.h"
#include "support/file_access.h"
#include "support/installed_plugin.h"
#include "support/process.h"

namespace Vellumcore::ZEM::plugins {
namespace {

// Offers no interface, and counts how often it is asked for each.
struct bare_plugin final : ZEM_plugin_interface_v1 {
    // Says no, so that a test can show that the aggregate does not take its own answer from its
    // plug-ins.
    bool is_supported() override { return false; }
    plugin_recv_interface* recv_interface() override { return ask('r'); }
    plugin_send_interface* send_interface() override { return ask('s'); }
    plugin_find_interface* find_interface() override { return ask('f'); }

    // The null pointer type converts to each of the three interface pointers, so one function
    // serves them all.
    std::nullptr_t ask(char kind) {
        asked += kind;
        return nullptr;
    }

    std::string asked;
};

// Runs the check as the first use of the aggregate in a new process, which must then exit cleanly.
template <class Check>
void expect_in_new_process(Check check) {
    // In this style the child process starts the test program afresh and runs the test again up to
    // this statement, so it inherits no aggregate and no threads from the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit also destroys the static objects, so a crash while the process shuts down fails
    // the test just as a failed check does.
    EXPECT_EXIT(std::exit(check() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(plugin_loader, loads_by_absolute_path_only) {
    const std::string path = test::module_path("test_plugin");
    // This names the same file that loads by its full path below, so only the form of the path can
    // be the reason for refusing it.
    EXPECT_EQ(load_plugin(std::filesystem::relative(path).string()), nullptr);
    EXPECT_EQ(load_plugin(std::filesystem::path(path).filename().string()), nullptr);
    EXPECT_EQ(load_plugin(""), nullptr);
    EXPECT_NE(load_plugin(path), nullptr);
}

TEST(plugin_loader, loads_only_libraries_that_nobody_else_can_change) {
    const test::temporary_folder folder;
    // The three copies are of one library that is known to load, so they differ only in who may
    // write the file or its folder.
    const std::filesystem::path original = test::module_path("test_plugin");
    const std::filesystem::path trusted = folder.path() / ("trusted" + original.extension().string());
    const std::filesystem::path open = folder.path() / ("open" + original.extension().string());
    // A library's folder is where the system looks first for what the library needs.
    const std::filesystem::path in_open_folder = folder.path() / "open" / trusted.filename();
    std::filesystem::copy_file(original, trusted);
    std::filesystem::copy_file(original, open);
    std::filesystem::create_directory(in_open_folder.parent_path());
    std::filesystem::copy_file(original, in_open_folder);
    test::let_everybody_write(open);
    // The library in this folder stays closed to others; it is refused for its folder alone.
    test::let_everybody_write(in_open_folder.parent_path());
    EXPECT_EQ(load_plugin(open.string()), nullptr);
    EXPECT_EQ(load_plugin(in_open_folder.string()), nullptr);
    EXPECT_NE(load_plugin(trusted.string()), nullptr);
}

TEST(plugin_loader, unloads_a_plugin_that_cannot_run_here) {
    const std::string path = test::module_path("unsupported_plugin");
    // Opens the library anew at each call and keeps no hold on it, so the function it returns is
    // of use only while something else keeps the library loaded.
    const auto questions = [&] { return platform::library::open(path).find<int (*)()>("questions_since_load"); };
    EXPECT_EQ(load_plugin(path), nullptr);

    const auto again = platform::library::open(path);
    // The count is 0 only if load_plugin unloaded the library after refusing it, so that it was
    // loaded afresh here. Had it stayed loaded, the question it was asked the first time would
    // still be counted.
    EXPECT_EQ(questions()(), 0);
    EXPECT_EQ(load_plugin(path), nullptr);
    // This time the test's own handle keeps the library loaded, so the one question from the
    // second attempt is still counted.
    EXPECT_EQ(questions()(), 1);
}

TEST(plugin_detection, asks_for_each_interface_once_and_only_when_it_is_needed) {
    bare_plugin bare;
    plugin_detection aggregate({&bare}, {{"file", "f"}});
    // Constructing the aggregate asks the plug-in for nothing.
    EXPECT_EQ(bare.asked, "");
    EXPECT_EQ(aggregate.send_interface(), aggregate.send_interface());
    EXPECT_EQ(bare.asked, "s");
    EXPECT_TRUE(noting_listener(aggregate.find_interface()).hears("file=f "));
    EXPECT_EQ(aggregate.recv_interface(), aggregate.recv_interface());
    EXPECT_NE(aggregate.find_interface(), nullptr);
    // The find interface was requested twice and the receive interface twice, yet each letter
    // appears once, in the order of first use. A null answer is remembered too and is not asked
    // for again.
    EXPECT_EQ(bare.asked, "sfr");
}

TEST(plugin_detection, support_depends_on_the_processor_alone) {
    bare_plugin bare;
    plugin_detection aggregate({&bare}, {});
    // True although its only plug-in says that it is not supported.
    EXPECT_TRUE(aggregate.is_supported());
    const test::scoped_cpu_cap cap(cpu_level::unsupported);
    // The same object now answers differently, so the processor is looked at again for each call.
    EXPECT_FALSE(aggregate.is_supported());
}

TEST(plugin_detection, serves_the_installed_plugin) {
    const test::installed_plugin plugin;
    // Unlike the tests below, this one uses the aggregate of the test process itself. The listener
    // is declared after the plug-in, so it leaves the aggregate first.
    noting_listener listener(plugin_detection::instance()->find_interface());
    plugin->set_sources({{"camera", "test://1"}});
    EXPECT_TRUE(listener.hears("camera=test://1 "));
}

TEST(plugin_detection, skips_bad_libraries_and_lets_the_process_exit_while_somebody_listens) {
    expect_in_new_process([] {
        const test::temporary_folder folder;
        // Must be set before the aggregate's first use, which looks for the plug-in file under
        // this folder.
        const test::scoped_environment variable("AllUsersProfile", folder.path().string());
        const std::string good = test::module_path("test_plugin");
        // Only the good library gives sources, and as it is listed twice its source appears twice,
        // as "a=1 a=1 ". The others must neither add anything nor keep the later entries from
        // loading.
        test::write_plugin_file(
            folder,
            {test::module_path("missing"), test::source_path("Makefile"), test::library_path(), good,
             test::module_path("empty_plugin"), test::module_path("unsupported_plugin"), good},
            {{"file", "f"}});
        // A library is loaded once in a process, so this is the same plug-in that the aggregate
        // will find.
        static_cast<test::test_plugin*>(load_plugin(good))->set_sources({{"a", "1"}});
        // Never deleted, so it is still registered with the aggregate when the process exits.
        static auto* const listener = new noting_listener(plugin_detection::instance()->find_interface());
        return listener->hears("a=1 a=1 file=f ");
    });
}

TEST(plugin_detection, reads_no_plugin_file_that_others_can_change) {
    expect_in_new_process([] {
        const test::temporary_folder folder;
        const test::scoped_environment variable("AllUsersProfile", folder.path().string());
        test::write_plugin_file(folder, {test::module_path("test_plugin")}, {{"file", "f"}});
        test::let_everybody_write(folder.path() / "Quorix/ZEM/zem-plugins.v1.json");
        const test::installed_plugin not_loaded;
        // Gives the plug-in a source that would be heard if the file were followed. Neither it nor
        // the file's own source may show up.
        not_loaded->set_sources({{"a", "1"}});
        return noting_listener(plugin_detection::instance()->find_interface()).hears("");
    });
}

TEST(plugin_detection, works_without_a_plugin_file) {
    // First the variable has no value, then it names a place without a plug-in file.
    for (const auto& folder : {std::optional<std::string>(), std::optional(test::source_path("missing"))}) {
        expect_in_new_process([&] {
            const test::scoped_environment variable("AllUsersProfile", folder);
            const test::installed_plugin not_loaded;
            not_loaded->set_sources({{"a", "1"}});
            ZEM_plugin_interface_v1* aggregate = plugin_detection::instance();
            // The aggregate must still exist and work, only with nothing to list.
            return aggregate->is_supported() && noting_listener(aggregate->find_interface()).hears("");
        });
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::plugins
