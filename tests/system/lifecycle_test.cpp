// Initialising, the function table, and the receive calls on handles and records that are not there.

#include <gtest/gtest.h>

#include "support/application.h"
#include "support/scripted_sender.h"
#include "support/sender_messages.h"

namespace Vellumcore::ZEM::test {
namespace {

// Exercises the receiving calls at the edges of their contract: more destroys than initialises,
// handles that name no receiver, and records that are null or empty. The first test needs scripted
// senders, because only traffic can show that a receiver still works. The other two have no sender
// at all and judge by return values, by output records, and by the calls returning.
TEST(lifecycle, a_surplus_destroy_leaves_a_live_receiver_working) {
    ASSERT_TRUE(ZEMlib_is_supported_CPU());
    ASSERT_TRUE(ZEMlib_initialize());
    const scripted_sender sender;
    const app_receiver receiver({.address = sender.address(), .bandwidth = ZEMlib_bandwidth_audio_only});
    // The test itself initialises once, so by its own count four of these five destroys are
    // surplus, and all of them run while the receiver is alive.
    for (int i = 0; i < 5; ++i) ZEMlib_destroy();

    // A route makes the receiver use the service again.
    const scripted_sender target;
    const accepted_receiver at_sender(sender.accept());
    at_sender.send_text(R"(<zem_routing name="" ip=")" + target.address() + R"("/>)");
    // This accept already shows that the receiver could still open a new connection after the
    // destroys. The audio frame then shows that data flows through it as well.
    const accepted_receiver at_target(target.accept());
    at_target.send(audio_bytes(7));
    EXPECT_EQ(receiver.audio().timecode, 7);
}

TEST(receive_calls, treat_a_null_foreign_or_destroyed_handle_alike) {
    app_receiver receiver({.name = "nobody"});
    // The handle is copied out before the destroy, so that the loop below can present a value that
    // was once valid.
    const ZEMlib_recv_handle destroyed = receiver;
    ASSERT_NE(destroyed, nullptr);
    receiver.destroy();

    // The address of a local variable stands for a handle that is not null but that the library
    // never handed out.
    int foreign = 0;
    for (const auto handle : {ZEMlib_recv_handle{}, reinterpret_cast<ZEMlib_recv_handle>(&foreign), destroyed}) {
        ZEMlib_metadata_frame text = text_frame("<a/>", 5);
        // The wait is endless, so a call that waited on such a handle would hang the test. The
        // record must also stay as it was, with its timecode of 5.
        EXPECT_EQ(ZEMlib_recv_capture(handle, nullptr, nullptr, &text, ZEMlib_wait_forever), ZEMlib_frame_type_none);
        EXPECT_EQ(text.timecode, 5);
        EXPECT_FALSE(ZEMlib_recv_send_metadata(handle, &text));
        ZEMlib_recv_add_connection_metadata(handle, &text);
        ZEMlib_recv_clear_connection_metadata(handle);
        const ZEMlib_tally tally{true, true};
        EXPECT_FALSE(ZEMlib_recv_set_tally(handle, &tally));
        EXPECT_EQ(ZEMlib_recv_get_no_connections(handle), 0);

        // Both records start with ones, so a call that left its record alone would show: the sum
        // below would be 4 if neither wrote anything.
        ZEMlib_recv_performance dropped{1, 1, 1};
        ZEMlib_recv_queue waiting{1, 1, 1};
        ZEMlib_recv_get_performance(handle, nullptr, &dropped);
        ZEMlib_recv_get_queue(handle, &waiting);
        EXPECT_EQ(dropped.video_count + dropped.metadata_count + waiting.video_count + waiting.metadata_count, 0);
        // For the third handle this is a second destroy.
        ZEMlib_recv_destroy(handle);
    }
}

TEST(receive_calls, ignore_null_records) {
    EXPECT_EQ(ZEMlib_recv_create(nullptr), nullptr);
    EXPECT_EQ(ZEMlib_recv_create_v2(nullptr), nullptr);
    // Settings without a name or an address still make a receiver, unlike the null settings above.
    const ZEMlib_recv_settings_v1 no_source{};
    const ZEMlib_recv_handle receiver = ZEMlib_recv_create(&no_source);
    ASSERT_NE(receiver, nullptr);

    // Two cases differ here: a record whose text pointer is null, and no record at all. Both take
    // the same path through the loop.
    const ZEMlib_metadata_frame no_text{};
    for (const ZEMlib_metadata_frame* frame : {&no_text, static_cast<const ZEMlib_metadata_frame*>(nullptr)}) {
        EXPECT_FALSE(ZEMlib_recv_send_metadata(receiver, frame));
        ZEMlib_recv_add_connection_metadata(receiver, frame);
        ZEMlib_recv_free_metadata(receiver, frame);
    }
    // From here on most calls return nothing to check; the test passes by reaching its end.
    EXPECT_FALSE(ZEMlib_recv_set_tally(receiver, nullptr));
    ZEMlib_recv_get_performance(receiver, nullptr, nullptr);
    ZEMlib_recv_get_queue(receiver, nullptr);
    ZEMlib_recv_free_video(receiver, nullptr);
    ZEMlib_recv_free_video_v2(receiver, nullptr);
    ZEMlib_recv_free_audio(receiver, nullptr);
    ZEMlib_recv_free_audio_v2(receiver, nullptr);
    ZEMlib_recv_destroy(receiver);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
