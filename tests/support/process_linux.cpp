// Child processes for the tests, on Linux.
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

int entries_in(const char* folder) {
    // For /proc/self/fd this includes the descriptor that reads the folder, so compare two counts
    // rather than trust one.
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

const bool on_windows = false;

void set_variable(const std::string& name, const std::optional<std::string>& value) {
    value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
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

struct child_process::handles {
    int channel;
};

child_process::child_process(const command_line& command) {
    std::vector<char*> arguments;
    // Prepared before the fork: in the child of a program with threads, allocating memory could
    // hang on a lock that another thread held.
    for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    // A socket and not a pipe, so that writing to a child that has ended raises no signal.
    int ends[2];
    // Close-on-exec keeps the test's end out of every child, since a stray copy would hide the end
    // of input from this one. The copies that dup2 makes below do not inherit the flag.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0 || (id_ = fork()) < 0) {
        throw std::runtime_error("cannot start " + command.front());
    }
    if (id_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(ends[1], STDIN_FILENO);
        dup2(ends[1], STDOUT_FILENO);
        execvp(arguments[0], arguments.data());
        // Reached only when the command cannot be run. _exit leaves the test's buffers and exit
        // handlers alone, and 127 is the shell's status for a missing command.
        _exit(127);
    }
    // While the test held this end too, reading would never report the end of the output.
    close(ends[1]);
    handles_ = std::make_unique<handles>(handles{ends[0]});
}

child_process::~child_process() {
    // Also collects the child's status, so that no zombie stays behind.
    kill();
    close(handles_->channel);
}

bool child_process::read_more(milliseconds limit) {
    pollfd entry{handles_->channel, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(limit.count())) == 0) return false;
    char block[4096];
    const ssize_t count = read(handles_->channel, block, sizeof block);
    if (count > 0) unread_.append(block, count);
    return count > 0;
}

void child_process::write_line(const std::string& line) {
    const std::string whole = line + '\n';
    send(handles_->channel, whole.data(), whole.size(), MSG_NOSIGNAL);
}

void child_process::close_input() {
    // Closes one direction only: the child sees the end of its input, and its output can still be
    // read.
    shutdown(handles_->channel, SHUT_WR);
}

std::optional<int> child_process::wait(milliseconds limit) {
    const auto ended = [this] {
        int status = 0;
        // A status can be collected once, after which the system may give the id to another
        // process. So it is kept, and neither asked for again nor followed by a signal. A killed
        // child gives 128 + 9 = 137.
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

// A stopped child has not ended: wait() still finds it running, and kill() works on it.
void child_process::freeze() {
    ::kill(id_, SIGSTOP);
}
void child_process::thaw() {
    ::kill(id_, SIGCONT);
}

}  // namespace Vellumcore::ZEM::test
