// The function table against the slot order that applications are compiled for.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <set>

#include "platform/library.h"
#include "support/places.h"
#include "zem/zem.h"

namespace Vellumcore::ZEM::test {
namespace {

// Applications call through the table by position, so the order of these names is a binary
// contract: moving one would make programs already compiled call the wrong function. The test
// views the table as a plain array of function pointers and compares each slot with the export of
// that name, looked up in the library itself. A name's index here is its slot, so "version" at
// index 2 stands for ZEMlib_version in slot 2. An addition to the table belongs at the end of
// both.
constexpr std::array slot_names{"initialize",
                                "destroy",
                                "version",
                                "is_supported_CPU",
                                "find_create",
                                "find_create_v2",
                                "find_destroy",
                                "find_get_sources",
                                "send_create",
                                "send_destroy",
                                "send_send_video",
                                "send_send_video_async",
                                "send_send_audio",
                                "send_send_metadata",
                                "send_capture",
                                "send_free_metadata",
                                "send_get_tally",
                                "send_get_no_connections",
                                "send_clear_connection_metadata",
                                "send_add_connection_metadata",
                                "send_set_failover",
                                "recv_create_v2",
                                "recv_create",
                                "recv_destroy",
                                "recv_capture",
                                "recv_free_video",
                                "recv_free_audio",
                                "recv_free_metadata",
                                "recv_send_metadata",
                                "recv_set_tally",
                                "recv_get_performance",
                                "recv_get_queue",
                                "recv_clear_connection_metadata",
                                "recv_add_connection_metadata",
                                "recv_get_no_connections",
                                "routing_create",
                                "routing_destroy",
                                "routing_change",
                                "routing_clear",
                                "util_send_send_audio_interleaved_16s",
                                "util_audio_to_interleaved_16s",
                                "util_audio_from_interleaved_16s",
                                "find_wait_for_sources",
                                "find_get_current_sources",
                                "util_audio_to_interleaved_32f",
                                "util_audio_from_interleaved_32f",
                                "util_send_send_audio_interleaved_32f",
                                "recv_free_video_v2",
                                "recv_free_audio_v2",
                                "recv_capture_v2",
                                "send_send_video_v2",
                                "send_send_video_async_v2",
                                "send_send_audio_v2",
                                "util_audio_to_interleaved_16s_v2",
                                "util_audio_from_interleaved_16s_v2",
                                "util_audio_to_interleaved_32f_v2",
                                "util_audio_from_interleaved_32f_v2"};

// Besides the order, this checks that exactly two functions fill two slots each, and that loading
// gives the same table each time.
TEST(function_table, holds_each_export_in_its_slot_and_two_of_them_twice) {
    using function = void (*)();
    // Looking the exports up by name gives addresses that do not depend on the table, so a swapped
    // pair of slots shows up as two mismatches.
    const auto library = platform::library::open(library_path());
    // The cast compiles only if both sides have the same size, so a table with more or fewer slots
    // than there are names stops the build. It works on a copy of the table.
    const auto slots = std::bit_cast<std::array<function, slot_names.size()>>(*ZEMlib_v3_load());
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        EXPECT_EQ(slots[slot], library.find<function>(("ZEMlib_" + std::string(slot_names[slot])).c_str())) << slot;
    }
    // Slots 40 and 53 are the two versions of the conversion to interleaved 16s, and 44 and 55
    // those of the conversion to 32f. Each pair must share one function.
    EXPECT_EQ(slots[40], slots[53]);
    EXPECT_EQ(slots[44], slots[55]);
    // 57 slots less the two repeats leave 55 different addresses, so no further pair may share
    // one.
    EXPECT_EQ(std::set(slots.begin(), slots.end()).size(), 55u);
    // The same pointer must come back from each call, not a fresh copy of the table.
    EXPECT_EQ(ZEMlib_v3_load(), ZEMlib_v3_load());
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
