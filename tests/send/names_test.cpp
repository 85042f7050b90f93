// Which names the senders of one machine may take together, and what finders show of them.

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/computer_name.h"
#include "recv/source_address.h"
#include "send/scripted_peer.h"
#include "support/application.h"
#include "support/places.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

// How many bytes of a source name a finder shows: its label holds 63 bytes, "COMPUTER (" and ")" included.
size_t room() {
    return 63 - platform::computer_name().size() - 3;
}

std::string shown(const std::string& name) {
    return platform::computer_name() + " (" + name + ")";
}

// Each listed name with its address, once every expected name is listed. Empty when that does not come in time.
std::map<std::string, std::string> listing_of(const std::vector<std::string>& expected) {
    const ZEMlib_find_settings settings{true, nullptr, nullptr};
    const std::unique_ptr<ZEMlib_finder, void (*)(ZEMlib_find_handle)> finder(ZEMlib_find_create_v2(&settings),
                                                                              ZEMlib_find_destroy);
    std::map<std::string, std::string> listed;
    while (ZEMlib_find_wait_for_sources(finder.get(), patience_ms)) {
        listed.clear();
        for (auto* source = ZEMlib_find_get_current_sources(finder.get(), nullptr); source->name; ++source)
            listed[source->name] = source->address;
        if (std::ranges::all_of(expected, [&](const std::string& name) { return listed.contains(name); }))
            return listed;
    }
    ADD_FAILURE() << "the finder lists only " << testing::PrintToString(listed);
    return {};
}

struct name_case {
    std::string first;
    std::string second;
    // What finders show of each. Empty for a second that is refused.
    std::string first_shown;
    std::string second_shown;
};

TEST(source_names, a_second_sender_is_refused_when_finders_would_show_the_same_name) {
    const size_t whole = room();
    // Each case has a letter of its own, so that no two cases are alike.
    const auto filler = [](char letter, size_t size) { return std::string(size, letter); };
    const std::string a = filler('a', whole), b = filler('b', whole), c = filler('c', whole),
                      d = filler('d', whole - 1), e = filler('e', whole - 3), f = filler('f', whole - 2),
                      g = filler('g', whole), upper_g = filler('G', whole);
    const name_case cases[] = {
        {"Cam 1", "Cam 2", "Cam 1", "Cam 2"},
        // Finders fold the case of A to Z alone.
        {"cam", "CAM", "cam", ""},
        {"Deck 1", "deck 1", "Deck 1", ""},
        {g + "1", upper_g + "2", g, ""},
        {"caf\xC3\xA9", "CAF\xC3\x89", "caf\xC3\xA9", "CAF\xC3\x89"},
        {"Cam:3", "Cam*3", "Cam 3", ""},
        {a + "1", a + "2", a, ""},
        {b, b + "1", b, ""},
        {c + "1", c, c, ""},
        {d + "1 and more", d + "2 and more", d + "1", d + "2"},
        // U+1F3A5 and U+1F3A6 take four bytes each, and the cut falls on the last of them.
        {e + "\xF0\x9F\x8E\xA5", e + "\xF0\x9F\x8E\xA6", e, ""},
        // U+00E9 takes two bytes, and the cut falls between them.
        {f + "1\xC3\xA9", f + "2\xC3\xA9", f + "1", f + "2"},
    };

    std::vector<app_sender> senders;
    std::vector<std::pair<std::string, ZEMlib_send_handle>> expected;
    std::vector<const name_case*> refused;
    for (const name_case& names : cases) {
        SCOPED_TRACE(names.second);
        senders.push_back(make_sender(names.first.c_str()));
        ASSERT_NE(senders.back(), nullptr);
        expected.emplace_back(shown(names.first_shown), senders.back().get());
        app_sender second = make_sender(names.second.c_str());
        EXPECT_EQ(second != nullptr, !names.second_shown.empty());
        if (second) {
            senders.push_back(std::move(second));
            expected.emplace_back(shown(names.second_shown), senders.back().get());
        } else {
            refused.push_back(&names);
        }
    }

    // A router is a sender, as far as names go.
    for (const std::string& name : {a + "3", std::string("CAM 1")}) EXPECT_EQ(make_router(name.c_str()), nullptr);

    // Every sender is listed, at an address where it alone is reached.
    std::vector<std::string> expected_names;
    for (const auto& [name, sender] : expected) expected_names.push_back(name);
    const std::map<std::string, std::string> listed = listing_of(expected_names);
    EXPECT_EQ(listed.size(), expected.size());
    std::vector<std::unique_ptr<scripted_peer>> peers;
    for (const auto& [name, sender] : expected) {
        if (!listed.contains(name)) continue;
        SCOPED_TRACE(name);
        const auto endpoint = Receive::parse_host_port(listed.at(name));
        ASSERT_TRUE(endpoint);
        peers.push_back(std::make_unique<scripted_peer>(peer_options{.sender = *endpoint}));
        EXPECT_EQ(ZEMlib_send_get_no_connections(sender, patience_ms), 1);
    }

    // A refused sender holds neither name, and a sender gives up both with its end.
    peers.clear();
    senders.clear();
    for (const name_case* names : refused) EXPECT_NE(make_sender(names->second.c_str()), nullptr);
}

TEST(source_names, two_processes_are_held_apart_by_the_name_that_finders_show) {
    const std::string start(room(), 'p');
    const name_case cases[] = {{start + "1", start + "2", start, ""}, {"Proc cam", "PROC CAM", "Proc cam", ""}};
    for (const name_case& names : cases) {
        SCOPED_TRACE(names.second);
        child_process first({program_path("send_cards"), names.first, "32", ""});
        ASSERT_FALSE(find_source(names.first_shown).name.empty());
        child_process second({program_path("send_cards"), names.second, "32", ""});
        EXPECT_EQ(second.wait(), 1);
        EXPECT_EQ(first.wait(std::chrono::milliseconds(0)), std::nullopt);
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
