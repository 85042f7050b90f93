// What the systems have in common.
#include "support/process.h"

#include <cstdlib>

namespace Vellumcore::ZEM::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

milliseconds time_until(steady_clock::time_point deadline) {
    // Rounds up, so that a last fraction of a millisecond is still waited for. Never negative,
    // because poll() takes a negative limit as no limit.
    return std::max(std::chrono::ceil<milliseconds>(deadline - steady_clock::now()), milliseconds(0));
}

}  // namespace

scoped_environment::scoped_environment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // Copied before the change, which may invalidate the pointer.
    if (const char* before = std::getenv(name_.c_str())) before_ = before;
    set_variable(name_, value);
}

scoped_environment::~scoped_environment() {
    set_variable(name_, before_);
}

std::optional<std::string> child_process::read_line(milliseconds limit) {
    const auto deadline = steady_clock::now() + limit;
    size_t end;
    // What follows the line stays in unread_ for the next call. A last line without a line break
    // is never returned.
    while ((end = unread_.find('\n')) == std::string::npos) {
        if (!read_more(time_until(deadline))) return std::nullopt;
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
        // Lines that are already buffered come back even with no time left, so a long backlog
        // would otherwise run past the deadline.
        if (steady_clock::now() > deadline) break;
    }
    return std::nullopt;
}

}  // namespace Vellumcore::ZEM::test
