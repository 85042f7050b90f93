// A receiver whose senders run on other machines, and are killed there. Linux only: each machine is a namespace.

#include <gtest/gtest.h>

#include "support/application.h"
#include "support/places.h"
#include "support/process.h"
#include "support/scripted_sender.h"

namespace Vellumcore::ZEM::test {
namespace {

// Sources are told apart by the width of their pictures.
command_line source_on(int host, const std::string& name, int width, const std::string& failover = "") {
    // The failover name is passed even when it is empty, so the program gets the same number of
    // arguments each time.
    return on_host(host, {program_path("send_cards"), name, std::to_string(width), failover});
}

TEST(two_hosts, video_resumes_when_a_killed_sender_is_back) {
    child_process first(source_on(2, "camera", 32));
    const found_source source = find_source("camera");
    // The machine's name is put before the source's own name, which is why the full name differs
    // from the one given at the start.
    EXPECT_EQ(source.name, "host2 (camera)");
    EXPECT_EQ(source.address, "192.0.2.2:5961");
    // One receiver knows only the name and the other only the address, so each has to find the
    // restarted sender in its own way.
    const app_receiver by_name({.name = source.name}), by_address({.address = source.address});
    ASSERT_TRUE(comes_to_show(by_name, 32));
    ASSERT_TRUE(comes_to_show(by_address, 32));

    // A killed process says no goodbye; the receiver has to notice the loss by itself.
    first.kill();
    EXPECT_TRUE(by_name.becomes_connected(false));
    // The new width tells pictures of the second process from any left over from the first, which
    // were 32 wide.
    const child_process second(source_on(2, "camera", 48));
    EXPECT_TRUE(comes_to_show(by_name, 48));
    EXPECT_TRUE(comes_to_show(by_address, 48));
}

TEST(two_hosts, a_router_sends_its_receiver_on_and_takes_it_back) {
    const child_process one(source_on(2, "one", 32)), other(source_on(3, "other", 48));
    const app_router router = make_router("router");
    const found_source routed = find_source("router"), first = find_source("one"), second = find_source("other");
    // The first route gives a name together with an address, the second an address with a null
    // name. That record only borrows the characters of the source found above, which must outlive
    // it.
    const ZEMlib_source by_both = first.record(), by_address{nullptr, second.address.c_str()};
    const app_receiver receiver({routed.name, routed.address});

    ZEMlib_routing_change(router.get(), &by_both);
    EXPECT_TRUE(comes_to_show(receiver, 32));
    ZEMlib_routing_change(router.get(), &by_address);
    EXPECT_TRUE(comes_to_show(receiver, 48));
    // Showing the new picture once is not enough: the receiver must not fall back to the earlier
    // source.
    EXPECT_TRUE(keeps_showing(receiver, 48));
    ZEMlib_routing_clear(router.get());
    EXPECT_TRUE(comes_to_show(receiver, 16));  // The router's own black picture.
    // After the route is cleared the router's picture comes once and is not repeated, so a further
    // wait of 200 ms yields nothing.
    EXPECT_FALSE(receiver.video(200));
}

TEST(two_hosts, a_receiver_fails_over_and_returns) {
    const child_process spare(source_on(3, "spare", 48));
    // The failover is given by its full name, with the machine in front. The receiver is told
    // nothing of it and can only learn it from the sender.
    child_process first(source_on(2, "main", 32, "host3 (spare)"));
    const found_source source = find_source("main");
    const app_receiver receiver({source.name, source.address});
    ASSERT_TRUE(comes_to_show(receiver, 32));

    first.kill();
    ASSERT_TRUE(comes_to_show(receiver, 48));
    // The spare is still running at this point, so width 64 shows that the receiver left a working
    // source to go back to its first one.
    const child_process second(source_on(2, "main", 64));
    EXPECT_TRUE(comes_to_show(receiver, 64));
    EXPECT_TRUE(keeps_showing(receiver, 64));
}

TEST(two_hosts, the_loopback_address_in_a_far_servers_list_is_never_dialled) {
    const child_process camera(source_on(2, "camera", 32));
    const found_source source = find_source("camera");
    // The first receiver keeps the finder alive, so that the others know the source and ask its discovery server.
    const app_receiver first({.name = source.name});
    ASSERT_TRUE(first.becomes_connected());
    // This listens on this machine at the port number that the camera uses on its own, so a
    // receiver that dialled the loopback address would end up here.
    const scripted_sender own_machine(5961);
    // Each round makes a receiver, waits for its connection and destroys it. Twenty rounds give a
    // wrong dial many chances to show.
    for (int round = 0; round < 20; ++round) ASSERT_TRUE(app_receiver({.name = source.name}).becomes_connected());
    EXPECT_FALSE(own_machine.accept(std::chrono::milliseconds(0)));
}

TEST(two_hosts, destroyed_receivers_leave_no_thread_or_descriptor) {
    const child_process camera(source_on(2, "camera", 32));
    const found_source source = find_source("camera");
    // The baseline is taken after the search for the source, so whatever that leaves running is
    // not blamed on the receivers.
    const int threads = thread_count(), descriptors = open_descriptor_count();
    {
        // The three receivers are destroyed in different states: one showing pictures, one waiting
        // for a name that nobody has, and one dialling an address where no sender was started.
        const app_receiver connected({source.name, source.address});
        const app_receiver waiting({.name = "nobody (nothing)"}), dialling({.address = "192.0.2.99:5961"});
        ASSERT_TRUE(comes_to_show(connected, 32));
    }
    // The thread count is polled, since a thread may take a moment to vanish from it. The
    // descriptors are counted once, after that.
    EXPECT_TRUE(eventually([&] { return thread_count() <= threads; }));
    EXPECT_LE(open_descriptor_count(), descriptors);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
