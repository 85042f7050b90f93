// Messages: their pieces on the wire, and clones that share their buffers.
#include "net/msg.h"

#include "fixture.h"
#include "wire/stream_reader.h"

namespace Vellumcore::ZEM::test {
namespace {

// A video message of that many bytes in all, in four buffers of which one is empty.
std::shared_ptr<msg> picture(size_t total) {
    // The two header buffers make up the other 60 bytes, so a total of 100 carries 40 random ones.
    auto message = message_of(random_bytes(total - 60), 1, 0.02f);
    message->buffers.insert(message->buffers.begin(), {make_msg_header_buffer({1, 0, 48, uint32_t(total - 60)}),
                                                       make_video_header_buffer({}), buffer::make(0)});
    message->ctx = msg_context::make(0, 1, 0.02f, true, true);
    return message;
}

TEST(msg, pieces_have_the_wire_layout_and_join_again_however_the_stream_is_cut) {
    // The sizes sit around the piece length of 32,768: one byte over leaves a second piece of 1
    // byte, exactly twice must not add an empty third, and 100,060 gives three full pieces and one
    // of 1,756.
    for (const auto& [total, count] : {std::pair<size_t, size_t>{32'769, 2}, {65'536, 2}, {100'060, 4}}) {
        const auto source = picture(total);
        const auto whole = message_bytes(*source);
        const auto pieces = msg::split(source);
        ASSERT_EQ(pieces.size(), count);
        byte_string stream;
        for (size_t i = 0; i < count; ++i) {
            const msg& piece = *pieces[i];
            const auto carried = std::span(whole).subspan(i * 32768, std::min<size_t>(32768, total - i * 32768));
            EXPECT_TRUE(message_bytes(piece) == wire_piece(1, i * 32768, total, carried));
            EXPECT_EQ(std::tuple(piece.piece_index, piece.piece_count, piece.first_piece, piece.last_piece),
                      std::tuple(i + 1, count, i == 0, i + 1 == count));
            // Each piece has a context of its own, not the one of the source.
            EXPECT_TRUE(piece.ctx != source->ctx && piece.ctx_as<i_msg_context>()->close_after_send());
            stream = joined({stream, message_bytes(piece)});
        }
        // The second piece points into the source's payload instead of holding a copy. It starts
        // at byte 32,768 of the message, which is 32,768 - 60 = 32,708 in the payload.
        EXPECT_EQ(pieces[1]->buffers[2]->data, source->buffers.back()->data + 32708);

        // The cuts go from single bytes to 200,000, which is more than the longest stream and so
        // feeds it in one go.
        for (const size_t cut : {1, 11, 27, 32'768, 32'795, 200'000}) {
            std::vector<byte_string> got;
            stream_reader reader([&](const parsed_message&, stream_buffer& bytes) {
                got.emplace_back(bytes.data(), bytes.data() + bytes.size());
            });
            for (size_t at = 0; at < stream.size(); at += cut) {
                ASSERT_TRUE(reader.feed(std::span(stream).subspan(at, std::min(cut, stream.size() - at))));
            }
            // However many pieces went in, one message comes out, equal to the source without the
            // piece headers.
            EXPECT_TRUE(got == std::vector<byte_string>(1, whole)) << total << " cut at " << cut;
        }
    }
}

TEST(msg, what_fits_one_piece_is_not_split) {
    const auto source = picture(32'768);
    // Exactly 32,768 bytes still fit, and split answers the source itself rather than a copy. A
    // message without buffers gives no pieces at all.
    EXPECT_EQ(msg::split(source), std::vector{source});
    EXPECT_TRUE(msg::split(msg::make(0, 1)).empty());
}

TEST(msg, a_clone_shares_the_buffers_and_has_a_context_of_its_own) {
    auto source = picture(100);
    const auto copy = msg::clone(source);
    EXPECT_EQ(copy->buffers, source->buffers);
    // Released before the context is read, so the clone has to keep alive by itself what it uses.
    source.reset();
    const auto& context = *copy->ctx_as<msg_context>();
    EXPECT_EQ(std::tuple(copy->channel, copy->duration, context.value, context.duration, context.stream_data),
              std::tuple(1u, 0.02f, 1u, 0.02f, true));
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
