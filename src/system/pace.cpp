// The pace: KESTO_PACE, the virtual clock, and KESTO_SEED.
#include "system/pace.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "mix/snddrv.h"
#include "platform/audioout.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/thread.h"
#include "win/cpu.h"
#include "win/ddraw.h"
#include "win/timer.h"

namespace {

// A manual clock moved a millisecond at a time by the waits that sleep
// on it.  After each step the timer thread has served the tick that fell
// due, so no tick is merged into the next however fast the clock runs,
// and then the sound service has played the sound that time has used up.
class VirtualClock : public plat::ManualClock {
public:
    explicit VirtualClock(uint64_t start) : ManualClock(start) {}
    void sleepms(uint32_t ms) override
    {
        if (following) {
            // The pacer moves the clock: wait for it like for the wall clock.
            const uint64_t until = nowms() + ms;
            do
                plat::realclock().sleepms(1);
            while (nowms() < until);
            return;
        }
        for (uint32_t i = 0; i < ms; ++i) {
            advance(1);
            settle();
            SNDDRV_step();
        }
        if (!ms)
            plat::thread_yield();
    }
    // Deadlines are not kept: a long run would gather millions.
    void fired(uint64_t) override {}

    // Set once the clock follows the wall clock (the pacer thread moves it).
    std::atomic<bool> following{false};

    // Settles the timer after a step (a step taken elsewhere too).
    static void settled()
    {
        settle();
        SNDDRV_step();
    }

private:
    static void settle()
    {
        // Bounded, so a timer callback waiting for this thread cannot hold
        // it for ever.
        const uint64_t start = plat::realclock().nowms();
        while (!timersettled() && plat::realclock().nowms() - start < 200)
            plat::thread_yield();
    }
};

// The virtual clock starts well away from 0, where "no time" would read
// as a time.
constexpr uint64_t VIRTUAL_START = 1000000;
// The processor's counter in fast pace: a steady 1 GHz of game time.
constexpr uint64_t VIRTUAL_COUNTS_PER_US = 1000;

VirtualClock* g_clock = nullptr;
PaceChoice g_pace = {0, PACE_FRAMETIME};
// The pace was the default, not KESTO_PACE's.
bool g_chosen = false;
// The pacer: moves the virtual clock after the wall clock, from the
// virtual clock's reading on, so no timer sees time run backwards.
std::atomic<int> g_pacer{0};           // 1 running, 2 asked to stop, 0 stopped

void pacer(void*)
{
    const uint64_t realstart = plat::realclock().nowms();
    const uint64_t start = g_clock->nowms();
    while (g_pacer.load() == 1) {
        plat::realclock().sleepms(1);
        const uint64_t target = start + (plat::realclock().nowms() - realstart);
        if (target > g_clock->nowms()) {
            g_clock->advanceto(target);
            VirtualClock::settled();
        }
    }
    g_pacer = 0;
}

uint64_t virtualcounter()
{
    return plat::gameclock().nowus() * VIRTUAL_COUNTS_PER_US;
}

} // namespace

int PACE_parse(const char* value, int defaultfast, PaceChoice* out)
{
    *out = {defaultfast, PACE_FRAMETIME};
    if (!value || !*value)
        return 1;
    if (strcmp(value, "real") == 0) {
        out->fast = 0;
        return 1;
    }
    if (strncmp(value, "fast", 4) != 0 || (value[4] && value[4] != ':'))
        return 0;
    if (value[4] == ':') {
        char* end = nullptr;
        errno = 0;
        unsigned long ms = strtoul(value + 5, &end, 10);
        if (!value[5] || *end || errno || ms < 1 || ms > 1000)
            return 0;
        out->frametime = (uint32_t)ms;
    }
    out->fast = 1;
    return 1;
}

int PACE_defaultfast(int audiooff, int linked)
{
    return !linked && plat::videobackend() == plat::BACKEND_NULL &&
           (audiooff || plat::audio_chosensink() != plat::AUDIO_SDL);
}

void PACE_setup(int audiooff, int linked)
{
    const char* value = getenv("KESTO_PACE");
    g_chosen = value && *value;
    const int fast = PACE_defaultfast(audiooff, linked);
    if (!PACE_parse(value, fast, &g_pace))
        fprintf(stderr, "Kesto: KESTO_PACE=%s is not real, fast or fast:MS; %s pace it is\n", value,
                fast ? "fast" : "real");
    if (!g_pace.fast || g_clock)
        return;
    // The sound is served on the virtual clock's steps: a recorded match
    // holds exactly its sound.
    SNDDRV_setstepped(1);
    g_clock = new VirtualClock(VIRTUAL_START);
    plat::setgameclock(g_clock);
    cpucounter = virtualcounter;
    displaydevice()->setclock([] { return plat::gameclock().nowms(); });
}

int PACE_goreal()
{
    if (!g_clock || g_chosen || g_clock->following)
        return 0;
    int stopped = 0;
    if (!g_pacer.compare_exchange_strong(stopped, 1))
        return 0;
    g_clock->following = true;
    if (!plat::thread_create(pacer, nullptr, 0, 0, nullptr, nullptr)) {
        g_clock->following = false;
        g_pacer = 0;
        return 0;
    }
    return 1;
}

int PACE_isfollowing()
{
    return g_clock && g_clock->following;
}

void PACE_restore()
{
    if (!g_clock)
        return;
    if (g_pacer.load()) {
        g_pacer = 2;
        while (g_pacer.load())
            plat::realclock().sleepms(1);
    }
    plat::setgameclock(nullptr);
    SNDDRV_setstepped(0);
    cpucounter = readtsc;
    delete g_clock;
    g_clock = nullptr;
    g_pace = {0, PACE_FRAMETIME};
}

int PACE_isfast()
{
    return g_clock != nullptr;
}

void PACE_catchupinput()
{
    if (g_clock)
        displaydevice()->playscript();
}

uint32_t PACE_frametime()
{
    return g_pace.frametime;
}

void PACE_advance(uint32_t ms)
{
    if (g_clock)
        g_clock->sleepms(ms);
}

uint32_t PACE_nowms()
{
    return (uint32_t)plat::gameclock().nowms();
}

uint32_t PACE_seed()
{
    if (const char* s = getenv("KESTO_SEED")) {
        char* end = nullptr;
        errno = 0;
        unsigned long long v = strtoull(s, &end, 10);
        if (*s && !*end && !errno && v <= 0xFFFFFFFFull)
            return (uint32_t)v;
        fprintf(stderr, "Kesto: KESTO_SEED=%s is not a number from 0 to 4294967295; the time of day it is\n",
                s);
    }
    return (uint32_t)time(nullptr);
}
