// The merged list of sources, its listeners, and the thread between them.
#include "plugins/find_aggregate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <optional>
#include <thread>

#include "plugins/noting_listener.h"
#include "support/test_plugin.h"

namespace Vellumcore::ZEM::plugins {
namespace {

// Lists null texts, fails its first lock, and reports a change from inside each of its four calls.
struct unruly_plugin final : plugin_find_interface {
    // The listener is stored before the report, so the aggregate hears of a change while its own
    // add_listener call is still running. The other calls use the stored pointer and therefore
    // need this one to have come first.
    void add_listener(ZEM::find_changed_interface* added) override { (listener = added)->on_find_changed(); }
    void remove_listener(ZEM::find_changed_interface*) override { listener->on_find_changed(); }

    const ZEMlib_source* lock_sources(uint32_t* count) override {
        // The first call throws before it sets the count or hands out a list, so no unlock is owed
        // for it. In the end the unlocks must number one fewer than the locks.
        if (++locks == 1) {
            listener->on_find_changed();
            throw std::bad_alloc();
        }
        *count = 3;
        return sources;
    }

    void unlock_sources() override {
        // Only the first unlock reports. A report from each one would start another gathering
        // every time, and the number of locks would never settle.
        if (++unlocks == 1) listener->on_find_changed();
    }

    // Only the middle entry has both texts, so it alone may reach the merged list, as "good=2 ".
    const ZEMlib_source sources[3] = {{nullptr, "1"}, {"good", "2"}, {"bad", nullptr}};
    ZEM::find_changed_interface* listener = nullptr;
    // Atomic because the test polls the count of locks while a gathering may be running on another
    // thread.
    std::atomic<int> locks = 0, unlocks = 0;
};

class find_aggregate_test : public testing::Test {
protected:
    // Declared before the aggregate, which uses their interfaces, so that they are destroyed after
    // it.
    test::test_plugin first, second;
    find_aggregate aggregate{{first.find_interface(), second.find_interface()}, {{"file", "f"}}};
};

TEST_F(find_aggregate_test, lists_each_plugin_in_order_and_then_the_file) {
    second.set_sources({{"z", "1"}, {"a", "2"}});
    noting_listener listener(&aggregate);
    EXPECT_TRUE(listener.hears("z=1 a=2 file=f "));
    // The first plug-in's sources come first even when they are set last, and two sources of the
    // same name both stay.
    first.set_sources({{"z", "3"}});
    EXPECT_TRUE(listener.hears("z=3 z=1 a=2 file=f "));
    second.set_sources({});
    EXPECT_TRUE(listener.hears("z=3 file=f "));
}

TEST_F(find_aggregate_test, listens_to_plugins_from_the_first_listener_to_the_last) {
    noting_listener* stranger = nullptr;
    aggregate.remove_listener(stranger);
    std::optional<noting_listener> early(&aggregate), late;
    ASSERT_TRUE(early->hears("file=f "));
    late.emplace(&aggregate);
    // Removing a listener that was never added must not count as the last one leaving: the
    // aggregate still listens, and only once for its two listeners.
    aggregate.remove_listener(stranger);
    EXPECT_EQ(first.listener_count(), 1u);

    early.reset();
    // Neither joining a list that is already gathered nor another listener's leaving brings a
    // report.
    EXPECT_EQ(late->heard(), "nothing yet");
    first.set_sources({{"a", "1"}});
    EXPECT_TRUE(late->hears("a=1 file=f "));

    late.reset();
    EXPECT_EQ(first.listener_count() + second.listener_count(), 0u);
    first.set_sources({{"b", "2"}});
    // With nobody listening, the aggregate no longer hears the plug-ins and still shows the list
    // it gathered last. The next first listener makes it gather again, which brings in b=2.
    EXPECT_EQ(list_text(&aggregate), "a=1 file=f ");
    EXPECT_TRUE(noting_listener(&aggregate).hears("b=2 file=f "));
}

TEST_F(find_aggregate_test, an_empty_list_is_null_and_stays_unlocked) {
    // Starts at 7 to show that the count is set to zero even when the result is null.
    uint32_t count = 7;
    EXPECT_EQ(aggregate.lock_sources(&count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(aggregate.lock_sources(nullptr), nullptr);
    // This update could not come through if the calls above had left the list locked.
    EXPECT_TRUE(noting_listener(&aggregate).hears("file=f "));
}

TEST_F(find_aggregate_test, a_locked_list_stays_as_it_is_and_holds_up_no_plugin) {
    first.set_sources({{"old", "1"}});
    noting_listener listener(&aggregate);
    ASSERT_TRUE(listener.hears("old=1 file=f "));

    const ZEMlib_source* locked = aggregate.lock_sources(nullptr);
    // The join returns only if the plug-in can finish its change while the list is locked;
    // otherwise the test hangs here.
    std::thread([&] { first.set_sources({{"new", "2"}}); }).join();
    EXPECT_FALSE(test::eventually([&] { return listener.heard() != "old=1 file=f "; }, std::chrono::milliseconds(50)));
    EXPECT_STREQ(locked->name, "old");
    aggregate.unlock_sources();
    EXPECT_TRUE(listener.hears("new=2 file=f "));
}

TEST_F(find_aggregate_test, survives_null_texts_a_failed_gathering_and_reports_from_inside_its_calls) {
    unruly_plugin unruly;
    {
        find_aggregate list({&unruly}, {});
        noting_listener listener(&list);
        EXPECT_TRUE(listener.hears("good=2 "));
        // The first lock fails, the second succeeds and its unlock reports a change, and that
        // report causes the third.
        EXPECT_TRUE(test::eventually([&] { return unruly.locks == 3; }));
    }
    EXPECT_EQ(unruly.unlocks, 2);
}

TEST_F(find_aggregate_test, listeners_come_and_go_while_a_plugin_reports_under_its_own_lock) {
    {
        // The threads are joined at the end of this block, so the checks after it see the final
        // state.
        std::vector<std::jthread> threads;
        threads.emplace_back([&] {
            for (int i = 0; i <= 5000; ++i) first.set_sources({{"a", std::to_string(i)}});
        });
        for (int i = 0; i < 3; ++i) {
            threads.emplace_back([&] {
                for (int round = 0; round < 100; ++round) {
                    // Each round may bring the first listener or take away the last, so the
                    // aggregate joins and leaves the plug-ins while one of them is reporting.
                    // Calling a plug-in with a lock held that its report also needs could hang
                    // here.
                    const noting_listener listener(&aggregate);
                    list_text(&aggregate);
                }
            });
        }
    }
    EXPECT_EQ(first.listener_count(), 0u);
    EXPECT_TRUE(noting_listener(&aggregate).hears("a=5000 file=f "));
}

}  // namespace
}  // namespace Vellumcore::ZEM::plugins
