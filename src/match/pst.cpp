// The player action state machine: the state tables, the two operations
// that change a player's state, the per-tick update of an outfield player
// with its movement step, the off-ball choice and the motion callback.
#include "match/pst.h"

#include "cmn/fixdiv.h"
#include "match/ball.h"
#include "match/bact.h"
#include "match/ctl.h"
#include "match/form.h"
#include "match/keeper.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/mochan.h"
#include "match/move.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/plr.h"
#include "match/pstchase.h"
#include "match/pstclose.h"
#include "match/pstdribble.h"
#include "match/pstreceive.h"
#include "match/pstscene.h"
#include "match/pstrestart.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamai.h"
#include "match/teamof.h"
#include "match/teamq.h"

// Holds zeros until pst_initreciprocals has run, so that call must come before the first use of
// the table.
Fixed pstreciprocals[PST_RECIPROCALS];

namespace {

// State 774 does nothing.
void emptystate(PlayerRecord* player) { (void)player; }

// A handler's place in its array is the low seven bits of the state id and the group number the
// bits above, so inserting an entry shifts the ids after it. PST_THINK, 4, is group 0, index 4:
// pst_think.
const PlayerStateFn Group0[] = {pst_humancontrol, pst_resume, pst_defendzone, pst_attackzone, pst_think, pst_wait};
// One byte per handler, in the same order. pst_set tests bit 0 alone, so state 5 with its 0 is
// left alone by the think step until something else changes it.
const uint8_t Flags0[] = {3, 3, 3, 3, 3, 0};

// Ids 128..134. The rest of the contact range, 135..255, has no entry, so pst_handler gives null
// and pst_stateflags gives 0 for it.
const PlayerStateFn Group1[] = {pst_state128, pst_state129, pst_state130, pst_state131,
                                pst_state132, pst_state133, pst_state134};
// Without bit 0 the think step cannot pull a player out of one of these states.
const uint8_t Flags1[] = {0, 0, 0, 0, 0, 0, 0};

const PlayerStateFn Group2[] = {move_tick};
const uint8_t Flags2[] = {0};

// Ids 384..399. Handlers are shared where states differ by id alone: 387 and 395 both run
// pst_cornertaker, and 394, 398 and 399 all run pst_scenewait.
const PlayerStateFn Group3[] = {pst_kickofftaker,  pst_kickoffpartner, pst_throwintaker, pst_cornertaker,
                                pst_freekicktaker, pst_penaltytaker,   pst_walkoff,      pst_subinplace,
                                pst_goalkicktaker, pst_shootouttaker,  pst_scenewait,    pst_cornertaker,
                                pst_wallplayer,    pst_scenewalk,      pst_scenewait,    pst_scenewait};
// The 2s do not contain bit 0, so none of the restart sequences can be replaced by the think step.
const uint8_t Flags3[] = {0, 0, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// 512..559: the keeper's own states, then three high-ball moves and the 36
// save moves of the keeper move table.
#define X3(f) f, f, f
// Repeats a handler so that each id has its own slot: nine single states give 512..520, the three
// high-ball moves 521..523 and the 36 saves 524..559.
#define X12(f) X3(f), X3(f), X3(f), X3(f)
const PlayerStateFn Group4[] = {keeper_decide,      keeper_hold,       keeper_guardline, keeper_penalty,
                                keeper_gather,      keeper_comeout,    keeper_smother,    keeper_block,
                                keeper_pickup,      X3(keeper_highball),
                                X12(keeper_dive), X12(keeper_dive), X12(keeper_dive)};
#undef X12
#undef X3
// The entries not written out are zero. Bit 0 is set for 512 and 518, so a keeper in any other
// state of this group is passed over by the think step.
const uint8_t Flags4[48] = {3, 0, 0, 0, 0, 0, 1};

const PlayerStateFn Group5[] = {pst_closedown, pst_mark};
const uint8_t Flags5[] = {3, 3};

// Ids 768..782, which the code below uses as bare numbers: 771 is pst_headball, 775
// pst_firsttouch, 776 pst_dribble, 777 pst_chase, 779 pst_support and 781 pst_controlturn.
const PlayerStateFn Group6[] = {pst_kickball,  pst_volley,  pst_meetpass, pst_headball,    pst_controlhigh,
                                pst_knockaside, emptystate,  pst_firsttouch, pst_dribble, pst_chase,
                                pst_intercept, pst_support, pst_knockon,  pst_controlturn, pst_chaseonce};
// Bit 0 is set for 776, 777 and 779; a kick, header or first touch runs on without the off-ball
// choice replacing it.
const uint8_t Flags6[] = {2, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0, 3, 0, 0, 0};

const PlayerStateFn Group7[] = {pst_stepup, pst_farsiderun, pst_overlap, pst_doubleteam};
const uint8_t Flags7[] = {0, 0, 0, 0};

// known() checks an index against the handler count alone, so a shorter flag table would be read
// past its end. These checks stop the build when one of the longer tables gets a handler without a
// flag.
static_assert(sizeof Group4 / sizeof Group4[0] == sizeof Flags4);
static_assert(sizeof Group3 / sizeof Group3[0] == sizeof Flags3);
static_assert(sizeof Group6 / sizeof Group6[0] == sizeof Flags6);

// Taking the array by reference keeps its length in the type; a plain pointer does not compile
// here.
template <size_t N>
constexpr uint32_t countof(const PlayerStateFn (&)[N])
{
    return N;
}

// The order of the three tables below is the group number itself, so they must stay in step with
// each other and with PST_GROUPS.
const PlayerStateFn* const Handlers[PST_GROUPS] = {Group0, Group1, Group2, Group3, Group4, Group5, Group6, Group7};
const uint8_t* const FlagTables[PST_GROUPS] = {Flags0, Flags1, Flags2, Flags3, Flags4, Flags5, Flags6, Flags7};
const uint32_t GroupSizes[PST_GROUPS] = {countof(Group0), countof(Group1), countof(Group2), countof(Group3),
                                         countof(Group4), countof(Group5), countof(Group6), countof(Group7)};

// The group test comes first because it guards the read of GroupSizes. For example 782 is group 6,
// index 14 of 15, and known; 783 has index 15 and is not.
bool known(uint32_t id) { return (id >> 7) < PST_GROUPS && (id & 127) < GroupSizes[id >> 7]; }



void setoptions(SteeringBlock* s, uint32_t bits)
{
    // Bits are added, never removed; pst_tickplayer clears the word once a tick. The motion gets
    // the upper half, so 0x4000001 reaches it as 0x0400 and bit 0 stays with the steering.
    s->options |= bits;
    if (s->motion)
        s->motion->locoFlags = s->options >> 16;
}

// Step 5 of the movement step: where the player looks.
void updatelook(PlayerRecord* p, SteeringBlock* s, bool sprint)
{
    MatchBall& b = matchball;
    if (s->events & LOCOE_TURNLIMITED)
        setoptions(s, 0x1);
    if (sprint && s->ballDist >= 385)
        setoptions(s, 0x4000001);
    if (b.owner != p) {
        // Without the ball he looks at the restart spot while play is stopped and at the camera
        // target in open play. With no such point, or standing exactly on it, he keeps his facing,
        // since no direction can be computed.
        const PitchPoint* at = matchstate.phase != PHASE_OPENPLAY ? &b.restartSpot : matchstate.cameraTarget;
        Angle look = s->facing;
        if (at && (at->x != s->x || at->z != s->z))
            look = fx_atan2(at->x - s->x, at->z - s->z);
        s->wantFacing = look;
        if (s->motion)
            s->motion->lookWant = (uint16_t)look;
        return;
    }
    TeamRecord* opp = team_recordof(p)->opponent;
    PlayerRecord* near = opp ? opp->ballPlayer : nullptr;
    PlayerRecord* keeper = opp ? team_goalkeeper(opp) : nullptr;
    PlayerRecord* target = nullptr;
    bool leaveFacing = false;
    if (matchstate.aimTarget) {
        target = matchstate.aimTarget;
        // A near opponent overrides the aim target: always under 144, and from 144 to 335 when he
        // is less than 171 angle units off the running direction. Under 96 the head turns to him
        // but the wanted body facing is left as it was.
        if (near) {
            int32_t d = plr_distance(p, near);
            Angle toNear = fx_atan2(near->steer.x - s->x, near->steer.z - s->z);
            if (d < 144) {
                target = near;
                leaveFacing = d < 96;
            } else if (d < 336 && fx_abs(fx_anglewrap(toNear - s->moveDir)) < 171) {
                target = near;
            }
        }
    } else {
        // The sign mirrors the pitch, so one comparison serves both ends: end 0 is deep at z above
        // boxLine, the other end at z below -boxLine.
        int32_t ownSign = team_recordof(p)->end == 0 ? 1 : -1;
        bool deep = s->z * ownSign > pitchgeom.boxLine;
        target = deep || !near || plr_distance(p, near) > 288 ? keeper : near;
    }
    Angle look = s->facing;
    if (target && (target->steer.x != s->x || target->steer.z != s->z))
        look = fx_atan2(target->steer.x - s->x, target->steer.z - s->z);
    if (s->motion)
        s->motion->lookWant = (uint16_t)look;
    // The body turns to the ball when he is almost still or looks at anyone but the keeper; it
    // follows the look when he moves with the keeper as target.
    if (!leaveFacing)
        s->wantFacing = s->speed < LOCO_STILL || target != keeper ? s->ballAngle : look;
    // Once on, the option survives each tick with a chance of 15 in 16; once off, it starts with 1
    // in 4, and not before the ball has been owned for more than 120 ticks. The different odds
    // keep it from flickering.
    if (s->events & 0x4000000u) {
        const int32_t keepOn = rnd_match() & 15;
        if (keepOn != 0)
            setoptions(s, 0x4000000);
    } else if (matchstate.ownerTicks > 120) {
        const int32_t start = rnd_match() & 3;
        if (start == 0)
            setoptions(s, 0x4000000);
    }
}

}  // namespace

PlayerStateFn pst_handler(uint32_t id) { return known(id) ? Handlers[id >> 7][id & 127] : nullptr; }

uint8_t pst_stateflags(uint32_t id) { return known(id) ? FlagTables[id >> 7][id & 127] : 0; }

void pst_set(PlayerRecord* player, uint32_t id, int runNow, int force, uint32_t argA, uint32_t argB)
{
    // A locked player can still be sent off the pitch, and nothing else gets through.
    if ((player->flags & PLF_LOCKED) && id != PST_WALKOFF)
        return;
    // Mapped before the comparison below, so asking an idle keeper to think does not restart his
    // state.
    if (player->slot == 0 && id == PST_THINK)
        id = PST_KEEPERIDLE;
    // An unforced request for the current state changes nothing: clock, arguments and flags stay
    // as they are, and runNow is ignored.
    if (id == player->state && !force)
        return;
    // Leaving the run with the ball ends the carrier's decision; leaving
    // the turn drops the intent it followed.
    if (player->state == 776)
        pst_resetdecision();
    else if (player->state == 781)
        player->intent = -1;
    // A player cannot chase a ball he owns, so ownership is given up before the chase starts.
    if (id == 777 && matchball.owner == player)
        ball_clearowner(player);
    if (id == 775) {
        const TeamRecord* team = player->team;
        if (team && team->humanCount && !team->restartTaker)
            ctl_takefromfarthest(player, nullptr);
    }
    if ((player->flags & PLF_ONGROUND) && matchstate.phase != PHASE_OPENPLAY && matchstate.phase != PHASE_FOUL) {
        // The injury's lying loops (37, 451) never end by themselves: a
        // player taken out of the injury by the stoppage gets up too, or he
        // would lie on into open play unable to move.
        const int lying = player->motion.seq ? player->motion.seq->id : -1;
        if (lying == 38 || lying == 37 || lying == 451)
            seq_play(&player->motion, 39, nullptr, player->steer.facing);
        player->flags &= ~PLF_ONGROUND;
    }
    // Must be saved before the new id is written below.
    player->prevState = player->state;
    player->stateArgA = argA;
    player->state = id;
    player->stateWord0 = player->stateWord1 = 0;
    player->stateArgB = argB;
    player->stateTicks = 0;
    player->flags &= ~PLF_STATE100;
    player->stateHandler = pst_handler(id);
    // The permission is derived anew from each state's flag byte, so it never carries over from
    // the state before.
    player->flags &= ~(PLF_INTERRUPTIBLE | 0x400u);
    if (pst_stateflags(id) & PST_CANINTERRUPT)
        player->flags |= PLF_INTERRUPTIBLE;
    // These two bits are what pst_tickplayer passes on as updateLook and updateSpeed, so each new
    // state starts with both steps running.
    player->flags |= PLF_STATE10 | PLF_STATE20;
    player->steer.runSpeed = player->steer.baseSpeed;
    player->playWordC = 0;
    player->playFlags &= 0x1FFFFFFFu;
    // Comes last so that the handler sees the finished state, with its clock at zero and its
    // arguments set, and may itself change state again.
    if (runNow && player->stateHandler)
        player->stateHandler(player);
}

void pst_reset(PlayerRecord* player)
{
    player->flags &= ~(PLF_TEAMWIDE | PLF_STATE100 | PLF_IDLE8000);
    // pst_set zeroes this word when the state really changes, so the all-ones value remains when
    // the player was already idle.
    player->stateWord1 = 0xFFFFFFFFu;
    player->steer.runSpeed = player->steer.baseSpeed;
    if (matchball.owner == player)
        ball_clearowner(player);
    // The keeper's PST_THINK becomes PST_KEEPERIDLE inside pst_set.
    pst_set(player, player->slot == 0 ? PST_THINK : PST_IDLE, 0, 0, 0, 0);
}

void pst_placeplayer(PlayerRecord* player, const PitchPoint* point, int role)
{
    // Works on a copy, so the caller's point is not altered. Without a point, the current position
    // is the starting value handed to the role calculation.
    PitchPoint spot = point ? *point : *loco_pos(&player->steer);
    if (!point) {
        RoleFunc f = form_calcrolepos(role, player, &spot, -1, 64, 1);
        // When the calculation returns no function, the player keeps the role he had.
        if (f)
            player->roleFunc = f;
    }
    player->flags &= ~(0x1u | 0x2u | 0x4u | 0x8u | 0x80u | 0x2000u | 0x4000u | 0x40000u | 0x200000u | 0x400000u);
    player->flags |= 0x10u | 0x20u | 0x80000u;
    // Cleared by hand because the unforced pst_set below returns early for a player already in
    // state 0.
    player->stateTicks = 0;
    player->thinkDelay = 0;
    player->intent = -1;
    player->intentArg = 0;
    player->intentValue = 0;
    player->decisionA = nullptr;
    player->decisionTicks = 0;
    player->decisionB = 0x80000000u;
    player->depth = 0;
    player->markTimer = 0;
    player->dispossessedUntil = 0;
    player->lastTurnDir = 5689;
    player->lastTurnKind = 0;
    player->playWordA = player->playWordB = 0;
    loco_place(&player->steer, &spot, &matchball.position);
    pst_set(player, PST_IDLE, 0, 0, 0, 0);
    seq_resetplayer(&player->motion, 0);
    bact_init(&player->action, player);
}

void pst_initreciprocals()
{
    pstreciprocals[0] = 0;
    // Starts at 1 because zero has no reciprocal. Entry 4, for example, is 65536 / 4 = 16384.
    for (int i = 1; i < PST_RECIPROCALS; i++)
        pstreciprocals[i] = fixdiv(1 << 16, i << 16);
}

void pst_resetdecision()
{
    onballdecision.dribbleCount = 0;
    // The low two bits of one draw give 0..3 with no further scaling. pst_set gets here whenever a
    // player leaves state 776.
    const int32_t style = rnd_match() & 3;
    onballdecision.style = style;
}

void pst_motionevent()
{
    PlayerRecord* p = matchstate.tickPlayer;
    if (!p)
        return;
    MatchBall& b = matchball;
    // Done before the pending check, so the dribble ends even when the motion carries no kick.
    if (b.dribbler == p)
        b.dribbler = nullptr;
    BallAction& a = p->action;
    if (!(a.flags & BACT_PENDING))
        return;
    // Launch kinds from 15 up are dropped at the mark without ever touching the ball.
    if (a.launchKind >= 15) {
        bact_cancel(&a);
        return;
    }
    TeamRecord* team = team_recordof(p);
    if (bact_contact(&a)) {
        if (team->callPlayer == p)
            team->callPlayer = nullptr;
        pst_markoffside(p, &a.target);
        // The supporting team-mate becomes the helper, whom pst_chooseoffball then sends after the
        // loose ball in state 777.
        matchstate.restartHelper = team->support;
        TeamRecord* opp = team->opponent;
        if (matchstate.phase == PHASE_OPENPLAY && opp && opp->aiLevel[0] != 2)
            team_clearengaged(opp, 1, team->support);
    } else if (matchstate.restartHelper == p) {
        // The contact failed, so a kicker who held the helper role gives it up; another player's
        // role is left alone.
        matchstate.restartHelper = nullptr;
    }
}

// The referee passes a null player, which skips the steps for avoidance, speed and look and leaves
// the bare loco_update.
void pst_locomote(PlayerRecord* player, SteeringBlock* steer, int updateLook, int updateSpeed, const PitchPoint* aim)
{
    // Step 1: steering round the other players, for this tick only.
    PitchPoint saved{};
    bool restore = false;
    bool stopMode = false;
    int chosen = 0;
    if (matchstate.phase != PHASE_KICKOFF && aim && player) {
        PitchPoint to{};
        PlayerRecord* avoided = nullptr;
        if (plan_avoidplayers(&to, &avoided)) {
            // The target is copied by value, and the stop mode noted, before the calls below
            // replace them; step 7 needs both to put the player back on his way. If he had no
            // target, nothing is put back.
            saved = steer->target ? *steer->target : *loco_pos(steer);
            stopMode = (steer->steerFlags & STEER_STOPMODE) != 0;
            restore = steer->target != nullptr;
            if (avoided)
                plan_steerto(player, &to);
            else
                loco_stopat(steer, &to);
            chosen = 1;
        }
    }
    if (player) {
        // Step 2: the sprint.
        TeamRecord* team = team_recordof(player);
        MatchBall& b = matchball;
        bool sprint = plr_updatesprint(player, (int)team->aiLevel[1]) != 0;
        // A carrier who already runs above his base speed with the ball 97 or more away sprints to
        // catch up even if plr_updatesprint refused. His sprintLeft is set back to 15 each time
        // this applies.
        if (!sprint && b.owner == player && steer->speed > steer->baseSpeed && steer->ballDist >= 97 &&
            player->ratings) {
            player->ratings->sprintLeft = 15;
            sprint = true;
        }
        if (sprint)
            setoptions(steer, 0x100000);
        // Step 3: the run speed.
        if (updateSpeed) {
            if (sprint)
                steer->runSpeed = steer->sprintSpeed;
            else if (player->flags & 0x40000u)
                steer->runSpeed = plr_speedcapped(player);
            else if ((matchstate.flags & MSF_DEADBALL) && (matchstate.flags & MSF_PLAYERUPDATE))
                steer->runSpeed = 15 << 16;
            else if (player->controller)
                pst_humanspeed(player);
        }
        // Step 4: lean back under a high ball.
        if (b.position.y > 114) {
            setoptions(steer, 0x2000000);
            // The lean grows with the ball's height and shrinks with its distance. At ballDist 512
            // and height 214 it is 2 - 214 + 114 = -98, stored in the unsigned field as 65438.
            if (steer->motion)
                steer->motion->leanWant = (uint16_t)(steer->ballDist / 256 - b.position.y + 114);
        }
        // Steps 5 and 6: the look.
        if (updateLook)
            updatelook(player, steer, sprint);
        else if (steer->motion)
            steer->motion->lookWant = (uint16_t)steer->facing;
    }
    // Step 7: the move, then the target of step 1 again.
    loco_update(steer, matchclock.stepTicks);
    // The detour lasted for this one move. The saved point goes back in the mode it had, stopping
    // or running, so the state's own target is intact for its handler.
    if (restore) {
        if (stopMode)
            loco_stopat(steer, &saved);
        else if (player)
            plan_steerto(player, &saved);
        else
            loco_headto(steer, &saved);
    }
    // Tells later code whether this tick's move was a detour: 1 if so, 0 if not.
    if (player)
        player->moveResult = (uint32_t)chosen;
}

void pst_tickplayer(PlayerRecord* player)
{
    MatchState& m = matchstate;
    MatchBall& b = matchball;
    SteeringBlock& s = player->steer;
    // Must be set before the move and the handler, because pst_motionevent takes its player from
    // here.
    m.tickPlayer = player;
    plan_relaxsteer(player);
    player->flags &= ~0x400000u;
    // A null aim turns off the steering round other players for the two kinds of move tested here.
    const PitchPoint* aim = !move_iskind1(player) && !move_iskind2(player) ? loco_pos(&s) : nullptr;
    pst_locomote(player, &s, player->flags & PLF_STATE10, player->flags & PLF_STATE20, aim);
    // Cleared between the move and the handler: the move has used up the old options, and what the
    // handler and the lines below set now serves the next tick's move.
    s.options = 0;
    player->motion.locoFlags = 0;
    if (player->stateHandler)
        player->stateHandler(player);
    bool open = m.phase == PHASE_OPENPLAY;
    if (!open)
        pst_keepdistance(player);
    uint32_t bits = 0;
    if (b.owner == player && (b.flags & BALL_CONTROLLED))
        bits |= 0x4010008u;
    // In open play a player whose event bit is already set keeps the option out to 1920, while it
    // starts below 1440. At 1600 it therefore stays on but does not come on, which avoids
    // switching at the edge.
    if ((open && (s.events & 0x1000000u) && s.ballDist < 1920) || s.ballDist < 1440)
        bits |= 0x1000000u;
    if (!open && (s.options & 0x1))
        bits |= 0x4000000u;
    if (player->ratings && (player->ratings->status & RATE_LIMPING))
        bits |= 0x80000u;
    // A player held still gets none of these bits, though options from his handler remain.
    if (!player->heldStill)
        setoptions(&s, bits);
    // The ball follows the motion's root while the motion has it at the feet. The 16.16 values
    // become whole units, and a root at or below the ground gives height 0.
    if (player->motion.seqFlags & SEQF_BALLATFEET && player->motion.channel) {
        Fixed root[3];
        MO_rootposition(player->motion.channel, root, 1 << 16);
        PitchPoint at{root[0] >> 16, root[1] > 0 ? root[1] >> 16 : 0, root[2] >> 16};
        ball_carryto(&at);
    }
    // The contact test runs in open play alone. A hit makes the ball loose for everyone: both
    // teams' support, the helper role and the ownership are dropped, so the next think steps
    // choose afresh.
    if (open && pst_bodycontact(player, 0)) {
        for (TeamRecord& t : matchteams)
            t.support = nullptr;
        m.restartHelper = nullptr;
        if (b.owner)
            ball_clearowner(b.owner);
    }
}

void pst_chooseoffball(PlayerRecord* player)
{
    MatchState& m = matchstate;
    MatchBall& b = matchball;
    TeamRecord* team = team_recordof(player);
    // Starting from the current state means that a case not covered below leaves the player as he
    // is.
    uint32_t candidate = player->state;
    if (b.owner && b.owner->team == team) {
        if (b.owner == player) {
            team->ballPlayer = player;
            return;
        }
        candidate = team->support == player ? 779 : uint32_t(PST_THINK);
    } else if (b.owner && m.phase == PHASE_OPENPLAY) {
        // Nobody closes down a keeper who has the ball under control.
        if (b.owner->slot == 0 && (b.flags & BALL_CONTROLLED)) {
            candidate = PST_THINK;
        } else if (team->challenger == player) {
            candidate = 640;
        } else if (player->state == 640) {
            PlayerRecord* c = team->challenger;
            // The former challenger stays on until the new one is more than 64 nearer. With the
            // new one at 200, a player at 250 carries on and one at 300 goes back to thinking. The
            // margin stops two players swapping back and forth.
            candidate = c && c->steer.ballDist + 64 < player->steer.ballDist ? uint32_t(PST_THINK) : 640u;
        }
        if (candidate == 640)
            teamai_unmark(player);
        // Leaving the challenge goes through state 1, whose handler runs at once, instead of
        // straight to the new state.
        if (player->state == 640 && candidate != 640) {
            pst_set(player, 1, 1, 0, 0, 0);
            candidate = 1;
        }
    } else if (!b.owner && m.phase == PHASE_OPENPLAY) {
        // A reference, so assigning to h hands over the role in the shared match state. One helper
        // serves both teams.
        PlayerRecord*& h = m.restartHelper;
        bool low = b.position.y < 76;
        // A chaser in the middle of a header is not counted, so he is not called away from it.
        PlayerRecord* chaser = team->chaser && team->chaser->state != 771 ? team->chaser : nullptr;
        if (chaser == player && !h && low) {
            h = player;
            candidate = 777;
        } else if (h && h->team == team) {
            if (h == player) {
                // The helper yields to the team's chaser once the ball is below 76; while it is
                // higher he goes on chasing himself.
                if (chaser && chaser != player && low) {
                    h = chaser;
                    candidate = PST_THINK;
                } else {
                    candidate = 777;
                }
            } else if (h->slot == 0 && h->state == PST_KEEPERIDLE && chaser == player && plan_ballstill()) {
                // The keeper never runs this choice, so a helper role he keeps
                // while standing off a ball that has stopped would never be
                // handed on: the chaser takes it.
                h = player;
                candidate = 777;
            } else {
                candidate = PST_THINK;
            }
        } else {
            // Reached when the helper is an opponent or nobody has taken the role. The chaser goes
            // for the ball all the same, without becoming helper.
            candidate = chaser == player ? 777 : uint32_t(PST_THINK);
        }
    } else if (!b.owner && !player->controller) {
        candidate = PST_THINK;
    }
    // Overrides the choices above, so at a kick-off no one chases or challenges.
    if (m.phase == PHASE_KICKOFF)
        candidate = PST_THINK;
    // The handler is not run here; it first runs in the player's next pst_tickplayer.
    if (candidate != player->state)
        pst_set(player, candidate, 0, 0, 0, 0);
}

void pst_thinkstep(TeamRecord* team, uint32_t dt)
{
    // The cap keeps the loop inside the array whatever the count says.
    uint32_t n = team->playerCount < TEAM_PLAYERS ? team->playerCount : TEAM_PLAYERS;
    for (uint32_t i = 0; i < n; i++) {
        PlayerRecord* p = team->players[i];
        p->stateTicks += dt;
        // The clock is the low half of the word and wraps without carrying into the upper half:
        // 0x0003FFFF plus 1 gives 0x00030000. The next line does the same.
        p->scriptCounters = (p->scriptCounters & 0xFFFF0000u) | ((p->scriptCounters + dt) & 0xFFFF);
        p->decisionTicks = (p->decisionTicks & 0xFFFF0000u) | ((p->decisionTicks + dt) & 0xFFFF);
        // Stops at zero: with dt 2 a delay of 3 becomes 1 and a delay of 2 becomes 0, which lets
        // the player choose in this same step.
        p->thinkDelay = p->thinkDelay > (int32_t)dt ? p->thinkDelay - (int32_t)dt : 0;
        if ((p->flags & PLF_INTERRUPTIBLE) && p->thinkDelay == 0) {
            // The keeper never takes the off-ball choice; he is merely noted as ball player when
            // he owns the ball.
            if (p->slot != 0)
                pst_chooseoffball(p);
            else if (matchball.owner == p)
                team->ballPlayer = p;
        }
    }
}
