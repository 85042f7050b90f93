// When sources announce themselves and browsers ask. Plain decisions on times in milliseconds; nothing here sends.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "discovery/mdns_message.h"

namespace Vellumcore::ZEM {

// A send that is due at first, and then whenever more than its delay has passed.
class send_schedule {
public:
    static constexpr int64_t refresh_delay_ms = 2'100'000;  // Less than half the life of a record.
    static constexpr int64_t retry_delay_ms = 4000;

    [[nodiscard]] bool is_due(int64_t now_ms) const { return !start_ms_ || now_ms - *start_ms_ > delay_ms_; }
    void restart(int64_t now_ms, int64_t delay_ms = refresh_delay_ms);
    void on_send_failed() { delay_ms_ = retry_delay_ms; }

    // Makes one send due at once, and the one after it when the given delay has passed.
    void send_twice(int64_t delay_ms);
    void on_sent(int64_t now_ms);

private:
    std::optional<int64_t> start_ms_;
    int64_t delay_ms_ = refresh_delay_ms;
};

// A delay of a few milliseconds, which makes a query due at the next tick.
int64_t next_tick_delay_ms();

// The queries that a source has heard since it last decided whether to answer. One announcement answers them all.
class pending_queries {
public:
    // `known` says that the querier listed this source as a known answer.
    void remember_query(platform::ipv4_address address, const mdns_sender_id& sender_id, bool known, int64_t now_ms);

    // Whether a querier that does not know the source has waited long enough. A long query comes in several packets,
    // so one that has only just begun is kept for the next decision; everything else is forgotten.
    bool take_demand(int64_t now_ms);
    void clear() { notes_.clear(); }

private:
    struct mdns_query_note {
        platform::ipv4_address address;
        mdns_sender_id sender_id;
        int64_t time_ms;
        bool known;
    };

    std::vector<mdns_query_note> notes_;
};

}  // namespace Vellumcore::ZEM
