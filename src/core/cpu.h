// Which vector instructions the library may use. One probe serves all of it, the codec included.
#pragma once

#include <cstdint>
#include <string_view>

namespace Vellumcore::ZEM {

enum class cpu_level { unsupported, ssse3, avx, avx2 };

// The best level that the processor and the operating system support, capped by the variable ZEM_CPU.
cpu_level current_cpu_level();

bool cpu_has_ssse3();
bool cpu_has_avx();
bool cpu_has_avx2();

// Replaces the cap of ZEM_CPU, so that one process can test and measure every level.
void set_cpu_cap(cpu_level cap);

// The registers that decide the level.
struct cpu_report {
    uint32_t leaf1_ecx = 0;
    uint32_t leaf7_ebx = 0;  // 0 where the processor has no such leaf
    uint64_t xcr0 = 0;       // the register state that the operating system saves; 0 where it cannot be asked
};

cpu_level cpu_level_of(const cpu_report& report);

// The cap that a value of ZEM_CPU sets. An unknown value sets none.
cpu_level cpu_cap_of(std::string_view setting);

}  // namespace Vellumcore::ZEM
