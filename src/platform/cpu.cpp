// The processor's identification and time-stamp counter.
#include "platform/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// Wraps the compiler's CPUID and time-stamp intrinsics, with KESTO_X86 marking where they exist;
// elsewhere cpuid returns false and readtsc returns 0.
#define KESTO_X86 1
#endif

namespace plat {

bool cpuid(uint32_t leaf, uint32_t regs[4])
{
#ifdef KESTO_X86
    unsigned a, b, c, d;
    // On failure regs is left untouched.
    if (!__get_cpuid(leaf, &a, &b, &c, &d))
        return false;
    regs[0] = a, regs[1] = b, regs[2] = c, regs[3] = d;
    return true;
#else
    (void)leaf;
    (void)regs;
    return false;
#endif
}

uint64_t readtsc()
{
#ifdef KESTO_X86
    return __rdtsc();
#else
    return 0;
#endif
}

} // namespace plat
