// The decisions of browsers and sources, on a clock that the test holds.
#include <gmock/gmock.h>

#include "discovery/browse_cache.h"
#include "discovery/discovery_client.h"
#include "discovery/discovery_server.h"
#include "discovery/schedules.h"
#include "support/mdns_peer.h"

namespace Vellumcore::ZEM::test {
namespace {

using platform::make_address;
using testing::ElementsAre;
using testing::IsEmpty;

// Just before a clock of 32 bits would wrap.
constexpr int64_t start_ms = 0xFFFF'FF00;
constexpr platform::ipv4_address second_own_address = make_address(10, 0, 0, 9);
// Two addresses of one machine, so that a source heard on both can be seen to count once.
const address_list own_addresses{{this_host, make_address(255, 255, 255, 0)}, {second_own_address, 255}};

// Of every address, the services that are alive.
std::vector<std::string> alive_names(const browse_cache& cache) {
    std::vector<std::string> names;
    for (const auto& [address, records] : cache.hosts()) {
        for (const discovery_host_record& record : records) {
            if (record.service.alive) names.push_back(record.service.instance.front());
        }
    }
    return names;
}

TEST(browse_cache, changes_are_comings_goings_and_new_ports) {
    browse_cache cache;
    // Each message arrives at the same instant, so a result of true comes from the record and not
    // from passing time.
    const auto hear = [&](const fake_source& source) { return cache.merge(source.message(), start_ms); };
    EXPECT_TRUE(hear({"A"}));
    EXPECT_FALSE(hear({"A"}));
    EXPECT_TRUE(hear({.name = "A", .port = 7000}));
    // New TXT strings on a known port are no news, but they are stored all the same, as the lines
    // below show.
    EXPECT_FALSE(hear({"A", other_host, 7000, 4500, {"groups=x", "company=c", "discovery=9", "groups=y, z", "other"}}));

    const source_record source = cache.hosts().at(other_host).at(0).to_source();
    EXPECT_EQ(source.address, "192.0.2.2:7000");
    EXPECT_EQ(source.company, "c");
    EXPECT_EQ(source.discovery_port, 9);
    // Of two "groups=" strings the later one counts, so "x" is gone.
    EXPECT_THAT(source.groups, ElementsAre("y", "z"));

    // A withdrawal is news once, also of a service never heard, on a known address or a new one.
    EXPECT_TRUE(hear({.name = "a", .ttl = 1}));
    EXPECT_TRUE(hear({.name = "A", .address = this_host, .ttl = 0}));
    // Lives of 0 and of 1 both mean a withdrawal, so the second one changes nothing.
    EXPECT_FALSE(hear({.name = "A", .address = this_host, .ttl = 1}));
    // The record of this address was still alive, because a withdrawal touches only the address it
    // names.
    EXPECT_TRUE(hear({.name = "A", .ttl = 1}));
    EXPECT_FALSE(hear({.name = "A", .ttl = 1}));
    EXPECT_THAT(alive_names(cache), IsEmpty());
    // Dead records stay in the cache under their address, so a reader must look at alive and not
    // at the size.
    EXPECT_EQ(cache.hosts().size(), 2U);
    EXPECT_TRUE(hear({"A"}));
}

TEST(browse_cache, a_record_expires_just_before_its_time) {
    browse_cache cache;
    cache.merge(fake_source{.name = "A", .ttl = 2}.message(), start_ms);
    EXPECT_FALSE(cache.expire(start_ms));
    EXPECT_FALSE(cache.expire(start_ms + 1982));
    // The life of 2 s ends at start_ms + 2000, but the record goes 17 ms earlier: with 18 ms left
    // it stays, with 17 it is expired.
    EXPECT_TRUE(cache.expire(start_ms + 1983));
    // An expiry is reported once.
    EXPECT_FALSE(cache.expire(start_ms + 1984));
    EXPECT_THAT(alive_names(cache), IsEmpty());
}

TEST(browse_cache, a_query_lists_known_sources_and_our_own_once) {
    browse_cache cache;
    for (const fake_source& source : {fake_source{"far"}, {"own", this_host}, {"own", second_own_address}}) {
        cache.merge(source.message(), start_ms);
    }
    mdns_message query;
    query.parse(cache.make_query(own_addresses, start_ms + 1500).at(0).bytes());
    // Three records give two answers, since "own" was heard on both of our addresses.
    ASSERT_EQ(query.answers.size(), 2U);
    // Our own source comes first although "far" was heard before it.
    EXPECT_EQ(query.answers[0].target.front(), "own");
    EXPECT_EQ(query.answers[1].target.front(), "far");
    // The answer tells the life that is left: 4500 less 1.5 seconds, rounded down.
    EXPECT_EQ(query.answers[1].ttl, 4498U);
}

TEST(browse_cache, a_long_query_takes_several_packets_with_one_identifier) {
    browse_cache cache;
    // Counting from 100 gives each name three digits and so the same 50 bytes, which keeps the sum
    // below simple.
    for (int i = 100; i < 200; ++i) cache.merge(fake_source{std::string(47, 'x') + std::to_string(i)}.message(), 0);

    // The question ends at byte 33, and each answer adds 65 bytes.
    std::vector<size_t> counts;
    std::vector<mdns_sender_id> ids;
    for (const mdns_packet& packet : cache.make_query({}, 0)) {
        mdns_message query;
        ASSERT_TRUE(query.parse(packet.bytes()));
        EXPECT_EQ(query.questions.at(0).name, zem_service_type());
        counts.push_back(query.answers.size());
        ids.push_back(query.sender_id);
    }
    // A full packet's answers end at 33 + 31 * 65 = 2048 bytes. Three of those hold 93 of the 100
    // sources, and the last packet takes the other 7.
    EXPECT_THAT(counts, ElementsAre(31, 31, 31, 7));
    // The shared identifier, which must not be zero, is what ties the packets to one querier.
    EXPECT_THAT(ids, testing::Each(testing::AllOf(ids[0], testing::Ne(mdns_sender_id{}))));
}

TEST(browse_cache, a_server_lists_the_last_source_heard_on_each_local_port) {
    browse_cache cache;
    int64_t now_ms = start_ms;
    for (const fake_source& source : {fake_source{"crashed", this_host, 1},
                                      {"Zebra", this_host, 1},
                                      {"ant", this_host, 2},
                                      {"ant", second_own_address, 2},
                                      {"far", other_host, 3}}) {
        // A later time for each source makes clear which was heard last on a port.
        cache.merge(source.message(), ++now_ms);
    }
    const auto named = [](const char* name) { return testing::Field(&discovery_service_record::name, name); };
    // "Zebra" was heard after "crashed" on port 1 and takes its place, "ant" counts once for two
    // addresses, and "far" is not local. The order ignores case; by bytes "Zebra" would come
    // first.
    EXPECT_THAT(list_local_services(cache, own_addresses), ElementsAre(named("ant"), named("Zebra")));
}

TEST(schedules, sends_repeat_after_a_change_or_a_failure) {
    send_schedule schedule;
    const auto expect_due_after = [&](int64_t delay_ms) {
        // The delay must be exceeded: at exactly delay_ms nothing is due yet.
        EXPECT_FALSE(schedule.is_due(start_ms + delay_ms));
        EXPECT_TRUE(schedule.is_due(start_ms + delay_ms + 1));
    };
    EXPECT_TRUE(schedule.is_due(0));
    schedule.on_sent(start_ms);
    // The usual pause is 35 minutes, less than half of the 4500 seconds that a record lives.
    expect_due_after(2'100'000);
    schedule.on_send_failed();
    // A failure shortens the wait to 4 seconds, still counted from the last send.
    expect_due_after(4000);

    schedule.send_twice(5);
    // send_twice() makes the first send due at once, the second 5 ms after it, and then the usual
    // pause returns.
    EXPECT_TRUE(schedule.is_due(start_ms));
    schedule.on_sent(start_ms);
    expect_due_after(5);
    schedule.on_sent(start_ms);
    expect_due_after(2'100'000);

    std::vector<int64_t> delays;
    for (size_t failures = 0; failures < 6; ++failures) delays.push_back(retry_delay_ms(failures));
    // No failure and one failure wait equally long, and from the fourth on the delay stays at 10
    // seconds.
    EXPECT_THAT(delays, ElementsAre(500, 500, 1000, 5000, 10000, 10000));
}

TEST(schedules, a_query_is_answered_unless_its_sender_knows_the_source) {
    // Both halves are filled, which makes these whole identifiers. With them, address and
    // identifier must both match for a known answer to count; with half ones the address alone
    // decides.
    const mdns_sender_id first{1, 0, 0, 0, 0, 0, 0, 0, 1};
    const mdns_sender_id second{2, 0, 0, 0, 0, 0, 0, 0, 2};
    const struct {
        platform::ipv4_address address;
        mdns_sender_id asking;
        mdns_sender_id knowing;
        bool answered;
    } cases[] = {
        {other_host, first, first, false},
        {other_host, first, second, true},
        {this_host, first, first, true},
        {other_host, {1}, {2}, false},  // Half an identifier is none.
    };
    for (const auto& c : cases) {
        pending_queries queries;
        queries.remember_query(c.address, c.asking, false, 0);
        // A query rests for more than 50 ms, which leaves time for the packet that lists what its
        // sender knows.
        EXPECT_FALSE(queries.take_demand(50));
        queries.remember_query(other_host, c.knowing, true, 50);
        EXPECT_EQ(queries.take_demand(101), c.answered);
        // Demand is taken once, and then forgotten.
        EXPECT_FALSE(queries.take_demand(2000));

        // What a querier once knew does not count against its next query.
        queries.remember_query(other_host, c.knowing, false, 3000);
        EXPECT_TRUE(queries.take_demand(3051));
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
