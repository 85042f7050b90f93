// Running the same checks on every vector path that this machine has.
#pragma once

#include <gtest/gtest.h>

#include "core/cpu.h"

namespace Vellumcore::ZEM::test {

class scoped_cpu_cap {
public:
    explicit scoped_cpu_cap(cpu_level cap) { set_cpu_cap(cap); }
    scoped_cpu_cap(const scoped_cpu_cap&) = delete;
    scoped_cpu_cap& operator=(const scoped_cpu_cap&) = delete;
    ~scoped_cpu_cap() { set_cpu_cap(before_); }

private:
    cpu_level before_ = current_cpu_level();
};

// Calls body(level) with the library held to each level in turn.
template <class Body>
void at_each_cpu_level(Body body) {
    for (const auto& [level, name] :
         {std::pair{cpu_level::ssse3, "ssse3"}, {cpu_level::avx, "avx"}, {cpu_level::avx2, "avx2"}}) {
        const scoped_cpu_cap cap(level);
        if (current_cpu_level() != level) continue;
        SCOPED_TRACE(name);
        body(level);
    }
}

}  // namespace Vellumcore::ZEM::test
