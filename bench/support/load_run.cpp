/*
 * Runs the load process as senders and receivers, gathers what they print, and reads from /proc
 * what a process holds and has used. The load_run constructor starts the processes, plan by plan.
 * finish() then takes each receiver's result line, reads the peak memory of both sides while the
 * processes are still there, and only after that closes their inputs and waits for them to exit.
 * That order matters, because usage_of() has figures to read only as long as the process exists.
 */
#include "support/load_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Vellumcore::ZEM::bench {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;

// The value of a line "Key:   value kB" of /proc/PID/status.
double status_value(const std::string& status, const std::string& key) {
    // The newline ahead of the key keeps it from matching the tail of a longer one, and the 2
    // steps over that newline and the colon. stod skips blanks and stops at the unit, so "VmRSS:
    // 51200 kB" gives 51200, which usage_of() turns into 50 MB. A key that is absent gives 0.
    const size_t place = status.find("\n" + key + ":");
    return place == std::string::npos ? 0 : std::stod(status.substr(place + key.size() + 2));
}

std::string contents(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace

void report(const char* what, const std::string& figure, const std::string& target, bool met) {
    std::printf("load: %s: %s (target: %s)%s\n", what, figure.c_str(), target.c_str(), met ? "" : " SHORT");
    // Flushed at once, so that a figure shows during a long run even when the output goes to a
    // pipe or a file.
    std::fflush(stdout);
}

process_usage usage_of(int process_id) {
    const std::string folder = "/proc/" + std::to_string(process_id);
    // The added newline lets status_value() find a key on the very first line too.
    const std::string status = "\n" + contents(folder + "/status");
    process_usage usage{.resident_mb = status_value(status, "VmRSS") / 1024,
                        .peak_resident_mb = status_value(status, "VmHWM") / 1024,
                        .threads = static_cast<int>(status_value(status, "Threads"))};
    // With an error code, a folder that cannot be opened yields the end iterator, and so a count
    // of 0 and no exception.
    std::error_code error;
    usage.descriptors = static_cast<int>(std::distance(std::filesystem::directory_iterator(folder + "/fd", error),
                                                       std::filesystem::directory_iterator()));

    // The user and system times are the 12th and 13th fields after the name, which ends at the last parenthesis.
    const std::string stat = contents(folder + "/stat");
    std::istringstream fields(stat.substr(std::min(stat.rfind(')'), stat.size()) + 1));
    std::string skipped;
    for (int i = 0; i < 11; ++i) fields >> skipped;
    double user = 0, system = 0;
    fields >> user >> system;
    // Both times are in clock ticks: at 100 ticks a second, 250 of user and 50 of system time make
    // 3 seconds.
    usage.cpu_seconds = (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return usage;
}

test::command_line load_process(int host, const test::command_line& arguments) {
    test::command_line command{LOAD_PROCESS};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return host == 1 ? command : test::on_host(host, command);
}

bool says(test::child_process& process, const std::string& start, milliseconds limit) {
    if (process.read_line_starting(start, limit)) return true;
    std::fprintf(stderr, "load: process %d did not say \"%s\"\n", process.id(), start.c_str());
    return false;
}

load_run::load_run(const std::vector<stream_plan>& plans, int seconds, bool come_and_go) : length_(seconds) {
    for (size_t i = 0; i < plans.size(); ++i) {
        const stream_plan& plan = plans[i];
        // Machine 1 holds the receivers, so plan 0 sends from machine 2 as "load0", and its
        // receivers ask for "host2 (load0)".
        const int host = 2 + static_cast<int>(i);
        const std::string name = "load" + std::to_string(i);
        // Two connections for each receiver, whether full or preview: three receivers make the
        // sender wait for six.
        const int connections = 2 * (plan.full + plan.preview);
        senders_.emplace_back(load_process(host, {"send", name, std::to_string(plan.width), std::to_string(plan.height),
                                                  std::to_string(seconds), std::to_string(connections)}));
        const std::string source = "host" + std::to_string(host) + " (" + name + ")";
        // At 60 frames a second, a run of 600 seconds is 36000 frames.
        const std::string frames = std::to_string(seconds * 60);
        for (int r = 0; r < plan.full + plan.preview; ++r) {
            test::command_line arguments{"receive", source, r < plan.full ? "full" : "preview", frames};
            // At most one receiver of each plan comes and goes, and it is a full-size one whenever
            // the plan has any.
            if (come_and_go && r == 0) arguments.emplace_back("come-and-go");
            receivers_.emplace_back(load_process(1, arguments));
        }
    }
}

load_result load_run::finish() {
    load_result result;
    // The three minutes on top leave room for starting, connecting and reporting. The limit
    // applies to each receiver's line anew.
    const auto limit = std::chrono::duration_cast<milliseconds>(length_ + minutes(3));
    for (test::child_process& receiver : receivers_) {
        const auto line = receiver.read_line_starting("result ", limit);
        long long video_lost = 0, audio_lost = 0;
        double median_ms = 0, p99_ms = 0;
        int cycles = 0;
        // A line counts only if all five values were read. Otherwise the receiver adds nothing to
        // the sums, and the whole run is marked incomplete.
        if (!line ||
            std::sscanf(line->c_str(), "result video_lost=%lld audio_lost=%lld median_ms=%lf p99_ms=%lf cycles=%d",
                        &video_lost, &audio_lost, &median_ms, &p99_ms, &cycles) != 5) {
            std::fprintf(stderr, "load: receiver %d did not report\n", receiver.id());
            result.complete = false;
            continue;
        }
        result.video_lost += video_lost;
        result.audio_lost += audio_lost;
        result.median_ms = std::max(result.median_ms, median_ms);
        result.p99_ms = std::max(result.p99_ms, p99_ms);
        result.cycles += cycles;
        result.receiver_peak_mb = std::max(result.receiver_peak_mb, usage_of(receiver.id()).peak_resident_mb);
    }
    for (test::child_process& sender : senders_) {
        result.sender_peak_mb = std::max(result.sender_peak_mb, usage_of(sender.id()).peak_resident_mb);
    }
    // Receivers end before senders. Within each group all inputs are closed before the first wait,
    // so that the processes wind down side by side.
    for (auto* processes : {&receivers_, &senders_}) {
        for (test::child_process& process : *processes) process.close_input();
        for (test::child_process& process : *processes) {
            if (process.wait() != 0) result.complete = false;
        }
    }
    return result;
}

}  // namespace Vellumcore::ZEM::bench
