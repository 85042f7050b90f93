// Child processes for the tests, on Windows.
#include <cstdlib>
#include <stdexcept>

#include "platform/windows/system.h"
#include "support/process.h"
// After the system's other headers, which it needs.
#include <tlhelp32.h>

namespace Vellumcore::ZEM::test {
namespace {

using platform::unique_handle;

// What a child killed by SIGKILL reports on Linux, so that tests can expect the same 137 on both
// systems.
constexpr UINT killed_status = 128 + 9;

template <class Visit>
void for_each_thread(DWORD process, Visit visit) {
    // The snapshot holds the threads of the whole system, whatever process is named, hence the
    // comparison below.
    const unique_handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is filled in.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID == process) visit(entry.th32ThreadID);
    }
}

void apply_to_threads(DWORD process, DWORD(WINAPI* action)(HANDLE)) {
    // Acts on one thread after another, and misses any that starts after the snapshot. Suspensions
    // are counted per thread, so two freezes take two thaws.
    for_each_thread(process,
                    [&](DWORD id) { action(unique_handle(OpenThread(THREAD_SUSPEND_RESUME, FALSE, id)).get()); });
}

// Each word in quotes. A backslash is special only before a quote.
std::string join(const command_line& command) {
    std::string line;
    for (const std::string& word : command) {
        line += '"';
        size_t backslashes = 0;
        for (const char c : word) {
            // Doubles the backslashes just before a quote and adds one for the quote itself: a\"b
            // becomes "a\\\"b".
            if (c == '"') line.append(backslashes + 1, '\\');
            backslashes = c == '\\' ? backslashes + 1 : 0;
            line += c;
        }
        line.append(backslashes, '\\') += "\" ";
    }
    return line;
}

void make_pipe(unique_handle& reading, unique_handle& writing) {
    HANDLE ends[2]{};
    // Neither end can be inherited yet. The buffer holds 64 KiB, so that a child can write a good
    // deal before anybody reads.
    CreatePipe(&ends[0], &ends[1], nullptr, 1 << 16);
    reading.reset(ends[0]);
    writing.reset(ends[1]);
}

HANDLE inherited(const unique_handle& handle) {
    // Meant for the child's ends alone. If it inherited the test's end of its input as well, it
    // would never see that input end.
    SetHandleInformation(handle.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return handle.get();
}

}  // namespace

const bool on_windows = true;

void set_variable(const std::string& name, const std::optional<std::string>& value) {
    // This function has no separate way to remove a variable: an empty value does it.
    _putenv_s(name.c_str(), value.value_or("").c_str());
}

int open_descriptor_count() {
    // Wine's GetProcessHandleCount always answers 0. Handles are small multiples of four.
    int count = 0;
    // Tries each value up to 4092 and counts those that the system accepts as open handles. Higher
    // ones are not seen.
    for (uintptr_t value = 4; value < 4096; value += 4) {
        DWORD flags = 0;
        count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags);
    }
    return count;
}

int thread_count() {
    int count = 0;
    for_each_thread(GetCurrentProcessId(), [&](DWORD) { ++count; });
    return count;
}

command_line on_host(int, const command_line&) {
    throw std::logic_error("further hosts are Linux namespaces: mark the test LINUX_ONLY");
}

struct child_process::handles {
    unique_handle process, input, output;
};

child_process::child_process(const command_line& command) : handles_(std::make_unique<handles>()) {
    // The test's copies of the child's ends, which close when the constructor returns. Otherwise
    // the output would not end with the child.
    unique_handle its_input, its_output;
    make_pipe(its_input, handles_->input);
    make_pipe(handles_->output, its_output);

    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = inherited(its_input);
    start.hStdOutput = inherited(its_output);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    // TRUE lets the child inherit the handles marked above. The joined line is a temporary that
    // lasts until the call is over.
    if (!CreateProcessA(nullptr, join(command).data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                        &start, &child)) {
        throw std::runtime_error("cannot start " + command.front());
    }
    CloseHandle(child.hThread);
    handles_->process.reset(child.hProcess);
    id_ = static_cast<int>(child.dwProcessId);
}

child_process::~child_process() {
    kill();
}

bool child_process::read_more(std::chrono::milliseconds limit) {
    const HANDLE pipe = handles_->output.get();
    DWORD count = 0;
    // An anonymous pipe has no read with a time limit, so this peeks until something is there. A
    // failed peek means that the other end is closed and counts as news too, so that ReadFile
    // fails at once instead of the whole limit passing.
    const auto has_news = [&] { return !PeekNamedPipe(pipe, nullptr, 0, nullptr, &count, nullptr) || count > 0; };
    char block[4096];
    if (!eventually(has_news, limit) || !ReadFile(pipe, block, sizeof block, &count, nullptr)) return false;
    unread_.append(block, count);
    return true;
}

void child_process::write_line(const std::string& line) {
    const std::string whole = line + '\n';
    DWORD written = 0;
    WriteFile(handles_->input.get(), whole.data(), static_cast<DWORD>(whole.size()), &written, nullptr);
}

void child_process::close_input() {
    // Closing the only writing end is what the child sees as the end of its input.
    handles_->input.reset();
}

std::optional<int> child_process::wait(std::chrono::milliseconds limit) {
    DWORD status = 0;
    // The process handle stays valid and signalled after the end, so asking again gives the same
    // status.
    if (WaitForSingleObject(handles_->process.get(), static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(handles_->process.get(), &status)) {
        status_ = static_cast<int>(status);
    }
    return status_;
}

void child_process::kill() {
    // Has no effect on a process that has already ended, which keeps its own status. Termination
    // is only begun here, hence the wait.
    TerminateProcess(handles_->process.get(), killed_status);
    wait();
}

void child_process::freeze() {
    apply_to_threads(id_, SuspendThread);
}

void child_process::thaw() {
    apply_to_threads(id_, ResumeThread);
}

}  // namespace Vellumcore::ZEM::test
