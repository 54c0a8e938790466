/*
 * Drives the crowd noise from the ball and the match phase and hands levels, reactions, samples
 * and shouts to the host. Each tick AEV_crowdupdate first settles the mode, then lets that mode's
 * handler choose a target, moves the level towards it, and runs chants, samples and shouts. The
 * state lives in aevcrowd, with the reaction times in aev.crowdTable. Goal and keeper calls may
 * jump the level between ticks. AEV_crowdreset has to come first, then AEV_crowdperiod at each
 * period start, since that picks the mode and attaches the event listeners.
 */
#include "audio/aevcrowd.h"

#include <cstring>

#include "audio/aev.h"
#include "audio/aevcomm.h"
#include "audio/aevchant.h"
#include "audio/audparts.h"
#include "match/ball.h"
#include "match/bpath.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/rnd.h"
#include "match/team.h"

CrowdEngine aevcrowd;

namespace {

constexpr int EVT_CROWD35 = 35;        // the two pre-match events mode 0 listens for
constexpr int EVT_CROWD36 = EVT_SKIPWAIT;
constexpr int32_t ONE = 1 << 16;

// Drops the fraction, so a rising level of 59.99 still counts as 59.
int32_t whole(int32_t v)
{
    return v >> 16;
}

// Wide enough for the most negative position.
int64_t absv(int32_t v)
{
    return v < 0 ? -int64_t(v) : v;
}

bool iskeeper(const PlayerRecord* p)
{
    return p && p->slot == 0;
}

// The owner, or the last owner when the ball is free.
PlayerRecord* holder()
{
    return matchball.owner ? matchball.owner : matchball.prevOwner;
}

// The -1 for no player or no hook matches none of the touch kinds the callers compare with.
int latestkind(const PlayerRecord* p)
{
    return p && audparts.latesttouch ? audparts.latesttouch(p) : -1;
}

// lastSent is recorded with every send, which is how mover knows when the whole percent has
// changed.
void sendlevel(int32_t l)
{
    aevcrowd.lastSent = (uint16_t)l;
    aev.crowdLevel = l;
    aevhost.crowdlevel((int)l);
}

// L = T = l at once, settled.
void jumpto(int32_t l)
{
    aevcrowd.level = aevcrowd.target = l << 16;
    aevcrowd.slope = 0;
    aevcrowd.settled = 1;
    sendlevel(l);
}

// The listeners stay attached after the mode changes, so events outside mode 0 have to be dropped
// here.
void onevent(int id)
{
    if (aevcrowd.mode != CROWDMODE_PREMATCH)
        return;
    aevcrowd.flags |= id == EVT_CROWD35 ? CROWDF_EVENT35 : CROWDF_EVENT36;
}

// Mode 0 can be entered more than once, and a second registration would run the handler twice for
// one event.
void listenonce(int id)
{
    if (!evt_haslistener(id, onevent))
        evt_addlistener(id, onevent);
}

void samplenow(int32_t pct)
{
    aevhost.crowdsample((int)((int64_t)aevparams.crowdSampleLevel * pct / 100));
}

// A reaction at pct of its level, straight to the slot (scene cues).
void cuereaction(int type, int32_t pct)
{
    int level = (int)((int64_t)aevparams.reactionLevel[type] * pct / 100);
    aevhost.crowdevent(type, level);
    AEV_logcall("slot2 type=%d level=%d", type, level);
}

// Mover, step 1: a shot or a dangerous touch makes the level burst.
bool burstcheck()
{
    // The burst flag is a latch: after one burst no other follows until AEV_crowdclearburst or a
    // reset. Levels of 20 or less never burst.
    CrowdEngine& c = aevcrowd;
    PlayerRecord* p = holder();
    if (whole(c.level) <= 20 || c.burst || !p || matchstate.phase != PHASE_OPENPLAY)
        return false;
    int kind = latestkind(p);
    if (!(matchball.flags & 0x4) && !AEV_goalcourse() && kind != 5)
        return false;
    // A latest touch of kind 7 jumps to 100; otherwise the level is cut to 30 percent of itself,
    // so 70 becomes 21.
    int32_t l = kind == 7 ? 100 : whole(c.level) * 30 / 100;
    c.burst = 1;
    jumpto(l);
    return true;
}

void mover()
{
    CrowdEngine& c = aevcrowd;
    // jumpto has already sent the new level, so the ramp and the send below are skipped for this
    // tick.
    if (burstcheck())
        return;
    if (whole(c.target) != whole(c.level)) {
        c.level += c.slope;
        // The rounded slope seldom lands exactly on the target, so passing it means arrival. A
        // zero slope means the remaining distance was too small for one step, and without the snap
        // the level would never arrive.
        if (c.slope == 0 || (c.slope > 0 && c.level > c.target) || (c.slope < 0 && c.level < c.target))
            c.level = c.target;
    } else {
        c.level = c.target;
    }
    int32_t l = whole(c.level);
    if (c.lastSent == CROWD_NOLEVEL || l != c.lastSent)
        sendlevel(l);
}

void prematchlevel()
{
    if (matchstate.phase == PHASE_KICKOFF) {
        AEV_crowdtarget(20, 180);
    } else if (matchstate.phase == PHASE_OPENING) {
        aevcrowd.phase12 = 1;
        AEV_crowdtarget(60, 180);
    }
}

// AEV_crowdkeeperreset arms this. Once a keeper owns the ball with flag 0x10 set, it waits 12
// ticks and then aims at 60 percent of the positional level, so 80 gives 48. It fires once for
// each arming.
void keeperroar(int32_t p)
{
    CrowdEngine& c = aevcrowd;
    uint32_t now = AEV_now();
    if (c.keeperRoar == KEEPERROAR_ARMED && iskeeper(matchball.owner) && (matchball.flags & 0x10)) {
        c.keeperRoar = KEEPERROAR_WAITING;
        c.keeperTick = now;
    }
    if (c.keeperRoar == KEEPERROAR_WAITING && now - c.keeperTick >= 12) {
        AEV_crowdtarget(whole(p) * 60 / 100, 120);
        c.keeperRoar = KEEPERROAR_DONE;
    }
}

void openplaylevel(int32_t p)
{
    CrowdEngine& c = aevcrowd;
    // Taking the latch here keeps burstcheck from cutting the level outright later in the same
    // tick; the level starts a 15-tick ramp down instead.
    if (whole(p) >= 21 && (matchball.flags & 0x4) && !c.burst) {
        c.burst = 1;
        if (latestkind(holder()) != 7)
            AEV_crowdtarget(whole(c.level) * 30 / 100, 15);
    } else if (!iskeeper(matchball.owner)) {
        AEV_crowdtarget(whole(p), 30);
    }
}

void playlevel()
{
    CrowdEngine& c = aevcrowd;
    if (!c.settled && c.level == c.target)
        c.settled = 1;
    int32_t p = AEV_crowdpositional();
    // Runs before the phase switch, so a phase that sets its own target overrides the keeper's in
    // the same tick.
    keeperroar(p);
    switch (matchstate.phase) {
    case PHASE_KICKOFF:
        AEV_crowdtarget(20, 960);
        break;
    case PHASE_THROWIN:
    case PHASE_CORNER:
    case PHASE_GOALKICK:
    case PHASE_FREEKICK:
    case PHASE_FOUL:
    case PHASE_OFFSIDE:
        AEV_crowdtarget(whole(p) * 60 / 100, 180);
        break;
    case PHASE_PENALTY:
        AEV_crowdtarget(5, 240);
        break;
    case PHASE_OPENPLAY:
        openplaylevel(p);
        break;
    case PHASE_GOAL:
        AEV_crowdtarget(100, 15);
        break;
    case PHASE_BREAK:
    case PHASE_DRAWN:
    case PHASE_WON:
    case PHASE_DECIDED:
    case 18:
        AEV_crowdtarget(100, 6);
        break;
    default:
        break;
    }
}

void shootoutlevel()
{
    CrowdEngine& c = aevcrowd;
    if (matchstate.phase == PHASE_SHOOTOUT) {
        AEV_crowdtarget(5, 240);
    } else if (matchstate.phase == PHASE_OPENPLAY) {
        // The latch lets one pending shot raise the level once, until the burst is cleared.
        if (aev.shotPending && !c.burst) {
            c.burst = 1;
            AEV_crowdtarget(100, 45);
        }
    } else if (matchstate.phase == PHASE_GOAL) {
        const PlayerRecord* taker = matchstate.restartKicker;
        bool second = taker && taker->team == &matchteams[1];
        AEV_crowdtarget(second ? 90 : 100, 15);
    }
}

void levelhandler()
{
    switch (aevcrowd.mode) {
    case CROWDMODE_PREMATCH:
        prematchlevel();
        break;
    case CROWDMODE_PLAY:
        playlevel();
        break;
    case CROWDMODE_SHOOTOUT:
        shootoutlevel();
        break;
    default:
        break;
    }
    // Moving after the mode's handler lets a target chosen this tick take effect at once.
    mover();
}

void samplehandler()
{
    CrowdEngine& c = aevcrowd;
    uint32_t now = AEV_now();
    switch (c.mode) {
    case CROWDMODE_PREMATCH:
        if (c.sampleState == 0 && (c.flags & CROWDF_EVENT35)) {
            // With the built-in lead of 174 to 258 ticks, the sample falls due 42 to 126 ticks
            // after the event is seen.
            c.sampleNext = now + 300 - AEV_rangerandom(aevparams.crowdSampleLead0);
            // The signed difference keeps the test right across a wrap of the tick counter, and a
            // lead longer than 300 simply makes the sample due at once.
            c.sampleState = 1;
        } else if (c.sampleState == 1 && (int32_t)(now - c.sampleNext) >= 0) {
            if (!(c.flags & CROWDF_EVENT36))
                samplenow(100);
            c.sampleState = 2;
        }
        break;
    case CROWDMODE_PLAY:
        // A reaction pushes quietUntil into the future and so delays the sample. One at tick 1000
        // with 240 quiet ticks and an interval of 700 holds it back until tick 1940.
        if (now >= c.quietUntil + c.sampleInterval) {
            samplenow(100);
            c.sampleInterval = AEV_rangerandom(aevparams.crowdSampleInterval12);
            c.quietUntil = now;
        }
        break;
    case CROWDMODE_END:
        if (now >= c.sampleNext) {
            samplenow(100);
            c.sampleNext = now + AEV_rangerandom(aevparams.crowdSampleInterval3);
        }
        break;
    default:
        break;
    }
}

void setmode(uint8_t mode)
{
    CrowdEngine& c = aevcrowd;
    uint32_t now = AEV_now();
    c.mode = mode;
    switch (mode) {
    case CROWDMODE_PREMATCH:
        aevchant.state = CHANT_FIRSTDELAY;
        aevchant.nextSide = 2;
        c.sampleState = 0;
        listenonce(EVT_CROWD35);
        listenonce(EVT_CROWD36);
        break;
    case CROWDMODE_PLAY:
        c.quietUntil = now;
        c.sampleInterval = AEV_rangerandom(aevparams.crowdSampleInterval12);
        break;
    case CROWDMODE_SHOOTOUT:
        aevchant.state = CHANT_AFTER;
        aevchant.nextSide = 2;
        break;
    default:
        aevchant.state = CHANT_FIRSTDELAY;
        c.sampleNext = now + AEV_rangerandom(aevparams.crowdSampleFirst3);
        AEV_crowdtarget(100, 6);
        break;
    }
}

// Players' shouts on the pitch, more often and louder near the goals.
void chatter()
{
    CrowdEngine& c = aevcrowd;
    int32_t type = AEV_matchtype();
    if (matchstate.phase != PHASE_OPENPLAY || (matchball.flags & 0x1) || matchclock.periodKind == PERIOD_SHOOTOUT ||
        type == MATCHTYPE_TRAINING || type == MATCHTYPE_SHOOTOUT)
        return;
    uint32_t now = AEV_now();
    // A change of ball zone draws a new wait, but it still counts from the last shout, so a short
    // wait may already be over.
    if (aev.ballZone != c.chatterZone || c.chatterWait == 0) {
        c.chatterZone = aev.ballZone;
        c.chatterWait = AEV_rangerandom(aevparams.chatterInterval[c.chatterZone & 7]);
    }
    if (now - c.chatterLast < c.chatterWait)
        return;
    c.chatterLast = now;
    c.chatterWait = 0;
    int32_t spread = aevparams.chatterPanSpread > 0 ? aevparams.chatterPanSpread : 0;
    // A spread of 75 gives a remainder of 0 to 150, hence a pan of -75 to 75. The negative case
    // was raised to 0 above, which keeps the divisor at 1 or more.
    int32_t pan = (int32_t)(rnd_show() % (uint32_t)(2 * spread + 1)) - spread;
    int64_t length = 2 * (int64_t)pitchgeom.halfLength;
    // The distance is a share of the full pitch length, so the goal line gives one half. With the
    // built-in values the range there is 45 to 80, and at a chatterVolume of 40 percent the shout
    // plays at 18 to 32.
    int64_t d = length > 0 ? ((int64_t)absv(matchball.position.z) << 16) / length : 0;
    if (d > ONE)
        d = ONE;
    const AudioEventParams& p = aevparams;
    int64_t low = p.chatterNearLow + (((int64_t)p.chatterFarLow - p.chatterNearLow) * d >> 16);
    int64_t high = p.chatterNearHigh + (((int64_t)p.chatterFarHigh - p.chatterNearHigh) * d >> 16);
    if (high < low)
        high = low;
    AevRange r{(uint32_t)low, (uint32_t)high};
    int64_t volume = (int64_t)p.chatterVolume * AEV_rangerandom(r) / 100;
    aevhost.playpatch(1, 0, (int)pan, (int)volume);
}

} // namespace

// Handlers ask for the same target tick after tick; the early return lets the first ramp run on
// instead of restarting it, and also means a new n is ignored while the target is unchanged.
void AEV_crowdtarget(int32_t l, int32_t n)
{
    CrowdEngine& c = aevcrowd;
    l = l < 1 ? 1 : l > 100 ? 100 : l;
    if ((l << 16) == c.target)
        return;
    c.target = l << 16;
    c.settled = 0;
    int32_t step = matchclock.stepTicks > 0 ? matchclock.stepTicks : 1;
    // From 20 to 60 over 180 ticks with a step of 1, the slope is 2621440 / 180 = 14563. After 180
    // moves the level is just short of 60, and the next move clamps it there.
    c.slope = (int32_t)(((int64_t)c.target - c.level) * step / (n > 0 ? n : 1));
}

// Blends four corner levels, first along the pitch and then across it. With the built-in values,
// halfway to the goal line gives 62.5 in the middle and 60 at the touchline, so halfway across
// gives 61.25.
int32_t AEV_crowdpositional()
{
    const PitchGeometry& g = pitchgeom;
    const AudioEventParams& p = aevparams;
    int64_t z = absv(matchball.position.z), x = absv(matchball.position.x);
    int64_t fz = g.halfLength > 0 ? (z >= g.halfLength ? ONE : (z << 16) / g.halfLength) : 0;
    int64_t fx = g.halfWidth > 0 ? (x >= g.halfWidth ? ONE : (x << 16) / g.halfWidth) : 0;
    int64_t a = ((int64_t)p.crowdCentreMiddle << 16) + (((int64_t)p.crowdGoalMiddle - p.crowdCentreMiddle) * fz);
    int64_t b = ((int64_t)p.crowdCentreTouch << 16) + (((int64_t)p.crowdGoalTouch - p.crowdCentreTouch) * fz);
    int64_t level = a + ((b - a) * fx >> 16);
    const PlayerRecord* o = matchball.owner;
    if (o && !iskeeper(o) && o->team) {
        // An outfield owner in his own half lowers the level to 85 percent, so 61.25 becomes about
        // 52. An even end puts his own half at negative z.
        bool ownhalf = (o->team->end & 1) == 0 ? o->steer.z < 0 : o->steer.z > 0;
        if (ownhalf)
            level = level * 85 / 100;
    }
    return (int32_t)level;
}

void AEV_crowdreset()
{
    CrowdEngine& c = aevcrowd;
    c = CrowdEngine{};
    c.level = c.target = 20 << 16;
    // No real level equals this mark, so the first mover call sends even though the level has not
    // changed.
    c.lastSent = CROWD_NOLEVEL;
    // Zero would mean armed, so the cleared struct needs this to keep the keeper's drop from
    // firing unasked.
    c.keeperRoar = KEEPERROAR_DONE;
    aev.crowdLevel = 20;
    if (aev.crowdTable)
        memset(aev.crowdTable, 0, AEV_REACTIONS * sizeof(uint32_t));
    if (aev.sfxTable)
        memset(aev.sfxTable, 0, AEV_SAMPLES * sizeof(uint32_t));
    aevchant = ChantEngine{};
}

void AEV_crowdperiod()
{
    static const uint8_t modes[5] = {CROWDMODE_PREMATCH, CROWDMODE_PLAY, CROWDMODE_PLAY, CROWDMODE_PLAY,
                                     CROWDMODE_SHOOTOUT};
    int32_t period = matchclock.periodIndex;
    // Period 0 is pre-match and 1 to 3 are play; 4 and any index outside the table use the
    // shoot-out mode.
    setmode(modes[period >= 0 && period < 5 ? period : 4]);
    aevcrowd.settled = 1;
    aevcrowd.keeperRoar = KEEPERROAR_DONE;
    aevcrowd.chatterZone = 0;
    aevcrowd.chatterWait = 0;
    aevcrowd.chatterLast = 0;
    AEV_chantgap();
}

void AEV_crowdupdate()
{
    CrowdEngine& c = aevcrowd;
    int32_t phase = matchstate.phase;
    // The mode changes before the handlers run, so they all see the same mode within a tick.
    if (c.mode == CROWDMODE_PREMATCH && phase == PHASE_OPENPLAY)
        setmode(CROWDMODE_PLAY);
    else if ((c.mode == CROWDMODE_PLAY || c.mode == CROWDMODE_SHOOTOUT) && (phase == PHASE_WON || phase == PHASE_DECIDED))
        setmode(CROWDMODE_END);
    levelhandler();
    AEV_chanttick(c.mode);
    samplehandler();
    chatter();
}

void AEV_crowdreact(int type)
{
    if (!aev.crowdTable || type < 0 || type >= AEV_REACTIONS)
        return;
    uint32_t now = AEV_now();
    // The table holds the tick of each type's last accepted reaction. Class 6 means 60 ticks, so a
    // repeat after 59 is dropped and one after 60 passes.
    if (now - aev.crowdTable[type] < AEV_intervalgap(aevparams.reactionClass[type]))
        return;
    aev.crowdTable[type] = now;
    static const uint32_t quiet[3] = {180, 240, 300};
    aevcrowd.quietUntil = now + quiet[rnd_show() % 3];
    // Type 2 at the built-in 60 and a scale of 70 gives 42; type 4 goes from 45 to 31 and then to
    // 23.
    int64_t level = (int64_t)aevparams.reactionLevel[type] * aevparams.reactionScale / 100;
    if (type == 4)
        level = level * 75 / 100;
    aevhost.crowdevent(type, (int)level);
    AEV_logcall("slot2 type=%d level=%d", type, (int)level);
}

void AEV_crowdgoal(int team)
{
    bool opposing = matchstate.ownGoalPlayer != nullptr;
    // The jump is immediate, with no ramp. The second reaction below has another type and so its
    // own gap, which keeps the first from blocking it.
    jumpto(opposing ? 80 : team != 1 ? 100 : 90);
    AEV_crowdreact(2);
    if (opposing)
        AEV_crowdreact(4);
    else if (team == 1)
        AEV_crowdreact(12);
}

void AEV_crowdkeeperreset()
{
    aevcrowd.keeperRoar = KEEPERROAR_ARMED;
    jumpto(80);
}

void AEV_crowdclearburst()
{
    aevcrowd.burst = 0;
}

void AEV_scenecue01() { cuereaction(0, 85); }
void AEV_scenecue02() { cuereaction(14, 65); }
void AEV_scenecue03() { cuereaction(14, 85); }
void AEV_scenecue04() { cuereaction(4, 90); }
void AEV_scenecue05() { cuereaction(12, 100); }
void AEV_scenecue18() { cuereaction(2, 85); }
void AEV_scenecue19() { cuereaction(6, 85); }
void AEV_scenecue20() { cuereaction(1, 85); }
void AEV_scenecue21() { samplenow(85); }

// The predicted path still crosses the goal line ahead of the ball.
bool AEV_goalcourse()
{
    return bpath_goalinwindow(&matchball) != 0;
}
