// A receiver against scripted senders: what it says, when it connects again, where it goes, and what it survives.

#include <gmock/gmock.h>

#include <future>
#include <list>

#include "support/application.h"
#include "support/bytes.h"
#include "support/scripted_sender.h"
#include "support/sender_messages.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::chrono_literals;

// Plays the sender's side of the wire by hand: scripted senders accept the receiver's connections,
// read its texts in order and send prepared frames, while the public calls show what reached the
// application. The constants are the texts a receiver is expected to say; a connection opens with
// the hello, then names its streams, and tally or video quality follow. Reads consume texts one by
// one, so a test must read them in the order in which they were sent. The later tests send damaged
// data and separate what costs a frame from what costs the connection.
constexpr const char* hello = R"(<zem_version text="1" video="3" audio="2" chunk="1"/>)";
constexpr const char* audio_and_text = R"(<zem_enabled_streams video="false" audio="true" text="true"/>)";
constexpr const char* text_only = R"(<zem_enabled_streams video="false" audio="false" text="true"/>)";
constexpr const char* video_only = R"(<zem_enabled_streams video="true" audio="false" text="false"/>)";
constexpr const char* no_streams = R"(<zem_enabled_streams video="false" audio="false" text="false"/>)";
constexpr const char* on_program = R"(<zem_tally on_program="true" on_preview="false"/>)";

// A receiver with a single connection.
app_receiver audio_receiver(const scripted_sender& sender, const std::string& name = "") {
    // Asking for audio only avoids the second connection that carries video, so a test knows which
    // connection each accept returns.
    return app_receiver({.name = name, .address = sender.address(), .bandwidth = ZEMlib_bandwidth_audio_only});
}

// Sets the tally that the constant on_program spells out, so a caller can expect that text on the
// connection the frames come from.
void put_on_program(const app_receiver& receiver) {
    const ZEMlib_tally tally{true, false};
    EXPECT_TRUE(ZEMlib_recv_set_tally(receiver, &tally));
}

// Each read takes the next text, so this checks the order too. It stops after the last expected
// text and does not notice further ones. A mismatch is recorded and the reading goes on.
void expect_texts(accepted_receiver& connection, std::initializer_list<const char*> texts) {
    for (const char* text : texts) EXPECT_EQ(connection.read_text(), text);
}

// The name is left empty, so the receiver can only follow the address. The same form serves for
// routes and for failover targets.
std::string pointing_to(const char* element, const scripted_sender& target) {
    return std::string("<") + element + R"( name="" ip=")" + target.address() + R"("/>)";
}

TEST(receiver_protocol, each_bandwidth_asks_for_its_streams) {
    // A null quality means that no video connection is expected. The value 55 is none of the named
    // bandwidths and is expected to behave like the full one.
    const struct {
        int32_t bandwidth;
        const char* streams;
        const char* quality;
    } cases[] = {{ZEMlib_bandwidth_full, audio_and_text, R"(<zem_video quality="high"/>)"},
                 {55, audio_and_text, R"(<zem_video quality="high"/>)"},
                 {ZEMlib_bandwidth_preview, audio_and_text, R"(<zem_video quality="low"/>)"},
                 {ZEMlib_bandwidth_audio_only, audio_and_text, nullptr},
                 {ZEMlib_bandwidth_metadata_only, text_only, nullptr}};
    for (const auto& [bandwidth, streams, quality] : cases) {
        SCOPED_TRACE(bandwidth);
        const scripted_sender sender;
        app_receiver receiver({.address = sender.address(), .bandwidth = bandwidth});
        std::vector<std::string> asked, expected{streams};
        if (quality) expected.emplace_back(video_only);
        // The connections may arrive in either order, so their requests are collected here and
        // compared without order. The loop runs twice where video is expected and once otherwise.
        while (asked.size() < expected.size()) {
            accepted_receiver connection(sender.accept());
            expect_texts(connection, {hello});
            asked.push_back(connection.read_text());
            if (asked.back() != video_only) continue;
            expect_texts(connection, {quality});
            // The port of the video connection must leave 1 when divided by 3, as 50002 does.
            EXPECT_EQ(connection.port() % 3, 1);
        }
        EXPECT_THAT(asked, testing::UnorderedElementsAreArray(expected));
        receiver.destroy();
        // Nothing may be left in the queue: the receiver opened exactly the connections that were
        // read above.
        EXPECT_FALSE(sender.accept(0ms));
    }
}

TEST(receiver_protocol, after_a_goodbye_it_connects_again_and_repeats_what_it_keeps) {
    const listed_sender sender;
    const app_receiver receiver = audio_receiver(sender);
    accepted_receiver first(sender.accept());
    ASSERT_TRUE(receiver.becomes_connected());

    // The timecodes show up in what is read: a text sent with timecode 8 comes back with @8 at its
    // end, and the first one, without a timecode, comes back bare.
    const auto cleared = text_frame("<cleared/>"), kept = text_frame("<kept/>", 8), once = text_frame("<once/>", 9),
               reserved = text_frame("<ZEM_VIDEO/>");
    ZEMlib_recv_add_connection_metadata(receiver, &cleared);
    // Clearing affects later connections only. The text added before it has already gone out on
    // this one, so the first sender still reads it.
    ZEMlib_recv_clear_connection_metadata(receiver);
    // This element belongs to the protocol itself, even in capitals. It is kept from the wire both
    // as connection metadata and as a single text, though the send call below still reports true.
    ZEMlib_recv_add_connection_metadata(receiver, &reserved);
    ZEMlib_recv_add_connection_metadata(receiver, &kept);
    EXPECT_TRUE(ZEMlib_recv_send_metadata(receiver, &reserved));
    EXPECT_TRUE(ZEMlib_recv_send_metadata(receiver, &once));
    put_on_program(receiver);
    expect_texts(first, {hello, audio_and_text, "<cleared/>", "<kept/>@8", "<once/>@9", on_program});

    // The receiver must answer the goodbye by closing its end, and then dial again by itself.
    first.send_text("<zem_closed/>");
    EXPECT_TRUE(first.is_closed_by_receiver());
    accepted_receiver second(sender.accept());
    // What is repeated is the state, not the history: the tally now comes before the kept
    // metadata, and neither the cleared text nor the one sent once appears again.
    expect_texts(second, {hello, audio_and_text, on_program, "<kept/>@8"});
}

TEST(receiver_protocol, a_peer_that_accepts_and_closes_is_tried_only_every_two_seconds) {
    const listed_sender sender;
    const auto start = std::chrono::steady_clock::now();
    const app_receiver receiver = audio_receiver(sender);
    // Three connections have two pauses between them, so at two seconds each the third cannot come
    // before 4 seconds have passed.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(sender.accept());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 4s);
}

TEST(receiver_protocol, a_host_that_does_not_resolve_leaves_it_to_the_name) {
    const listed_sender sender;
    // The top-level domain invalid is reserved and never resolves, so only the advertised name can
    // lead the receiver to this sender.
    const app_receiver receiver({.name = sender.advertisement.get_name(), .address = "nowhere.invalid:5961"});
    EXPECT_TRUE(sender.accept());
}

TEST(receiver_protocol, follows_routes_and_takes_frames_only_from_their_end) {
    const scripted_sender router, first_target, second_target;
    const app_receiver receiver = audio_receiver(router);
    accepted_receiver at_router(router.accept());
    ASSERT_TRUE(receiver.becomes_connected());
    put_on_program(receiver);
    expect_texts(at_router, {hello, audio_and_text, on_program});

    // The target is greeted like a first sender: it gets the hello, the streams and the tally that
    // was set before the route existed.
    at_router.send_text(pointing_to("zem_routing", first_target));
    accepted_receiver at_first(first_target.accept());
    expect_texts(at_first, {hello, audio_and_text, on_program});

    // Audio 1 comes from the router while a route is in force, so it must be dropped. The first
    // frame the application sees below is number 2, from the second target.
    at_router.send(joined({audio_bytes(1), text_bytes(pointing_to("zem_routing", second_target))}));
    accepted_receiver at_second(second_target.accept());
    expect_texts(at_second, {hello, audio_and_text, on_program});
    EXPECT_TRUE(at_first.is_closed_by_receiver());
    at_second.send(audio_bytes(2));
    EXPECT_EQ(receiver.audio().timecode, 2);

    // An empty route brings the receiver back to the router. Audio 3 follows it in the same write
    // and must be taken, so the route has to end before the next message is handled.
    at_router.send(joined({text_bytes("<zem_routing/>"), audio_bytes(3)}));
    // The request for no streams dates from the first route and is read only now. The second route
    // added no other; the end of the route then asks for the streams again and repeats the tally.
    expect_texts(at_router, {no_streams, audio_and_text, on_program});
    EXPECT_TRUE(at_second.is_closed_by_receiver());
    EXPECT_EQ(receiver.audio().timecode, 3);
    EXPECT_TRUE(receiver.becomes_connected());
}

TEST(receiver_protocol, a_chain_of_routes_ends_after_three_hops) {
    const scripted_sender senders[5];
    const app_receiver receiver = audio_receiver(senders[0]);
    // Holds the connections of the whole chain open until the test ends.
    std::list<accepted_receiver> connections;
    // Senders 0, 1 and 2 each pass the receiver on, which makes three hops. The route that sender
    // 3 gives, to sender 4, is one too many and must be ignored.
    for (int hop = 0; hop < 4; ++hop) {
        ASSERT_TRUE(
            connections.emplace_back(senders[hop].accept()).send_text(pointing_to("zem_routing", senders[hop + 1])));
    }
    // Sender 3 is now the end of the chain, so its audio is taken.
    connections.back().send(audio_bytes(4));
    EXPECT_EQ(receiver.audio().timecode, 4);
    // The audio was sent after the surplus route on the same connection, so that route has been
    // handled by now and no waiting is needed.
    EXPECT_FALSE(senders[4].accept(0ms));
    // Routing elements are instructions to the receiver and are not handed to the application as
    // metadata.
    EXPECT_FALSE(receiver.text(0));
}

TEST(receiver_protocol, a_router_that_connects_again_gets_the_hello_and_the_route_stays) {
    const listed_sender router;
    const scripted_sender target;
    const app_receiver receiver = audio_receiver(router);
    accepted_receiver first(router.accept());
    // Route and goodbye travel in one write, so the receiver learns of the route just before it
    // loses the router.
    first.send(joined({text_bytes(pointing_to("zem_routing", target)), text_bytes("<zem_close/>")}));
    accepted_receiver at_target(target.accept());
    accepted_receiver second(router.accept());
    expect_texts(second, {hello});

    put_on_program(receiver);
    // The tally is set after the router has come back, and it arrives on the target's first
    // connection, which shows that the route outlived the loss.
    expect_texts(at_target, {hello, audio_and_text, on_program});
    at_target.send(audio_bytes(5));
    EXPECT_EQ(receiver.audio().timecode, 5);
}

TEST(receiver_protocol, an_empty_failover_element_leaves_the_announced_target) {
    const scripted_sender router, routers_failover, announced;
    scripted_sender target;
    const app_receiver receiver = audio_receiver(router);
    const accepted_receiver at_router(router.accept());
    // This failover target belongs to the router. It must play no part when the routed target is
    // lost later on.
    at_router.send_text(pointing_to("zem_failover", routers_failover));
    at_router.send_text(pointing_to("zem_routing", target));
    const accepted_receiver at_target(target.accept());
    // Once the target stops listening, the receiver cannot simply dial it again after the goodbye
    // and has to use the failover address.
    target.stop_listening();
    at_target.send_text(pointing_to("zem_failover", announced));
    // An empty element could be taken as a withdrawal. It must leave the address announced just
    // before it in place.
    at_target.send_text(R"(<zem_failover name="" ip=""/>)");
    at_target.send_text("<zem_close/>");

    const accepted_receiver at_failover(announced.accept());
    at_failover.send(audio_bytes(6));
    EXPECT_EQ(receiver.audio().timecode, 6);
    EXPECT_FALSE(routers_failover.accept(0ms));
}

TEST(receiver_protocol, the_older_calls_deliver_the_same_frames) {
    const scripted_sender sender;
    // The settings record holds only a pointer to the characters, so the string is kept in a
    // variable of its own rather than a temporary.
    const std::string address = sender.address();
    const ZEMlib_recv_settings_v1 settings{{nullptr, address.c_str()}, ZEMlib_colour_format_RGBX_RGBA};
    const ZEMlib_recv_handle receiver = ZEMlib_recv_create(&settings);
    const accepted_receiver connection(sender.accept());
    scripted_video message = coded_card({48, 32, ZEMlib_fourcc_UYVY, ZEMlib_frame_format_interleaved}, 11);
    message.metadata = "<freed/>";
    // The audio payload is 3 samples of 2 channels at 2 bytes each, hence 12 bytes.
    connection.send(joined({message.bytes(), audio_bytes({make_fourcc("sowt"), 3, 2, 44100, 12}, byte_string(12))}));

    ZEMlib_video_frame video{};
    ZEMlib_audio_frame audio{};
    ASSERT_EQ(ZEMlib_recv_capture(receiver, &video, &audio, nullptr, patience_ms), ZEMlib_frame_type_video);
    ASSERT_EQ(ZEMlib_recv_capture(receiver, &video, &audio, nullptr, patience_ms), ZEMlib_frame_type_audio);
    // The receiver goes first on purpose: the captured frames must stay readable after it, and the
    // free calls at the end must still accept its old handle.
    ZEMlib_recv_destroy(receiver);

    // The list covers every field of the old record, which has none for metadata. The last number
    // is the line length: 48 pixels of 4 bytes make 192.
    EXPECT_THAT(video, testing::FieldsAre(48, 32, ZEMlib_fourcc_RGBX, 25, 1, 1.5F, ZEMlib_frame_format_interleaved, 11,
                                          testing::NotNull(), 192));
    EXPECT_LE((test_card{48, 32, ZEMlib_fourcc_RGBX}.distance_to(video.data)), card_tolerance);
    EXPECT_THAT(audio, testing::FieldsAre(44100, 2, 3, 12, testing::Pointee(0), 12));
    ZEMlib_recv_free_video(receiver, &video);
    ZEMlib_recv_free_audio(receiver, &audio);
}

TEST(hostile_sender, senseless_frames_are_dropped_and_the_stream_goes_on) {
    const scripted_sender sender;
    const app_receiver receiver = audio_receiver(sender);
    const accepted_receiver connection(sender.accept());
    const scripted_video sound = coded_card({48, 32, ZEMlib_fourcc_UYVY}, 1);

    // Each entry damages a fresh copy of a good picture, mostly in one place: sizes that are huge,
    // negative, zero or at odds with the coded data, an unknown format, or an empty, random or far
    // too short payload.
    const std::function<void(scripted_video&)> spoilers[] = {
        [](auto& video) { video.header.width = video.header.height = 16384; },
        [](auto& video) { video.header.width = video.header.height = 65536; },
        [](auto& video) { video.header.width = -48; },
        [](auto& video) { video.header.height = 0; },
        [](auto& video) { video.header.height = 64; },
        [](auto& video) { video.header.fourcc = make_fourcc("KVXB"); },
        [](auto& video) { video.payload.clear(); },
        [](auto& video) { video.payload = random_bytes(video.payload.size()); },
        [](auto& video) { video.header = {video.header.fourcc, 2, 2, 25, 1, 1, 2, 1, 0, 0}, video.payload.resize(2); },
    };
    for (const auto& spoil : spoilers) {
        scripted_video video = sound;
        spoil(video);
        connection.send(video.bytes());
    }
    // The number serves as both samples and channels, with a payload of 16 bytes. Some products
    // look harmless: -1 times -1 is 1, and 65536 times 65536 is 0 in 32 bits.
    for (const int32_t count : {-1, 100, 65536, INT32_MAX}) {
        for (const uint32_t fourcc : {make_fourcc("sowt"), make_fourcc("fowt")}) {
            connection.send(audio_bytes({fourcc, count, count, 48000, 0}, byte_string(16)));
        }
    }
    // No channels, and more samples than one channel of floats may hold.
    connection.send(audio_bytes({make_fourcc("sowt"), (1 << 26) + 1, 0, 48000, 0}, {}));
    // A message of an unknown type is skipped, whatever its length, without ending the connection.
    connection.send(wire_frame(1, 9, random_bytes(5), random_bytes(70'000)));
    connection.send_text("<zem_failover name=");
    connection.send(sound.bytes());
    // This text is sent last, so once it arrives, everything before it on the connection has been
    // dealt with and the totals below are final.
    connection.send(wire_frame(1, zem_send::type_text, byte_string(8), bytes_of("<no_nul/>")));

    const captured_text text = receiver.text();
    EXPECT_STREQ(text.data, "<no_nul/>");
    // The length counts the 9 characters alone. The text carried no NUL on the wire, yet the
    // application gets a terminated string.
    EXPECT_EQ(text.length, 9);
    ZEMlib_recv_performance total{};
    ZEMlib_recv_get_performance(receiver, &total, nullptr);
    // One picture, no audio and one text: only the two good messages counted.
    EXPECT_THAT(total, testing::FieldsAre(1, 0, 1));
}

TEST(hostile_sender, a_broken_stream_is_disconnected) {
    // Here the sizes themselves are wrong, so the connection is given up, not just a frame. In the
    // first stream 57 plus UINT32_MAX would wrap to 56 in 32 bits; the second has a video header
    // of 10 bytes, below the least size.
    const byte_string streams[] = {
        record_bytes(zem_send::msg_header{3, zem_send::type_video, 57, UINT32_MAX}),
        wire_frame(3, zem_send::type_video, byte_string(10), {}),
        wire_piece(65535, 0, 100, byte_string(10)),
        wire_piece(0, 0, 20, byte_string(30)),
    };
    // Each stream ends its connection, so each gets a sender and a receiver of its own.
    for (const byte_string& stream : streams) {
        const scripted_sender sender;
        const app_receiver receiver = audio_receiver(sender);
        accepted_receiver connection(sender.accept());
        // The receiver must first report the connection, or the later report of none would prove
        // nothing.
        ASSERT_TRUE(receiver.becomes_connected());
        connection.send(stream);
        EXPECT_TRUE(connection.is_closed_by_receiver());
        EXPECT_TRUE(receiver.becomes_connected(false));
    }
}

TEST(hostile_sender, fields_on_both_connections_at_once_are_woven_apart) {
    const scripted_sender sender;
    const app_receiver receiver({.address = sender.address()});
    // Two fields make one picture. The widths differ between the connections, so a field paired
    // with one from the other connection would not fit.
    const auto send_fields = [](const accepted_receiver& connection, int width) {
        const byte_string pair =
            joined({coded_card({width, 32, ZEMlib_fourcc_UYVA, ZEMlib_frame_format_field_0}).bytes(),
                    coded_card({width, 32, ZEMlib_fourcc_UYVA, ZEMlib_frame_format_field_1}).bytes()});
        for (int i = 0; i < 200; ++i) connection.send(pair);
    };
    const accepted_receiver one(sender.accept()), other(sender.accept());
    // The future is declared after the connections and its destructor waits for the thread, so the
    // connection is still there while the thread sends on it.
    const auto sending = std::async(std::launch::async, [&] { send_fields(one, 16); });
    send_fields(other, 64);
    EXPECT_TRUE(eventually([&] {
        ZEMlib_recv_performance total{};
        ZEMlib_recv_get_performance(receiver, &total, nullptr);
        // Two connections with 200 pairs each give 400 pictures. Any field that was lost or
        // wrongly paired would leave the total short.
        return total.video_count == 400;
    }));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
