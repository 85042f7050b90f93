// Who keeps what alive: buffers, pooled records and weak singletons.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/buffer.h"
#include "core/record_pool.h"
#include "core/weak_singleton.h"

namespace Vellumcore::ZEM::test {
namespace {

// Returns only when the four bodies have finished, because destroying the vector joins its
// threads. Callers may therefore capture locals by reference and read the results straight
// afterwards.
void on_four_threads(const std::function<void(char)>& body) {
    std::vector<std::jthread> threads;
    for (char id = 0; id < 4; ++id) threads.emplace_back(body, id);
}

TEST(buffer, a_view_keeps_its_parent_alive) {
    auto parent = buffer::make(100);
    const std::weak_ptr<buffer> watch = parent;
    uint8_t* const storage = parent->data;
    // Moving the parent in leaves the view as its only owner. The view starts at byte 30, so 100 -
    // 30 = 70 bytes of capacity remain although its size is 20.
    auto view = std::make_shared<buffer>(std::move(parent), 30, 20);

    EXPECT_EQ(view->data, storage + 30);
    EXPECT_EQ(view->size, 20u);
    EXPECT_EQ(view->capacity, 70u);
    EXPECT_FALSE(watch.expired());
    view.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(buffer, a_typed_one_shows_the_bytes_of_its_value) {
    const std::shared_ptr<buffer> header = type_buffer<uint16_t>::make(0x0201);
    // The low byte comes first, so 0x0201 is seen as 1, 2.
    EXPECT_EQ(std::vector(header->data, header->data + header->size), (std::vector<uint8_t>{1, 2}));
}

struct small_record final : pooled<small_record> {
    char owner = 0;
};

TEST(record_pool, hands_out_aligned_records_last_in_first_out) {
    auto first = std::make_unique<small_record>(), second = std::make_unique<small_record>();
    const auto address = [](const auto& record) { return reinterpret_cast<uintptr_t>(record.get()); };
    const uintptr_t first_address = address(first), second_address = address(second);
    // Joining the addresses with OR lets one remainder test both: a low bit set in either would
    // show.
    EXPECT_EQ((first_address | second_address) % 16, 0u);

    // `second` is released last, so its address must be handed out first.
    first.reset();
    second.reset();
    second = std::make_unique<small_record>();
    first = std::make_unique<small_record>();
    EXPECT_EQ(address(second), second_address);
    EXPECT_EQ(address(first), first_address);
}

TEST(record_pool, never_gives_one_record_to_two_threads_nor_drains_one_in_use) {
    on_four_threads([](char id) {
        for (int round = 0; round < 2000; ++round) {
            const auto record = std::make_unique<small_record>();
            record->owner = id;
            // Yielding while the record is held gives other threads a chance to be handed the same
            // one, and draining must leave it alone. In either failure the id read back could
            // differ.
            if (round % 64 == 0) std::this_thread::yield();
            if (round % 16 == 0) record_pool<small_record>::instance().drain();
            ASSERT_EQ(record->owner, id);
        }
    });
}

struct counted {
    counted() { ++made; }
    // Atomic because several threads may construct at once. The tests read it with `exchange(0)`,
    // which also resets it for the next count.
    static inline std::atomic<int> made = 0;
};

TEST(weak_singleton, is_shared_while_held_and_made_again_afterwards) {
    std::shared_ptr<counted> held[4];
    // Each thread writes to its own slot, so the array needs no lock.
    on_four_threads([&](char id) { held[+id] = weak_singleton<counted>::instance(); });
    EXPECT_EQ(counted::made.exchange(0), 1);
    // Four owners and no fifth: the singleton itself holds no counted reference.
    EXPECT_EQ(held[0].use_count(), 4);

    for (auto& holder : held) holder.reset();
    EXPECT_NE(weak_singleton<counted>::instance(), nullptr);
    EXPECT_EQ(counted::made.exchange(0), 1);
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
