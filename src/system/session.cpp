// The match session (see session.h).
#include "system/session.h"

#include <cinttypes>
#include <cstdio>

#include "system/ctrl.h"
#include "system/inputsvc.h"
#include "system/matchset.h"
#include "system/matchsvc.h"

SessionState sessionstate;
SessionIO sessionio;

namespace {

// Periods a match schedule holds.
constexpr int SESSION_PERIODS = 5;
// A period that never ends is the engine's fault; the runner stops rather
// than hang.  Far beyond any schedule (hours of game time).
constexpr int64_t SESSION_MAX_STEPS = 30LL * 60 * 60 * 10;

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

namespace {

// One period at 30 steps a second of the hooks' clock.  0 when it ended,
// 2 when the match ended, 1 when it ran past the step limit.
int runperiod(const SessionClockHooks& clock, SessionHash* hash, SessionResult* r)
{
    const MatchEngineServices& e = sessionengine;
    SessionTiming t{};
    int32_t pending = SESSION_timingbegin(&t, clock.nowms());
    for (;;) {
        while (pending > 0) {
            e.step(SESSION_STEP_TICKS, SESSION_STEP_TICKS);
            --pending;
            ++sessionstate.framecounter;
            ++r->steps;
            SESSION_hashstep(hash, e.statehash(), sessionstate.framestate);
            const int ps = e.periodstate();
            if (ps)
                return ps == 2 ? 2 : 0;
            if (r->steps > SESSION_MAX_STEPS)
                return 1;
        }
        // The scene draws here once it is bound; the pace then steps the
        // game clock by one frame.
        if (clock.advance)
            clock.advance(clock.frametime);
        pending += SESSION_timingframe(&t, clock.nowms());
    }
}

} // namespace

SessionResult SESSION_runcpu(const SessionImage files[3], uint32_t seed, int schedulemode,
                             const SessionClockHooks& clock)
{
    const MatchEngineServices& e = sessionengine;
    SessionResult r{};
    const void* data[3] = {files[0].data, files[1].data, files[2].data};
    const uint64_t sizes[3] = {files[0].size, files[1].size, files[2].size};
    if (!e.init(data, sizes)) {
        r.status = SESSION_CANNOTRUN;
        SESSION_fail("The match refused its data files.", nullptr);
        return r;
    }
    int32_t row[3];
    SESSION_stadiumrow(matchsettings.stadiumindex, row);
    e.setrefpoints(row);
    SessionHash hash;
    SESSION_hashbegin(&hash);
    sessionstate = SessionState{};
    sessionstate.inmatch = 1;
    e.start(seed);
    e.setschedule(0, schedulemode);
    r.status = 1;
    for (int n = 0; n < SESSION_PERIODS; ++n) {
        sessionstate.framestate = FRAME_PLAY;
        sessionstate.period = n;
        e.startperiod(n);
        const int end = runperiod(clock, &hash, &r);
        if (end == 1)
            break;
        if (end == 2) {
            r.status = 0;
            break;
        }
    }
    sessionstate.inmatch = 0;
    e.score(&r.score[0], &r.score[1]);
    r.hash = hash.h;
    return r;
}

void SESSION_printresult(const SessionResult& r)
{
    printf("result %d-%d\n", r.score[0], r.score[1]);
    printf("hash %016" PRIx64 "\n", r.hash);
    fflush(stdout);
}
