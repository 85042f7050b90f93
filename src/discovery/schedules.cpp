// The timing rules of announcements and queries.
#include "discovery/schedules.h"

#include <algorithm>

#include "core/random.h"

namespace Vellumcore::ZEM {
namespace {

// The comparison is strict: a note exactly 50 ms old still waits, one of 51 ms is due.
constexpr int64_t query_settle_ms = 50;

// An identifier with an empty half counts as none.
mdns_sender_id whole_or_none(const mdns_sender_id& id) {
    const auto is_zero = [](uint8_t byte) { return byte == 0; };
    // An identifier with one half zero becomes all zeros, so such queriers are told apart by
    // address alone.
    const bool whole =
        !std::all_of(id.begin(), id.begin() + 8, is_zero) && !std::all_of(id.begin() + 8, id.end(), is_zero);
    return whole ? id : mdns_sender_id{};
}

}  // namespace

void send_schedule::restart(int64_t now_ms, int64_t delay_ms) {
    start_ms_ = now_ms;
    delay_ms_ = delay_ms;
}

void send_schedule::send_twice(int64_t delay_ms) {
    // Without a start time is_due() holds at once. The first on_sent() then keeps the delay given
    // here, and the second finds a start time and goes over to refresh_delay_ms.
    start_ms_.reset();
    delay_ms_ = delay_ms;
}

void send_schedule::on_sent(int64_t now_ms) {
    restart(now_ms, start_ms_ ? refresh_delay_ms : delay_ms_);
}

int64_t next_tick_delay_ms() {
    return 3 + random_below(4);
}

void pending_queries::remember_query(platform::ipv4_address address, const mdns_sender_id& sender_id, bool known,
                                     int64_t now_ms) {
    const mdns_sender_id querier = whole_or_none(sender_id);
    for (mdns_query_note& note : notes_) {
        if (note.address != address || note.sender_id != querier) continue;
        // Once set, this stays set: a later packet without the source does not undo it.
        note.known |= known;
        // Each further packet starts the wait anew.
        note.time_ms = now_ms;
        return;
    }
    notes_.push_back({address, querier, now_ms, known});
}

bool pending_queries::take_demand(int64_t now_ms) {
    const bool due = std::ranges::any_of(
        notes_, [&](const mdns_query_note& note) { return !note.known && now_ms - note.time_ms > query_settle_ms; });
    // Unknown notes aged 60 and 10 ms give true and both go; an unknown one of 10 ms beside a
    // known one gives false and both stay.
    if (due || std::ranges::all_of(notes_, &mdns_query_note::known)) clear();
    return due;
}

}  // namespace Vellumcore::ZEM
