#include "platform/thread.h"

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace Vellumcore::ZEM::platform {
namespace {

cpu_set_t process_affinity() {
    cpu_set_t allowed{};
    sched_getaffinity(getpid(), sizeof allowed, &allowed);
    return allowed;
}

}  // namespace

// The kernel keeps the first 15 bytes.
void set_thread_name(const char* name) {
    prctl(PR_SET_NAME, name);
}

void set_thread_priority(thread_priority priority) {
    // A priority is never lowered, since an unprivileged thread could not raise it again.
    constexpr int raised_niceness = -5;
    if (priority == thread_priority::above_normal && getpriority(PRIO_PROCESS, gettid()) > raised_niceness) {
        setpriority(PRIO_PROCESS, gettid(), raised_niceness);
    }
}

int processor_count() {
    const cpu_set_t allowed = process_affinity();
    return std::max(CPU_COUNT(&allowed), 1);
}

void set_thread_affinity(int processor) {
    const cpu_set_t allowed = process_affinity();
    for (int id = 0; id < CPU_SETSIZE; ++id) {
        if (CPU_ISSET(id, &allowed) && processor-- == 0) {
            cpu_set_t one{};
            CPU_SET(id, &one);
            sched_setaffinity(0, sizeof one, &one);
            return;
        }
    }
}

}  // namespace Vellumcore::ZEM::platform
