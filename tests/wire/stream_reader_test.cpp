// The stream reader: the same messages however the bytes are cut, and memory that follows what has arrived.
#include "wire/stream_reader.h"

#include <gtest/gtest.h>

#include "core/limits.h"
#include "support/bytes.h"
#include "support/wire_bytes.h"
#include "wire/scrambler.h"

namespace Vellumcore::ZEM::test {
namespace {

using namespace zem_send;
using payloads = std::vector<byte_string>;

byte_string video(const byte_string& payload) {
    return wire_frame(1, type_video, byte_string(48), payload);
}
byte_string audio(const byte_string& payload) {
    return wire_frame(1, type_audio, byte_string(24), payload);
}
byte_string text(const byte_string& payload) {
    return wire_frame(1, type_text, byte_string(8), payload);
}

byte_string piece(uint16_t channel, const byte_string& message, size_t from, size_t to) {
    return wire_piece(channel, from, message.size(), std::span(message).first(to).subspan(from));
}

struct collector {
    explicit collector(stream_reader::wanted types = stream_reader::wanted::all)
        : reader([this](const parsed_message& message, stream_buffer&) { keep(message); }, types) {}

    void keep(const parsed_message& message) {
        std::visit([&](const auto& any) { got.push_back(joined({any.payload})); }, message);
    }

    // As a socket would, which has at most `most` bytes at a time.
    bool receive(std::span<const uint8_t> bytes, size_t most) {
        while (!bytes.empty()) {
            const auto space = reader.receive_space();
            const size_t count = std::min({most, space.size(), bytes.size()});
            std::copy_n(bytes.begin(), count, space.begin());
            bytes = bytes.subspan(count);
            if (!reader.received(count)) return false;
        }
        return true;
    }

    payloads got;
    stream_reader reader;
};

TEST(stream_reader, gives_the_same_messages_however_the_stream_is_cut) {
    const payloads sent{random_bytes(5, 1), random_bytes(90, 2), random_bytes(70, 3), {}, random_bytes(300'000, 4)};
    const auto picture = video(sent[2]), sound = audio(sent[1]), nested = piece(0, text({}), 0, 20);
    auto scrambled_piece = piece(0, picture, 7, picture.size());
    scrambled_piece[1] |= 0x80;
    scrambler_state state(read_header<msg_header>(scrambled_piece.data()));
    scramble_frame(state, &scrambled_piece[12], 14);

    const auto stream = joined({piece(0, picture, 0, 7), piece(1, sound, 0, 50), text(sent[0]),
                                wire_frame(1, 4, byte_string(3), byte_string(9)), piece(1, sound, 50, sound.size()),
                                piece(0, picture, 7, 7), scrambled_piece, piece(2, nested, 0, nested.size()),
                                text(sent[3]), video(sent[4])});
    for (size_t cut = 0; cut < 700; ++cut) {
        collector fed;
        EXPECT_TRUE(fed.reader.feed(std::span(stream).first(cut)) && fed.reader.feed(std::span(stream).subspan(cut)));
        ASSERT_TRUE(fed.got == sent) << cut;
    }
    for (const size_t most : {1, 5, 13, 4096, 50'000, 1'000'000}) {
        collector received;
        EXPECT_TRUE(received.receive(stream, most));
        EXPECT_TRUE(received.got == sent) << most;
    }
}

TEST(stream_reader, a_stream_that_breaks_the_rules_stays_broken) {
    const auto message = text(byte_string(20));
    const auto start = std::span(message).first(5);
    const std::pair<const char*, byte_string> streams[] = {
        {"short header", wire_frame(1, type_video, byte_string(47), {})},
        {"huge message", record_bytes(msg_header{1, type_video, 48, limits::message_bytes})},
        {"fourth channel", piece(3, message, 0, 40)},
        {"huge total", wire_piece(0, 0, limits::message_bytes + 1, start)},
        {"total below a frame header", wire_piece(0, 0, 5, start)},
        {"piece past its total", joined({piece(0, message, 0, 30), wire_piece(0, 30, 40, byte_string(11))})},
        {"total changes", joined({wire_piece(0, 0, 40, start), wire_piece(0, 5, 41, start)})},
        {"inner message longer", wire_piece(0, 0, 39, std::span(message).first(39))},
        {"inner message shorter", wire_piece(0, 0, 41, joined({message, byte_string(1)}))},
        {"inner header short", piece(0, wire_frame(1, type_text, byte_string(7), {}), 0, 19)},
    };
    for (const auto& [name, stream] : streams) {
        collector reading;
        EXPECT_FALSE(reading.reader.feed(stream)) << name;
        EXPECT_FALSE(reading.receive(message, 100)) << name;
        EXPECT_TRUE(reading.got.empty()) << name;
    }
}

TEST(stream_reader, can_skip_all_but_whole_texts) {
    const auto message = text({1});
    collector reading(stream_reader::wanted::whole_texts);
    EXPECT_TRUE(reading.receive(joined({video(byte_string(200'000)), piece(2, message, 0, 21), text({2})}), 70'000));
    EXPECT_EQ(reading.got, payloads{{2}});
}

TEST(stream_reader, memory_follows_the_bytes_and_not_the_claim) {
    collector reading;
    ASSERT_TRUE(reading.reader.feed(record_bytes(msg_header{1, type_video, 48, 200 << 20})));
    for (size_t arrived = 0; arrived < 2'000'000;) {
        const size_t space = reading.reader.receive_space().size();
        ASSERT_LE(space, arrived + 256 * 1024);
        ASSERT_TRUE(reading.reader.received(space));
        arrived += space;
    }
}

TEST(stream_reader, a_message_outlives_the_call_with_its_storage) {
    std::vector<std::pair<video_message, stream_buffer>> kept;
    stream_reader reader([&](const parsed_message& message, stream_buffer& storage) {
        kept.emplace_back(std::get<video_message>(message), std::move(storage));
    });
    const auto split = video({2});
    ASSERT_TRUE(reader.feed(joined({video({1}), piece(0, split, 0, 61), video({3}), piece(0, video({4}), 0, 61)})));
    ASSERT_EQ(kept.size(), 4u);
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].first.payload[0], i + 1);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
