#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/places.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

void set_variable(const std::string& name, const std::optional<std::string>& value) {
    value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
}

int entries_in(const char* folder) {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

milliseconds time_until(steady_clock::time_point deadline) {
    return std::max(std::chrono::ceil<milliseconds>(deadline - steady_clock::now()), milliseconds(0));
}

}  // namespace

scoped_environment::scoped_environment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    if (const char* before = std::getenv(name_.c_str())) before_ = before;
    set_variable(name_, value);
}

scoped_environment::~scoped_environment() {
    set_variable(name_, before_);
}

int open_descriptor_count() {
    return entries_in("/proc/self/fd");
}
int thread_count() {
    return entries_in("/proc/self/task");
}

command_line on_host(int number, const command_line& command) {
    command_line whole{source_path("scripts/private-net"), "--host", std::to_string(number)};
    whole.insert(whole.end(), command.begin(), command.end());
    return whole;
}

child_process::child_process(const command_line& command) {
    std::vector<char*> arguments;
    for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    // A socket and not a pipe, so that writing to a child that has ended raises no signal.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0 || (id_ = fork()) < 0) {
        throw std::runtime_error("cannot start " + command.front());
    }
    if (id_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(ends[1], STDIN_FILENO);
        dup2(ends[1], STDOUT_FILENO);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    close(ends[1]);
    channel_ = ends[0];
}

child_process::~child_process() {
    kill();
    close(channel_);
}

std::optional<std::string> child_process::read_line(milliseconds limit) {
    const auto deadline = steady_clock::now() + limit;
    size_t end;
    while ((end = unread_.find('\n')) == std::string::npos) {
        pollfd entry{channel_, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(time_until(deadline).count())) == 0) return std::nullopt;
        char block[4096];
        const ssize_t count = read(channel_, block, sizeof block);
        if (count <= 0) return std::nullopt;
        unread_.append(block, count);
    }
    std::string line = unread_.substr(0, end);
    unread_.erase(0, end + 1);
    if (line.ends_with('\r')) line.pop_back();
    return line;
}

std::optional<std::string> child_process::read_line_starting(std::string_view start, milliseconds limit) {
    const auto deadline = steady_clock::now() + limit;
    while (auto line = read_line(time_until(deadline))) {
        if (line->starts_with(start)) return line;
        if (steady_clock::now() > deadline) break;
    }
    return std::nullopt;
}

void child_process::write_line(const std::string& line) {
    const std::string whole = line + '\n';
    send(channel_, whole.data(), whole.size(), MSG_NOSIGNAL);
}

void child_process::close_input() {
    shutdown(channel_, SHUT_WR);
}

std::optional<int> child_process::wait(milliseconds limit) {
    const auto ended = [this] {
        int status = 0;
        if (!status_ && waitpid(id_, &status, WNOHANG) == id_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return status_.has_value();
    };
    return eventually(ended, limit) ? status_ : std::nullopt;
}

void child_process::kill() {
    if (!status_) ::kill(id_, SIGKILL);
    wait();
}

void child_process::freeze() {
    ::kill(id_, SIGSTOP);
}
void child_process::thaw() {
    ::kill(id_, SIGCONT);
}

}  // namespace Vellumcore::ZEM::test
