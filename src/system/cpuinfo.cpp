// Processor description from the library's CPUID and counter routines.
#include "system/cpuinfo.h"

#include <cstring>

#include "platform/clock.h"
#include "win/cpu.h"

// Identifies the processor once during static initialisation, and again on request, then measures
// its counter's rate against a replaceable clock. The clock set here is borrowed and must outlive
// its use.
static plat::Clock* cpuclock = nullptr;

CCpuInfo setupcpuinfo;

CCpuInfo::CCpuInfo()
{
    CPUIDFUNC cpuid = cpuidfunc.load();
    uint32_t r[4];
    if (!cpuid(0, r))
        return;
    // The vendor text lies in EBX, EDX, ECX order, hence indices 1, 3, 2.
    memcpy(vendor + 0, &r[1], 4);
    memcpy(vendor + 4, &r[3], 4);
    memcpy(vendor + 8, &r[2], 4);
    vendor[12] = 0;
    if (cpuid(1, r)) {
        signature = r[0];
        features = r[3];
    }
    if (cpuid(0x80000001, r))
        extended = r[3] >> 31;
    uint32_t family = (signature >> 8) & 0xF;
    counterusable = family >= 5 && (features & CPUFEAT_TSC) ? 1 : 0;
}

uint32_t CCpuInfo::MeasureTicksPerMs(uint32_t ms)
{
    if (!counterusable || ms == 0)
        return 0;
    plat::Clock& clock = cpuclock ? *cpuclock : plat::gameclock();
    CPUCOUNTER counter = cpucounter.load();
    uint64_t t0 = clock.nowms();
    uint32_t c0 = (uint32_t)counter();
    uint64_t t1 = t0;
    while ((t1 = clock.nowms()) - t0 < ms)
        clock.sleepms(1);
    uint32_t c1 = (uint32_t)counter();
    // Unsigned subtraction survives one wrap of the low 32 bits: 0xFFFFFFF0 to 0x10 is 32 ticks.
    // The divisor is the time really waited, at least ms, so never zero.
    return (c1 - c0) / (uint32_t)(t1 - t0);
}

void SETUP_initcpuinfo()
{
    setupcpuinfo = CCpuInfo();
}

void CPUINFO_setclock(plat::Clock* clock)
{
    cpuclock = clock;
}
