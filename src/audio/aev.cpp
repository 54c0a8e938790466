/*
 * Holds the core state of the audio engine and moves it forward from the match records. The
 * setters fill one callback table with either the host's function or a silent default, so the code
 * here calls through it without null checks. AEV_load reserves the working tables and AEV_reset
 * then puts them into their starting state, in that order; the match and period starts derive the
 * limits that AEV_tick compares against. The commentary and crowd parts are reached through the
 * audparts pointers, each tested before its call, and they share the aev record with this code.
 */
#include "audio/aev.h"

#include <cstdio>
#include <cstring>

#include "audio/aevcomm.h"
#include "audio/audparts.h"
#include "audio/aevsfx.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/rnd.h"
#include "system/matchset.h"
#include "win/abort.h"


const char AEV_VERSION[] = "V1-8-3";

namespace {

int aevloglevel = 1;
uint8_t nametestbed;

// The defaults: silent, and answering "nothing there".
int freedefault(void*) { return 0; }
// Clears the out pointer as well as answering 0, so a caller that looks at the pointer and not at
// the result still sees that there is no block.
int reservedefault(const char*, void** out, int32_t)
{
    if (out)
        *out = nullptr;
    return 0;
}
int32_t loadfiledefault(const char*, void*, int32_t) { return 0; }
const void* infodefault() { return AEV_VERSION; }
void playsampledefault(int, int) {}
void playpatchdefault(int, int, int, int) {}
void crowdeventdefault(int, int) {}
void leveldefault(int) {}
void chantstartdefault(int, int, int, int, int) {}
void nothingdefault() {}
void duckingdefault(int, int, int, int) {}
int saynamedefault(int, int) { return 0; }
int zerodefault() { return 0; }
int eventsamplesdefault(int) { return 0; }
int playeventfordefault(int, int, int, int, int) { return 0; }
int playeventdefault(int, int, int) { return 0; }
void setoptiondefault(int, int) {}
int getoptiondefault(int) { return 0; }

// The entries are positional and must follow the field order of AudioHostCallbacks. Several slots
// share a signature, so two swapped entries would still compile.
constexpr AudioHostCallbacks kDefaults = {
    freedefault,        reservedefault,     loadfiledefault,     infodefault,
    playsampledefault,  playpatchdefault,   crowdeventdefault,   leveldefault,
    leveldefault,       chantstartdefault,  leveldefault,        leveldefault,
    nothingdefault,     duckingdefault,     saynamedefault,      zerodefault,
    eventsamplesdefault, playeventfordefault, playeventdefault,  nothingdefault,
    setoptiondefault,   getoptiondefault,
};


// A null or disallowed function puts the fallback in the slot instead of leaving it alone. Calling
// a setter again for another match type therefore also removes what an earlier call had installed.
template <class F>
void take(F& slot, F given, F fallback, bool allowed = true)
{
    slot = (given && allowed) ? given : fallback;
}

// Success is judged by the pointer, not by the callback's result. A block comes back zeroed, which
// the tables rely on; null means absent, and users of the tables have to test for it.
void* reserve(const char* name, int32_t size)
{
    void* p = nullptr;
    aevhost.reserve(name, &p, size);
    if (p)
        memset(p, 0, (size_t)size);
    return p;
}

void release(void* block)
{
    if (block)
        aevhost.free(block);
}

// "audsfx.w" in place of the built-in block when it is whole and holds
// together.
void loadparams()
{
    char name[16];
    snprintf(name, sizeof name, "audsfx.%c", 'w');
    // The built-in block goes in first, so each failure below only has to log its reason and
    // leave.
    aevparams = AEV_builtinparams();
    AudioEventParams read;
    int32_t size = aevhost.loadfile(name, &read, (int32_t)sizeof read);
    const char* why = nullptr;
    // The callback reports the file's whole length, so a longer file is refused too, even though
    // only sizeof read bytes were asked for. The contents are looked at only once the size matches
    // exactly.
    if (size == 0)
        logprintf(&aevloglevel, 1, "%s: not found; built-in effect parameters used\n", name);
    else if (size != (int32_t)sizeof read)
        logprintf(&aevloglevel, 1, "%s: %d bytes, not %d; built-in effect parameters used\n", name, (int)size,
                  (int)sizeof read);
    else if (!AEV_paramsvalid(read, &why))
        logprintf(&aevloglevel, 1, "%s: %s; built-in effect parameters used\n", name, why);
    else
        aevparams = read;
}

void cleartimers()
{
    aev.active = nullptr;
    aev.freeTop = 0;
    if (!aev.timers || !aev.freeTimers)
        return;
    // Slot 0 stays null as the bottom of the stack, and freeTop is the index of the top entry. The
    // five timers fill slots 1 to 5, which is why AEV_load reserves one pointer more than there
    // are timers.
    aev.freeTimers[0] = nullptr;
    for (int i = 0; i < AEV_TIMERS; i++) {
        aev.timers[i] = EngineTimer{};
        aev.freeTimers[++aev.freeTop] = &aev.timers[i];
    }
}

void emptyheld()
{
    // An all-zero entry would name event 0, so an empty place needs the explicit AEV_NOLINE.
    for (HeldLine& h : aev.held)
        h = HeldLine{AEV_NOLINE, nullptr};
}

// Wide enough for the most negative position.
int64_t iabs(int32_t v)
{
    return v < 0 ? -int64_t(v) : v;
}

// Up to half of the period the stage is the period's index; after that it is 2 or 3 whatever the
// index, and 4 in a shoot-out. With limits of 1350 and 2025, a clock of 1500 gives 2 and 2100
// gives 3. A decided match leaves the stage as it was.
void updatestage()
{
    if (AEV_matchtype() == MATCHTYPE_DECIDED)
        return;
    if (matchclock.periodKind == PERIOD_SHOOTOUT) {
        aev.periodStage = 4;
        return;
    }
    int32_t e = matchclock.periodSeconds;
    if (e <= aev.periodHalf)
        aev.periodStage = (uint16_t)matchclock.periodIndex;
    else if (e <= aev.periodThreeQuarters)
        aev.periodStage = 2;
    else
        aev.periodStage = 3;
}

void updatezone()
{
    int64_t x = iabs(matchball.position.x), z = iabs(matchball.position.z);
    int64_t L = aev.zoneLength;
    // Band 0 is nearest a goal line and band 3 is around the middle. With zoneLength 500 the
    // limits are 750, 500 and 250, so z = -600 is band 1, and zone 3 if the ball is also wide. The
    // centre spot gives 6, the value AEV_reset starts with. L is 64 bits wide so that 3 * L cannot
    // overflow.
    int band = z > 3 * L / 2 ? 0 : z > L ? 1 : z > L / 2 ? 2 : 3;
    aev.ballZone = (uint8_t)(2 * band + (x > aev.zoneWidth ? 1 : 0));
}

void updateheight()
{
    int32_t h = matchball.position.y > matchball.bounceHeight ? matchball.position.y : matchball.bounceHeight;
    if (h > 0 && (uint32_t)h > aev.highestBall)
        aev.highestBall = (uint32_t)h;
}

void updateowner()
{
    // Outside open play nothing changes: the owner and the loose time keep their values through a
    // stoppage.
    if (matchstate.phase != PHASE_OPENPLAY)
        return;
    PlayerRecord* owner = matchball.owner;
    if (!owner) {
        // Loose time builds up only while the ball is below height 8; a higher ball sets it back
        // to zero.
        if (matchball.position.y < 8)
            aev.looseTicks += (uint32_t)matchclock.stepTicks;
        else
            aev.looseTicks = 0;
        // Called before the owner is cleared, so the first loose tick passes the player who just
        // lost the ball and the following ones pass null. Because the owner is then null, a player
        // who takes his own ball back counts as a new owner.
        if (audparts.ownerloose)
            audparts.ownerloose(aev.owner);
        aev.owner = nullptr;
    } else if (owner != aev.owner) {
        // The loose time is the time since the ball was last owned (or
        // last in the air): each owner starts it afresh.
        aev.looseTicks = 0;
        aev.owner = owner;
        aev.ownerTicks = 0;
        if (audparts.ownernew)
            audparts.ownernew(owner);
    } else if (audparts.ownersame) {
        audparts.ownersame(owner);
    }
}

void runtimers()
{
    uint32_t now = AEV_now();
    EngineTimer* next;
    for (EngineTimer* t = aev.active; t; t = next) {
        // The next pointer is saved first because a finished timer is wiped below. A timer added
        // by the callback goes in at the head, so this pass does not reach it.
        next = t->next;
        // The unsigned difference stays right when the tick counter wraps: start 0xFFFFFFF0 and
        // now 0x10 give 32 elapsed ticks.
        if (now - t->start < t->delay || !t->callback)
            continue;
        if (t->callback() == 0) {
            t->start = now;
            continue;
        }
        // The links are read after the callback has run, since a timer it added may have become
        // this one's predecessor.
        if (t->prev)
            t->prev->next = t->next;
        else
            aev.active = t->next;
        if (t->next)
            t->next->prev = t->prev;
        *t = EngineTimer{};
        if (aev.freeTimers && aev.freeTop < AEV_TIMERS)
            aev.freeTimers[++aev.freeTop] = t;
    }
}

// Weather 2: a rain sample, a thunder clap a few seconds later, and again.
void updateweather()
{
    if (matchsettings.weather != WEATHER_RAIN)
        return;
    int32_t step = matchclock.stepTicks > 0 ? matchclock.stepTicks : 0;
    // The two counters take turns: rain running out starts the thunder count, and thunder running
    // out starts the rain count. AEV_reset sets the first rain count. A fresh thunder count
    // already loses this tick's step, because the test below runs in the same call.
    if (aev.rainCount > 0) {
        aev.rainCount -= step;
        if (aev.rainCount <= 0) {
            aev.rainCount = 0;
            AEV_playhalfscale(AEVSFX_RAIN);
            aev.thunderCount = 200 + rnd_show() % 80;
        }
    }
    if (aev.thunderCount > 0) {
        aev.thunderCount -= step;
        if (aev.thunderCount <= 0) {
            aev.thunderCount = 0;
            AEV_playhalfscale(AEVSFX_THUNDER);
            aev.rainCount = 900 + rnd_show() % 300;
        }
    }
}

} // namespace

AudioHostCallbacks aevhost = kDefaults;
AevState aev;
AudioEventParams aevparams = AEV_builtinparams();

void AEV_setmemoryhooks(const AudioHostCallbacks& given)
{
    take(aevhost.free, given.free, kDefaults.free);
    take(aevhost.reserve, given.reserve, kDefaults.reserve);
    take(aevhost.loadfile, given.loadfile, kDefaults.loadfile);
    take(aevhost.info, given.info, kDefaults.info);
}

// The match type is read at the time of the call, so the settings must be in place before it.
// Training keeps only playsample, playpatch and crowdstart; a shoot-out loses both chant slots,
// the crowd sample and the ducking.
void AEV_setsoundhooks(const AudioHostCallbacks& given)
{
    int32_t type = AEV_matchtype();
    bool training = type == MATCHTYPE_TRAINING, shootout = type == MATCHTYPE_SHOOTOUT;
    take(aevhost.playsample, given.playsample, kDefaults.playsample);
    take(aevhost.playpatch, given.playpatch, kDefaults.playpatch);
    take(aevhost.crowdevent, given.crowdevent, kDefaults.crowdevent, !training);
    take(aevhost.crowdstart, given.crowdstart, kDefaults.crowdstart);
    take(aevhost.crowdlevel, given.crowdlevel, kDefaults.crowdlevel, !training);
    take(aevhost.chantstart, given.chantstart, kDefaults.chantstart, !training && !shootout);
    take(aevhost.chantfade, given.chantfade, kDefaults.chantfade, !training && !shootout);
    take(aevhost.crowdsample, given.crowdsample, kDefaults.crowdsample, !training && !shootout);
    take(aevhost.unused8, given.unused8, kDefaults.unused8, !training);
    take(aevhost.speechducking, given.speechducking, kDefaults.speechducking, !training && !shootout);
}

void AEV_setspeechhooks(const AudioHostCallbacks& given)
{
    int32_t type = AEV_matchtype();
    bool speech = type != MATCHTYPE_TRAINING && type != MATCHTYPE_SHOOTOUT;
    take(aevhost.sayname, given.sayname, kDefaults.sayname, speech);
    take(aevhost.unused11, given.unused11, kDefaults.unused11, speech);
    // Kept for every match type, so AEV_load may still reserve the speech tables in a training
    // match although the slots that speak are at their defaults.
    take(aevhost.eventsamples, given.eventsamples, kDefaults.eventsamples);
    take(aevhost.playeventfor, given.playeventfor, kDefaults.playeventfor, speech);
    take(aevhost.playevent, given.playevent, kDefaults.playevent, speech);
    take(aevhost.prematchtail, given.prematchtail, kDefaults.prematchtail, speech);
}

void AEV_setoptionsetter(void (*f)(int index, int value))
{
    aevhost.setoption = f ? f : kDefaults.setoption;
}

void AEV_setoptiongetter(int (*f)(int index))
{
    aevhost.getoption = f ? f : kDefaults.getoption;
}

void AEV_resethooks()
{
    aevhost = kDefaults;
}

// A setter given null stores the default, so comparing with the defaults is enough to tell that a
// slot was not provided.
bool AEV_optionhooks()
{
    return aevhost.setoption != kDefaults.setoption && aevhost.getoption != kDefaults.getoption;
}

uint32_t AEV_now()
{
    return (uint32_t)matchclock.totalTicks;
}

int32_t AEV_matchtype()
{
    return matchsettings.matchtype;
}

void AEV_load()
{
    // Drops the blocks of an earlier load, so loading twice does not leak. They go back through
    // the free slot installed now, so the memory hooks must already match those blocks.
    AEV_free();
    loadparams();
    aev.sfxTable = static_cast<uint32_t*>(reserve("sfx tbl", AEV_SAMPLES * sizeof(uint32_t)));
    aev.crowdTable = static_cast<uint32_t*>(reserve("crowd tbl", AEV_REACTIONS * sizeof(uint32_t)));
    aev.timers = static_cast<EngineTimer*>(reserve("timer list", AEV_TIMERS * sizeof(EngineTimer)));
    aev.freeTimers = static_cast<EngineTimer**>(reserve("free list", (AEV_TIMERS + 1) * sizeof(EngineTimer*)));
    // The largest variant count over all events sizes the sample table, and zero means that there
    // is no speech at all.
    int most = 0;
    for (int e = 0; e < AEV_EVENTS; e++) {
        int n = aevhost.eventsamples(e);
        if (n > most)
            most = n;
    }
    if (most == 0)
        return;   // no recorded speech: every line of the match is dropped
    aev.events = static_cast<SpeechEventState*>(reserve("event tbl", AEV_EVENTS * sizeof(SpeechEventState)));
    aev.queue = static_cast<SpeechQueueEntry*>(reserve("event list", AEV_QUEUE * sizeof(SpeechQueueEntry)));
    aev.order = static_cast<uint8_t*>(reserve("event ndx", AEV_QUEUE));
    aev.sampleTable = static_cast<uint8_t*>(reserve("sample tbl", most));
}

void AEV_free()
{
    void** blocks[] = {reinterpret_cast<void**>(&aev.sfxTable),   reinterpret_cast<void**>(&aev.crowdTable),
                       reinterpret_cast<void**>(&aev.timers),     reinterpret_cast<void**>(&aev.freeTimers),
                       reinterpret_cast<void**>(&aev.events),     reinterpret_cast<void**>(&aev.queue),
                       reinterpret_cast<void**>(&aev.order),      reinterpret_cast<void**>(&aev.sampleTable)};
    for (void** b : blocks) {
        release(*b);
        *b = nullptr;
    }
    // The running timers lived inside the block just released, so the list head must go with it.
    // With the pointers cleared as well, a second call does nothing.
    aev.active = nullptr;
    aev.freeTop = 0;
    aev.queueCount = 0;
}

void AEV_reset()
{
    // This fills the free stack. Until it has run after a load, freeTop is 0 and AEV_addtimer
    // starts nothing.
    cleartimers();
    aev.ballZone = 6;
    aev.highestBall = 0;
    aev.looseTicks = 0;
    aev.owner = nullptr;
    aev.ownerTicks = 0;
    // At most 600 ticks. The draws here and the two reset calls share one generator, so changing
    // their order changes the later draws.
    aev.weatherCommentGap = 240 + rnd_show() % 361;
    aev.emphasis = aev.scorelinePending = aev.shotPending = 0;
    if (audparts.commentreset)
        audparts.commentreset();

    aev.lastEvent = AEV_NOLINE;
    aev.lastLineTick = 0;
    aev.hold = aev.release = 0;
    emptyheld();
    aev.queueCount = 0;
    if (aev.events)
        memset(aev.events, 0, AEV_EVENTS * sizeof(SpeechEventState));

    aev.rainCount = 900 + rnd_show() % 300;
    aev.thunderCount = 0;
    aev.laterSample = -1;
    if (audparts.crowdreset)
        audparts.crowdreset();
}

void AEV_matchstart()
{
    aev.zoneWidth = pitchgeom.halfWidth / 2;
    aev.zoneLength = pitchgeom.halfLength / 2;
}

void AEV_periodstart()
{
    int32_t len = matchclock.periodLength > 0 ? matchclock.periodLength : 0;
    aev.periodQuarter = (uint16_t)(len / 4);
    aev.periodHalf = (uint16_t)(len / 2);
    // Widened before multiplying so that a long period cannot overflow. A length of 2700 gives
    // 675, 1350 and 2025.
    aev.periodThreeQuarters = (uint16_t)((int64_t)len * 3 / 4);
    AEV_logcall("period start %d length %d", int(matchclock.periodIndex), int(len));
    if (audparts.commentperiod)
        audparts.commentperiod();
    if (audparts.crowdperiod)
        audparts.crowdperiod();
    if (audparts.volumesync)
        AEV_addtimer(audparts.volumesync, 45);
    // Runs after the commentary and crowd period calls, so a line they leave in the held places is
    // dropped as well.
    aev.hold = aev.release = 0;
    aev.emphasis = 0;
    emptyheld();
}

void AEV_tick()
{
    updatestage();
    updatezone();
    updateheight();
    updateowner();
    if (audparts.runningcomments)
        audparts.runningcomments();
    if (audparts.crowdupdate)
        audparts.crowdupdate();
    // Timers come after the comment and crowd calls, so one that those add with delay 0 already
    // fires in this tick.
    runtimers();
    updateweather();
}

void AEV_addtimer(AevTimerFn callback, uint32_t delay)
{
    if (!aev.timers || !aev.freeTimers || !callback)
        return;
    EngineTimer* t = aev.freeTop > 0 ? aev.freeTimers[aev.freeTop] : nullptr;
    if (!t)
        return;
    // Pops the top slot: with five free, entry 5 is taken and freeTop becomes 4. The timer then
    // goes in at the head of the running list.
    aev.freeTimers[aev.freeTop--] = nullptr;
    t->prev = nullptr;
    t->next = aev.active;
    if (aev.active)
        aev.active->prev = t;
    aev.active = t;
    t->start = AEV_now();
    t->delay = delay;
    t->callback = callback;
}

void AEV_setnametestbed()
{
    nametestbed = 1;
}

int AEV_nametestbed()
{
    return nametestbed;
}

void AEV_clear()
{
    // The table pointers are overwritten, not released, so blocks still held must go through
    // AEV_free first. The markers are set again because zero would be a real event, zone or sample
    // number.
    aev = AevState{};
    aev.lastEvent = AEV_NOLINE;
    aev.ballZone = 6;
    aev.laterSample = -1;
    emptyheld();
    aevparams = AEV_builtinparams();
}
