// The processor's identification and time-stamp counter.
#pragma once
#include <cstdint>

namespace plat {

// CPUID for 'leaf' into eax, ebx, ecx, edx; false when the processor has no
// such leaf or no CPUID at all (not an x86).
bool cpuid(uint32_t leaf, uint32_t regs[4]);
// The time-stamp counter; 0 where there is none.
uint64_t readtsc();

} // namespace plat
