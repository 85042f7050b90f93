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

// Compares the library's answers with objects made directly through the Windows API: registry
// values, events, mutexes and thread settings. For the shared names this fixes the kind of object
// and the exact name, which separate processes must agree on. Mutex checks move to other threads
// because Windows lets the owning thread acquire its mutex again, which would hide a lock that is
// still held.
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
        // The size counts the terminating null, as REG_SZ requires. It also makes "abc" exactly
        // four bytes, so the REG_DWORD stored below is a well-formed number and is turned down for
        // its type, not its size.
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

// The rights of an object that another account owns: with the defaults nobody else may use it at all, or, given
// `granted` to everybody, only for that.
class others_object {
public:
    // The descriptor and the attributes store pointers to the other members, so an object must
    // stay where it was built and must not be copied. It has to exist until the create call that
    // uses its attributes has returned.
    explicit others_object(DWORD granted = 0) {
        DWORD size = sizeof owner_;
        CreateWellKnownSid(WinLocalSystemSid, nullptr, &owner_, &size);
        size = sizeof everybody_;
        CreateWellKnownSid(WinWorldSid, nullptr, &everybody_, &size);
        InitializeAcl(&acl_.head, sizeof acl_, ACL_REVISION);
        if (granted != 0) AddAccessAllowedAce(&acl_.head, ACL_REVISION, granted, &everybody_);
        InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorOwner(&descriptor_, &owner_, FALSE);
        // A list that is present but empty refuses everybody, whereas a missing list would admit
        // everybody. The foreign owner matters too, as an owner may change the list whatever it
        // says.
        SetSecurityDescriptorDacl(&descriptor_, TRUE, &acl_.head, FALSE);
    }

    SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

private:
    // An ACL is a header with its entries directly behind it; the array reserves the room for
    // them.
    union {
        ACL head;
        std::byte room[256];
    } acl_{};
    std::byte owner_[SECURITY_MAX_SID_SIZE]{};
    std::byte everybody_[SECURITY_MAX_SID_SIZE]{};
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{sizeof attributes_, &descriptor_, FALSE};
};

TEST(machine, a_reservation_is_a_named_event) {
    const unique_handle event(CreateEventA(nullptr, FALSE, FALSE, "taken"));
    EXPECT_TRUE(name_reservation("taken").was_taken());
    EXPECT_FALSE(name_reservation("free").was_taken());

    others_object sealed;
    const unique_handle others(CreateEventA(sealed.attributes(), FALSE, FALSE, "another user's"));
    ASSERT_TRUE(others);
    // The event cannot be opened by this account, but the refusal itself proves that the name
    // exists, so it counts as taken.
    EXPECT_TRUE(name_reservation("another user's").was_taken());
}

TEST(machine, another_users_mutex_is_waited_for_where_it_may_be_and_else_gone_ahead_without) {
    // These rights allow waiting but fall short of full access, so a lock that asked for
    // everything would be refused here.
    others_object waitable(SYNCHRONIZE | MUTEX_MODIFY_STATE);
    const unique_handle mutex(CreateMutexA(waitable.attributes(), FALSE, "waitable"));
    ASSERT_TRUE(mutex);
    {
        const machine_mutex_lock held("waitable", patience);
        EXPECT_TRUE(held.owns_lock());
        std::jthread([] {
            EXPECT_FALSE(machine_mutex_lock("waitable", std::chrono::milliseconds(20)).owns_lock());
        }).join();
    }
    // Run after `held` has gone out of scope: taking the mutex without any wait shows that it was
    // released.
    std::jthread([&] { EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0); }).join();

    others_object sealed;
    const unique_handle unusable(CreateMutexA(sealed.attributes(), FALSE, "sealed"));
    ASSERT_TRUE(unusable);
    // No right is granted on this mutex, so there is nothing to wait on, and the lock reports that
    // it does not own it.
    EXPECT_FALSE(machine_mutex_lock("sealed", patience).owns_lock());
}

TEST(machine, an_abandoned_mutex_is_taken_over_and_released) {
    unique_handle mutex;
    // The thread creates the mutex as its owner and ends without releasing it, which is what
    // abandons it. The handle, kept outside, preserves the mutex for the next steps.
    std::jthread([&] { mutex.reset(CreateMutexA(nullptr, TRUE, "abandoned")); }).join();
    EXPECT_TRUE(machine_mutex_lock("abandoned", patience).owns_lock());
    // A plain WAIT_OBJECT_0 means that the lock released the mutex properly; a thread that had
    // ended with it would give WAIT_ABANDONED, and one still holding it a timeout.
    std::jthread([&] { EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0); }).join();
}

TEST(machine, a_thread_gets_its_priority_and_its_one_processor) {
    DWORD_PTR allowed = 0, present = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &allowed, &present);
    std::jthread([&] {
        set_thread_priority(thread_priority::above_normal);
        set_thread_affinity(processor_count() - 1);
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL);
        // The call returns the previous mask, which is the one under test. With processors 0 to 3
        // allowed, the mask is 15, the last index is 3 and the expected mask is bit_floor(15) = 8.
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), allowed), std::bit_floor(allowed));
    }).join();
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
