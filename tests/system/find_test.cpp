// The find family, as an application sees it.
#include <gmock/gmock.h>

#include <memory>
#include <thread>

#include "support/installed_plugin.h"
#include "support/mdns_peer.h"
#include "support/waiting.h"
#include "zem/zem.h"

namespace Vellumcore::ZEM::test {
namespace {

using finder_handle = std::unique_ptr<ZEMlib_finder, void (*)(ZEMlib_find_handle)>;

// Ties the finder to its destroy function, so that it is released at the end of the scope, also
// when an assertion returns early.
finder_handle make_finder(const ZEMlib_find_settings& settings) {
    return {ZEMlib_find_create_v2(&settings), ZEMlib_find_destroy};
}

// Starts from the current list, then waits for one change after another until a list matches or a
// wait runs out and returns null. The patience applies to each wait, not to the whole search. On
// failure the message shows the last list seen.
testing::AssertionResult comes_to_list(ZEMlib_find_handle finder, const std::vector<std::string>& expected) {
    std::vector<std::string> listed;
    uint32_t count = 0;
    for (auto* source = ZEMlib_find_get_current_sources(finder, &count); source;
         source = ZEMlib_find_get_sources(finder, &count, patience_ms)) {
        listed.clear();
        // An entry with a null name ends the list. The loop leaves the pointer on it, so the next
        // line can check that its address is null as well.
        for (; source->name; ++source) listed.push_back(std::string(source->name) + " at " + source->address);
        if (listed == expected && count == listed.size() && !source->address) return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the finder lists " << testing::PrintToString(listed);
}

TEST(find, null_arguments_are_harmless) {
    EXPECT_EQ(ZEMlib_find_create(nullptr), nullptr);
    EXPECT_EQ(ZEMlib_find_create_v2(nullptr), nullptr);
    ZEMlib_find_destroy(nullptr);
    EXPECT_FALSE(ZEMlib_find_wait_for_sources(nullptr, UINT32_MAX));
    // Starting from 7 shows that the calls write a zero rather than leave the count alone.
    uint32_t counts[] = {7, 7};
    EXPECT_EQ(ZEMlib_find_get_current_sources(nullptr, &counts[0]), nullptr);
    // Even with the longest wait, a null finder must return at once, or the test would hang.
    EXPECT_EQ(ZEMlib_find_get_sources(nullptr, &counts[1], UINT32_MAX), nullptr);
    EXPECT_THAT(counts, testing::Each(0));
}

TEST(find, a_wait_that_times_out_keeps_the_last_list) {
    mdns_peer peer;
    const finder_handle finder = make_finder({true, nullptr, nullptr});
    // The first finder is told once that the plug-ins' list has been gathered.
    EXPECT_TRUE(ZEMlib_find_wait_for_sources(finder.get(), UINT32_MAX));
    EXPECT_TRUE(comes_to_list(finder.get(), {}));
    // The query shows that the finder is on the network; only then is there somebody to hear the
    // announcement.
    ASSERT_TRUE(peer.next_query());
    peer.announce({"A"});
    EXPECT_TRUE(ZEMlib_find_wait_for_sources(finder.get(), patience_ms));

    // The wait above reports the change without using it up, so this call gets the list without
    // waiting.
    const ZEMlib_source* list = ZEMlib_find_get_sources(finder.get(), nullptr, 0);
    uint32_t count = 7;
    EXPECT_EQ(ZEMlib_find_get_sources(finder.get(), &count, 20), nullptr);
    EXPECT_EQ(count, 0U);
    // Reads through the old pointer on purpose: a call that timed out must leave the earlier list
    // valid.
    EXPECT_STREQ(list[0].name, "A");
}

// Of three sources only one passes both rules: "own" is on this host and hidden by the false,
// "public" is not in group g, and "far" is elsewhere and in the group.
TEST(find, the_older_settings_hide_and_filter_too) {
    mdns_peer peer;
    const auto settings = std::make_unique<ZEMlib_find_settings_v1>(ZEMlib_find_settings_v1{false, "g"});
    const finder_handle finder(ZEMlib_find_create(settings.get()), ZEMlib_find_destroy);
    ASSERT_TRUE(peer.next_query());
    peer.announce({"own", this_host, 1, 4500, {"groups=g"}});
    peer.announce({"public"});
    peer.announce({"far", other_host, 1, 4500, {"groups=g"}});
    EXPECT_TRUE(comes_to_list(finder.get(), {"far at 192.0.2.2:1"}));
}

TEST(find, plug_in_sources_sort_among_those_of_the_network) {
    const installed_plugin plugin;
    mdns_peer peer;
    finder_handle finder = make_finder({true, nullptr, nullptr});
    ASSERT_TRUE(peer.next_query());
    // Names that differ only in case count as one, so four announcements give three sources, and
    // the first spelling stays.
    for (const char* name : {"Cam", "CAM", "Deck", "\xC3\x89"}) peer.announce({name});
    const std::string accented = "\xC3\x89 at 192.0.2.2:5961";
    EXPECT_TRUE(comes_to_list(finder.get(), {accented, "Cam at 192.0.2.2:5961", "Deck at 192.0.2.2:5961"}));

    plugin->set_sources({{"Deck", "test://deck"}, {"clip", "test://clip"}});
    // With plug-in sources present the order ignores case, putting clip between Cam and Deck, and
    // the accented name moves from first to last. The two Decks both stay, as their addresses
    // differ.
    EXPECT_TRUE(comes_to_list(finder.get(), {"Cam at 192.0.2.2:5961", "clip at test://clip", "Deck at 192.0.2.2:5961",
                                             "Deck at test://deck", accented}));
    // Destroying the finder must also take its listener off the plug-in.
    finder.reset();
    EXPECT_TRUE(eventually([&] { return plugin->listener_count() == 0; }));
}

TEST(find, finders_come_and_go_on_many_threads) {
    const installed_plugin plugin;
    const mdns_peer peer;
    std::vector<std::thread> threads;
    for (const std::string name : {"A", "B", "C", "D"}) {
        // The name is copied because the loop variable ends with each pass, while the thread runs
        // on.
        threads.emplace_back([&, name] {
            for (uint32_t round = 0; round < 30; ++round) {
                const finder_handle finder = make_finder({true, nullptr, "127.0.0.1"});
                plugin->set_sources({{name, "test://"}});
                // The lifetime runs through 0, 1 and 2 seconds; in mDNS a record with 0 is a
                // goodbye, so sources vanish as well as appear.
                peer.announce({.name = name, .ttl = round % 3});
                ZEMlib_find_wait_for_sources(finder.get(), 1);
                // The other threads change the sources meanwhile, so only the presence of a list
                // can be checked, not its content.
                EXPECT_NE(ZEMlib_find_get_current_sources(finder.get(), nullptr), nullptr);
            }
        });
    }
    // Joined before the plug-in and the peer, which the threads use by reference, are destroyed.
    for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
