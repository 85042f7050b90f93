// The workers' loop and the completions that are posted by hand.
#include "platform/windows/native_port.h"

#include <new>

#include "platform/windows/native_socket.h"
// After the system's other headers, which it needs.
#include <mmsystem.h>

namespace Vellumcore::ZEM::platform {
namespace {

// What the system posts carries its own outcome. What we post always succeeds, so a failure goes in the key.
constexpr ULONG_PTR ordinary_key = 0;
constexpr ULONG_PTR failure_key = 1;

// Timers and sleeps end only on a tick of the system's clock. The usual tick, 15.6 ms, is as long as a frame, and
// would undo all pacing. The port lives exactly as long as the process has something to send.
constexpr UINT tick_ms = 1;

struct operation_state {
    OVERLAPPED overlapped;
    io_operation* operation;
};

}  // namespace

std::shared_ptr<completion_port> completion_port::make() {
    auto port = std::make_shared<native_port>();
    return port->is_open() ? port : nullptr;
}

native_port::native_port() : handle_(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0)) {
    timeBeginPeriod(tick_ms);
}

native_port::~native_port() {
    timeEndPeriod(tick_ms);
}

void native_port::run() noexcept {
    for (;;) {
        DWORD bytes = 0;
        ULONG_PTR key = ordinary_key;
        OVERLAPPED* overlapped = nullptr;
        const bool succeeded = GetQueuedCompletionStatus(handle_.get(), &bytes, &key, &overlapped, INFINITE);
        // Each worker passes the signal to stop on to the next.
        if (!overlapped) return stop();
        reinterpret_cast<operation_state*>(overlapped)->operation->complete(succeeded && key != failure_key, bytes);
    }
}

void native_port::stop() noexcept {
    enqueue(ordinary_key, nullptr);
}

bool native_port::associate(const socket_handle& socket) const {
    return socket && CreateIoCompletionPort(reinterpret_cast<HANDLE>(socket.native()), handle_.get(), ordinary_key, 0);
}

OVERLAPPED* native_port::begin(io_operation& operation) noexcept {
    static_assert(sizeof(operation_state) <= sizeof operation.system_state);
    return &(new (operation.system_state.data()) operation_state{{}, &operation})->overlapped;
}

void native_port::finish(io_operation& operation, bool succeeded) const noexcept {
    enqueue(succeeded ? ordinary_key : failure_key, begin(operation));
}

void native_port::enqueue(ULONG_PTR key, OVERLAPPED* overlapped) const noexcept {
    // It fails only while the kernel is short of memory, and somebody waits for every completion.
    while (!PostQueuedCompletionStatus(handle_.get(), 0, key, overlapped)) Sleep(1);
}

}  // namespace Vellumcore::ZEM::platform
