// The goalkeeper's save moves: the states that carry a meeting the
// planning chose through to the end (the gather 516, the high balls
// 521..523, the dives and other saves 524..559), the progress of a save
// motion, the parried ball, the motion that follows a save and the keeper
// sequences measured at match start.
#include "match/keeper.h"

#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/bpath.h"
#include "match/evt.h"
#include "match/launch.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/plangeom.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"
#include "system/matchset.h"

// The leading number of a row is an unresolved sequence id until keeper_initsaves overwrites it
// with the resolved one and fills the empty and zero members by measurement, so a row read earlier
// holds neither displacements nor ticks.
KeeperSaveSequence keepersavesequences[KEEPER_SAVESEQUENCES] = {
    {427, {}, {}, 0, 7}, {425, {}, {}, 0, 7}, {429, {}, {}, 0, 5}, {439, {}, {}, 0, 7}, {428, {}, {}, 0, 7},
    {426, {}, {}, 0, 7}, {430, {}, {}, 0, 5}, {438, {}, {}, 0, 7}, {431, {}, {}, 0, 3}, {432, {}, {}, 0, 3}};

namespace {

constexpr uint32_t OPT_TURNFACING = 0x100000;
constexpr uint32_t MSG_LEAVEBALL = 1, MSG_KIND = 1, MSG_PRIORITY = 3;
constexpr uint32_t PST_ATFEET = 776;
constexpr int32_t LATE_LIMIT = -2;          // ticks late a dive at a ball going wide still launches
// Multiplied by a move's framesToContact to give the lead passed to plan_runpoint: contact after 6
// frames gives a lead of 30.
constexpr int32_t LEAD_PER_FRAME = 5;
// The longest slide to the contact root that keeper_gather accepts; beyond it the gather stays in
// its first step and sets gatherRetry.
constexpr int32_t GATHER_REACH = 80;
constexpr int32_t LINE_MARGIN = 32, POST_MARGIN = 114;
constexpr int32_t FEET_HEIGHT = 16;
// The lastSaveCell value shared by the high balls and the gather; a dive stores its row's
// statCodeA instead.
constexpr uint32_t HIGH_CELL = 8;
constexpr Fixed BLOCK_SPEED = FX_ONE / 4;
// Both are applied after the parry has been forced into its speed band, so the final velocity may
// lie outside that band.
constexpr Fixed PARRY_PUSH = 12 * FX_ONE, PARRY_LIFT = 4 * FX_ONE;

// Values of stateWord1 for the dives and the high balls. The gather numbers its steps differently:
// there 1 is the motion in progress and 2 the recovery.
enum : uint32_t { STEP_START = 0, STEP_LAUNCH = 1, STEP_AIR = 2, STEP_RECOVER = 3 };

KeeperPlan* planof(const PlayerRecord* k) { return plan_forplayer(k); }
// A keeper without a team counts as end 0, the end at negative z.
uint32_t endof(const PlayerRecord* k) { return k->team ? k->team->end : 0; }
PitchPoint here(PlayerRecord* k) { return *loco_pos(&k->steer); }

// The team is told to leave the ball to the keeper.
void claimball(PlayerRecord* k)
{
    if (k->team && k->team->ballPlayer)
        pst_post(k->team->ballPlayer, MSG_LEAVEBALL, MSG_KIND, MSG_PRIORITY);
}

// The met stamp: this path is being met, on time or late.
void stampmet(KeeperPlan* plan, uint32_t onTime)
{
    // Storing the path's generation ties the stamp to this one path. The saves stamp it as on time
    // at their start and stamp it again with 0 when the launch turns out late.
    plan->metGeneration = matchball.pathGeneration;
    plan->metOnTime = onTime;
}

// The ball still reaches the goal or the woodwork, or went out after a goal
// was predicted: worth a late dive.
bool worthlate()
{
    // Asked when a launch is more than two ticks late: the dive without a preset side, the high
    // ball and the gather all hold back unless one of these three conditions holds.
    const MatchBall& b = matchball;
    return (b.flags & BALL_OUTAFTERGOAL) || plan_ticksahead(b.path.goalTick) >= 0 ||
           plan_ticksahead(b.path.woodworkTick) >= 0;
}

void facetheball(PlayerRecord* k)
{
    Angle a = k->steer.ballAngle;
    // The option turns the wanted facing by half a turn, so he backs towards the ball; the wrap
    // keeps the sum a valid angle.
    if (matchsettings.optionbits & OPT_TURNFACING)
        a = fx_anglewrap(a + 512);
    k->steer.wantFacing = a;
}

}  // namespace

void keeper_countsave(PlayerRecord* k, bool barredCounts)
{
    const MatchBall& b = matchball;
    // Saves in a shoot-out and saves of a ball that has already rebounded leave the statistics
    // untouched.
    if (matchclock.periodKind == PERIOD_SHOOTOUT || (b.flags & BALL_REBOUNDED))
        return;
    // The dives pass true, so a team with handlingBarred set gets no credit for them. The high
    // balls and the gather pass false and skip this test.
    if (barredCounts && k->team && k->team->handlingBarred)
        return;
    const int own = team_sideof(k), opp = own ^ 1;
    // A save also counts as a shot by the opponents' last kicker. Without one the shot is left
    // out, but the save below is still counted.
    if (PlayerRecord* kicker = b.lastKickerOfTeam[opp]) {
        matchlog.teams[opp].stats.shots++;
        if (kicker->ratings)
            kicker->ratings->shots++;
    }
    stat_resetchance();
    matchlog.teams[own].stats.saves++;
    evt_fire(EVT_KEEPERSAVE);
}

namespace {

void catchball(PlayerRecord* k)
{
    ball_setowner(k, 1);
    matchball.dribbler = k;
}

void parryball(PlayerRecord* k)
{
    ball_setowner(k, 1);
    // Ownership is given up before keeper_parry launches the ball, so the parry starts from a ball
    // the keeper no longer holds.
    ball_clearowner(k);
    keeper_parry(k);
}

// The ball rebounds softly off the body: back the way it came, slowly.
void blockball(PlayerRecord* k)
{
    // The incoming velocity is copied first, so nothing plan_keeperrelease does to the ball can
    // change the rebound.
    const FixedPoint in = matchball.velocity;
    plan_keeperrelease(k);
    // Clamps one axis to a quarter unit either way. The axes are clamped separately, so the
    // rebound can change direction: an incoming (3, 0.1) leaves as (-0.25, -0.1).
    auto soft = [](Fixed v) { return v < -BLOCK_SPEED ? -BLOCK_SPEED : v > BLOCK_SPEED ? BLOCK_SPEED : v; };
    const FixedPoint out{soft(-in.x), 0, soft(-in.z)};
    ball_launchvel(nullptr, &out, 0, 0, 0);
}

int commentcode(uint8_t kind)
{
    // Indexed by save kind 0..6, so kind 3 gives 5 while the two block kinds 5 and 6 share 10; a
    // larger kind gives 11.
    static const int Codes[7] = {4, 3, 2, 5, 1, 10, 10};
    return kind < 7 ? Codes[kind] : 11;
}

// The keeper stands his own goal line less the margin; the ball he holds
// behind it is brought back in front.
void keepinfront(PlayerRecord* k)
{
    const MatchBall& b = matchball;
    if (b.owner != k || !(b.flags & BALL_CONTROLLED) || fx_abs(k->steer.x) > pitchgeom.goalHalfWidth + POST_MARGIN)
        return;
    const int32_t line = pitchgeom.halfLength - LINE_MARGIN;
    // End 1 defends the goal line at positive z, so behind means beyond the line there and below
    // its negative at the other end.
    const bool behind = endof(k) == 1 ? k->steer.z > line : k->steer.z < -line;
    if (!behind)
        return;
    // It is the keeper who is moved: he keeps his x, and his z becomes exactly the margin line.
    const PitchPoint at{k->steer.x, 0, endof(k) == 1 ? line : -line};
    loco_setpos(&k->steer, &at);
}

}  // namespace

// The common last step of all saves. It waits until the motion is back in the run cycle, then
// leaves the save state according to who has the ball. retry points at the caller's own plan
// field, which is set when the keeper ended without the ball.
void keeper_recover(PlayerRecord* k, uint32_t* retry)
{
    keepinfront(k);
    if (!(k->motion.seqFlags & SEQF_RUNCYCLE))
        return;
    const MatchBall& b = matchball;
    if (b.owner != k) {
        *retry = 1;
        pst_reset(k);
    } else if (b.flags & BALL_CONTROLLED) {
        refentry(REF_KEEPERBALL, team_sideof(k));
        // If he owns the ball without controlling it and it is still at FEET_HEIGHT or above,
        // neither branch applies and the test is repeated on the next call.
        pst_set(k, PST_KEEPERBALL, 0, 0, 0, 0);
    } else if (b.position.y < FEET_HEIGHT) {
        plan_keeperrelease(k);
        pst_set(k, PST_ATFEET, 0, 0, 0, 0);
    }
}

namespace {

// Plays a save motion from where the keeper stands: at `facing` less the
// run's own direction, the displacement to `root` spread over the ticks to
// contact, a slice at the contact.
void launchmotion(PlayerRecord* k, uint32_t sequence, SeqChainFn then, Angle facing, uint16_t runDirection,
                  int32_t frames, const PitchPoint* root)
{
    // The motion travels in its own runDirection, so that is subtracted to make the travel follow
    // facing: facing 256 with a run direction of 256 plays the motion at 0.
    seq_play(&k->motion, (int)sequence, then, fx_anglewrap(facing - (int16_t)runDirection));
    // Remembered because a dive has two possible sequences, and diveair must follow the one that
    // was started.
    planof(k)->saveSequence = sequence;
    match_addslice(frames);
    // With no root the caller handles the displacement itself, as divelaunch does.
    if (root)
        seq_slide(&k->motion, root->x - k->steer.x, root->z - k->steer.z, frames);
}

// The parry vector and speed band of the move playing.
struct ParrySource {
    int32_t dx, dy, dz;
    int32_t minimum, maximum;
};

ParrySource parrysource(PlayerRecord* k)
{
    const uint32_t state = k->state;
    if (state >= PLAN_FIRSTSAVE && state <= PLAN_LASTSAVE) {
        const KeeperMove& r = keepersaves[state - PLAN_FIRSTSAVE];
        // A save row holds an x and z pair for each of its two sequences, 0 and 1 for sequenceA, 2
        // and 3 for the other, and one shared height at 4. The sequence must still be playing when
        // this is asked.
        const bool a = (uint32_t)seq_playing(&k->motion) == r.sequenceA;
        return {r.parryVector[a ? 0 : 2], r.parryVector[4], r.parryVector[a ? 1 : 3], r.parrySpeedMin,
                r.parrySpeedMax};
    }
    // Any state outside the save and high ball ranges falls back to the gather's row, which is how
    // the gather gets its vector.
    const KeeperShortMove& r =
        state >= PLAN_FIRSTHIGH && state < PLAN_FIRSTHIGH + 3 ? keeperhighballs[state - PLAN_FIRSTHIGH] : keepergather;
    return {r.parryVector[0], r.parryVector[1], r.parryVector[2], r.parrySpeedMin, r.parrySpeedMax};
}

// The velocity's 3D length forced into the band; a still ball with no
// parry vector has no direction to scale and stays as it is.
void intoband(FixedPoint* v, int32_t minimum, int32_t maximum)
{
    // Squares of 16.16 values do not fit 32 bits, so the sums and products here are 64-bit.
    const int64_t x = v->x, y = v->y, z = v->z;
    const int64_t len = (int64_t)fx_isqrt64((uint64_t)(x * x + y * y + z * z));
    if (len == 0)
        return;
    const int64_t lo = (int64_t)minimum << 16, hi = (int64_t)maximum << 16;
    // The band is in whole units. A velocity of (3, 4, 0) has length 5; with a minimum of 10 it
    // becomes (6, 8, 0), the same direction at twice the speed.
    const int64_t want = len < lo ? lo : len > hi ? hi : len;
    if (want == len)
        return;
    v->x = (Fixed)(x * want / len);
    v->y = (Fixed)(y * want / len);
    v->z = (Fixed)(z * want / len);
}

// ---- the dive's steps

struct DiveTest {
    int ok;
    PitchPoint approach, ball;
    // Ticks left before the motion must start: positive means keep running, 0 launch now, negative
    // already late.
    int32_t spare;
};

void divestart(PlayerRecord* k, const KeeperMove& r, const DiveTest& t)
{
    KeeperPlan* plan = planof(k);
    plan->diveWaiting = 0;
    int32_t delay = 0;
    // The delay applies to a dive whose side has not been preset, unless the row opts out or its
    // side code is of class 2.
    if (!r.noPresetSide && plan->presetSide == -1 && keeper_sideclass(r.sideCodeA) != 2)
        delay = (int32_t)plan->sideDelay;
    // The larger wait decides: a delay of 4 with 7 ticks to spare adds the slice at 7.
    match_addslice(delay > t.spare ? delay : t.spare);
    // keeper_followup looks up the row through this copy, so it does not depend on the player's
    // current state.
    plan->saveState = k->state;
    stampmet(plan, 1);
    // Cleared because divelaunch runs in the same tick and would otherwise hold the keeper back.
    k->thinkDelay = 0;
    k->stateWord1 = STEP_LAUNCH;
}

// Waits for the last moment, then launches the motion; 1 once launched.
int divelaunch(PlayerRecord* k, const KeeperMove& r, const DiveTest& t)
{
    KeeperPlan* plan = planof(k);
    // While the think delay runs he is steered to his own position, which holds him still, and
    // diveWaiting marks the pause.
    if (k->thinkDelay) {
        const PitchPoint at = here(k);
        plan_steerto(k, &at);
        plan->diveWaiting = 1;
        return 0;
    }
    plan->diveWaiting = 0;
    k->flags &= ~PLF_STATE10;
    facetheball(k);
    pst_startsprint(k);
    const int side = plan->presetSide != -1 ? keeper_sideclass(plan->presetSide) : -1;
    const bool mirror = plan->mirrorSide != 0;
    // Side class 0 takes sequenceA and class 1 the other one; with class 2 or no preset side
    // mirrorSide decides.
    const bool useA = side == 0 || (side == 2 && mirror) || (side < 0 && mirror);
    // A preset side is played from where he stands; otherwise he runs to the approach point from
    // the dive test.
    const PitchPoint target = side >= 0 ? here(k) : t.approach;
    plan_steerto(k, &target);
    if (t.spare > 0)
        return 0;
    if (t.spare < 0)
        stampmet(plan, 0);
    const uint32_t sequence = useA ? r.sequenceA : r.sequenceB;
    const uint16_t runDirection = useA ? r.runDirectionA : r.runDirectionB;
    const int32_t lead = r.framesToContact * LEAD_PER_FRAME;
    const bool sideways = (side == 0 && !mirror) || (side == 1 && mirror);
    Angle facing = 0;
    PitchPoint root{};
    if (sideways) {
        const bool left = side == 0;
        // A quarter turn to one side, with the sign swapped between the ends because the keepers
        // there face opposite ways.
        facing = endof(k) == 1 ? (left ? 256 : -255) : (left ? -255 : 256);
    } else {
        plan_runpoint(k, &target, &t.ball, lead, &root, &facing);
        // Three ticks late is too late for a ball going wide, two ticks is not. Returning 0 keeps
        // the launch step, so the dive test runs again next tick.
        if (side < 0 && t.spare < LATE_LIMIT && !worthlate())
            return 0;
    }
    launchmotion(k, sequence, keeper_followup, facing, runDirection, r.framesToContact, nullptr);
    if (!sideways) {
        Angle ignored = 0;
        // The run point is asked again once the motion plays. The facing is already settled, so
        // only the root is used, and a failed answer marks the meeting as late.
        if (!plan_runpoint(k, &target, &t.ball, lead, &root, &ignored))
            stampmet(plan, 0);
        seq_slide(&k->motion, root.x - k->steer.x, root.z - k->steer.z, r.framesToContact);
    }
    return 1;
}

void diveair(PlayerRecord* k, const KeeperMove& r)
{
    KeeperPlan* plan = planof(k);
    // A preset side serves one dive. It can be cleared here because the launch has already read
    // it.
    plan->presetSide = -1;
    int done = 0, contact = 0, aborted = 0;
    keeper_moveprogress(k, plan->saveSequence, &done, &contact, &aborted);
    if (aborted) {
        plan->diveRetry = 1;
        pst_reset(k);
        return;
    }
    // keeper_moveprogress reports contact together with done, so this block runs once and the step
    // moves on to recovery below.
    if (contact) {
        keeper_countsave(k, true);
        switch (r.kind) {
        case 0:
        case 2:
            catchball(k);
            break;
        case 5:
        case 6:
            blockball(k);
            break;
        default:
            parryball(k);
            break;
        }
        plan->lastSaveCell = r.statCodeA;
        msv_AEV_keepercomment(k, commentcode(r.kind), r.commentaryArg);
    }
    if (done)
        k->stateWord1 = STEP_RECOVER;
}

}  // namespace

void keeper_dive(PlayerRecord* player)
{
    // The state indexes keepersaves below, so anything outside the range must leave here.
    if (player->state < PLAN_FIRSTSAVE || player->state > PLAN_LASTSAVE) {
        pst_reset(player);
        return;
    }
    const KeeperMove& r = keepersaves[player->state - PLAN_FIRSTSAVE];
    const uint32_t step = player->stateWord1;
    if (step != STEP_RECOVER && (!player->team || player->team->support != player))
        claimball(player);
    DiveTest t{};
    t.ok = plan_divetest(player, player->state, &t.approach, &t.spare, &t.ball);
    // A failed test cancels the dive only before the motion starts; once in the air it is carried
    // through.
    if (step <= STEP_LAUNCH && !t.ok) {
        player->thinkDelay = 0;
        pst_reset(player);
        return;
    }
    switch (step) {
    case STEP_START:
        divestart(player, r, t);
        // The first tick goes straight on to the launch, so a dive with no ticks to spare can
        // start at once.
        [[fallthrough]];
    case STEP_LAUNCH:
        if (divelaunch(player, r, t))
            player->stateWord1 = STEP_AIR;
        break;
    case STEP_AIR:
        diveair(player, r);
        break;
    default:
        keeper_recover(player, &planof(player)->diveRetry);
        break;
    }
}

void keeper_highball(PlayerRecord* player)
{
    const uint32_t state = player->state;
    if (state < PLAN_FIRSTHIGH || state >= PLAN_FIRSTHIGH + 3) {
        pst_reset(player);
        return;
    }
    const KeeperShortMove& r = keeperhighballs[state - PLAN_FIRSTHIGH];
    KeeperPlan* plan = planof(player);
    if (player->stateWord1 != STEP_RECOVER)
        claimball(player);
    switch (player->stateWord1) {
    case STEP_START:
        stampmet(plan, 1);
        player->stateWord1 = STEP_LAUNCH;
        [[fallthrough]];
    case STEP_LAUNCH: {
        PitchPoint approach{}, ball{};
        int32_t spare = 0;
        if (!plan_highballtest(player, state, &approach, &spare, &ball)) {
            pst_reset(player);
            return;
        }
        plan_steerto(player, &approach);
        if (spare > 0) {
            pst_startsprint(player);
            return;
        }
        if (spare < 0)
            stampmet(plan, 0);
        // The step stays at launch, so the test is repeated each tick until the ball becomes worth
        // it or plan_highballtest fails.
        if (spare < LATE_LIMIT && !worthlate())
            return;
        PitchPoint root{};
        Angle facing = 0;
        plan_runpoint(player, &approach, &ball, r.framesToContact * LEAD_PER_FRAME, &root, &facing);
        launchmotion(player, r.sequence, nullptr, facing, r.runDirection, r.framesToContact, &root);
        player->stateWord1 = STEP_AIR;
        break;
    }
    case STEP_AIR: {
        // Asked before catchball or parryball changes the ball: only one still heading for the
        // goal or woodwork earns a save.
        const bool counts = plan_ticksahead(matchball.path.goalTick) >= 0 ||
                            plan_ticksahead(matchball.path.woodworkTick) >= 0;
        int done = 0, contact = 0, aborted = 0;
        keeper_moveprogress(player, r.sequence, &done, &contact, &aborted);
        if (aborted) {
            plan->highBallRetry = 1;
            pst_reset(player);
            return;
        }
        if (contact) {
            if (counts)
                keeper_countsave(player, false);
            if (r.saveKind == 0)
                catchball(player);
            else
                parryball(player);
            plan->lastSaveCell = HIGH_CELL;
            msv_AEV_keepercomment(player, r.saveKind == 0 ? 2 : r.saveKind == 1 ? 1 : 11, r.commentaryArg);
        }
        if (done)
            player->stateWord1 = STEP_RECOVER;
        break;
    }
    default:
        keeper_recover(player, &plan->highBallRetry);
        break;
    }
}

void keeper_gather(PlayerRecord* player)
{
    const KeeperShortMove& r = keepergather;
    KeeperPlan* plan = planof(player);
    switch (player->stateWord1) {
    case 0: {
        PitchPoint meet{};
        int32_t ticks = 0;
        if (!plan_gathertest(player, &meet, &ticks)) {
            pst_reset(player);
            return;
        }
        const PitchPoint at = here(player);
        // With the keeper already on the meeting point there is no direction to measure, so a
        // fixed angle by end is used.
        const Angle toward = at.x == meet.x && at.z == meet.z ? (endof(player) != 1 ? 512 : 0)
                                                              : fx_atan2(meet.x - at.x, meet.z - at.z);
        const Fixed back = (Fixed)r.runDistance << 16;
        // The approach lies runDistance short of the meeting point, leaving room for the motion's
        // own run: with toward 0, a distance of 40 and the meeting at z 500 he starts from z 460.
        const PitchPoint approach{meet.x - (fixmul(fixsin(toward), back) >> 16), 0,
                                  meet.z - (fixmul(fixcos(toward), back) >> 16)};
        // Ball in 12 ticks and contact after 8 frames leaves 4 ticks to run.
        const int32_t spare = ticks - r.framesToContact;
        if (spare < LATE_LIMIT && !worthlate())
            return;
        if (spare > 0) {
            plan_steerto(player, &approach);
            pst_startsprint(player);
            return;
        }
        PitchPoint root{};
        Angle facing = 0;
        plan_runpoint(player, &approach, &meet, r.framesToContact * LEAD_PER_FRAME, &root, &facing);
        if (fx_octdist(root.x - at.x, root.z - at.z) > GATHER_REACH) {
            plan->gatherRetry = 1;
            return;
        }
        launchmotion(player, r.sequence, nullptr, facing, r.runDirection, r.framesToContact, &root);
        player->stateWord1 = 1;
        break;
    }
    case 1: {
        int done = 0, contact = 0, aborted = 0;
        keeper_moveprogress(player, r.sequence, &done, &contact, &aborted);
        if (aborted) {
            pst_reset(player);
            return;
        }
        if (contact) {
            keeper_countsave(player, false);
            parryball(player);
            plan->lastSaveCell = HIGH_CELL;
            msv_AEV_keepercomment(player, 0, 2);
        }
        if (done)
            player->stateWord1 = 2;
        break;
    }
    default:
        keeper_recover(player, &plan->gatherRetry);
        break;
    }
}

// All three results at 0 mean the motion is still under way. Aborted means he fell back into the
// run cycle, and done without contact means the ball was missed.
void keeper_moveprogress(PlayerRecord* player, uint32_t sequence, int* done, int* contact, int* aborted)
{
    *done = *contact = *aborted = 0;
    MotionControl* m = &player->motion;
    if (m->seqFlags & SEQF_RUNCYCLE) {
        *aborted = 1;
        return;
    }
    // Another sequence is already playing, such as the follow-up, so the save motion has ended.
    if ((uint32_t)seq_playing(m) != sequence) {
        *done = 1;
        return;
    }
    const int id = (int)sequence;
    const int mark = seq_markA(id);
    const int now = seq_channeltime(m);
    // Contact is tested only between the mark and the last frame: with a mark at 8 and a last
    // frame of 14, time 7 waits, 8 to 14 test, and 15 ends the save.
    if (mark >= 0 && now < mark)
        return;
    const int last = seq_lastframe(id);
    if (last >= 0 && last <= seq_duration(id) && now > last) {
        *done = 1;
        return;
    }
    if (plan_incontact(player))
        *done = *contact = 1;
}

void keeper_parry(PlayerRecord* player)
{
    const ParrySource src = parrysource(player);
    // The vector is relative to the keeper, so his facing turns it into a pitch direction.
    const Angle a = fx_anglewrap(fx_atan2(src.dx, src.dz) + player->steer.motionFacing);
    const Fixed length = (Fixed)fixsqrt((uint32_t)(src.dx * src.dx + src.dz * src.dz)) << 16;
    const FixedPoint in = matchball.velocity;
    const Fixed three = 3 * FX_ONE / 2;
    // One and a half times the row's vector plus a quarter of the incoming velocity: 10 along z
    // for a keeper facing 0, with the ball coming at 8, gives 15 + 2 = 17.
    FixedPoint v{fixmul(three, fixmul(fixsin(a), length)) + in.x / 4, fixmul(three, src.dy << 16) + in.y / 4,
                 fixmul(three, fixmul(fixcos(a), length)) + in.z / 4};
    intoband(&v, src.minimum, src.maximum);
    // At least 12 units along the pitch with the sign kept: 5 becomes 12, -20 stays, and exactly 0
    // counts as negative.
    v.z = v.z <= 0 ? (v.z < -PARRY_PUSH ? v.z : -PARRY_PUSH) : (v.z > PARRY_PUSH ? v.z : PARRY_PUSH);
    v.y += PARRY_LIFT;
    ball_launchvel(player, &v, 0, 1, 0);
    // The launch gives the ball a new path. If that one leads into a goal, the ball is launched
    // again with its z reversed.
    if (plan_ticksahead(matchball.path.goalTick) >= 0) {
        v.z = -v.z;
        ball_launchvel(player, &v, 0, 1, 0);
    }
}

int keeper_followup(int finished, int fallback, SeqChainOut* out)
{
    (void)out;
    // The chain callback receives no player, so the keeper is taken from the tick in progress.
    PlayerRecord* k = matchstate.tickPlayer;
    if (!k)
        return fallback;
    const uint32_t state = planof(k)->saveState;
    const KeeperMove& r =
        state >= PLAN_FIRSTSAVE && state <= PLAN_LASTSAVE ? keepersaves[state - PLAN_FIRSTSAVE] : keepersmother;
    const bool held = matchball.owner == k && (matchball.flags & BALL_CONTROLLED);
    const bool a = (uint32_t)finished == r.sequenceA;
    // The four entries are held after A, held after B, loose after A, loose after B; -1 leaves the
    // choice to the fallback.
    const int32_t next = r.followUp[(held ? 0 : 2) + (a ? 0 : 1)];
    return next == -1 ? fallback : next;
}

void keeper_initsaves()
{
    for (KeeperSaveSequence& row : keepersavesequences) {
        // The id must be resolved before it is measured. The result replaces the original id in
        // the table, so a second run would start from resolved ids.
        const int id = seq_resolve((int)row.sequence);
        row.sequence = (uint32_t)id;
        row.ticks = seq_measure(id, 0, SEQ_MARKA, 1, 1, &row.contactToMark[0], &row.contactToMark[1]);
        seq_measure(id, 0, SEQ_MARKA, 0, 1, &row.rootToMark[0], &row.rootToMark[1]);
    }
}
