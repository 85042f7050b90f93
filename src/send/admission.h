// Decides, from what a receiver still has in flight, whether its next frame is sent, dropped, or ends the connection.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Vellumcore::ZEM {

// Messages under way: above all those that a connection has handed to its socket and not yet seen written.
struct in_flight {
    int32_t messages = 0;
    int64_t duration = 0;  // In timecode units.
    int64_t bytes = 0;
};

// Takes no lock, since the transport reports to it under its own.
class in_flight_counter {
public:
    void begin(float seconds, size_t bytes) { add(1, seconds, bytes); }
    void end(float seconds, size_t bytes) { add(-1, seconds, bytes); }
    in_flight load() const { return {messages_, duration_, bytes_}; }

private:
    void add(int32_t sign, float seconds, size_t bytes);

    std::atomic<int32_t> messages_{0};
    std::atomic<int64_t> duration_{0};
    std::atomic<int64_t> bytes_{0};
};

// Whether a receiver is so far behind with its video, or with its audio, that it is cut off.
bool is_too_far_behind(const in_flight& media);

// Whether texts have piled up past all reason: those that a peer leaves unread, or those it sends faster than they
// are handled.
bool is_text_flood(const in_flight& texts);

// What becomes of a frame that is offered to one receiver.
struct admission {
    enum verdict { unwanted, send, drop, disconnect };

    verdict outcome = unwanted;
    size_t earlier_drops = 0;  // Pictures dropped in a row before this one.

    bool operator==(const admission&) const = default;
};

// Thins out the pictures of a receiver that keeps up only nearly, so that its backlog stays short.
class video_admission {
public:
    admission admit(const in_flight& video);

private:
    float smooth_average_ = 0;
    size_t smooth_drops_ = 0;
};

}  // namespace Vellumcore::ZEM
