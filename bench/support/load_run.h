// Streams between processes on machines of a private network, with their receivers on this one, and what the
// processes hold and cost while they run. Linux only.
#pragma once

#include <cstdio>
#include <list>
#include <string>
#include <vector>

#include "support/process.h"

namespace Vellumcore::ZEM::bench {

// A figure on a line of its own, beside its target, and marked where it falls short.
void report(const char* what, const std::string& figure, const std::string& target, bool met);

template <class... Values>
std::string formatted(const char* pattern, Values... values) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// What a process holds now and at its peak, and the processor time that it has used so far; read from /proc.
struct process_usage {
    double resident_mb = 0, peak_resident_mb = 0, cpu_seconds = 0;
    int threads = 0, descriptors = 0;
};
process_usage usage_of(int process_id);

// The load process with these arguments, on machine `host` of the private network; this one is 1.
test::command_line load_process(int host, const test::command_line& arguments);

// Waits for a line that begins so, and says on the standard error stream when none comes.
bool says(test::child_process& process, const std::string& start, std::chrono::milliseconds limit);

// One sender at 60 frames a second, and how many of its receivers take it at full size and as a preview.
struct stream_plan {
    int width = 1920, height = 1080;
    int full = 1, preview = 0;
};

// The sums, or the worst, over every receiver.
struct load_result {
    bool complete = true;  // every receiver reported
    long long video_lost = 0, audio_lost = 0;
    double median_ms = 0, p99_ms = 0;
    int cycles = 0;  // receivers that came, showed a picture, and went
    double sender_peak_mb = 0, receiver_peak_mb = 0;
};

// Starts each stream on a machine of its own, and its receivers here, as processes that use the shipped library.
// The senders send for `seconds` once their receivers have connected.
class load_run {
public:
    load_run(const std::vector<stream_plan>& plans, int seconds, bool come_and_go = false);

    const std::list<test::child_process>& senders() const { return senders_; }
    const std::list<test::child_process>& receivers() const { return receivers_; }

    // Waits for every receiver's report, and then ends all.
    load_result finish();

private:
    std::chrono::seconds length_;
    std::list<test::child_process> senders_, receivers_;
};

}  // namespace Vellumcore::ZEM::bench
