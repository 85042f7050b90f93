// The CPU level: what the processor and the system must both support, and the cap that ZEM_CPU sets.
#include "core/cpu.h"

#include <gtest/gtest.h>

#include "support/places.h"
#include "support/process.h"

namespace Vellumcore::ZEM::test {
namespace {

TEST(cpu, level_needs_both_the_processor_and_the_operating_system) {
    // These are the CPUID feature bits: SSSE3 and AVX in ECX of leaf 1, AVX2 in EBX of leaf 7.
    constexpr uint32_t ssse3 = 1 << 9, avx = 1 << 28, avx2 = 1 << 5;
    // Each level needs the ones below it, so AVX without SSSE3 is unsupported and AVX2 without AVX
    // adds nothing. The third figure is XCR0: 7 includes the AVX register state in bit 2, while 3
    // lacks it and holds the level at SSSE3.
    const std::pair<cpu_report, cpu_level> cases[] = {
        {{0, 0, 0}, cpu_level::unsupported},        {{avx, avx2, 7}, cpu_level::unsupported},
        {{ssse3, 0, 7}, cpu_level::ssse3},          {{ssse3, avx2, 7}, cpu_level::ssse3},
        {{ssse3 | avx, avx2, 0}, cpu_level::ssse3}, {{ssse3 | avx, avx2, 3}, cpu_level::ssse3},
        {{ssse3 | avx, 0, 7}, cpu_level::avx},      {{ssse3 | avx, avx2, 7}, cpu_level::avx2},
    };
    for (const auto& [report, level] : cases) {
        EXPECT_EQ(cpu_level_of(report), level) << report.leaf1_ecx << ' ' << report.leaf7_ebx << ' ' << report.xcr0;
    }
}

TEST(cpu, the_environment_caps_the_detected_level) {
    const cpu_level best = __builtin_cpu_supports("avx2")  ? cpu_level::avx2
                           : __builtin_cpu_supports("avx") ? cpu_level::avx
                                                           : cpu_level::ssse3;
    const std::pair<std::optional<std::string>, cpu_level> cases[] = {
        {std::nullopt, best}, {"nonsense", best}, {"avx2", best}, {"avx", cpu_level::avx}, {"ssse3", cpu_level::ssse3}};
    for (const auto& [setting, cap] : cases) {
        // The variable must be set before the child starts, because the child inherits it.
        const scoped_environment variable("ZEM_CPU", setting);
        // The setting can only lower the level: on a processor without AVX, `avx` still yields
        // `ssse3`. The comparison relies on the enumerators rising with ability.
        EXPECT_EQ(child_process({program_path("write_log_line")}).read_line_starting("level"),
                  "level " + std::to_string(static_cast<int>(std::min(best, cap))));
    }
}

}  // namespace
}  // namespace Vellumcore::ZEM::test
