// Thread names, priorities and affinity on Linux.
#include "platform/thread.h"

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace Vellumcore::ZEM::platform {
namespace {

constexpr int raised_niceness = -5;

bool is_raised() {
    return getpriority(PRIO_PROCESS, gettid()) <= raised_niceness;
}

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
    if (priority == thread_priority::above_normal && !is_raised()) setpriority(PRIO_PROCESS, gettid(), raised_niceness);
}

int processor_count() {
    const cpu_set_t allowed = process_affinity();
    return std::max(CPU_COUNT(&allowed), 1);
}

void set_thread_affinity(int processor) {
    // Without a raised priority, which takes a privilege, a tied thread queues behind whatever runs on its processor
    // while others are idle. On a busy machine that costs the transport a quarter of its throughput.
    if (!is_raised()) return;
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

// The main thread stands for the process.
void drop_inherited_scheduling() {
    const pid_t process = getpid();

    // The starter's processors are kept too, in case it is the main thread that the application has tied down.
    cpu_set_t allowed = process_affinity();
    cpu_set_t inherited{};
    sched_getaffinity(0, sizeof inherited, &inherited);
    CPU_OR(&allowed, &allowed, &inherited);
    if (!CPU_EQUAL(&allowed, &inherited)) sched_setaffinity(0, sizeof allowed, &allowed);

    // Only a raised priority is given up, and only where the whole process is not raised.
    const int policy = sched_getscheduler(0);
    if ((policy == SCHED_FIFO || policy == SCHED_RR) && sched_getscheduler(process) == SCHED_OTHER) {
        const sched_param ordinary{};
        sched_setscheduler(0, SCHED_OTHER, &ordinary);
    }
    const int niceness = std::min(getpriority(PRIO_PROCESS, process), 0);
    if (getpriority(PRIO_PROCESS, gettid()) < niceness) setpriority(PRIO_PROCESS, gettid(), niceness);
}

}  // namespace Vellumcore::ZEM::platform
