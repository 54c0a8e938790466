// The session's view of the match engine (system/matchsvc.h).
#include "system/bind/bindsvc.h"

#include "match/ctl.h"
#include "database/tmng.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/squad.h"
#include "match/stat.h"
#include "system/inputsvc.h"
#include "match/team.h"
#include "match/teamq.h"
#include "match/train.h"
#include "system/matchsvc.h"
#include "system/sessionsvc.h"

namespace {

// The two arrays run in parallel: index 0 is the forms, 1 the motions and 2 the sequences, so a
// caller that swaps entries hands match_init the wrong image.
int engineinit(const void* const data[3], const uint64_t sizes[3])
{
    // These views are locals, so the addresses given to match_init hold only until it returns.
    const MatchImage forms{data[0], sizes[0]}, motions{data[1], sizes[1]}, seqs{data[2], sizes[2]};
    return match_init(&forms, &motions, &seqs, 0) ? 1 : 0;
}

// One point of the stadium for both ends and both teams.
void enginerefpoints(const int32_t row[3])
{
    const PitchPoint p{row[0], row[1], row[2]};
    pitch_setrefpoints(&p, &p, &p, &p);
}

int engineperiodstate()
{
    // Full time is tested first, so a clock with both bits set reports 2, not 1; with neither set
    // the result is 0.
    if (matchclock.periodFlags & PERF_FULLTIME)
        return 2;
    return (matchclock.periodFlags & PERF_PERIODOVER) ? 1 : 0;
}

// Both pointers are written without a test, so neither may be null.
void enginescore(int32_t* home, int32_t* away)
{
    *home = matchlog.score[0];
    *away = matchlog.score[1];
}

uint32_t engineflags()
{
    // The bits keep their clock positions, unlike engineperiodstate's 0 to 2; other clock flags
    // are masked off.
    return (uint32_t)matchclock.periodFlags & (PERF_FULLTIME | PERF_PERIODOVER);
}

int engineschedulekind(int period)
{
    // The range test comes before the index: -1 or MATCH_PERIODS gives kind 0 instead of a read
    // outside the schedule.
    return (period >= 0 && period < MATCH_PERIODS) ? periodschedule[period].kind : 0;
}

// The cast checks nothing, so the hook must really have CtlAnalogueHook's signature.
void setanalogue(void* hook) { ctl_setanaloghook(reinterpret_cast<CtlAnalogueHook>(hook)); }

int enginesituation() { return (int)matchstate.phase; }

// A pause is asked for as a human's skip press is.
void enginepause() { matchstate.flags |= MSF_SKIPBUTTON; }

int enginecontrolled(int team) { return team == 0 || team == 1 ? (int)matchteams[team].humanCount : 0; }

} // namespace

// This only stores function pointers, so a second call simply overwrites the first call's entries.
void BIND_matchengine(int (*bindsides)(int home, int away))
{
    sessionengine.init = engineinit;
    // BIND_engine passes null here, which leaves this entry empty.
    sessionengine.bindsides = bindsides;
    sessionengine.setrefpoints = enginerefpoints;
    sessionengine.start = match_start;
    sessionengine.setschedule = match_setschedule;
    sessionengine.startperiod = match_startperiod;
    sessionengine.step = match_step;
    sessionengine.periodstate = engineperiodstate;
    sessionengine.score = enginescore;
    sessionengine.statehash = match_statehash;
    sessionengine.flags = engineflags;
    sessionengine.finalresult = ref_finalresult;
    sessionengine.schedulekind = engineschedulekind;
    sessionengine.addlistener = evt_addlistener;
    sessionengine.removelistener = evt_removelistener;
    sessionengine.setcallbacks = match_setcallbacks;
    // The controllers: the session's input reader becomes the button hook.
    sessionservices.ctl_setbuttonhook = ctl_setbuttonhook;
    sessionservices.ctl_setanaloghook = setanalogue;
    sessionservices.team_setcpulevel = team_setcpulevel;
    // SETUP_bindservices has already stored the same ctl_settype and ctl_gettype before it reaches
    // BIND_engine; ctl_assignteam is not among its own bindings.
    inputservices.ctl_settype = ctl_settype;
    inputservices.ctl_gettype = ctl_gettype;
    inputservices.ctl_assignteam = ctl_assignteam;
    sessionengine.situation = enginesituation;
    sessionengine.requestpause = enginepause;
    sessionengine.controlledcount = enginecontrolled;
    sessionengine.trainsetup = train_setup;
    sessionengine.trainrestart = train_restart;
    // The team management screen hands an edited sheet back to the match.
    tmngimportlineup = squad_importlineup;
}
