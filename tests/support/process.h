// This process and the ones that a test starts.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/waiting.h"

namespace Vellumcore::ZEM::test {

extern const bool on_windows;

// Ends a test, as skipped, where the rest of it cannot run as a Windows program.
#define LINUX_ONLY(reason) \
    if (::Vellumcore::ZEM::test::on_windows) GTEST_SKIP() << "Linux only: " reason

// Sets or removes a variable of this process and its later children.
void set_variable(const std::string& name, const std::optional<std::string>& value);

// The same, and restores it at the end.
class scoped_environment {
public:
    scoped_environment(std::string name, const std::optional<std::string>& value);
    scoped_environment(const scoped_environment&) = delete;
    scoped_environment& operator=(const scoped_environment&) = delete;
    ~scoped_environment();

private:
    std::string name_;
    std::optional<std::string> before_;
};

int open_descriptor_count();
int thread_count();

using command_line = std::vector<std::string>;

// The same command, run on a further machine of the private network: hostN, at 192.0.2.N. The test is on host1.
// Linux only.
command_line on_host(int number, const command_line& command);

// A process whose standard input and output belong to the test. It is killed with the object, or with the thread
// that started it.
class child_process {
public:
    explicit child_process(const command_line& command);
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;
    ~child_process();

    int id() const { return id_; }

    // Empty at the end of the output, or when the time is up.
    std::optional<std::string> read_line(std::chrono::milliseconds limit = patience);
    // Skips ahead to the next line that begins so.
    std::optional<std::string> read_line_starting(std::string_view start, std::chrono::milliseconds limit = patience);
    void write_line(const std::string& line);
    void close_input();

    // The exit status, 128 plus the signal that ended it, or empty when it still runs.
    std::optional<int> wait(std::chrono::milliseconds limit = patience);
    // Ends it without warning, and waits for that.
    void kill();
    void freeze();
    void thaw();

private:
    struct handles;

    // False at the end of the output, or when the time is up.
    bool read_more(std::chrono::milliseconds limit);

    int id_ = -1;
    std::unique_ptr<handles> handles_;
    std::string unread_;
    std::optional<int> status_;
};

// Whether the command ran to its end with status 0.
inline bool run(const command_line& command) {
    return child_process(command).wait() == 0;
}

}  // namespace Vellumcore::ZEM::test
