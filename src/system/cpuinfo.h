// The processor description the start-up reads (MMX) and the world uses for
// its timing.
#pragma once
#include <cstdint>

namespace plat {
class Clock;
}

constexpr uint32_t CPUFEAT_TSC = 1u << 4;
constexpr uint32_t CPUFEAT_MMX = 1u << 23;

class CCpuInfo {
public:
    uint32_t signature = 0;      // EAX of leaf 1 (family in bits 8-11); 0 without CPUID
    uint32_t features = 0;       // EDX of leaf 1
    uint32_t counterusable = 0;  // family 5 or above with a time-stamp counter
    uint32_t extended = 0;       // bit 31 of EDX of leaf 0x80000001 (3DNow)
    char vendor[13] = "AnonymousCPU";

    // Identifies the processor through the library's CPUID routine.
    CCpuInfo();
    // Counter ticks per millisecond over a wait of 'ms' on the clock; 0
    // without a usable counter or for a wait of 0.
    uint32_t MeasureTicksPerMs(uint32_t ms);
};

// The static description built before main.
extern CCpuInfo setupcpuinfo;
// Builds it again (after the CPUID routine changed).
void SETUP_initcpuinfo();

// The clock MeasureTicksPerMs waits on (null: the game's clock).
void CPUINFO_setclock(plat::Clock* clock);
