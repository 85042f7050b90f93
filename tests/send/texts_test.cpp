// What a sender and a router say to a bare TCP peer, and what they make of its texts.

#include <clocale>

#include "send/fixture.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::chrono_literals;

std::string echo(const char* on_program, const char* on_preview) {
    return std::string("<zem_tally_echo on_program=\"") + on_program + "\" on_preview=\"" + on_preview + "\"/>";
}

TEST_F(sending, greets_in_order_and_says_goodbye) {
    const auto first = join({newest_versions, R"(<zem_tally on_preview="true"/>)"});
    const ZEMlib_source spare{"SPARE (a & b)", nullptr}, quoted{R"(x" ip="198.51.100.1:1)", ""};
    send_text("<cleared/>", 0, ZEMlib_send_add_connection_metadata);
    ZEMlib_send_clear_connection_metadata(sender);
    send_text("<one/>", 11, ZEMlib_send_add_connection_metadata);
    send_text("<zem_capabilities/>", 0, ZEMlib_send_add_connection_metadata);
    send_text(R"(<zem_capabilities web="%IP%" ptz="%IP%%"/>)");
    ZEMlib_send_set_failover(sender, &spare);
    ZEMlib_send_set_failover(sender, &quoted);
    send_text("<passing/>");

    scripted_peer later({.sender = {platform::make_address(192, 0, 2, 1), 5961}});
    EXPECT_EQ(later.next_text(), newest_versions);
    EXPECT_EQ(later.next_text(), R"(<zem_capabilities web="192.0.2.1" ptz="192.0.2.1%"/>)");
    EXPECT_EQ(later.next_text(), R"x(<zem_failover name="SPARE (a & b)" ip=""/>)x");
    EXPECT_EQ(later.next_text(), echo("false", "true"));
    EXPECT_EQ(later.next_timed_text().timecode, 11);
    EXPECT_EQ(later.next_text(), "<zem_capabilities/>");
    EXPECT_EQ(later.frames().front().version, 0x8001);

    ZEMlib_send_set_failover(sender, nullptr);
    destroy();
    for (const std::string& text : std::vector<std::string>{
             echo("false", "true"), "<cleared/>", "<one/>", "<zem_capabilities/>",
             R"(<zem_capabilities web="127.0.0.1" ptz="127.0.0.1%"/>)",
             R"x(<zem_failover name="SPARE (a & b)" ip=""/>)x", "<passing/>", no_failover, "<zem_close/>"}) {
        EXPECT_EQ(first->next_text(), text);
    }
    first->read_to_end();
}

TEST_F(sending, merges_and_echoes_the_tally_of_live_receivers) {
    const auto watcher = join();
    ZEMlib_tally tally{true, true};
    EXPECT_FALSE(ZEMlib_send_get_tally(sender, &tally, 0));
    EXPECT_FALSE(tally.on_program || tally.on_preview);

    auto one = join({newest_versions, R"(<zem_tally on_program="true" on_preview="false"/>)"});
    auto two = join({newest_versions, R"(<zem_tally on_program="true" on_preview="false"/>)"});
    EXPECT_TRUE(ZEMlib_send_get_tally(sender, &tally, patience_ms));
    EXPECT_TRUE(tally.on_program && !tally.on_preview);

    one.reset();
    ASSERT_TRUE(connections_become(2));
    EXPECT_FALSE(ZEMlib_send_get_tally(sender, &tally, 0));
    EXPECT_TRUE(tally.on_program);

    two.reset();
    EXPECT_TRUE(ZEMlib_send_get_tally(sender, &tally, ZEMlib_wait_forever));
    EXPECT_FALSE(tally.on_program);
    EXPECT_EQ(watcher->next_text(), echo("true", "false"));
    EXPECT_EQ(watcher->next_text(), echo("false", "false"));
}

TEST_F(sending, tally_does_not_stick_when_a_receiver_leaves_as_it_speaks) {
    for (int round = 0; round < 200; ++round) {
        scripted_peer brief;
        brief.next_text();
        brief.say(R"(<zem_tally on_program="true" on_preview="true"/>)");
    }
    const auto last = join();
    ASSERT_TRUE(connections_become(1));
    ZEMlib_tally tally;
    ZEMlib_send_get_tally(sender, &tally, 0);
    EXPECT_FALSE(tally.on_program || tally.on_preview);
}

TEST_F(sending, shows_the_application_only_its_own_elements) {
    const auto peer = join();
    std::string deep;
    for (int level = 0; level < 100'000; ++level) deep += "<a>";
    for (const char* hidden : {"not xml", " <late/>", "<broken", "<ZEM_TALLY/>", "<zem_tally_echo/>", "<Zem_Video_x/>",
                               "<zem_enabled_streams2/>", "<zem_capabilities/>", "<QRX_record/>", "<RossTalk/>",
                               newest_versions, deep.c_str()}) {
        peer->say(hidden);
    }
    peer->say("<zem_product/>", -42);
    const seen_text shown = capture();
    EXPECT_EQ(shown.text, "<zem_product/>");
    EXPECT_EQ(shown.timecode, -42);

    const scripted_peer plain;
    send_all(plain.socket(), bytes_of("<typed/>\r\n"));
    EXPECT_EQ(capture().text, "<typed/>");
}

TEST_F(sending, keeps_the_newest_16_texts_and_waits_out_its_time) {
    const auto peer = join();
    for (int i = 1; i <= 17; ++i) peer->say("<note/>", i);
    peer->say(R"(<zem_tally on_program="true"/>)");
    peer->next_text();
    for (int i = 2; i <= 17; ++i) EXPECT_EQ(capture(0).timecode, i);

    ZEMlib_metadata_frame frame{1, 1, nullptr};
    const auto before = std::chrono::steady_clock::now();
    peer->say("<qrx_hidden/>");
    EXPECT_EQ(ZEMlib_send_capture(sender, &frame, 100), ZEMlib_frame_type_none);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 100ms);
    EXPECT_EQ(frame.length + frame.timecode, 0);
}

TEST_F(sending, counts_a_captured_text_in_characters_of_the_hosts_locale) {
    const auto peer = join();
    const auto lengths = [&] {
        std::vector<int32_t> counted;
        for (const char* text : {"<note>\u00e9</note>", "<note>\xff</note>"}) {
            peer->say(text);
            ZEMlib_metadata_frame frame;
            EXPECT_EQ(ZEMlib_send_capture(sender, &frame, patience_ms), ZEMlib_frame_type_metadata);
            EXPECT_STREQ(frame.data, text);
            counted.push_back(frame.length);
            ZEMlib_send_free_metadata(sender, &frame);
        }
        return counted;
    };
    EXPECT_THAT(lengths(), testing::ElementsAre(15, 14));

    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no UTF-8 locale here";
    const auto utf8_lengths = lengths();
    std::setlocale(LC_CTYPE, before.c_str());
    // The second text is not UTF-8.
    EXPECT_THAT(utf8_lengths, testing::ElementsAre(14, 14));
}

std::string read_bytes(const platform::tcp_socket& socket, size_t count) {
    std::string text;
    uint8_t byte = 0;
    while (text.size() < count && platform::wait_readable(socket, nullptr, patience) == platform::wait_result::ready &&
           socket.receive({&byte, 1}).status == platform::io_status::done) {
        text += static_cast<char>(byte);
    }
    return text;
}

TEST_F(sending, forwards_commands_to_the_control_service_as_lines) {
    const auto service = platform::tcp_socket::listen({platform::loopback_address, 6677});
    const auto accept = [&] {
        platform::wait_readable(service, nullptr, patience);
        return service.accept();
    };
    const auto peer = join();
    for (const char* element : {R"(<rosstalk command="GO"/>)", "<rosstalk/>", R"(<rosstalk command=""/>)",
                                R"(<ROSSTALK command="A &amp; B"/>)"}) {
        peer->say(element);
    }
    EXPECT_EQ(read_bytes(accept(), 13), "GO\r\n\r\nA & B\r\n");

    // The service has now hung up. Commands are lost until that is noticed, and then it is called again.
    platform::tcp_socket again;
    ASSERT_TRUE(eventually([&] {
        peer->say(R"(<rosstalk command="GO"/>)");
        return static_cast<bool>(again = service.accept());
    }));
    peer->say(R"(<rosstalk command="GO"/>)");
    EXPECT_THAT(read_bytes(again, 6), testing::HasSubstr("GO\r\n"));
    EXPECT_EQ(capture(0).text, "");
}

TEST_F(sending, a_name_is_reserved_in_its_valid_form_until_its_sender_is_gone) {
    create({"a:b/c", nullptr, false, false});
    const ZEMlib_send_settings twin{"a*b|c", nullptr, false, false}, nameless{};
    const ZEMlib_routing_settings router{"a b c", nullptr};
    EXPECT_EQ(ZEMlib_send_create(&twin), nullptr);
    EXPECT_EQ(ZEMlib_routing_create(&router), nullptr);

    ZEMlib_send_handle second = ZEMlib_send_create(&nameless);
    const scripted_peer peer({.sender = {platform::loopback_address, 5962}});
    EXPECT_EQ(ZEMlib_send_get_no_connections(second, patience_ms), 1);
    EXPECT_EQ(ZEMlib_send_get_no_connections(sender, 20), 0);
    ZEMlib_send_destroy(second);
    create(twin);
}

TEST(routing, redirects_present_and_later_receivers_and_shows_a_placeholder) {
    const ZEMlib_routing_settings settings{"router", nullptr};
    ZEMlib_routing_handle router = ZEMlib_routing_create(&settings);
    scripted_peer early;
    early.say(newest_versions);
    early.say(all_streams);
    const zem_send::video_header picture = early.next_video().header;
    EXPECT_EQ(std::vector<int>({picture.width, picture.height, picture.rate_n, picture.rate_d, picture.field_mode}),
              std::vector<int>({16, 8, 30000, 1001, 0}));
    early.skip_past(no_failover);

    const ZEMlib_source first{"STUDIO (1)", "192.0.2.7:5961"}, second{nullptr, "192.0.2.8:5961"}, quoted{"", "\"/><x"};
    EXPECT_TRUE(ZEMlib_routing_change(router, &first));
    EXPECT_TRUE(ZEMlib_routing_change(router, &second));
    EXPECT_FALSE(ZEMlib_routing_change(router, &quoted));
    EXPECT_EQ(early.next_text(), R"x(<zem_routing name="STUDIO (1)" ip="192.0.2.7:5961"/>)x");

    scripted_peer late;
    late.skip_past(no_failover);
    EXPECT_TRUE(ZEMlib_routing_change(router, nullptr));
    EXPECT_TRUE(ZEMlib_routing_clear(router));
    ZEMlib_routing_destroy(router);
    for (const char* text :
         {R"(<zem_routing name="" ip="192.0.2.8:5961"/>)", "<zem_routing/>", "<zem_routing/>", "<zem_close/>"}) {
        EXPECT_EQ(early.next_text(), text);
        EXPECT_EQ(late.next_text(), text);
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
