// Probes the processor and the system once, and caps what they support by the ZEM_CPU setting.
#include "core/cpu.h"

#include <cpuid.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace Vellumcore::ZEM {
namespace {

cpu_report probe() {
    cpu_report report;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) report.leaf1_ecx = ecx;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) report.leaf7_ebx = ebx;
    if (report.leaf1_ecx & bit_OSXSAVE) {
        __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
        report.xcr0 = uint64_t{edx} << 32 | eax;
    }
    return report;
}

cpu_level capped(cpu_level cap) {
    return std::min(cpu_level_of(probe()), cap);
}

std::atomic<cpu_level>& level() {
    static std::atomic<cpu_level> value = [] {
        const char* setting = std::getenv("ZEM_CPU");
        return capped(cpu_cap_of(setting ? setting : ""));
    }();
    return value;
}

}  // namespace

cpu_level cpu_level_of(const cpu_report& report) {
    constexpr uint64_t xmm_and_ymm_state = 0b110;
    if (!(report.leaf1_ecx & bit_SSSE3)) return cpu_level::unsupported;
    if (!(report.leaf1_ecx & bit_AVX) || (report.xcr0 & xmm_and_ymm_state) != xmm_and_ymm_state) {
        return cpu_level::ssse3;
    }
    return report.leaf7_ebx & bit_AVX2 ? cpu_level::avx2 : cpu_level::avx;
}

cpu_level cpu_cap_of(std::string_view setting) {
    if (setting == "ssse3") return cpu_level::ssse3;
    if (setting == "avx") return cpu_level::avx;
    return cpu_level::avx2;
}

cpu_level current_cpu_level() {
    return level().load(std::memory_order_relaxed);
}
void set_cpu_cap(cpu_level cap) {
    level().store(capped(cap), std::memory_order_relaxed);
}

bool cpu_has_ssse3() {
    return current_cpu_level() >= cpu_level::ssse3;
}
bool cpu_has_avx() {
    return current_cpu_level() >= cpu_level::avx;
}
bool cpu_has_avx2() {
    return current_cpu_level() >= cpu_level::avx2;
}

}  // namespace Vellumcore::ZEM
