// CPU detection and clock rate.
#include "win/cpu.h"

#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "platform/cpu.h"
#include "win/abort.h"
#include "win/threads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>


// Twelve characters and a terminating zero, which clearcpu supplies.
char cpuvendor[13];
std::atomic<int> cpufamily{0}, cpumodel{0}, cpustepping{0};
std::atomic<int> cpuintel{0}, cpuamd{0}, cpucyrix{0};
std::atomic<int> cpu586{0}, cpu686{0};
std::atomic<int> cpummx{0}, cputsc{0}, cpucmov{0}, cpu3dnow{0};
std::atomic<uint64_t> cpuspeed{0};

int cpuidinstruction(uint32_t leaf, uint32_t regs[4])
{
    return plat::cpuid(leaf, regs) ? 1 : 0;
}

uint64_t readtsc()
{
    return plat::readtsc();
}

std::atomic<CPUIDFUNC> cpuidfunc{cpuidinstruction};
std::atomic<CPUCOUNTER> cpucounter{readtsc};

namespace {

// Without this, flags from an earlier detection would survive when cpudetect returns early.
void clearcpu()
{
    memset(cpuvendor, 0, sizeof cpuvendor);
    for (auto* f : {&cpufamily, &cpumodel, &cpustepping, &cpuintel, &cpuamd, &cpucyrix, &cpu586, &cpu686,
                    &cpummx, &cputsc, &cpucmov, &cpu3dnow})
        *f = 0;
    cpuspeed = 0;
}

// Waits for a tick boundary, then for 'ticks' more; the counter's reading
// before and after.
uint64_t countertrial(uint32_t ticks)
{
    // Loaded once, so that both readings come from the same function even if cpucounter is
    // replaced meanwhile.
    CPUCOUNTER counter = cpucounter.load();
    waitticks(1);
    uint64_t start = counter();
    waitticks(ticks);
    return counter() - start;
}

// Tick reads in 'ticks' ticks after a tick boundary.
uint64_t readtrial(uint32_t ticks)
{
    waitticks(1);
    uint32_t end = getticks() + ticks;
    uint64_t n = 0;
    // The signed difference still works when the tick count wraps: with end at 2 and a reading of
    // 0xFFFFFFFE it is -4, so counting goes on.
    while ((int32_t)(getticks() - end) < 0)
        ++n;
    return n;
}

} // namespace

void cpudetect()
{
    clearcpu();
    CPUIDFUNC cpuid = cpuidfunc.load();
    uint32_t r[4] = {};
    // Without the identification instruction nothing is known (the old
    // division test that told a Cyrix has no meaning on today's processors).
    if (!cpuid || !cpuid(0, r))
        return;
    // The vendor name is spread over ebx, edx and ecx in that order, hence r[1], r[3], r[2].
    memcpy(cpuvendor, &r[1], 4);
    memcpy(cpuvendor + 4, &r[3], 4);
    memcpy(cpuvendor + 8, &r[2], 4);
    // Leaf 0 returns the highest leaf in eax. At 0 there is no signature leaf to read, so just the
    // vendor name is kept.
    if (r[0] == 0)
        return;
    cpuintel = strcmp(cpuvendor, "GenuineIntel") == 0;
    cpuamd = strcmp(cpuvendor, "AuthenticAMD") == 0;
    cpucyrix = strcmp(cpuvendor, "CyrixInstead") == 0;
    uint32_t f[4] = {};
    // AMD reports the 3DNow! bit in the extended leaf. If the leaf fails, family and feature flags
    // stay 0.
    if (cpuid(cpuamd ? 0x80000001u : 1u, f)) {
        uint32_t sig = f[0], features = f[3];
        cpufamily = (int)((sig >> 8) & 15);
        cpumodel = (int)((sig >> 4) & 15);
        cpustepping = (int)(sig & 15);
        cpu586 = cpufamily >= 5;
        cpu686 = cpufamily >= 6;
        cpu3dnow = (int)((features >> 31) & 1);
        cpummx = (int)((features >> 23) & 1);
        cputsc = (int)((features >> 4) & 1);
        cpucmov = (int)((features >> 15) & 1);
    }
    // The environment overrides the detected flag; text that is not a number counts as 0.
    if (const char* v = getenv("ISMMX"))
        cpummx = atoi(v);
}

uint32_t gettsc(uint32_t value)
{
    return cputsc ? (uint32_t)cpucounter.load()() : value;
}

// The trials 9, 5, 0, 7, 6 leave 5, 7 and 6 after the first and the zero are skipped, and the
// result is 6.
uint64_t cputrialpick(const uint64_t* trials, int count)
{
    uint64_t v[8];
    int n = 0;
    for (int i = 1; i < count && n < 8; ++i)
        if (trials[i])
            v[n++] = trials[i];
    std::sort(v, v + n);
    return n >= 2 ? v[1] : n == 1 ? v[0] : 0;
}

uint64_t cpuratefromreads(uint64_t readspersecond)
{
    // cpu686 is tested first because such a processor has cpu586 set too. The factors are
    // megahertz per read: a million reads with cpu686 set give 41342030 Hz.
    double factor = cpu686 ? 4.134202970912777e-5
                  : cpu586 ? 5.7443423015281866e-5
                  : cpucyrix ? 5.729899443716509e-5
                             : 5.840005096731721e-5;
    return (uint64_t)std::llround((double)readspersecond * factor * 1e6);
}

// At 448 MHz the candidates are 450, 433 and 450. 433 lies below the measurement and its error of
// 15 counts as 120, so it loses to 450, whose error is 2.2. Ties keep the earlier choice.
uint64_t cpuroundspeed(uint64_t cyclespersecond)
{
    int64_t mhz = (int64_t)(cyclespersecond / 1000000);
    double m = (double)mhz;
    int64_t c30 = std::llround(m / 30.0) * 30;
    int64_t c33 = std::llround((double)std::llround(m * 0.03) * 33.333332);
    int64_t c37 = std::llround((double)std::llround(m * 0.026666666666666667) * 37.5);
    auto error = [mhz](int64_t c, double weight) {
        double e = (double)(c - mhz) * weight;
        return e < 0 ? e * -8 : e;
    };
    int64_t best = c33;
    if (error(c33, 1.0) > error(c30, 1.1))
        best = c30;
    if (error(best, 1.0) > error(c37, 1.2))
        best = c37;
    return (uint64_t)best * 1000000;
}

uint64_t getcpuspeed()
{
    // While cputsc is 0, detection runs again on each call.
    if (!cputsc)
        cpudetect();
    if (timerrate.load() == 0) {
        ABORTPOS();
        fatalabort("getcpuspeed - INITTIMER MUST BE INITIALIZED TO MEASURE CPU PERFORMANCE\n");
    }
    int32_t rate = timerrate.load();
    if (rate == 0) {
        // Without a timer the waits below would never end.
        ABORTPOS();
        fatalabort("getcpuspeed - INITTIMER REQUIRED TO DETERMINE CLOCK RATE\n");
        cpuspeed = 0;
        return 0;
    }
    uint64_t trials[5];
    uint64_t cycles;
    if (cputsc) {
        // A trial spans a fifth of a second, 20 ticks at a rate of 100, so the pick is multiplied
        // by 5. The minimum of one tick covers very low rates.
        for (auto& t : trials)
            t = countertrial((uint32_t)std::max(rate / 5, 1));
        cycles = cputrialpick(trials, 5) * 5;
    } else {
        for (auto& t : trials)
            t = readtrial((uint32_t)std::max(rate / 4, 1));
        cycles = cpuratefromreads(cputrialpick(trials, 5) * 4);
    }
    uint64_t hz = cpuroundspeed(cycles);
    cpuspeed = hz;
    return hz;
}
