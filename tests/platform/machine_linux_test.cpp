// What the library learns about its machine. Linux only: the tests change the machine with Linux tools.
#include <gmock/gmock.h>

#include "platform/adapters.h"
#include "platform/computer_name.h"
#include "platform/settings.h"
#include "support/places.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace platform;

// Changes the machine with command-line tools or a settings file and checks what the library then
// reads from it. Each answer is fetched anew after a change, so nothing may be remembered from an
// earlier call. The network tools must be allowed to change interfaces, routes and the host name.
TEST(machine, adapters_have_their_addresses_and_gateway_while_they_have_a_link) {
    ASSERT_TRUE(run({"sh", "-ec",
                     "ip address add 10.0.0.1/32 dev lan0 label lan0:1; ip route add 10.9.0.0/16 via 192.0.2.8;"
                     "ip route add default via 192.0.2.9"}));
    std::vector<network_adapter> adapters = list_adapters().value();
    std::erase_if(adapters, [](const network_adapter& adapter) { return adapter.addresses.empty(); });
    // The labelled address lan0:1 must count as a second address of the same adapter, not as an
    // adapter of its own. Its /32 prefix becomes the mask 255.255.255.255.
    ASSERT_EQ(adapters.size(), 1U);
    EXPECT_TRUE(adapters[0].has_mac_address);
    EXPECT_EQ(adapters[0].gateway, make_address(192, 0, 2, 9));
    EXPECT_THAT(adapters[0].addresses,
                testing::ElementsAre(adapter_address{make_address(192, 0, 2, 1), make_address(255, 255, 255, 0)},
                                     adapter_address{make_address(10, 0, 0, 1), make_address(255, 255, 255, 255)}));

    ASSERT_TRUE(run({"ip", "link", "set", "port1", "down"}));
    EXPECT_THAT(list_adapters().value(), testing::IsEmpty());
}

TEST(machine, the_computer_name_is_short_and_has_no_domain) {
    // The name ends at the first dot, or after 15 characters: "a-very-long-host-name" is cut to
    // "a-very-long-hos".
    for (const auto& [host, name] :
         {std::pair("studio.example.org", "studio"), {"a-very-long-host-name", "a-very-long-hos"}}) {
        ASSERT_TRUE(run({"hostname", host}));
        EXPECT_EQ(computer_name(), name);
    }
}

TEST(machine, settings_are_texts_in_the_users_file) {
    const temporary_folder folder;
    const scoped_environment home("HOME", folder.path().string());
    // The XDG rules demand an absolute path here and have a relative one ignored, so the file is
    // looked for in .config below HOME.
    const scoped_environment config("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(user_setting("Groups", "Send"), "");

    // Whatever is not a text at Groups, Send reads as empty. The fourth text lacks its last brace,
    // so its "b" must not be used; the last nests 200,000 arrays deep, which could exhaust the
    // stack of a recursive parser.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"Groups": {"Receive": "a", "Send": "b, c"}})", "b, c"},
        {R"({"Groups": {"Send": 7}})", ""},
        {R"({"Groups": ["Send"]})", ""},
        {R"({"Groups": {"Send": "b"})", ""},
        {R"("Groups")", ""},
        {std::string(200'000, '['), ""},
    };
    for (const auto& [text, value] : cases) {
        folder.write(".config/zem/settings.json", text);
        EXPECT_EQ(user_setting("Groups", "Send"), value) << text.substr(0, 50);
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
