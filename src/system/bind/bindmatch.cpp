// The session's view of the match engine (system/matchsvc.h).
#include "system/bind/bindsvc.h"

#include "match/match.h"
#include "match/pitch.h"
#include "match/stat.h"
#include "system/matchsvc.h"

namespace {

int engineinit(const void* const data[3], const uint64_t sizes[3])
{
    const MatchImage forms{data[0], sizes[0]}, motions{data[1], sizes[1]}, seqs{data[2], sizes[2]};
    if (!match_init(&forms, &motions, &seqs, 0))
        return 0;
    // The stadiums' reference rows come with the scene; until then every
    // stadium stands at the default row.
    const PitchPoint stand{2364, 0, 0};
    pitch_setrefpoints(&stand, &stand, &stand, &stand);
    return 1;
}

int engineperiodstate()
{
    if (matchclock.periodFlags & PERF_FULLTIME)
        return 2;
    return (matchclock.periodFlags & PERF_PERIODOVER) ? 1 : 0;
}

void enginescore(int32_t* home, int32_t* away)
{
    *home = matchlog.score[0];
    *away = matchlog.score[1];
}

} // namespace

void BIND_matchengine(int (*bindsides)(int home, int away))
{
    sessionengine.init = engineinit;
    sessionengine.bindsides = bindsides;
    sessionengine.start = match_start;
    sessionengine.setschedule = match_setschedule;
    sessionengine.startperiod = match_startperiod;
    sessionengine.step = match_step;
    sessionengine.periodstate = engineperiodstate;
    sessionengine.score = enginescore;
    sessionengine.statehash = match_statehash;
}
