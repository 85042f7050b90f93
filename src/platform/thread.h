// What the standard library cannot ask of a thread. Each request concerns the calling thread, and is best effort.
#pragma once

namespace Vellumcore::ZEM::platform {

enum class thread_priority { idle, below_normal, normal, above_normal };

void set_thread_name(const char* name);
void set_thread_priority(thread_priority priority);

// The processors that this process may use: at least 1.
int processor_count();
// Ties the thread to one of those, counted from 0. Raise its priority first.
void set_thread_affinity(int processor);

}  // namespace Vellumcore::ZEM::platform
