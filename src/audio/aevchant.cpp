/*
 * Runs the chants as a small state machine, stepped by AEV_chanttick with the handler of the
 * current crowd mode. A state that needs a delay draws a random one and moves to a waiting state;
 * when that falls due, AEV_chantbegin sends the chant to the host and draws the side for the next.
 * Goals and half-time step in from outside the tick by changing the state or the side, and all
 * handlers share the one aevchant record.
 */
#include "audio/aevchant.h"

#include "audio/aev.h"
#include "audio/aevcrowd.h"
#include "audio/aevresult.h"
#include "database/fcdbview.h"
#include "database/matchside.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "system/matchset.h"

ChantEngine aevchant;

namespace {

bool due(uint32_t now)
{
    // The signed difference keeps the test right across a wrap of the tick counter, as long as the
    // two times are less than half its range apart.
    return (int32_t)(now - aevchant.nextTick) >= 0;
}

void wait(const AevRange& range, uint16_t state)
{
    aevchant.nextTick = AEV_now() + AEV_rangerandom(range);
    aevchant.state = state;
}

bool inpenaltyarea()
{
    return pitch_inanybox(&matchball.position) != 0;
}

// While the ball stays in a penalty area every chant fades, once.
void goalmouth()
{
    ChantEngine& c = aevchant;
    if (!inpenaltyarea() || matchstate.phase == PHASE_GOALKICK) {
        c.goalMouth = 0;
        c.goalMouthFired = 0;
        return;
    }
    c.goalMouth += (uint32_t)(matchclock.stepTicks > 0 ? matchclock.stepTicks : 0);
    // More than 240 ticks is four seconds at normal speed. The count starts again afterwards, but
    // the fired flag blocks a second fade until the ball leaves the area or a goal kick clears
    // both.
    if (c.goalMouth > 240) {
        c.goalMouth = 0;
        if (!c.goalMouthFired)
            aevhost.chantfade(420);
        c.goalMouthFired = 1;
    }
}

void prematch(uint32_t now)
{
    ChantEngine& c = aevchant;
    // Each delay is drawn once, on leaving the state, and not again on every tick of waiting.
    if (c.state == CHANT_FIRSTDELAY)
        wait(aevparams.chantFirstDelay0, CHANT_WAITING);
    else if (c.state == CHANT_AFTER)
        wait(aevparams.chantGap, CHANT_WAITING);
    else if (c.state == CHANT_WAITING && due(now) && !(aevcrowd.flags & CROWDF_EVENT36))
        AEV_chantbegin(AEV_rangerandom(aevparams.chantHold0));
}

void play(uint32_t now)
{
    ChantEngine& c = aevchant;
    goalmouth();
    switch (c.state) {
    case CHANT_AFTER:
        wait(aevparams.chantGap, CHANT_WAITING);
        break;
    case CHANT_WAITING:
        if (due(now) && (!inpenaltyarea() || matchstate.phase == PHASE_GOALKICK))
            AEV_chantbegin(AEV_rangerandom(aevparams.chantHold1));
        break;
    case CHANT_AFTERGOAL:
        wait(aevparams.chantGoalDelay, CHANT_WAITINGGOAL);
        break;
    case CHANT_WAITINGGOAL:
        // Unlike the ordinary wait, this one does not hold the chant back while the ball is in a
        // penalty area.
        if (due(now))
            AEV_chantbegin(AEV_rangerandom(aevparams.chantHold1));
        break;
    default:
        break;
    }
}

// Once the chant has begun the state is CHANT_AFTER, which neither branch takes, so this handler
// starts no second one by itself.
void matchend(uint32_t now)
{
    ChantEngine& c = aevchant;
    if (c.state == CHANT_FIRSTDELAY) {
        c.nextSide = AEV_leadingteam() == 1 ? 1 : 0;
        wait(aevparams.chantFirstDelay3, CHANT_WAITING);
    } else if (c.state == CHANT_WAITING && due(now)) {
        AEV_chantbegin(AEV_rangerandom(aevparams.chantHold3));
    }
}

// A title or second place is at stake for either side.
bool placeatstake()
{
    const uint32_t stake = DECIDE_TITLEWIN | DECIDE_SECONDWIN;
    return ((matchteamsetup[0].decidingFlags | matchteamsetup[1].decidingFlags) & stake) != 0;
}

} // namespace

void AEV_chanttick(int mode)
{
    uint32_t now = AEV_now();
    switch (mode) {
    case CROWDMODE_PREMATCH:
        prematch(now);
        break;
    case CROWDMODE_PLAY:
        play(now);
        break;
    case CROWDMODE_END:
        matchend(now);
        break;
    default:
        break;
    }
}

void AEV_chantbegin(uint32_t hold)
{
    ChantEngine& c = aevchant;
    uint32_t fadein = AEV_rangerandom(aevparams.chantFadeIn);
    uint32_t fadeout = AEV_rangerandom(aevparams.chantFadeOut);
    aevhost.chantstart(c.nextSide, (int)fadein, (int)fadeout, (int)hold, aevparams.chantVolume);
    c.state = CHANT_AFTER;
    // Starting a chant ends a quiet time still running, such as the one set by AEV_chantgoal.
    aevcrowd.quietUntil = AEV_now();
    // Two draws: about 40% generic, then of the remaining 60% about a third for the second team
    // and two thirds for the first, or roughly 20% and 40% overall.
    if (rnd_show() % 100 < 40)
        c.nextSide = 2;
    else
        c.nextSide = rnd_show() % 100 >= 66 ? 1 : 0;
}

void AEV_chantgoal(int team)
{
    aevchant.state = CHANT_AFTERGOAL;
    aevchant.nextSide = team == 1 ? 0 : 1;
    // 2700 ticks is 45 seconds at normal speed.
    aevcrowd.quietUntil = AEV_now() + 2700;
}

int AEV_chanthalftime()
{
    aevchant.nextSide = 2;
    AEV_chantbegin(AEV_rangerandom(aevparams.chantHold1));
    // Non-zero tells the timer code that the callback is done, so the chant comes once.
    return 1;
}

void AEV_chantgap()
{
    const MatchSettings& m = matchsettings;
    int32_t kind = m.compfamily, stage = m.stagevalue;
    // The ranges are in ticks: the default is 27 to 40 seconds, and stage 8 in the first branch
    // gives 25 to 30. The result replaces any gap read from the parameter file.
    uint32_t lo = 1620, hi = 2400;
    if (m.matchtype == 4 || (m.matchtype == 5 && (kind == 1 || kind == 3))) {
        if (stage == 6 || stage == 7)
            hi = 1980;
        else if (stage == 8)
            lo = 1500, hi = 1800;
        else
            hi = 2100;
    } else if (m.matchtype == 5 && (kind == 0 || kind == 2)) {
        if (placeatstake())
            lo = 1500, hi = 1980;
        else
            hi = 2100;
    }
    aevparams.chantGap = AevRange{lo, hi};
}

void AEV_scenecue22()
{
    int lead = AEV_leadingteam();
    const AudioEventParams& p = aevparams;
    // Takes the shortest fades and the longest hold instead of drawing them, and leaves the state
    // and next side alone, so the regular chant cycle goes on unchanged.
    aevhost.chantstart(lead, (int)p.chantFadeIn.min, (int)p.chantFadeOut.min, (int)p.chantHold1.max,
                       p.chantVolume * 85 / 100);
}
