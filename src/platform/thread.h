// What the standard library cannot ask of a thread. Each request concerns the calling thread, and is best effort.
#pragma once

#include <thread>
#include <utility>

namespace Vellumcore::ZEM::platform {

enum class thread_priority { idle, below_normal, normal, above_normal };

void set_thread_name(const char* name);
void set_thread_priority(thread_priority priority);

// The processors that this process may use: at least 1.
int processor_count();
// Ties the thread to one of those, counted from 0. Raise its priority first.
void set_thread_affinity(int processor);

// Gives a new thread the processors and the priority of the process, on a system where it got those of its starter.
void drop_inherited_scheduling();

// Starts every thread of the library, and throws as std::thread does. The starter is often an application's thread
// that is tied to one processor or runs in real time, and the codec's workers must not end up the same.
template <class Body>
std::thread start_thread(Body body) {
    return std::thread([body = std::move(body)]() mutable {
        drop_inherited_scheduling();
        body();
    });
}

}  // namespace Vellumcore::ZEM::platform
