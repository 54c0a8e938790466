// CPU detection: the capability flags the copy, blit, movie and sound code
// choose their paths by, and the clock rate measured against the library
// timer.
#pragma once
#include <atomic>
#include <cstdint>

// All 0 until cpudetect runs.
extern char cpuvendor[13];
extern std::atomic<int> cpufamily, cpumodel, cpustepping;
extern std::atomic<int> cpuintel, cpuamd, cpucyrix;
extern std::atomic<int> cpu586, cpu686;
extern std::atomic<int> cpummx, cputsc, cpucmov, cpu3dnow;
// The last measured clock rate in Hz (64 bits: today's clocks pass 4 GHz).
extern std::atomic<uint64_t> cpuspeed;

// The processor identification: fills eax, ebx, ecx, edx of a leaf; 0 when
// the instruction or the leaf is not there.  Tests replace it.
using CPUIDFUNC = int (*)(uint32_t leaf, uint32_t regs[4]);
extern std::atomic<CPUIDFUNC> cpuidfunc;
int cpuidinstruction(uint32_t leaf, uint32_t regs[4]);
// The time-stamp counter (0 where there is none).  Tests replace it.
using CPUCOUNTER = uint64_t (*)();
extern std::atomic<CPUCOUNTER> cpucounter;
uint64_t readtsc();

void cpudetect();
// Measures the rate (the timer must run) and stores it in cpuspeed.
uint64_t getcpuspeed();
// The low 32 bits of the time-stamp counter, or 'value' without one.
uint32_t gettsc(uint32_t value);

// The steps of the measurement.
// Of the trials after the first, the second smallest non-zero difference
// (the smallest when only one is non-zero; 0 when none).
uint64_t cputrialpick(const uint64_t* trials, int count);
// Tick reads per second of a processor without a counter, in Hz.
uint64_t cpuratefromreads(uint64_t readspersecond);
// A measured cycles-per-second figure rounded to the nearest usual clock:
// a multiple of 30, 33 1/3 or 37.5 MHz, measurements above a candidate
// counting eight times against it.  In Hz.
uint64_t cpuroundspeed(uint64_t cyclespersecond);
