// The match session (see session.h).
#include "system/session.h"

#include <cinttypes>
#include <cstdio>

#include "system/ctrl.h"
#include "system/inputsvc.h"

SessionState sessionstate;
SessionIO sessionio;

namespace {

constexpr uint64_t FNV_PRIME = 0x100000001b3ULL;

void foldword(SessionHash* hash, uint64_t v)
{
    for (int i = 0; i < 8; ++i) {
        hash->h ^= (v >> (i * 8)) & 0xFF;
        hash->h *= FNV_PRIME;
    }
}

} // namespace

int32_t SESSION_timingbegin(SessionTiming* t, uint32_t nowms)
{
    t->lastms = nowms;
    t->remainder = 0;
    t->framerate = 0.0f;
    sessionstate.remainder = 0;
    return SESSION_ENTRY_STEPS;
}

int32_t SESSION_timingframe(SessionTiming* t, uint32_t nowms)
{
    const uint32_t dt = nowms - t->lastms;   // wraps forward, never back
    t->lastms = nowms;
    // At least 1 ms for the rate, so a frame faster than the counter
    // does not divide by zero.
    t->framerate = 1000.0f / (float)(dt ? dt : 1);
    const uint64_t acc = t->remainder + (uint64_t)dt * SESSION_UNITS_PER_MS;
    t->remainder = acc % SESSION_UNITS_PER_STEP;
    sessionstate.remainder = (int32_t)t->remainder;
    const uint64_t steps = acc / SESSION_UNITS_PER_STEP;
    // A stall of weeks still fits: 2^32 ms give under 2^27 steps.
    return (int32_t)steps;
}

int SESSION_tickinput(int (*poll)())
{
    sessionstate.inputacc += 30;
    if (sessionstate.inputacc < 100)
        return 0;
    sessionstate.inputacc -= 100;
    if (poll)
        poll();
    return 1;
}

std::atomic<uint32_t> sessionfeframes{0};

void SESSION_timertick()
{
    if (svc_command(15, nullptr, 0))
        return;
    if (SESSION_tickinput(CTRL_pollinput))
        sessionfeframes.fetch_add(1, std::memory_order_relaxed);
}

void SESSION_hashbegin(SessionHash* hash)
{
    hash->h = 0xcbf29ce484222325ULL;
    hash->last = 0;
    hash->folded = 0;
    hash->restarts = 0;
}

void SESSION_hashrestart(SessionHash* hash)
{
    const int restarts = hash->restarts + 1;
    SESSION_hashbegin(hash);
    hash->restarts = restarts;
}

void SESSION_hashstep(SessionHash* hash, uint64_t statehash, int32_t framestate)
{
    if (hash->folded && statehash == hash->last)
        return;
    hash->folded = 1;
    hash->last = statehash;
    foldword(hash, statehash);
    foldword(hash, (uint32_t)framestate);
}

void SESSION_stadiumrow(int32_t index, int32_t row[3])
{
    enum : uint8_t { MID = 0, NEGZ, POSZ, LEFT_POSZ, LEFT_NEGZ };
    static const int32_t SHAPES[5][3] = {
        {2364, 0, 0}, {2364, 0, -5000}, {2364, 0, 5000}, {-2364, 0, 5000}, {-2364, 0, -5000},
    };
    static const uint8_t ROWS[SESSION_STADIUMS] = {
        MID, NEGZ, MID, MID, MID, MID, MID, LEFT_POSZ,            // 0-7
        LEFT_POSZ, MID, MID, MID, MID, MID, MID, MID,             // 8-15
        POSZ, MID, MID, POSZ, MID, LEFT_POSZ, MID, LEFT_NEGZ,     // 16-23
        MID, MID, MID, LEFT_NEGZ, MID, LEFT_POSZ, MID, POSZ,      // 24-31
    };
    // The command file's -1 (and anything out of range) has no row of its
    // own: the default shape stands for it.
    const int shape = (index >= 0 && index < SESSION_STADIUMS) ? (int)ROWS[index] : (int)MID;
    for (int i = 0; i < 3; ++i)
        row[i] = SHAPES[shape][i];
}

namespace {
char failtext[256];
}

int SESSION_fail(const char* format, const char* name)
{
    snprintf(failtext, sizeof failtext, format, name ? name : "");
    return SESSION_CANNOTRUN;
}

const char* SESSION_failtext()
{
    return failtext;
}

uint32_t SESSION_seed(int packetswitches, uint32_t clockseed)
{
    return packetswitches ? 0 : clockseed;
}

void SESSION_printresult(const SessionResult& r)
{
    // The lines are the last match's: say so when it was not the first.
    if (r.restarts > 0)
        printf("match %d: restarted from the end page %d time%s\n", r.restarts + 1, r.restarts,
               r.restarts == 1 ? "" : "s");
    printf("result %d-%d\n", r.score[0], r.score[1]);
    printf("hash %016" PRIx64 "\n", r.hash);
    fflush(stdout);
}
