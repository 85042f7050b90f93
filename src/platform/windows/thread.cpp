// Thread names, priorities and affinity on Windows.
#include "platform/thread.h"

#include <algorithm>
#include <bit>

#include "platform/windows/system.h"

namespace Vellumcore::ZEM::platform {
namespace {

// A debugger learns a thread's name from this exception.
constexpr DWORD naming_exception = 0x406D1388;
constexpr ULONG_PTR naming_record_type = 0x1000;

LONG WINAPI ignore_naming(EXCEPTION_POINTERS* exception) {
    return exception->ExceptionRecord->ExceptionCode == naming_exception ? EXCEPTION_CONTINUE_EXECUTION
                                                                         : EXCEPTION_CONTINUE_SEARCH;
}

// Empty in a process that spans several processor groups.
DWORD_PTR process_affinity() {
    DWORD_PTR allowed = 0;
    DWORD_PTR present = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &allowed, &present);
    return allowed;
}

}  // namespace

void set_thread_name(const char* name) {
    // Without a debugger only the host's crash reporter would hear of it.
    if (!IsDebuggerPresent()) return;
    if (void* handler = AddVectoredExceptionHandler(TRUE, ignore_naming)) {
        const ULONG_PTR record[] = {naming_record_type, reinterpret_cast<ULONG_PTR>(name), GetCurrentThreadId()};
        RaiseException(naming_exception, 0, std::size(record), record);
        RemoveVectoredExceptionHandler(handler);
    }
}

void set_thread_priority(thread_priority priority) {
    constexpr int levels[] = {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                              THREAD_PRIORITY_ABOVE_NORMAL};
    SetThreadPriority(GetCurrentThread(), levels[static_cast<int>(priority)]);
}

int processor_count() {
    if (const DWORD_PTR allowed = process_affinity()) return std::popcount(allowed);
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return std::max(static_cast<int>(system.dwNumberOfProcessors), 1);
}

void set_thread_affinity(int processor) {
    DWORD_PTR left = process_affinity();
    for (; processor > 0; --processor) left &= left - 1;
    if (left != 0) SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << std::countr_zero(left));
}

// A Windows thread inherits nothing from its starter.
void drop_inherited_scheduling() {}

}  // namespace Vellumcore::ZEM::platform
