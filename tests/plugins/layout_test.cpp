// Plug-ins are built apart from the library, so the records' offsets and the interfaces' slots must never move.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "core/fourcc.h"
#include "zem/plugin.h"

namespace Vellumcore::ZEM {
namespace {

using numbers = std::vector<size_t>;

// Each field's offset, and then the record's size.
template <class Record, class... Field>
numbers layout(Field Record::*... field) {
    // Only addresses within this one object are compared. The offsets follow the order of the
    // arguments, and the size at the end also catches a field added behind the last one named.
    const Record record;
    const auto* start = reinterpret_cast<const char*>(&record);
    return {static_cast<size_t>(reinterpret_cast<const char*>(&(record.*field)) - start)..., sizeof record};
}

// With GCC and Clang, a pointer to a virtual function starts with its slot's byte offset plus one.
template <class Function>
size_t slot_of(Function function) {
    // A pointer to a virtual function is wider than one word, and only its first word tells the
    // slot. With eight-byte pointers, a word of 17 gives (17 - 1) / 8 = slot 2.
    size_t word = 0;
    std::memcpy(&word, &function, sizeof word);
    return (word - 1) / sizeof(void*);
}

// The size check allows the interface nothing but its table pointer, so no data and no second
// table. A virtual destructor would take up slots itself and move the functions declared after it.
// The functions must be named in the order of their slots, since each is compared with the next
// number, from 0 up.
template <class Interface, class... Function>
bool in_slot_order(Function Interface::*... function) {
    size_t next = 0;
    return sizeof(Interface) == sizeof(void*) && !std::has_virtual_destructor_v<Interface> &&
           ((slot_of(function) == next++) && ...);
}

TEST(plugin_layout, sent_records) {
    using v = plugin_video_frame;
    // There is one number for each field and a last one for the size: metadata starts at 72 and
    // fills the record up to 80.
    EXPECT_EQ(
        layout(&v::size, &v::fourcc, &v::field_mode, &v::stream, &v::data, &v::stride, &v::alpha, &v::alpha_stride,
               &v::width, &v::height, &v::rate_n, &v::rate_d, &v::aspect, &v::timecode, &v::metadata),
        (numbers{0, 4, 8, 12, 16, 24, 32, 40, 44, 48, 52, 56, 60, 64, 72, 80}));
    using a = plugin_audio_frame;
    // This record has no field mode and no stream, so its data starts at 8 rather than at the
    // video frame's 16.
    EXPECT_EQ(layout(&a::size, &a::fourcc, &a::data, &a::channel_stride, &a::channels, &a::samples, &a::sample_rate,
                     &a::timecode, &a::metadata),
              (numbers{0, 4, 8, 16, 20, 24, 28, 32, 40, 48}));
    using m = plugin_metadata_frame;
    EXPECT_EQ(layout(&m::size, &m::fourcc, &m::timecode, &m::text), (numbers{0, 4, 8, 16, 24}));
    using s = device_send_settings;
    // The reserved field belongs to the layout too: it takes the last eight bytes, from 32 to 40.
    EXPECT_EQ(
        layout(&s::name, &s::groups, &s::pace_video, &s::pace_audio, &s::advert_flag, &s::on_demand, &s::reserved),
        (numbers{0, 8, 16, 20, 24, 28, 32, 40}));
    EXPECT_EQ(layout(&plugin_send_settings::settings, &plugin_send_settings::callbacks), (numbers{0, 8, 16}));

    // A new frame must carry its code from the start, without the sender setting it. The space in
    // "XML " is the fourth character of the code.
    EXPECT_EQ(a{}.fourcc, make_fourcc("FLTP"));
    EXPECT_EQ(m{}.fourcc, make_fourcc("XML "));
}

TEST(plugin_layout, received_records) {
    using v = recv_video_info;
    // Received frames have an order of their own: the width is at 8 here but at 44 in a sent
    // frame, so one record can't be read as the other.
    EXPECT_EQ(
        layout(&v::payload_size, &v::fourcc, &v::width, &v::height, &v::has_alpha, &v::rate_n, &v::rate_d, &v::aspect,
               &v::frame_format, &v::timecode, &v::timestamp, &v::priority, &v::quality_timestamp, &v::metadata),
        (numbers{0, 4, 8, 12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 72, 80}));
    using a = recv_audio_info;
    // Samples come before channels here, the other way round from the sent audio frame. Swapping
    // two fields of equal size would still compile and leave the size at 48; only the offsets show
    // it.
    EXPECT_EQ(layout(&a::payload_size, &a::fourcc, &a::samples, &a::channels, &a::sample_rate, &a::timecode,
                     &a::timestamp, &a::metadata),
              (numbers{0, 4, 8, 12, 16, 24, 32, 40, 48}));
    EXPECT_EQ(layout(&recv_metadata_info::length, &recv_metadata_info::timecode), (numbers{0, 8, 16}));
    using s = recv_connect_settings;
    // The port class and the reserved field share the last eight bytes, at 24 and 28, so the
    // record ends at 32.
    EXPECT_EQ(layout(&s::name, &s::address, &s::callbacks, &s::port_class, &s::reserved),
              (numbers{0, 8, 16, 24, 28, 32}));
}

TEST(plugin_layout, slots) {
    using p = ZEM_plugin_interface_v1;
    EXPECT_TRUE(in_slot_order(&p::is_supported, &p::recv_interface, &p::send_interface, &p::find_interface));

    using f = plugin_find_interface;
    EXPECT_TRUE(in_slot_order(&f::add_listener, &f::remove_listener, &f::lock_sources, &f::unlock_sources));
    // Even with a single function the check has a use: it must be in slot 0 of an interface
    // without data or a virtual destructor.
    EXPECT_TRUE(in_slot_order(&find_changed_interface::on_find_changed));

    using r = ZEM_recv_callbacks;
    // The last of these seven must be in slot 6, which is 48 bytes into the table when pointers
    // take eight.
    EXPECT_TRUE(in_slot_order(&r::alloc_video, &r::alloc_audio, &r::alloc_metadata, &r::on_video, &r::on_audio,
                              &r::on_metadata, &r::on_connection_changed));
    EXPECT_TRUE(in_slot_order(&plugin_recv_interface::create, &plugin_recv_interface::destroy));
    EXPECT_TRUE(in_slot_order(&plugin_recv_instance::send_metadata));

    using i = send_inst_interface;
    using c = send_data_callbacks_type;
    EXPECT_TRUE(in_slot_order(&plugin_send_interface::create, &plugin_send_interface::destroy));
    EXPECT_TRUE(in_slot_order(&i::send_video, &i::send_audio, &i::send_metadata));
    EXPECT_TRUE(in_slot_order(&c::on_metadata, &c::on_tally, &c::on_streams_wanted));
    EXPECT_TRUE(in_slot_order(&ZEM_send_async_completion::completed));
}

}  // namespace
}  // namespace Vellumcore::ZEM
