// The bytes that discovery writes, and what it makes of the bytes that others write.
#include <gmock/gmock.h>

#include "discovery/announcement.h"
#include "support/bytes.h"
#include "support/mdns_peer.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// Checks the DNS writer and reader against bytes written out by hand, and then the rules that turn
// records into services and names into labels. On the writing side, text_of() makes a string of a
// packet to compare with the expected one. On the reading side, header(), record() and label()
// build messages, broken ones among them, for parse() to judge. Strings that hold zero bytes need
// the s suffix, because a plain literal made into a string would end at its first zero.
std::string text_of(const mdns_packet& packet) {
    return {packet.bytes().begin(), packet.bytes().end()};
}

std::string header(char questions, char answers, char authorities = 0, char additionals = 0) {
    // Each count takes two bytes, of which only the lower is set here. The sum must begin with a
    // std::string: two characters added to each other would make a number.
    return "\0\0\x84\0"s + '\0' + questions + '\0' + answers + '\0' + authorities + '\0' + additionals;
}

std::string record(const std::string& name, char type, const std::string& data) {
    // After the type come class 1, a life of 120 seconds and the length of the data in two bytes.
    // The length is always true to the data, so a broken record is made by cutting the result or
    // by odd data.
    return name + '\0' + type + "\0\1\0\0\0\x78"s + char(data.size() >> 8) + char(data.size()) + data;
}

std::string label(size_t size) {
    // No zero byte follows, so labels can be chained; the caller ends the name with a zero or a
    // pointer.
    return char(size) + std::string(size, 'x');
}

TEST(dns, an_announcement_has_these_bytes) {
    const announcement source{make_instance_name("MY PC", "Cam 1"), make_host_name("MY PC", 5961), 5961,
                              make_txt_strings(true, "a,b", 5960)};
    mdns_packet packet = source.to_packet(4500);
    // The host name was already written in the SRV record, so this record and the next one only
    // point to it.
    packet.write_a(source.host_name, platform::make_address(192, 168, 1, 5));
    packet.write_nsec(source.host_name);

    // The service type lies at 0x0C, "local" at 0x16, the instance at 0x27 and the host at 0x49.
    const std::string unique_for_4500_s = "\x80\x01\0\0\x11\x94"s;
    // The header counts one answer, the PTR record, and four additional records. Class 0x8001 is
    // class 1 with the bit that flushes caches, which the PTR record lacks because many hosts
    // share the service type. Octal \016 is the length 14 of "company=quorix"; written in hex, the
    // escape would swallow the letter c.
    EXPECT_EQ(text_of(packet),
              "\0\0\x84\0\0\0\0\1\0\0\0\4"s +                                                                //
                  "\4_zem\4_tcp\5local\0\0\x0C\0\1\0\0\x11\x94\0\x10\x0DMY PC (Cam 1)\xC0\x0C"s +            //
                  "\xC0\x27\0\x21"s + unique_for_4500_s + "\0\x13\0\0\0\0\x17\x49\x0AMY-PC-5961\xC0\x16"s +  //
                  "\xC0\x27\0\x10"s + unique_for_4500_s + "\0\x29\016company=quorix\012groups=a,b\016discovery=5960"s +
                  "\xC0\x49\0\x01"s + unique_for_4500_s + "\0\4\xC0\xA8\1\5"s +  //
                  "\xC0\x49\0\x2F"s + unique_for_4500_s + "\0\5\xC0\x49\0\1\x40"s);

    // A withdrawal's PTR record flushes caches and lives for one second.
    EXPECT_EQ(text_of(source.to_packet(1)).substr(29, 8), "\0\x0C\x80\1\0\0\0\1"s);
}

TEST(dns, a_query_has_these_bytes_and_carries_its_identifier) {
    const mdns_sender_id id{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const mdns_name known = fake_source{"A"}.instance();
    mdns_packet packet(dns::query_flags);
    packet.write_question(zem_service_type());
    packet.write_ptr(zem_service_type(), false, 7, known);
    packet.write_opt_guid(id);
    // Each half of the identifier is written backwards, bytes 8 to 1 and then 16 to 9, and parse()
    // must turn them round again.
    EXPECT_EQ(text_of(packet),
              "\0\0\0\0\0\1\0\1\0\0\0\1\4_zem\4_tcp\5local\0\0\x0C\0\1"
              "\xC0\x0C\0\x0C\0\1\0\0\0\7\0\4\1A\xC0\x0C"
              "\0\0\x29\2\0\0\0\0\0\0\x14\x17\x48\0\x10\x08\7\6\5\4\3\2\1\x10\x0F\x0E\x0D\x0C\x0B\x0A\x09"s);

    mdns_message message;
    ASSERT_TRUE(message.parse(packet.bytes()));
    EXPECT_EQ(message.sender_id, id);
    EXPECT_TRUE(message.has_ptr_answer(zem_service_type(), known));
    // Instance names are compared with case.
    EXPECT_FALSE(message.has_ptr_answer(zem_service_type(), fake_source{"a"}.instance()));
}

TEST(dns, hostile_messages_keep_only_their_sound_records) {
    const std::string name = "\1a\0"s;
    // One sound record. Placed before or after a broken one, it shows whether the reader got that
    // far or went on.
    const std::string good = record(name, 1, "\1\2\3\4");
    // Length bytes and the final zero count too: 64 + 64 + 64 + 62 + 1 = 255, the most that a name
    // may have. The next one is a byte longer.
    const std::string longest = label(63) + label(63) + label(63) + label(61) + '\0';
    const std::string too_long = label(63) + label(63) + label(63) + label(62) + '\0';
    const struct {
        const char* what;
        std::string bytes;
        // What parse() returns: false when the walk through the message breaks off, true when only
        // the content of a record with a sound length is bad.
        bool whole;
        // A record with bad data may still count as an answer, as with the short address, while a
        // name or PTR target that cannot be read costs the whole record.
        size_t answers;
        // A, SRV and TXT records together. Additional records count here, authorities do not.
        size_t details;
    } cases[] = {
        {"nothing", "", false, 0, 0},
        {"a short header", header(0, 1).substr(0, 11), false, 0, 0},
        {"counts that promise too much", header(0, 100, 100, 100) + good, true, 1, 1},
        {"a question without a class", header(1, 0) + name + "\0\x0C"s, false, 0, 0},
        {"a label past the end", header(0, 2) + good + "\x20xy", false, 1, 1},
        {"half a pointer", header(0, 2) + good + "\xC0", false, 1, 1},
        {"data past the end", header(0, 1) + good.substr(0, good.size() - 1), false, 0, 0},
        {"a pointer past the end", header(0, 1) + record("\1a\xFF\xFF", 1, "\1\2\3\4"), true, 1, 1},
        {"a pointer to itself", header(0, 1) + record("\xC0\x0C", 1, "\1\2\3\4"), true, 1, 1},
        {"a loop that grows a name", header(0, 2) + record(label(63) + "\xC0\x0C", 1, "\1\2\3\4") + good, true, 1, 1},
        {"a name of 255 bytes", header(0, 1) + record(longest, 1, "\1\2\3\4"), true, 1, 1},
        {"a name of 256 bytes", header(0, 2) + record(too_long, 1, "\1\2\3\4") + good, true, 1, 1},
        {"a PTR target of 256 bytes", header(0, 2) + record(name, 12, too_long) + good, true, 1, 1},
        {"a PTR target that leaves its record", header(0, 2) + record(name, 12, "\5x") + good, true, 1, 1},
        {"a short address", header(0, 2) + record(name, 1, "\1\2") + good, true, 2, 1},
        {"a short SRV record", header(0, 2) + record(name, 33, "\1\2\3\4\5") + good, true, 2, 1},
        {"a string that leaves its record", header(0, 2) + record(name, 16, "\1a\7b") + good, true, 2, 1},
        {"an authority", header(0, 0, 1, 1) + good + good, true, 0, 1},
        {"a short identifier", header(0, 0, 0, 1) + record("\0"s, 41, "\x17\x48\0\2xy"s), true, 0, 0},
        {"an option that leaves its record", header(0, 0, 0, 2) + record("\0"s, 41, "\x17\x48\0\x10x"s) + good, true, 0,
         1},
    };
    // One message serves all cases, so each parse must first clear what the last one left.
    mdns_message message;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of exactly the message's size has no spare bytes behind it, so a read past the
        // end leaves the allocation.
        const std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(message.parse(exact), c.whole);
        EXPECT_THAT(message.questions, IsEmpty());
        EXPECT_EQ(message.answers.size(), c.answers);
        EXPECT_EQ(message.a_records.size() + message.srv_records.size() + message.txt_records.size(), c.details);
        EXPECT_EQ(message.sender_id, mdns_sender_id{});
    }
}

TEST(dns, a_name_ends_after_sixteen_jumps) {
    mdns_message message;
    ASSERT_TRUE(message.parse(bytes_of(header(0, 1) + record("\1a\xC0\x0C", 99, ""))));
    // The pointer leads back to the start of its own name, and each jump yields one more "a": one
    // before the first jump and 16 after.
    EXPECT_EQ(message.answers.at(0).name, mdns_name(17, "a"));
}

TEST(dns, a_service_needs_its_three_records) {
    const mdns_message whole = fake_source{"A", other_host, 7000, UINT32_MAX, {"x", "", "y"}}.message();
    const auto extract = [](const mdns_message& message) {
        return mdns_extract_services(message, zem_service_type(), 5);
    };
    const mdns_service service = extract(whole).at(0);
    EXPECT_EQ(service.address, other_host);
    EXPECT_EQ(service.port, 7000);
    EXPECT_TRUE(service.alive);
    // 4294967295 s * 1000 + 5 ms: the product needs more than 32 bits.
    EXPECT_EQ(service.expires_ms, 4'294'967'295'005);
    EXPECT_THAT(mdns_match_service(whole, service.instance), ElementsAre("x", "", "y"));
    for (const uint32_t ttl : {0, 1, 2}) {
        // A life of 0 or 1 is a withdrawal; 2 is the shortest that leaves a service alive.
        EXPECT_EQ(extract(fake_source{.name = "A", .ttl = ttl}.message()).at(0).alive, ttl == 2);
    }

    // Each of these breaks one link: no port, no address, a type that differs only in case, and an
    // instance without a name. The last empties both sides alike, so they still match and only the
    // missing name can refuse it.
    const std::function<void(mdns_message&)> spoilers[] = {
        [](mdns_message& m) { m.srv_records.clear(); },
        [](mdns_message& m) { m.a_records.clear(); },
        [](mdns_message& m) { m.answers[0].name[0] = "_ZEM"; },
        [](mdns_message& m) { m.answers[0].target = m.srv_records[0].name = {}; },
    };
    for (const auto& spoil : spoilers) {
        // A fresh copy keeps the damage of one case out of the next.
        mdns_message message = whole;
        spoil(message);
        EXPECT_THAT(extract(message), IsEmpty());
    }
}

TEST(dns, a_record_that_does_not_fit_leaves_the_packet_as_it_was) {
    mdns_packet packet(dns::answer_flags);
    const std::string empty = text_of(packet);
    const mdns_name name{"a", "local"};
    EXPECT_FALSE(packet.write_ptr(name, false, 9, {std::string(64, 'x')}));
    // Each label is allowed, but the name takes 4 * 64 + 1 = 257 bytes.
    EXPECT_FALSE(packet.write_ptr(name, false, 9, mdns_name(4, std::string(63, 'x'))));
    // An empty label would be a lone zero byte and end the name early.
    EXPECT_FALSE(packet.write_ptr(name, false, 9, {"x", "", "y"}));
    EXPECT_FALSE(packet.write_txt(name, 9, {std::string(256, 'x')}));
    // Each string is allowed, but together they take 36 * 256 = 9216 bytes, more than the packet
    // accepts.
    EXPECT_FALSE(packet.write_txt(name, 9, std::vector(36, std::string(255, 'x'))));
    // The comparison includes the header, so its counts must be restored as well.
    EXPECT_EQ(text_of(packet), empty);

    // Nothing may point into what was taken back.
    mdns_packet fresh(dns::answer_flags);
    EXPECT_TRUE(packet.write_a(name, other_host) && fresh.write_a(name, other_host));
    EXPECT_EQ(text_of(packet), text_of(fresh));
}

TEST(dns, long_source_names_are_cut_between_characters) {
    const auto label_for = [](const std::string& source) { return make_instance_name("PC", source).front(); };
    const std::string euro = "\xE2\x82\xAC";
    // 4 + 58 + 1 bytes make the 63 that a label can hold.
    EXPECT_EQ(label_for(std::string(300, 'x')), "PC (" + std::string(58, 'x') + ")");
    // The three bytes of the euro sign just fit: 4 + 55 + 3 + 1 = 63, and only the "y" is cut.
    EXPECT_EQ(label_for(std::string(55, 'x') + euro + "y"), "PC (" + std::string(55, 'x') + euro + ")");
    // Here the sign would end at byte 63 and leave no room for the bracket, so all three of its
    // bytes go.
    EXPECT_EQ(label_for(std::string(56, 'x') + euro), "PC (" + std::string(56, 'x') + ")");
}

TEST(dns, groups_that_do_not_fit_are_left_out_whole) {
    // With "groups=" before it this is exactly 255 bytes, the limit of a TXT string. A list that
    // fits is taken as written, leading space included.
    const std::string fits = " " + std::string(247, 'g');
    EXPECT_THAT(make_txt_strings(false, fits, -1), ElementsAre("groups=" + fits));
    // The long group would bring the string to 260 bytes and is skipped, but the shorter one after
    // it still goes in. Names that hold a comma or begin with a space keep their quotes.
    EXPECT_THAT(make_txt_strings(false, "a, \"b,c\"," + std::string(245, 'g') + ",\" d\"", -1),
                ElementsAre("groups=a,\"b,c\",\" d\""));
    // At 256 bytes the only group is left out, and the whole string with it.
    EXPECT_THAT(make_txt_strings(false, std::string(249, 'g'), -1), IsEmpty());
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
