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
#include "win/file.h"
#include "win/timer.h"

namespace {

// How long a step waits for the timer thread to serve the tick that fell
// due: longer than a busy machine keeps a ready thread waiting, so a tick
// is never merged into the next.  Once it has not answered (a callback
// waiting for the stepping thread), the steps wait as briefly as
// STUCKSETTLEMS until it answers again.
constexpr uint64_t SETTLEMS = 3000;
constexpr uint64_t STUCKSETTLEMS = 200;
// How long a thread that does not step the clock waits for it to move
// before it steps it itself (the stepping thread may be waiting for it).
constexpr uint64_t IDLECLOCKMS = 5000;
// How long the input's reader waits for the window thread to handle the
// script's messages.
constexpr uint64_t HANDLEDMS = 5000;
// Readers waiting for the window thread to handle the script's messages:
// the timer thread's input poll waits for a thread a busy machine only runs
// late, not for the stepping thread, so a step waits for it as for a timer
// thread that has not woken yet (its tick would be merged into the next).
std::atomic<int> g_awaitinghandled{0};

// Marks a reader waiting for the window thread for as long as it waits:
// a mark left behind would make every later step wait for a callback that
// waits for it without the step's bound.
struct AwaitingHandled {
    AwaitingHandled() { ++g_awaitinghandled; }
    ~AwaitingHandled() { --g_awaitinghandled; }
};

// A manual clock moved a millisecond at a time by the waits of the thread
// that set it up (the frame loop's).  After each step the timer thread has
// served the tick that fell due, so no tick is merged into the next however
// fast the clock runs, the file system has carried out what was asked of
// it (a streamed sound's data is there when its time comes, however busy
// the machine), and then the sound service has played the sound that time
// has used up.  Other threads' waits wait for those steps, so how
// often they run does not move the game's time.
class VirtualClock : public plat::ManualClock {
public:
    explicit VirtualClock(uint64_t start) : ManualClock(start), stepper_(plat::thread_currentid()) {}
    void sleepms(uint32_t ms) override
    {
        if (following || plat::thread_currentid() != stepper_) {
            waitmoved(ms);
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
    // Waits like on the wall clock for the pacer or the stepping thread to
    // move the clock ms on.  A clock that stands still for IDLECLOCKMS
    // (its stepper waits for this thread) is stepped here.
    void waitmoved(uint32_t ms)
    {
        if (!ms)
            plat::thread_yield();
        const uint64_t until = nowms() + ms;
        uint64_t seen = nowms(), since = plat::realclock().nowms();
        while (nowms() < until) {
            plat::realclock().sleepms(1);
            const uint64_t now = nowms(), real = plat::realclock().nowms();
            // A stepper held up by a slow disk or a late timer thread is
            // not waiting for this one: stepping for it would move the
            // game's time by how busy the machine is.
            if (now != seen || onlyslow()) {
                seen = now;
                since = real;
            } else if (!following && real - since >= IDLECLOCKMS) {
                while (nowms() < until) {
                    advance(1);
                    settled();
                }
            }
        }
    }

    // What a step waits for only needs a processor or the disk: nothing
    // waits for the stepping thread.
    static bool onlyslow() { return timerwakesunseen() || FILE_onlyslow() || g_awaitinghandled.load() > 0; }

    static void settle()
    {
        // Bounded, so a callback waiting for this thread cannot hold it
        // for ever; the bound runs only while a callback may be what is
        // waited for.  A timer thread yet to take up its wake, or a file
        // thread reading, waits for nothing but a processor and the disk,
        // which a busy machine may give it seconds late: a step taken
        // without it would merge a tick into the next or bring a file's
        // data at another game time, and two runs of one match would part.
        static std::atomic<bool> stuck{false};
        const uint64_t limit = stuck ? STUCKSETTLEMS : SETTLEMS;
        uint64_t start = plat::realclock().nowms();
        auto settled = [] { return timersettled() && FILE_idle(); };
        while (!settled()) {
            const uint64_t now = plat::realclock().nowms();
            if (onlyslow())
                start = now;
            else if (now - start >= limit)
                break;
            plat::thread_yield();
        }
        stuck = !settled();
    }

    const uint32_t stepper_;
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
    // The script is played by the input's readers alone (PACE_catchupinput),
    // not by the window thread at moments of its own.
    displaydevice()->setpumpscript(false);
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
    displaydevice()->setpumpscript(true);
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
    displaydevice()->setpumpscript(true);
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
    if (!g_clock)
        return;
    plat::Display* d = displaydevice();
    d->playscript();
    if (g_clock->following || !d->window())
        return;
    // The keys' messages (and the characters made of them) reach the
    // game's key buffer on the window thread: a reader after this one
    // finds them there, however late that thread runs.
    const uint64_t start = plat::realclock().nowms();
    const AwaitingHandled mark;
    while (!d->messageshandled() && plat::realclock().nowms() - start < HANDLEDMS)
        plat::thread_yield();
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
