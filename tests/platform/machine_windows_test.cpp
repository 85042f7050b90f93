// What the library learns about a Windows machine, and the names under which other copies of it expect to meet it.
#include <gmock/gmock.h>

#include <bit>

#include "platform/adapters.h"
#include "platform/computer_name.h"
#include "platform/machine_mutex.h"
#include "platform/name_reservation.h"
#include "platform/settings.h"
#include "platform/thread.h"
#include "platform/windows/system.h"
#include "support/waiting.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace platform;

TEST(machine, has_its_name_and_its_adapter_but_no_loopback) {
    EXPECT_EQ(computer_name(), "HOST1");
    std::vector<network_adapter> adapters = list_adapters().value();
    std::erase_if(adapters, [](const network_adapter& adapter) { return adapter.addresses.empty(); });
    ASSERT_EQ(adapters.size(), 1U);
    EXPECT_TRUE(adapters[0].has_mac_address);
    EXPECT_THAT(adapters[0].addresses,
                testing::ElementsAre(adapter_address{make_address(192, 0, 2, 1), make_address(255, 255, 255, 0)}));
}

TEST(machine, settings_are_texts_in_the_users_registry) {
    const auto store = [](DWORD type, const std::string& value) {
        RegSetKeyValueA(HKEY_CURRENT_USER, "SOFTWARE\\ZEM\\Groups", "Send", type, value.c_str(), value.size() + 1);
    };
    EXPECT_EQ(user_setting("Groups", "Send"), "");
    store(REG_SZ, "b, c");
    EXPECT_EQ(user_setting("Groups", "Send"), "b, c");
    EXPECT_EQ(user_setting("Groups", "Receive"), "");
    store(REG_DWORD, "abc");
    EXPECT_EQ(user_setting("Groups", "Send"), "");
    RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\ZEM");
}

TEST(machine, a_reservation_is_a_named_event) {
    const unique_handle event(CreateEventA(nullptr, FALSE, FALSE, "taken"));
    EXPECT_TRUE(name_reservation("taken").was_taken());
    EXPECT_FALSE(name_reservation("free").was_taken());
}

TEST(machine, an_abandoned_mutex_is_taken_over_and_released) {
    unique_handle mutex;
    std::jthread([&] { mutex.reset(CreateMutexA(nullptr, TRUE, "abandoned")); }).join();
    EXPECT_TRUE(machine_mutex_lock("abandoned", patience).owns_lock());
    std::jthread([&] { EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0); }).join();
}

TEST(machine, a_thread_gets_its_priority_and_its_one_processor) {
    DWORD_PTR allowed = 0, present = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &allowed, &present);
    std::jthread([&] {
        set_thread_priority(thread_priority::above_normal);
        set_thread_affinity(processor_count() - 1);
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL);
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), allowed), std::bit_floor(allowed));
    }).join();
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
