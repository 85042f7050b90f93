// What a connection makes of texts, addresses and source lists.

#include <gmock/gmock.h>

#include <set>

#include "recv/address_probe.h"
#include "recv/control_texts.h"
#include "recv/routing.h"
#include "recv/source_address.h"
#include "recv/source_resolver.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace Receive;
using platform::ipv4_endpoint;
using platform::make_address;

constexpr ipv4_endpoint own{make_address(192, 0, 2, 9), 5961};

TEST(control_texts, name_and_ip_are_read_outside_of_quoted_values) {
    const std::pair<const char*, std::optional<source_target>> cases[] = {
        {R"(<zem_routing name="A" ip="h:1"/>)", {{"A", "h:1"}}},
        {R"(<zem_routing ip="name=" name=""/>)", {{"", "name="}}},
        {R"(<zem_routing name="clip=1" ip="h:1"/>)", {{"clip=1", "h:1"}}},
        {R"(<zem_routing name="clip=1"/>)", std::nullopt},
        {R"(<zem_routing name="A" ip="h:1/>)", std::nullopt},
        {R"(<zem_routing/>)", std::nullopt},
        {R"(<zem_failover name="" ip=""/>)", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_name_ip_attributes(text), expected) << text;
}

TEST(control_texts, the_filters_differ_in_letter_case_and_in_where_they_look) {
    for (const char* text : {"<zem_", "<zem_tally/>", "<zem_routing/>", "<qrx_other/>"}) {
        EXPECT_TRUE(is_withheld(text)) << text;
    }
    for (const char* text : {"", " <zem_x/>", "<ZEM_x/>", "<zem_tally_echo/>", "<zem_products/>", "<zem_capabilities/>",
                             "<zem_format/>", "<qrx_record/>"}) {
        EXPECT_FALSE(is_withheld(text)) << text;
    }
    EXPECT_TRUE(is_reserved("<a>ZEM_Video</a>"));
    EXPECT_TRUE(is_reserved("<zem_enabled_streams/>"));
    EXPECT_FALSE(is_reserved("<zem_tally/>"));
}

TEST(source_address, needs_a_host_that_resolves_and_a_port) {
    EXPECT_EQ(parse_host_port("192.0.2.9:5961"), own);
    EXPECT_EQ(parse_host_port("192.0.2.9:71497x"), own);
    EXPECT_EQ(parse_host_port("localhost:80"), (ipv4_endpoint{platform::loopback_address, 80}));
    for (const char* text : {"", "192.0.2.9", "192.0.2.9:", "192.0.2.9:0", ":80", "0.0.0.0:80", "nowhere.invalid:80"}) {
        EXPECT_EQ(parse_host_port(text), std::nullopt) << text;
    }
    EXPECT_TRUE(is_plugin_address("test://a:1"));
    EXPECT_TRUE(is_plugin_address(R"(c:\\a)"));
    EXPECT_FALSE(is_plugin_address(R"(c:\a)"));
}

TEST(routing, a_route_changes_only_for_another_source) {
    const struct {
        source_target wanted, current;
        route_action action;
    } cases[] = {
        {{"A", ""}, {}, route_action::redirect},
        {{"a", "192.0.2.2:1"}, {"A", "192.0.2.3:1"}, route_action::keep},
        {{"B", ""}, {"A", ""}, route_action::redirect},
        {{"", "192.0.2.2:1"}, {}, route_action::redirect},
        {{"", "192.0.2.2:1"}, {"", "192.0.2.2:2"}, route_action::redirect},
        {{"", "192.0.2.2:1"}, {"", "192.0.2.2:1"}, route_action::keep},
        {{"B", "192.0.2.9:5961"}, {"A", ""}, route_action::end},
        {{"B", "192.0.2.9:5961"}, {}, route_action::keep},
        {{}, {"", "192.0.2.2:1"}, route_action::end},
        {{}, {}, route_action::keep},
    };
    for (const auto& one : cases) EXPECT_EQ(decide_route(one.wanted, one.current, own), one.action) << &one - cases;
}

TEST(routing, a_source_is_not_its_own_failover) {
    EXPECT_TRUE(may_fail_over({"B", ""}, "A", own));
    EXPECT_TRUE(may_fail_over({"", "192.0.2.9:5962"}, "", own));
    EXPECT_FALSE(may_fail_over({"a", "192.0.2.9:5962"}, "A", own));
    EXPECT_FALSE(may_fail_over({"B", "192.0.2.9:5961"}, "A", own));
    EXPECT_FALSE(may_fail_over({}, "A", own));
}

TEST(source_resolver, finds_by_name_or_else_by_address_and_picks_only_among_several) {
    std::vector<source_record> sources(2);
    sources[1].name = "PC (Camera)";
    sources[1].ipv4 = own.address;
    sources[1].port = own.port;
    sources[1].discovery_port = 5960;
    sources[1].local_adapters = sources[1].machine_addresses = {1};

    const auto by_name = choose_source(sources, "pc (camera)", {});
    ASSERT_TRUE(by_name);
    EXPECT_EQ(by_name->endpoint, own);
    EXPECT_EQ(by_name->local_adapter, platform::any_address);
    EXPECT_EQ(by_name->discovery_port, 5960);
    const auto by_address = choose_source(sources, "", own);
    ASSERT_TRUE(by_address);
    EXPECT_EQ(by_address->name, "PC (Camera)");
    EXPECT_EQ(by_address->discovery_port, -1);
    EXPECT_FALSE(choose_source(sources, "other", own));
    EXPECT_FALSE(choose_source(sources, "", {own.address, 1}));

    sources[1].local_adapters = {1, 2};
    sources[1].machine_addresses = {10, 20};
    std::set<uint32_t> ways;
    for (int i = 0; i < 200; ++i) {
        const resolved_source way = choose_source(sources, "PC (Camera)", {}).value();
        ways.insert(way.local_adapter + way.endpoint.address);
        EXPECT_EQ(way.discovery_port, -1);
    }
    EXPECT_THAT(ways, testing::ElementsAre(11, 12, 21, 22));
}

TEST(address_probe, reads_only_whole_elements_inside_the_list) {
    EXPECT_THAT(listed_addresses("<address>0</address><addresses>\n<address>a</address> <address>b</x>"
                                 "<address>c</addresses><address>d</address>"),
                testing::ElementsAre("a", "b"));
    EXPECT_THAT(listed_addresses("<addresses><address>a</address>"), testing::IsEmpty());
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
