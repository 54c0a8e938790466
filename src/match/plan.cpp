// The goalkeeper's move records, measured from their sequences at every
// start, and the keeper's bookkeeping: his per-tick update, a touch on a
// ball that was heading into a goal, and the keeper-with-the-ball marks.
#include "match/plan.h"

#include <cstring>

#include "match/ball.h"
#include "match/bpath.h"
#include "match/ctl.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"


namespace {

// The fixed part of a save record.
struct SaveDef {
    // One sequence for each side; equal numbers mark a move with no side, which plan_goalcells
    // puts in the middle column.
    int16_t a, b;
    int16_t follow;             // 0 none, 1 the catch follow-ups, 2 the parry ones
    uint8_t kind, commentaryArg, noHands, noPresetSide;
};

// The row is chosen by SaveDef.follow.
constexpr int32_t FollowUps[3][4] = {{-1, -1, -1, -1}, {140, 140, 26, 26}, {138, 139, 136, 137}};

// The position in this table fixes the state number: row i fills keepersaves[i] and becomes state
// 524 + i, so the row starting {5, 5} at index 31 is state 555. Inserting or reordering rows
// renumbers the states.
const SaveDef SaveDefs[PLAN_SAVES] = {
    {179, 180, 1, 2, 2, 0, 1}, {213, 214, 0, 4, 2, 0, 0}, {208, 209, 0, 4, 2, 0, 0}, {210, 211, 1, 4, 2, 0, 0},
    {197, 198, 2, 2, 2, 0, 1}, {195, 196, 1, 2, 2, 0, 1}, {225, 226, 0, 4, 1, 0, 0}, {190, 191, 2, 0, 2, 0, 1},
    {188, 189, 0, 3, 1, 0, 0}, {143, 144, 2, 2, 1, 0, 0}, {212, 212, 0, 4, 1, 0, 1}, {182, 182, 0, 2, 1, 0, 1},
    {194, 194, 0, 2, 0, 0, 1}, {178, 178, 0, 2, 0, 0, 1}, {192, 192, 0, 2, 0, 0, 1}, {175, 176, 0, 2, 0, 0, 1},
    {161, 162, 0, 4, 2, 0, 0}, {171, 172, 0, 4, 2, 0, 0}, {153, 154, 0, 4, 2, 0, 0}, {157, 158, 0, 4, 2, 0, 0},
    {151, 152, 2, 2, 1, 0, 0}, {163, 164, 1, 4, 2, 0, 0}, {227, 228, 1, 4, 2, 0, 0}, {169, 170, 2, 4, 2, 0, 0},
    {145, 146, 2, 2, 1, 0, 0}, {159, 160, 0, 4, 1, 0, 0}, {165, 166, 0, 4, 1, 0, 0}, {167, 168, 1, 4, 2, 0, 0},
    {155, 156, 0, 4, 1, 0, 1}, {147, 148, 2, 2, 2, 0, 0}, {149, 150, 1, 2, 2, 0, 0}, {5, 5, 0, 5, 1, 1, 1},
    {6, 6, 0, 5, 1, 1, 1},     {434, 435, 0, 6, 1, 1, 1}, {429, 430, 0, 6, 1, 1, 1}, {35, 35, 0, 4, 1, 1, 0}};

// The order matters: plan_measurecomeout treats index 1 as the punch and index 2 as the approach
// from the goal.
const int16_t HighBallSequences[3] = {182, 177, 174};

// Keeps the low 16 bits, so the 0xFFFF markers survive and a negative direction wraps round.
uint16_t u16(int32_t v) { return (uint16_t)v; }

// A sequence measured from its first frame to its contact mark; a sequence
// that cannot be measured gets a height and time no ball ever matches.
struct Measured {
    int32_t frames, distance, direction, height;
};

Measured measure(int id)
{
    Measured m{0xFFFF, 0, 0, 0xFFFF};
    int32_t dist = 0, dir = 0;
    int frames = seq_measure(id, 0, SEQ_CONTACT, 0, 0, &dist, &dir);
    // A failed measurement returns the initial values: 0xFFFF for frames and height, zero for
    // distance and direction.
    if (frames < 0)
        return m;
    m.frames = frames;
    m.distance = dist;
    m.direction = dir;
    int h = seq_contactheight(id, SEQ_CONTACT);
    m.height = h < 0 ? PLAN_NOHEIGHT : h;
    return m;
}

void measurepair(KeeperMove* r, int a, int b)
{
    r->sequenceA = (uint32_t)seq_resolve(a);
    r->sequenceB = (uint32_t)seq_resolve(b);
    // Frames, distance and height are stored from sequence A alone; B adds only its direction and
    // contact velocity. A pair therefore has to share its timing and reach.
    const Measured ma = measure((int)r->sequenceA);
    int32_t distB = 0, dirB = 0;
    seq_measure((int)r->sequenceB, 0, SEQ_CONTACT, 0, 0, &distB, &dirB);
    r->framesToContact = u16(ma.frames);
    r->runDistance = u16(ma.distance);
    r->runDirectionA = u16(ma.direction);
    r->runDirectionB = u16(dirB);
    r->contactHeight = u16(ma.height);
    int8_t ax = 0, az = 0, bx = 0, by = 0, bz = 0;
    seq_contactvelocity((int)r->sequenceA, 0, &ax, nullptr, &az);
    seq_contactvelocity((int)r->sequenceB, 0, &bx, &by, &bz);
    // The order must match the parryVector layout: x and z for each side, then one height
    // component, taken from B.
    const int8_t parry[5] = {ax, az, bx, bz, by};
    memcpy(r->parryVector, parry, sizeof parry);
    r->parrySpeedMin = 5;
    r->parrySpeedMax = 10;
    // Uses the resolved sequences, so they must be set first. The first call gives cells in the 3
    // x 5 grid, the second in the 3 x 3 grid.
    plan_goalcells((int)r->sequenceA, (int)r->sequenceB, 3, 5, &r->statCodeA, &r->statCodeB);
    plan_goalcells((int)r->sequenceA, (int)r->sequenceB, 3, 3, &r->sideCodeA, &r->sideCodeB);
}

void resolvefollowups(KeeperMove* r, int which)
{
    for (int i = 0; i < 4; i++) {
        int32_t f = FollowUps[which][i];
        // The -1 marker is kept as it is and not passed to seq_resolve.
        r->followUp[i] = f == -1 ? -1 : seq_resolve(f);
    }
}

void measureshort(KeeperShortMove* r, uint32_t state, int sequence)
{
    r->stateId = state;
    r->sequence = (uint32_t)seq_resolve(sequence);
    const Measured m = measure((int)r->sequence);
    r->framesToContact = u16(m.frames);
    r->runDistance = u16(m.distance);
    r->runDirection = u16(m.direction);
    r->contactHeight = u16(m.height);
    // Here the vector is plain x, y, z, unlike the five-value layout that measurepair writes.
    seq_contactvelocity((int)r->sequence, 0, &r->parryVector[0], &r->parryVector[1], &r->parryVector[2]);
    r->parrySpeedMin = 5;
    r->parrySpeedMax = 10;
}

}  // namespace

void plan_measuresaves()
{
    for (int i = 0; i < PLAN_SAVES; i++) {
        const SaveDef& d = SaveDefs[i];
        KeeperMove& r = keepersaves[i];
        r = KeeperMove{};
        r.stateId = PLAN_FIRSTSAVE + (uint32_t)i;
        r.kind = d.kind;
        r.commentaryArg = d.commentaryArg;
        r.noHands = d.noHands;
        r.noPresetSide = d.noPresetSide;
        resolvefollowups(&r, d.follow);
        measurepair(&r, d.a, d.b);
    }
}

void plan_measurecomeout()
{
    for (int i = 0; i < 3; i++) {
        KeeperShortMove& r = keeperhighballs[i];
        r = KeeperShortMove{};
        measureshort(&r, PLAN_FIRSTHIGH + (uint32_t)i, HighBallSequences[i]);
        r.depthMin = 16;
        r.depthMax = 1600;
        r.commentaryArg = 1;
        r.saveKind = i == 1;
        r.checkMarkPoint = r.approachFromGoal = i == 2;
        // Has to follow measureshort, which writes 5 and 10 into these fields.
        if (i == 2) {
            r.parrySpeedMin = 10;
            r.parrySpeedMax = 20;
        }
    }
}

void plan_measurecatch()
{
    keepergather = KeeperShortMove{};
    measureshort(&keepergather, PLAN_GATHER, 208);
    keepersmother = KeeperMove{};
    keepersmother.stateId = PLAN_SMOTHER;
    resolvefollowups(&keepersmother, 2);
    measurepair(&keepersmother, 175, 176);
}

void plan_initreach()
{
    // Clearing comes first because the loop below raises flags and sets presetSide to -1, where
    // zero would not mean none.
    memset(keeperplans, 0, sizeof keeperplans);
    plan_measuresaves();
    plan_measurecomeout();
    plan_measurecatch();
    for (KeeperPlan& p : keeperplans) {
        p.gatherRetry = p.highBallRetry = p.diveRetry = p.blockFailed = 1;
        p.presetSide = -1;
        p.handlingSpent = 0;
    }
}

void plan_goalcells(int seqA, int seqB, int rows, int columns, uint8_t* cellA, uint8_t* cellB)
{
    (void)rows;
    const int32_t width = pitchgeom.goalWidth, height = pitchgeom.goalHeight;
    int32_t distance = 0;
    seq_measure(seqA, 0, SEQ_CONTACT, 0, 0, &distance, nullptr);
    const int32_t w = width / columns, rh = height / 3;
    // Adding the ball's radius to the contact height can lift the move into a higher row.
    int32_t h = seq_contactheight(seqA, SEQ_CONTACT) + BALL_RADIUS;
    // These limits keep height and distance within whole cells, since integer division leaves a
    // remainder: a height of 152 gives rows of 50, so h stops at 149.
    h = h > height - 1 ? height - 1 : h;
    h = h > 3 * rh - 1 ? 3 * rh - 1 : h;
    int32_t d = distance > columns * w - 1 ? columns * w - 1 : distance;
    // Row 0 is the top: h 149 gives row 0 and h 20 gives row 2.
    const int32_t row = 3 - h / rh - 1;
    // The cells are numbered from 1 and mirror each other. With 5 columns of 91 and d 100, col is
    // (228 - 100) / 91 = 1; in row 2 that makes cell B 12 and cell A 14, either side of 13.
    const int32_t col = seqA == seqB ? columns / 2 : (width / 2 - d) / w;
    *cellB = (uint8_t)(row * columns + col + 1);
    *cellA = (uint8_t)((row + 1) * columns - col);
}

void plan_switchtonearest(PlayerRecord* player)
{
    if (!player->controller || !player->team)
        return;
    TeamRecord* t = player->team;
    const PitchPoint& spot = matchstate.setPieceSpot;
    PlayerRecord* best = nullptr;
    int32_t bestDist = 0x7FFFFFFF;
    for (uint32_t i = 0; i < t->playerCount && i < TEAM_PLAYERS; i++) {
        PlayerRecord* q = t->players[i];
        if (q == player)
            continue;
        int32_t d = fx_octdist(fx_wrapsub(q->steer.x, spot.x), fx_wrapsub(q->steer.z, spot.z));
        // The strict comparison keeps the earlier player in the list when two are equally near.
        if (d < bestDist) {
            bestDist = d;
            best = q;
        }
    }
    // With no team-mate found, the controller stays where it is.
    if (best)
        ctl_handover(player, best);
}

void plan_clampkeepertarget(PlayerRecord* keeper)
{
    PitchPoint* t = keeper->steer.target;
    if (!t || !keeper->team)
        return;
    const PitchGeometry& g = pitchgeom;
    const int32_t half = g.boxHalfWidth - 144;
    t->x = t->x < -half ? -half : t->x > half ? half : t->x;
    // Between 48 inside the goal line and 48 inside the box's front line.
    const int32_t deep = g.halfLength - 48, front = g.boxLine + 48;
    // End 0 is mirrored to positive z so that one range serves both ends, then mirrored back when
    // stored. For halfLength 2544 the range is 1728 to 2496.
    int32_t z = keeper->team->end == 0 ? -t->z : t->z;
    z = z > deep ? deep : z < front ? front : z;
    t->z = keeper->team->end == 0 ? -z : z;
}

void plan_randomgoalpoint(PlayerRecord* player, PointDelta* out)
{
    const int32_t third = pitchgeom.width / 3;
    int32_t x = third > 0 ? (rnd_match() + 1) % third : 0;
    // A separate draw decides the sign of x. The three draws happen in a fixed order, which a
    // change would have to keep for the same random stream to give the same points.
    if (rnd_match() & 1)
        x = -x;
    // The offset runs from 496 short of halfLength to 512 beyond it, in steps of 16.
    int32_t z = pitchgeom.halfLength + 16 * (32 - (rnd_match() & 63));
    if (player->team && player->team->end == 1)
        z = -z;
    out->dx = x;
    out->dz = z;
    out->dist = fx_octdist(x, z);
}

void plan_tickkeeper(PlayerRecord* keeper)
{
    MatchBall& b = matchball;
    SteeringBlock& s = keeper->steer;
    KeeperPlan* plan = plan_forplayer(keeper);
    // Set before locomotion and the state handler, so both run with this keeper as the tick
    // player.
    matchstate.tickPlayer = keeper;
    if (keeper->flags & PLF_STATE20)
        s.runSpeed = s.baseSpeed;
    pst_locomote(keeper, &s, keeper->flags & PLF_STATE10, keeper->flags & PLF_STATE20,
                 matchclock.periodKind == PERIOD_SHOOTOUT ? loco_pos(&s) : nullptr);
    // Cleared before the handler runs, so option bits the handler sets survive; the bits worked
    // out below are only added to them.
    s.options = 0;
    keeper->motion.locoFlags = 0;
    if (keeper->stateHandler)
        keeper->stateHandler(keeper);
    // The handler may have changed the state, so everything from here on reads the state as it is
    // after the handler.
    TeamRecord* team = keeper->team;
    if (team) {
        if (keeper->state == PLAN_SMOTHER)
            team->flags |= 1u;
        else
            team->flags &= ~1u;
    }
    uint32_t bits = 0;
    // Ownership is tested first: a keeper who owns the ball without controlling it gets no bits,
    // whatever the phase or his state.
    if (b.owner == keeper) {
        if (b.flags & BALL_CONTROLLED)
            bits = 0x4010008u;
    } else if (matchstate.phase != PHASE_OPENPLAY) {
        if (keeper->state == PST_KEEPERPENALTY)
            bits = 0x40000u;
    } else if (keeper->state == PLAN_SMOTHER) {
        bits = 0x10000000u;
    } else if (s.ballDist < 1920) {
        bits = 0x40000u;
    }
    s.options |= bits;
    // The upper half of the options goes to the motion: 0x4010008 becomes 0x401, and the low bit 8
    // stays in options only.
    if (s.motion)
        s.motion->locoFlags = s.options >> 16;
    // Outside the save states 524 to 559 no dive can be pending.
    if (keeper->state < PLAN_FIRSTSAVE || keeper->state > PLAN_LASTSAVE)
        plan->diveWaiting = 0;
    if ((keeper->motion.seqFlags & SEQF_BALLATFEET) && keeper->motion.channel) {
        PitchPoint at;
        seq_contactpoint(&keeper->motion, &at);
        // The contact point may dip below the ground during the motion; the ball must not follow
        // it there.
        at.y = at.y < 0 ? 0 : at.y;
        ball_carryto(&at);
    }
}

void plan_touchball(PlayerRecord* player)
{
    MatchBall& b = matchball;
    if (matchstate.phase != PHASE_OPENPLAY)
        return;
    const KeeperPlan* plan = plan_forplayer(player);
    // Nothing to do when the keeper already controls the ball, or when his plan has already met
    // this same path on time. A new path generation makes the second test fail again.
    if ((b.owner == player && (b.flags & BALL_CONTROLLED)) ||
        (plan->metGeneration == b.pathGeneration && plan->metOnTime))
        return;
    // Worked out before the contact, which may change the ball's owner and path. The current owner
    // comes first, then the previous one, then the last kicker.
    PlayerRecord* toucher = b.owner ? b.owner : b.prevOwner ? b.prevOwner : b.lastKicker;
    const bool shotOnGoal = toucher && toucher->team != player->team && bpath_goalinwindow(&b);
    pst_bodycontact(player, 1);
    // The goal is tested again after the contact: a stop counts only if the ball was heading into
    // it before and no longer is.
    if (shotOnGoal && !bpath_goalinwindow(&b))
        plan_shotstopped(player, toucher);
}

void plan_shotstopped(PlayerRecord* player, PlayerRecord* shooter)
{
    if (!(matchball.flags & BALL_REBOUNDED))
        msv_AEV_deflectcomment(player);
    if (matchclock.periodKind == PERIOD_SHOOTOUT)
        return;
    // The stopped shot is counted here for the shooter's side, and the save below for the other
    // player's side.
    matchlog.teams[team_sideof(shooter)].stats.shots++;
    if (shooter->ratings)
        shooter->ratings->shots++;
    stat_resetchance();
    matchlog.teams[team_sideof(player)].stats.saves++;
    evt_fire(EVT_KEEPERSAVE);
}

void plan_keeperpossession(PlayerRecord* keeper)
{
    TeamRecord* team = keeper->team;
    if (!team)
        return;
    if (keeper->controller && team->support != keeper)
        pst_autoswitch(keeper, 1);
    // Must be tested before the mark is set below, so the speed is changed only when the team had
    // no keeper marked with the ball.
    if (!team->keeperWithBall && keeper->ratings)
        keeper->steer.baseSpeed = plr_topspeed(keeper->ratings);
    team->keeperWithBall = keeper;
    // The keeper may use his hands again only after another player has owned the ball. With no
    // owner, or the keeper himself as owner, handlingSpent stays as it was.
    if (matchball.owner && matchball.owner != keeper)
        plan_forplayer(keeper)->handlingSpent = 0;
}

void plan_keeperrelease(PlayerRecord* keeper)
{
    TeamRecord* team = keeper->team;
    if (!team)
        return;
    if (team->humanCount)
        ctl_takefromfarthest(keeper, nullptr);
    // Compared before the mark is cleared; speeds are reset only for the keeper who held it.
    if (team->keeperWithBall == keeper)
        pst_setspeeds(keeper);
    team->keeperWithBall = nullptr;
    ball_setowner(keeper, 0);
}

int plan_freekickdeep(PlayerRecord* player)
{
    if (matchstate.phase != PHASE_FREEKICK || !player->team)
        return 0;
    // The team taking the free kick gets 0.
    if (matchstate.restartTeam == (int32_t)team_sideof(player))
        return 0;
    // With length 5088 the limit is 636: a team at end 0 needs the spot below -636, the other end
    // above 636.
    const int32_t z = matchball.restartSpot.z, eighth = pitchgeom.length / 8;
    return player->team->end == 0 ? z < -eighth : z > eighth;
}

int32_t plan_ticksahead(uint16_t pathTick)
{
    const MatchBall& b = matchball;
    if (pathTick == BPATH_NOTICK)
        return -1;
    // The 64-bit subtraction lets a tick already passed come out negative instead of wrapping.
    // Path tick 50 at 30 ticks since launch gives 20; path tick 20 gives -1.
    int64_t t = (int64_t)pathTick - b.ticksSinceLaunch;
    return t < 0 || t > b.path.validCount ? -1 : (int32_t)t;
}

int plan_handlingbarred(const PlayerRecord* keeper)
{
    // Either cause is enough; the team's bar covers any keeper it fields, while handlingSpent
    // belongs to the plan.
    return (keeper->team && keeper->team->handlingBarred) || plan_forplayer(keeper)->handlingSpent;
}

// z 0 counts for end 1, so the halves do not overlap.
int plan_ownhalf(uint32_t end, int32_t z) { return end == 1 ? z >= 0 : z < 0; }

int plan_infrontofgoal(const PitchPoint* p)
{
    // Depth is not tested, so a caller that cares about the distance to the goal has to check z
    // itself. The limits come to 308 across and 200 high.
    return fx_abs(p->x) <= pitchgeom.goalHalfWidth + 80 && p->y <= pitchgeom.goalHeight + 48;
}

int plan_woodworkbefore(int32_t ticks)
{
    int32_t w = plan_ticksahead(matchball.path.woodworkTick);
    // The -1 for no contact has to be ruled out explicitly, because it would pass as less than
    // ticks.
    return w >= 0 && w < ticks;
}

int plan_ballstill()
{
    const MatchBall& b = matchball;
    // Every velocity component must be exactly zero. A ball on the ground has its centre one
    // radius up, hence the height limit.
    return !b.velocity.x && !b.velocity.y && !b.velocity.z && b.position.y <= BALL_RADIUS;
}
