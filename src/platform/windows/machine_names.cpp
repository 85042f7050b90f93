// Machine-wide mutexes are named mutexes, and name reservations named events. Either exists while a handle is open.
#include "platform/machine_mutex.h"
#include "platform/name_reservation.h"
#include "platform/windows/system.h"

namespace Vellumcore::ZEM::platform {

struct name_reservation::claim {
    unique_handle event;
};

name_reservation::name_reservation(const std::string& name) : claim_(std::make_unique<claim>()) {
    claim_->event.reset(CreateEventA(nullptr, FALSE, FALSE, name.c_str()));
    // Another user's event is one that we may not even open.
    was_taken_ = GetLastError() == (claim_->event ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED);
    // A second handle would keep the name taken after its owner has gone.
    if (was_taken_) claim_.reset();
}

name_reservation::~name_reservation() = default;

struct machine_mutex_lock::hold {
    unique_handle mutex;
};

machine_mutex_lock::machine_mutex_lock(const char* name, std::chrono::milliseconds patience)
    : hold_(std::make_unique<hold>()) {
    hold_->mutex.reset(CreateMutexA(nullptr, FALSE, name));
    // Another user's mutex cannot be opened for all uses, but its rights may still let us wait for it and release it.
    if (!hold_->mutex && GetLastError() == ERROR_ACCESS_DENIED) {
        hold_->mutex.reset(OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name));
    }
    // Without any handle there is nothing to wait for.
    const DWORD result =
        hold_->mutex ? WaitForSingleObject(hold_->mutex.get(), static_cast<DWORD>(patience.count())) : WAIT_FAILED;
    // An abandoned mutex is one whose holder died. It is ours now, and has to be released like any other.
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) hold_.reset();
}

machine_mutex_lock::~machine_mutex_lock() {
    if (hold_) ReleaseMutex(hold_->mutex.get());
}

}  // namespace Vellumcore::ZEM::platform
