// The team layer of the match tick: the per-phase set-up with takers and
// the wall, and every tick the team update, the players' updates, the
// attacking team's space finding, style and attack mode by score and time,
// and the computer manager's substitutions.
#include "match/teamof.h"
#include "match/teamupd.h"

#include "cmn/fixmath.h"
#include "database/matchside.h"
#include "match/ball.h"
#include "match/bact.h"
#include "match/ctl.h"
#include "match/form.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamai.h"
#include "match/teamq.h"
#include "system/matchset.h"

namespace {

// Puts a team in place for a match phase, then picks who goes for the ball and where attackers
// find space. team_setupphase steers players to role positions first, gives the team a general
// state, and last gives the taker, wall or goalkeeper a special one, so the later assignment wins.
// team_update keeps its choices and the attacking flag in the TeamRecord, and team_think works
// only while that flag is set. PLF_EXCLUDED is borrowed to hide a chosen player from the next
// search and has to be cleared again. team_periodic and team_cpumanager act only for teams the
// computer runs.
constexpr uint32_t NOSTATE = 255;
constexpr int32_t WALL_MAXDIST = 1921;
constexpr int32_t CHASER_KEEP = 128;
// Serves as a start value when a smallest distance is sought, and as the except state when no
// state is to be spared.
constexpr uint32_t NONE = 0xFFFFFFFFu;

TeamRecord& teamrec(int t) { return matchteams[t & 1]; }
bool active(const PlayerRecord* p) { return !(p->flags & (PLF_ONGROUND | PLF_EXCLUDED)); }
int32_t owngoalz(const TeamRecord& t) { return t.end == 1 ? pitchgeom.halfLength : -pitchgeom.halfLength; }

void setstate(PlayerRecord* p, uint32_t state, int runNow)
{
    if (p->action.flags & BACT_PENDING)
        bact_cancel(&p->action);
    pst_set(p, state, runNow, 0, 0, 0);
}

// Every on-pitch player of the team in a state (the per-phase loops skip
// players whose state or role slot is 255).
void setall(TeamRecord& t, uint32_t state, bool outfieldOnly = false)
{
    for (uint32_t i = 0; i < team_onpitch(t); i++) {
        PlayerRecord* p = t.players[i];
        if (p->state == NOSTATE || p->roleSlot == NOSTATE || (outfieldOnly && p->roleSlot == 0))
            continue;
        setstate(p, state, 0);
    }
}

void taker(PlayerRecord* p, uint32_t state, bool comment)
{
    // A shoot-out index past the pitch count or an empty team gives a null taker, and then nothing
    // happens.
    if (!p)
        return;
    setstate(p, state, 1);
    if (comment)
        msv_AEV_phasecomment(p);
}

// The designated taker of a sheet entry; the last player of the list when
// he is not on the pitch, nobody for an empty team.
PlayerRecord* designated(TeamRecord& t, int entry)
{
    PlayerRecord* p = team_playerbyid(&t, t.sheet.roles[entry]);
    if (p)
        return p;
    uint32_t n = team_onpitch(t);
    return n ? t.players[n - 1] : nullptr;
}

// The integer square root distance, for the human side's help.
int32_t exactdist(int32_t dx, int32_t dz)
{
    // The squares are summed in 64 bits and cut to what the unsigned argument holds, so distances
    // of 65536 or more all give the same result.
    int64_t d2 = (int64_t)dx * dx + (int64_t)dz * dz;
    return (int32_t)fixsqrt(d2 > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)d2);
}

// The view's u16 at byte 54: the sides with the special style rule.
bool specialside(const TeamView* v)
{
    if (!v)
        return false;
    uint32_t c = v->nationCode;
    return (c >= 13 && c <= 19) || (c >= 21 && c <= 23) || c == 25 || (c >= 40 && c <= 42) || c == 76 ||
           (c >= 141 && c <= 154);
}

bool humanrules(int t)
{
    // True when the computer decides for the team. Unlike teamrec, the set-up lookup does not mask
    // t, so t has to be 0 or 1.
    return teamrec(t).humanCount == 0 || matchteamsetup[t].allComputer;
}

// The sum the computer manager ranks a player by.
int32_t ratingtotal(const PlayerRecord* p)
{
    const PlayerRatings* r = p->ratings;
    if (!r)
        return 0;
    int32_t sum = r->sprintCapacity;
    // Thirteen of the fourteen skills count, index 6 being left out, together with five other
    // ratings.
    for (int k = 0; k < 14; k++)
        if (k != 6)
            sum += r->skills[k];
    return sum + r->shootingRange + r->afterRange[0] + r->afterRange[1] + r->speedRating;
}

void substitute(int t, PlayerRecord* p, int mode)
{
    int in = squad_choosesub(t, (int)p->index, mode);
    if (in == SQUAD_NONE || !p->ratings)
        return;
    squad_makechange(t, p->ratings->squadIndex, in);
    squad_applychanges(t);
    // Keeps team_cpumanager from choosing a tactical mode for this team again; a change made with
    // mode 0 leaves that open.
    if (mode != 0)
        squads[t].tacticalDone = 1;
}

}  // namespace

// ---- Per-phase set-up ----

void team_setupphase(int t)
{
    TeamRecord& team = teamrec(t);
    MatchState& m = matchstate;
    int32_t phase = m.phase;
    teamai_clearmarking(&team);
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team.players[i];
        // team_formwall leaves the flag set when it ends, so the wall is broken up here, at the
        // next set-up.
        if (p->flags & PLF_WALL) {
            seq_play(&p->motion, SEQ_STANDING, nullptr, p->steer.facing);
            p->flags &= ~PLF_WALL;
        }
    }
    team.callPlayer = nullptr;
    m.setPieceAimWord = 0;
    // On the way into open play the last taker is kept, so queries such as team_nearestfree go on
    // passing over him.
    if (phase != PHASE_OPENPLAY)
        team.restartTaker = nullptr;

    const PlayerRecord* owner = matchball.owner;
    // The phase number doubles as the role number, except when a goalkeeper controls the ball in
    // open play and during the shoot-out period.
    int role = phase;
    if (phase == PHASE_OPENPLAY && owner && (matchball.flags & BALL_CONTROLLED) && owner->slot == 0)
        role = ROLE_OPENRESTART;
    else if (matchclock.periodKind == PERIOD_SHOOTOUT)
        role = ROLE_GATHERING;
    // Has to run before the takers are sought below, because team_nearesttarget measures from
    // steering targets. A null result from form_calcrolepos leaves the player his previous role
    // function.
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team.players[i];
        PitchPoint at = *loco_pos(&p->steer);
        RoleFunc f = form_calcrolepos(role, p, &at, -1, 64, 1);
        if (f)
            p->roleFunc = f;
        plan_steerto(p, &at);
        pst_keepdistance(p);
    }
    if (m.flags & MSF_PLAYHELD)
        setall(team, PST_IDLE);

    PlayerRecord* keeper = nullptr;
    for (uint32_t i = 0; i < team_onpitch(team) && !keeper; i++)
        if (team.players[i]->slot == 0)
            keeper = team.players[i];
    // The set-up carries on after this report, so the code below has to cope with a null keeper.
    if (!keeper && matchsettings.matchtype != MATCHTYPE_TRAINING)
        stat_toofewplayers(t);

    const PitchPoint& spot = matchball.restartSpot;
    PlayerRecord* t1 = team_nearesttarget(&spot, &team, 0, nullptr);
    PlayerRecord* t2 = nullptr;
    if (t1) {
        // The flag hides t1 from the second search. Clearing it afterwards restores what was
        // there, as the first search returns nobody who is already excluded.
        t1->flags |= PLF_EXCLUDED;
        t2 = team_nearesttarget(&spot, &team, 0, nullptr);
        t1->flags &= ~PLF_EXCLUDED;
        // With no second outfield player, only t1's own role slot is barred, which lets in the
        // player in role slot 0.
        if (!t2)
            t2 = team_nearesttarget(&spot, &team, (int)t1->roleSlot, nullptr);
    } else {
        // Nobody is active outside role slot 0, so players lying down and the goalkeeper are
        // considered too.
        t1 = team_nearesttargetany(&spot, &team, TEAMQ_NOSLOT);
    }

    bool restarting = (m.restartTeam & 1) == t;
    switch (phase) {
    case PHASE_KICKOFF:
        if (team.humanCount)
            ctl_switchnearest(&team);
        setall(team, PST_THINK);
        if (restarting) {
            taker(t1, PST_KICKOFF, false);
            if (team_onpitch(team) >= 2)
                taker(t2, PST_KICKOFFSECOND, false);
        }
        break;
    case PHASE_THROWIN:
        team.support = nullptr;
        setall(team, 1);
        if (restarting)
            taker(t1, PST_THROWIN, true);
        break;
    case PHASE_CORNER:
        setall(team, 1);
        if (restarting) {
            // The sign of z times x tells the two diagonals apart: z 100 and x -50 give -5000 and
            // ROLE_CORNERA, while equal signs give ROLE_CORNERB. The 64-bit product cannot
            // overflow.
            int side = (int64_t)spot.z * spot.x < 1 ? ROLE_CORNERA : ROLE_CORNERB;
            taker(designated(team, side), PST_CORNER, true);
        }
        break;
    case PHASE_GOALKICK:
        setall(team, 1);
        // Without a goalkeeper the nearest player takes it.
        if (restarting)
            taker(keeper ? keeper : t1, PST_GOALKICK, false);
        break;
    case PHASE_PENALTY:
        setall(team, PST_IDLE);
        if (restarting)
            taker(designated(team, ROLE_PENALTY), PST_PENALTY, false);
        else if (team.keeperWithBall && keeper)
            setstate(keeper, PST_KEEPERPENALTY, 0);
        break;
    case PHASE_FREEKICK:
        setall(team, PST_IDLE, true);
        if (restarting) {
            // The goalkeeper takes the kick himself only from a box in his own half, which for end
            // 1 is z 0 and above. Otherwise the sheet's taker does.
            bool ownhalf = keeper && (keeper->team->end == 1 ? spot.z >= 0 : spot.z < 0);
            PlayerRecord* p = keeper && ownhalf && pitch_inanybox(&spot) ? keeper : designated(team, ROLE_FREEKICK);
            taker(p, PST_FREEKICK, true);
        } else {
            team_formwall(t);
        }
        break;
    case PHASE_SHOOTOUT:
        team_setallstates(&team, PST_IDLE, NONE, TEAMQ_NOSLOT);
        if (restarting) {
            uint32_t i = shootoutrecord.takerIndex[t];
            taker(i < team_onpitch(team) ? team.players[i] : nullptr, PST_SHOOTOUTKICK, false);
        } else if (team.keeperWithBall && keeper) {
            setstate(keeper, PST_KEEPERPENALTY, 0);
        }
        break;
    case PHASE_WHISTLES:
        setall(team, PST_IDLE);
        break;
    case PHASE_OPENPLAY:
        if (owner && owner == keeper && (matchball.flags & BALL_CONTROLLED) && team.keeperWithBall)
            setstate(keeper, PST_KEEPERBALL, 0);
        break;
    case PHASE_FOUL:
    case PHASE_OFFSIDE:
        team_setidlestates(&team, 1, TEAMQ_NOSLOT);
        break;
    case PHASE_OPENING:
        setall(team, PST_OPENING);
        break;
    case PHASE_GOAL:
    case PHASE_SHOOTOUTMISS:
        setall(team, PST_CELEBRATE);
        break;
    case PHASE_BREAK:
    case PHASE_DRAWN:
    case PHASE_WON:
    case PHASE_DECIDED:
    case PHASE_SPECIAL:
        setall(team, PST_NEARMISS);
        break;
    case PHASE_NEARMISS:
        setall(team, 1);
        break;
    default:
        break;
    }
    // The taker is read back from the players' states, so this works alike for nearest, designated
    // and goalkeeper takers. The second man at the kick-off is not the taker and is left out by
    // name.
    if (restarting && phase <= PHASE_SHOOTOUT) {
        for (uint32_t i = 0; i < team_onpitch(team); i++)
            if (team.players[i]->state >= PST_KICKOFF && team.players[i]->state <= PST_SHOOTOUTKICK &&
                team.players[i]->state != PST_KICKOFFSECOND && team.players[i]->state != PST_WALKOFF)
                team.restartTaker = team.players[i];
    }
}

void team_formwall(int t)
{
    TeamRecord& team = teamrec(t);
    const PitchPoint& s = matchball.restartSpot;
    int32_t w = pitchgeom.halfWidth / 6;
    for (uint32_t i = 0; i < team_onpitch(team); i++)
        team.players[i]->flags &= ~PLF_WALL;
    // The wall covers the middle of the goal when the spot is within a sixth of the half width
    // from the centre, and otherwise the post on the spot's side.
    PitchPoint g{0, 0, owngoalz(team)};
    if (s.x > w)
        g.x = pitchgeom.goalHalfWidth;
    else if (s.x < -w)
        g.x = -pitchgeom.goalHalfWidth;
    if (fx_octdist(g.x - s.x, g.z - s.z) >= WALL_MAXDIST)
        return;
    int n = 4;
    // Four men stand only when the spot is no wider than the box and at most 192 units short of
    // boxLine, measured from the halfway line.
    if (fx_abs(s.x) > pitchgeom.boxHalfWidth || fx_abs(s.z) < pitchgeom.boxLine - 192)
        n = 3;
    Angle a = fx_atan2(g.x - s.x, g.z - s.z);
    PitchPoint first = s;
    fx_projectfrom(&s, 560, a, &first);
    PolarVector step;
    // A step of 38 units in 16.16 fixed point, a quarter turn (256 of 1024) off the line to the
    // goal, so the men stand side by side across it.
    fx_polar(38 << 16, fx_anglewrap(a - 256), &step);
    int32_t sx = step.x >> 16, sz = step.z >> 16;
    if ((s.x > w && team.end == 0) || (s.x < -w && team.end == 1)) {
        sx = -sx;
        sz = -sz;
    } else if (fx_abs(s.x) < w) {
        // Central spots get a wall spread to both sides of the line. (n - 1) >> 1 is 1 for three
        // and for four men: with sx 38, four stand at -38, 0, 38 and 76 from the line.
        first.x -= ((n - 1) >> 1) * sx;
        first.z -= ((n - 1) >> 1) * sz;
    }
    // Shared by all the places, so the searches stop after playerCount of them in total even when
    // nobody can be found.
    uint32_t tries = 0;
    PlayerRecord* members[4] = {};
    for (int i = 0; i < n && tries < team.playerCount; i++) {
        PitchPoint at{first.x + i * sx, 0, first.z + i * sz};
        PlayerRecord* p = nullptr;
        while (!p && tries < team.playerCount) {
            tries++;
            // Outfield players only: the keeper's role slot is excluded.
            p = team_nearesttarget(&at, &team, 0, nullptr);
        }
        if (!p)
            break;
        msv_AEV_markrating(p);
        setstate(p, PST_WALL, 0);
        // Excluding him at once keeps the search for the next place from returning him again.
        p->flags |= PLF_EXCLUDED | PLF_WALL;
        plan_steerto(p, &at);
        members[i] = p;
    }
    // Runs after an early break as well, so no member stays hidden from later queries; unfilled
    // entries are null.
    for (PlayerRecord* p : members)
        if (p)
            p->flags &= ~PLF_EXCLUDED;
}

// ---- Every tick ----

void team_update(int t)
{
    TeamRecord& team = teamrec(t);
    const MatchClock& c = matchclock;
    const MatchBall& b = matchball;
    uint32_t dt = (uint32_t)c.stepTicks;
    if (team.callPlayer) {
        // Compared before subtracting, because the timer is unsigned and would wrap. Both timers
        // run every tick, also off the team's turn.
        if (team.callTimer <= dt) {
            team.callTimer = 0;
            team.callPlayer = nullptr;
        } else {
            team.callTimer -= dt;
        }
    }
    team.commandTimer = team.commandTimer > dt ? team.commandTimer - dt : 0;

    if (matchstate.teamTurn == t) {
        int32_t own = owngoalz(team), other = -own;
        PlayerRecord* deepest = nullptr;
        PlayerRecord* front = nullptr;
        uint32_t bestDeep = NONE, bestFront = NONE;
        for (uint32_t i = 0; i < team_onpitch(team); i++) {
            PlayerRecord* p = team.players[i];
            if (!active(p) || p->roleSlot == 0)
                continue;
            // The smallest distance to the own goal line gives the deepest player and to the other
            // line the front one; a single player can be both.
            uint32_t dd = (uint32_t)fx_abs(p->steer.z - own), df = (uint32_t)fx_abs(p->steer.z - other);
            if (dd < bestDeep) {
                bestDeep = dd;
                deepest = p;
            }
            if (df < bestFront) {
                bestFront = df;
                front = p;
            }
        }
        team.deepestPlayer = deepest;
        team.frontPlayer = front;

        // A ball that is, or will bounce, higher than 142 is judged by highCrossPoint, but only in
        // the first half of the ticks up to highCrossTick: with 40, through tick 19. After that
        // landingPoint counts.
        int32_t high = b.bounceHeight > b.position.y ? b.bounceHeight : b.position.y;
        const PitchPoint* point = high > 142 && b.highCrossTick >= 1 && b.ticksSinceLaunch < b.highCrossTick / 2
                                      ? &b.highCrossPoint
                                      : &b.landingPoint;
        team.nearestToBall = team_nearesttopoint(point, &team, 0, nullptr);
        team.nearestUpright = team_nearestupright(point, &team, TEAMQ_NOSLOT);
        // With every active player in a contact state the plain search takes over, so that one of
        // them is still named.
        if (!team.nearestUpright)
            team.nearestUpright = team_nearesttopoint(point, &team, TEAMQ_NOSLOT, nullptr);
        PlayerRecord* chase = team_nearestupright(point, &team, 0);
        if (!chase)
            chase = team.nearestUpright;
        // The chaser changes only for a candidate well away from him.
        if (!team.chaser)
            team.chaser = chase;
        else if (chase && chase != team.chaser && plr_distance(chase, team.chaser) > CHASER_KEEP)
            team.chaser = chase;
        PlayerRecord* challenge = team_nearestgoalside(&team, 0);
        if (!challenge)
            challenge = team.nearestToBall;
        // Unlike the chaser, the challenger changes at once for a new candidate; a null candidate
        // leaves the old one in place.
        if (!team.challenger || (challenge && challenge != team.challenger))
            team.challenger = challenge;
        // The challenger stands in while the opponents hold the ball, the chaser while it is
        // loose.
        if (b.owner && b.owner->team == &team)
            team.ballPlayer = b.owner;
        else if (b.owner)
            team.ballPlayer = team.challenger;
        else
            team.ballPlayer = team.chaser;

        int a = teamai_isattacking(&team) ? 1 : 0;
        bool flag = team.flags & TEAMF_ATTACKING;
        // A change between attack and defence drops the old marking; outside open play it is
        // dropped on every turn.
        if (a != (int)flag || matchstate.phase != PHASE_OPENPLAY) {
            teamai_clearmarking(&team);
            team.flags = a ? team.flags | TEAMF_ATTACKING : team.flags & ~TEAMF_ATTACKING;
        }
        if (team.flags & TEAMF_ATTACKING)
            teamai_supportspots(&team);
        else if (matchstate.phase == PHASE_OPENPLAY)
            teamai_assignmarking(&team);
        teamai_swappositions(&team);
        teamai_countahead(&team);
        teamai_linepositions(&team);
        if (matchstate.phase == PHASE_OPENPLAY && team.humanCount)
            team_humanassist(t);
    }
    if (team.tacticMode != 0)
        teamai_runtactic(&team);

    pst_thinkstep(&team, dt);
}

void team_humanassist(int t)
{
    TeamRecord& team = teamrec(t);
    MatchBall& b = matchball;
    PlayerRecord* nearest = nullptr;
    int32_t best = 0;
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team.players[i];
        if (p == b.owner)
            continue;
        int32_t d = exactdist(b.position.x - p->steer.x, b.position.z - p->steer.z);
        // A later player has to be more than 16 nearer to take over: against a best of 100, 84 is
        // not enough and 83 is.
        if (!nearest || d < best - 16) {
            nearest = p;
            best = d;
        }
    }
    // Approaching: nearer now than to where the ball was a tick ago, both
    // exact distances.
    bool approaching = false;
    if (nearest) {
        // Velocity is 16.16 per tick, so this gives the ball's previous place. With the player at
        // x 0, the ball at 50 and a velocity of 5, it was at 45; 50 is not below 45, so it is
        // moving away. A resting ball is not approaching either.
        int32_t px = b.position.x - (b.velocity.x >> 16) - nearest->steer.x;
        int32_t pz = b.position.z - (b.velocity.z >> 16) - nearest->steer.z;
        approaching = best < exactdist(px, pz);
    }
    if (b.owner && b.owner->team == &team) {
        if (!b.owner->controller) {
            ctl_switchto(b.owner, team.switchCount);
            team.switchCount++;
        }
        return;
    }
    PlayerRecord* n = nearest;
    if (b.owner) {
        if (!n || n->controller)
            return;
    } else {
        // Kept apart from n because the pick-up below also serves a controlled player; only the
        // change of control after it needs an uncontrolled one.
        PlayerRecord* f = n && !n->controller ? n : nullptr;
        static const uint32_t Busy[] = {769, 770, 771, 772, 775, 778, 782};
        bool busy = false;
        if (n)
            for (uint32_t s : Busy)
                busy |= n->state == s;
        if (n && n->steer.ballDist < 32 && !busy && !approaching) {
            bool slow = fx_abs(b.velocity.x) < (15 << 16) && fx_abs(b.velocity.z) < (15 << 16) && b.velocity.y == 0;
            // The last kicker and the previous owner may take back only a slow ball, under 15
            // units a tick along x and z with no vertical speed. Otherwise a player who has just
            // passed would collect his own ball at once.
            if (((n != b.lastKicker && n != b.prevOwner) || slow) && team.support &&
                team.support->state != PST_KICKOFFSECOND) {
                // Taking the ball may clear the support already: keep him.
                PlayerRecord* support = team.support;
                ball_setowner(n, 0);
                pst_set(n, 776, 1, 0, 0, 0);
                if (support != n)
                    pst_set(support, PST_THINK, 0, 0, 0, 0);
                team.support = nullptr;
                return;
            }
        }
        n = f;
    }
    if (!n)
        return;
    ctl_takefromfarthest(n, nullptr);
    // The call above may leave n without a controller, hence the test. The lock is an absolute
    // tick, 120 from now, not a countdown.
    if (n->controller && matchstate.phase == PHASE_OPENPLAY)
        n->controller->switchLock = matchclock.totalTicks + 120;
}

void team_updateplayers(int t)
{
    TeamRecord& team = teamrec(t);
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team.players[i];
        if (p->slot == 0)
            plan_tickkeeper(p);
        else
            pst_tickplayer(p);
    }
}

void team_think(int t)
{
    TeamRecord& team = teamrec(t);
    if (matchstate.teamTurn != t || !(team.flags & TEAMF_ATTACKING))
        return;
    PlayerRecord* owner = matchball.owner;
    // Distances are measured from our ball owner, or from the support player when we do not hold
    // the ball; with neither, the old space points stay.
    PlayerRecord* ref = owner && owner->team == &team ? owner : team.support;
    if (!ref)
        return;
    team.thinkParity ^= 1;
    int32_t eighth = pitchgeom.length / 8;
    // Lies an eighth of the pitch on our side of the middle: with a length of 8000, z -1000 for
    // end 0 and 1000 for end 1.
    int32_t line = team.end == 0 ? -eighth : eighth;
    auto beyond = [&](int32_t z) { return team.end == 0 ? z >= line : z <= line; };
    int32_t goal = -owngoalz(team);
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team.players[i];
        // A player is left where he stands only in open play with both him and the ball behind the
        // line.
        if (!(beyond(p->steer.z) || matchstate.phase != PHASE_OPENPLAY || beyond(matchball.position.z))) {
            p->spacePoint = *loco_pos(&p->steer);
            continue;
        }
        // Three eighths of the distance, capped: 1600 gives 600, and from 2560 on it stays 960.
        int32_t r = plr_distance(ref, p) * 3 / 8;
        if (r > 960)
            r = 960;
        PlayerRecord* left = nullptr;
        PlayerRecord* right = nullptr;
        // Opponents are looked up only for odd list positions and on every second run; the rest
        // pass null for both sides.
        if (team.thinkParity == 1 && (i & 1)) {
            int32_t z0 = p->steer.z < goal ? p->steer.z : goal, z1 = p->steer.z < goal ? goal : p->steer.z;
            // The two boxes meet at the player's x and their bounds are strict, so an opponent
            // level with him on x is in neither.
            left = team_opponentinbox(p, -pitchgeom.halfWidth, p->steer.x, z0, z1, r, 0);
            right = team_opponentinbox(p, p->steer.x, pitchgeom.halfWidth, z0, z1, r, 0);
        }
        p->spacePoint = pst_findspace(p, left, right, r / 2);
    }
}

void team_periodic(int t)
{
    TeamRecord& team = teamrec(t);
    if (!humanrules(t))
        return;
    const TeamView* v = matchteamsetup[t].view;
    int32_t d = matchlog.score[t] - matchlog.score[1 - t];
    uint32_t L1 = team.aiLevel[1];
    const MatchClock& c = matchclock;
    uint32_t left = (uint32_t)(c.periodLength - c.periodSeconds);
    // A higher aiLevel[1] brings the late rules in nearer to the end of the period.
    uint32_t limit = L1 == 0 ? 10800 : L1 == 1 ? 7200 : 5400;
    bool late = c.periodKind == PERIOD_SECOND && left < limit;
    int32_t lz = matchball.landingPoint.z;
    // A holds when the ball's landing point is in the opponents' half, B when it is past the line
    // an eighth of the length on our side of the middle.
    bool A = team.end == 0 ? lz >= 0 : lz < 0;
    int32_t eighth = pitchgeom.length / 8;
    bool B = team.end == 0 ? lz > -eighth : lz < eighth;
    bool K = (team.flags & TEAMF_BREAK) || team.breakPlayer;
    bool O = matchball.owner && matchball.owner->team != &team;
    // These values stand wherever no rule below replaces them, for instance when trailing before
    // the second period with the ball landing in the opponents' half.
    uint32_t s = v ? v->codeD : 2, m = v ? v->codeZ : 0;
    auto lateRule = [&] {
        m = 2;
        s = L1 == 0 ? 1 : 0;
    };
    if (d < 0) {
        if (late)
            lateRule();
        else if (!A) {
            if (L1 != 0)
                s = 1;
        } else if (c.periodKind == PERIOD_SECOND) {
            lateRule();
        }
    } else if (specialside(v)) {
        if (d > 0) {
            m = 1;
            s = L1 == 0 ? 3 : 4;
        } else if (O) {
            if (!B)
                s = 3;
        } else if (B || K) {
            s = 1;
            if (late)
                lateRule();
        }
    } else if (d == 0) {
        if (O) {
            if (!B)
                s = 3;
        } else if (B || K) {
            s = 1;
        }
        // Comes last so that late play overrides the style possession has just chosen.
        if (late)
            lateRule();
    } else {
        s = L1 == 0 ? 2 : 3;
        if (late) {
            s = 3;
            m = 2;
        } else if (c.periodKind != PERIOD_SECOND && A) {
            s = 1;
            m = 2;
        }
    }
    team.attackMode = m > 2 ? 0 : m;
    if (s != team.style) {
        team.style = s > 4 ? 2 : s;
        team_buildlinks(&team);
    }
}

void team_cpumanager()
{
    MatchClock& c = matchclock;
    // Waits 20 seconds into a period and 20 between runs. A stored time ahead of the clock does
    // not block: with managerWord 2700 and periodSeconds 25 the run goes ahead.
    if (c.periodSeconds < 20 || (c.managerWord <= c.periodSeconds && c.periodSeconds - c.managerWord < 20))
        return;
    c.managerWord = c.periodSeconds;
    // Values 2 and 3 pick nobody, so a team's turn comes in about one run out of four.
    int t = rnd_match() & 3;
    if (t >= 2)
        return;
    TeamRecord& team = teamrec(t);
    const SquadRecord& sq = squads[t];
    if ((team.humanCount && !matchteamsetup[t].allComputer) || sq.pending)
        return;
    int32_t left = squad_subsleft(t);
    // Taking injuredCount off the allowance keeps it out of the used changes: with 3 allowed, 1
    // injured and 1 left, allowed is 2 and used is 1.
    int32_t allowed = matchsettings.subsallowed - (int32_t)team.injuredCount;
    int32_t used = allowed - left;
    bool tactical = sq.tacticalDone;

    int mode = 0;
    // 0.9 of the period gone, in integers.
    bool lateFirst = c.periodIndex == 1 && 10 * (int64_t)c.periodSeconds > 9 * (int64_t)c.periodLength;
    if (!tactical && (lateFirst || c.periodIndex == 2 || c.periodIndex == 3)) {
        int32_t d = matchlog.score[t] - matchlog.score[1 - t];
        // One or two goals behind gives mode 1, one or two ahead mode 2; level scores and wider
        // margins give 0.
        mode = d == -1 || d == -2 ? 1 : d == 1 || d == 2 ? 2 : 0;
    }
    bool tired = false, booked = false, ok = false;
    switch (c.periodIndex) {
    case 0:
        booked = true;
        ok = used == 0;
        break;
    case 1:
        tired = booked = true;
        // A tactical change already made raises the limit by one, so it does not use up the
        // ordinary change.
        ok = used == 0 || (used == 1 && tactical);
        break;
    case 2:
    case 3:
        tired = true;
        ok = used < 2 || (used == 2 && tactical);
        break;
    default:
        break;
    }
    if (ok && team.playerCount > 0) {
        int64_t sum = 0;
        for (uint32_t i = 0; i < team_onpitch(team); i++)
            sum += ratingtotal(team.players[i]);
        int64_t average = sum / (int64_t)team.playerCount;
        uint32_t r = (uint32_t)rnd_match();
        // Room for three entries each: a player can be listed for the mode, for tiredness and for
        // a booking, and each entry raises his chance in the draw.
        PlayerRecord* list[TEAM_PLAYERS * 3];
        int n = 0;
        for (uint32_t i = 0; i < team_onpitch(team); i++) {
            PlayerRecord* p = team.players[i];
            if (p->slot == 0 || !p->ratings || ratingtotal(p) >= average || (p->ratings->status & RATE_SENTOFF))
                continue;
            // In a tactical mode a player outside these positions is dropped altogether, without
            // the tired and booked tests.
            if (mode == 1 && (p->line == 2 || p->roleSlot == 1))
                list[n++] = p;
            else if (mode == 2 && p->line == 4)
                list[n++] = p;
            else if (mode != 0)
                continue;
            // r is drawn once, so the limit, 3 or 4, is the same for all players in a run.
            if (tired && p->ratings->sprintCapacity <= 4 - (r & 1))
                list[n++] = p;
            const PlayerRatings* rb = stat_ratings(t, p->ratings->squadIndex);
            if (booked && rb && (rb->status & RATE_BOOKED))
                list[n++] = p;
        }
        // Nobody to draw from: on to the injured.
        if (n > 0) {
            // The casts keep a negative random number from giving a negative index. The run ends
            // after this even when substitute finds nobody to bring on.
            PlayerRecord* p = list[(uint32_t)rnd_match() % (uint32_t)n];
            substitute(t, p, mode);
            return;
        }
    }
    if (team.injuredPending && squad_subsleft(t)) {
        for (uint32_t i = 0; i < team_onpitch(team); i++) {
            PlayerRecord* p = team.players[i];
            if (p->ratings && (p->ratings->status & RATE_LIMPING)) {
                // One limping player per run, the first in list order, and mode 0 so that the
                // tactical change stays available.
                substitute(t, p, 0);
                return;
            }
        }
    }
}
