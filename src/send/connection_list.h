// A sender's connected receivers: their greeting, delivery to them, and what they add up to.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/connection.h"
#include "send/connection_context.h"
#include "send/i_zem_send.h"
#include "send/tally.h"

namespace Vellumcore::ZEM {

struct wanted_streams {
    std::array<bool, stream_count> video{};
    bool audio = false;

    bool any() const { return video[preview_stream] || video[full_stream] || audio; }
};

// One lock covers the list, the greeting and every delivery. So a new receiver hears the greeting before anything else
// and misses no change of it, and the tally is always that of the connections which are alive.
class connection_list {
public:
    // The name is asked for log lines.
    explicit connection_list(std::function<std::string()> source_name);

    // Every connection given here has a connection_context.
    void add(const std::shared_ptr<connection>& peer);
    void remove(const connection& peer);

    // Applies one element from a receiver. False when it is meant for the application.
    bool apply_element(const connection& peer, const xml_node& element);

    // The plug-ins together count as one more receiver.
    void set_plugin_tally(const tally_state& tally);
    void set_plugin_streams(const wanted_streams& streams);

    // A null message is not sent.
    void send_msg(const std::shared_ptr<msg>& audio_or_text);
    void send_msg_to(const std::shared_ptr<msg>& text, const platform::ipv4_endpoint& peer_address);
    void deliver(const coded_picture& picture);

    // Offers the latest picture to the receivers that wait for their first. True while some of them still wait.
    bool serve_waiting();
    std::shared_ptr<msg> latest_picture(stream_index stream) const;

    // Each of the first three changes the greeting, and tells the receivers that are connected.
    void set_capabilities(std::string_view pattern);
    void set_failover(std::shared_ptr<msg> text);
    void add_connection_metadata(std::shared_ptr<msg> text, bool replace_all);
    void clear_connection_metadata();

    // Waits for the connection event below, or until the time is up.
    int connection_count(uint32_t timeout_ms);
    merged_tally::reading wait_for_tally(uint32_t timeout_ms) { return tally_.wait(timeout_ms); }
    bool wants_video(stream_index stream) const;

    // Whether pictures are to be made in the form of the oldest receivers.
    bool is_legacy() const { return legacy_; }
    protocol_override get_override() const;
    void set_override(protocol_override value);

private:
    struct receiver {
        std::shared_ptr<connection> peer;
        connection_context* context;
        steady_time created;
    };

    // These need the lock.
    void greet(const receiver& to);
    void send_capabilities(const receiver& to);
    void send_to_all(const std::shared_ptr<msg>& audio_or_text);
    void send_to(const receiver& to, const std::shared_ptr<msg>& audio_or_text);
    void carry_out(const receiver& to, size_t channel, const admission& decision);
    void update_tally();
    void update_video_protocol();

    const std::function<std::string()> source_name_;
    const std::shared_ptr<msg> version_msg_;
    merged_tally tally_;
    std::atomic<bool> legacy_{false};

    mutable std::mutex mutex_;
    std::condition_variable connected_;
    // Set as a receiver connects or the plug-ins want a stream; cleared only as the last receiver leaves while they
    // want none. So plug-ins that stop wanting streams leave it as it was.
    bool connection_event_ = false;
    std::vector<receiver> receivers_;
    tally_state plugin_tally_;
    wanted_streams plugin_streams_;
    protocol_override override_ = protocol_override::none;
    coded_picture latest_;
    std::string capabilities_;
    std::shared_ptr<msg> failover_msg_;
    std::shared_ptr<msg> tally_echo_msg_;
    std::vector<std::shared_ptr<msg>> connection_metadata_;
};

}  // namespace Vellumcore::ZEM
