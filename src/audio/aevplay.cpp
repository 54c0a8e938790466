/*
 * Turns ball play into spoken lines, crowd reactions and rating points. The last kick sits in
 * aevcomm.kick: AEV_controlcomment consumes it when a player gains control and sorts the event
 * into an interception, a pass or a goalkeeper's line, while AEV_passreceived reads the same
 * record and leaves it in place. While one player keeps the ball, the owner hooks run the dribble
 * comment and then the name call, with the opponent being passed remembered in aevcomm from tick
 * to tick. Candidate lines are gathered between AEV_clearqueue and AEV_sayqueued, so an early
 * return between the two drops them.
 */
#include "audio/aevplay.h"

#include "audio/aevcomm.h"
#include "audio/aevrating.h"
#include "audio/aevspeech.h"
#include "audio/aevtouch.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/rnd.h"
#include "match/team.h"

namespace {

// One and a half in fixed point; an owner slower than this gains no dribbling time.
constexpr Fixed DRIBBLESPEED = FX_ONE + FX_ONE / 2;

// Null gives false. State 185 is not in the set, although its neighbours are.
bool keeperthrow(const PlayerRecord* p)
{
    return p && (p->state == 184 || p->state == 186 || p->state == 187);
}

// Distance towards the goal the player's team attacks.
int64_t along(const PlayerRecord* team, const PitchPoint& at)
{
    // The sign is flipped for a team whose own end is not 0, so a larger result means nearer the
    // attacked goal for both teams. Widening before the negation keeps the lowest 32-bit value
    // from overflowing.
    return AEV_ownend(team) == 0 ? int64_t(at.z) : -int64_t(at.z);
}

bool alongmore(int32_t dx, int32_t dz)
{
    return AEV_abs(dz) > AEV_abs(dx);
}

// A team-mate of the kicker stood in the kick's lane beyond the player who
// cut it out.
bool mateinlane(const PlayerRecord* kicker, const PlayerRecord* winner, const PitchPoint& from)
{
    const TeamRecord* team = kicker->team;
    if (!team)
        return false;
    PitchPoint w = AEV_where(winner);
    PointDelta tow;
    // The direction from the kick's origin to the winner is the lane; each team-mate's direction
    // is compared with it below.
    Angle lane = fx_diffangle(&from, &w, &tow);
    uint32_t n = team->playerCount < TEAM_PLAYERS ? team->playerCount : TEAM_PLAYERS;
    for (uint32_t i = 0; i < n; i++) {
        const PlayerRecord* m = team->players[i];
        if (!m || m == kicker || !AEV_isoutfield(m) || !AEV_inattack(m))
            continue;
        PitchPoint at = AEV_where(m);
        // Depth is the distance from the halfway line: with the winner at 1000, a team-mate at
        // 1095 is skipped and one at 1096 is kept.
        if (AEV_abs(at.z) < AEV_abs(w.z) + 96)
            continue;
        int32_t d = AEV_octdistance(from, at);
        // Keeps distances 97 to 2399 from the kick's origin.
        if (d < 97 || d > 2399)
            continue;
        PointDelta tom;
        // The wrapped subtraction gives the short way round, so two directions on either side of
        // the angle's wrap point still count as close.
        int32_t off = fx_anglewrap(fx_wrapsub(fx_diffangle(&from, &at, &tom), lane));
        if (off >= -114 && off <= 114)
            return true;
    }
    return false;
}

void interception(PlayerRecord* kicker, PlayerRecord* p, const PitchPoint& from)
{
    AEV_clearqueue();
    PitchPoint at = AEV_where(p);
    // A cut-out corner costs the kicker a point only when it was won outside the box, and the
    // winner gets none.
    if (AEV_latesttouch(kicker) == TOUCH_CORNER) {
        if (!AEV_inbox(at)) {
            AEV_queuespeech(451, AEV_NOFOLLOWUP, p);
            AEV_addratingpoints(-1, 0, kicker);
        }
    } else {
        // While a marking round runs, neither player's points change here; the lines are still
        // chosen.
        if (!aevratings.marksActive) {
            AEV_addratingpoints(2, 1, p);
            AEV_addratingpoints(-1, 0, kicker);
        }
        // 510 goes before 511, so a team-mate waiting in the lane decides the line even when the
        // ball was won outside the box.
        if (mateinlane(kicker, p, from))
            AEV_queuespeech(510, AEV_NOFOLLOWUP, p);
        else if (!AEV_inbox(at))
            AEV_queuespeech(511, AEV_NOFOLLOWUP, p);
        PointDelta d;
        fx_octdiff(&from, &at, &d);
        // Queued in addition to 510 or 511, and about the kicker: a ball of more than 1440, mostly
        // along the pitch, from his own defence.
        if (AEV_indefenceat(kicker, from) && d.dist > 1440 && alongmore(d.dx, d.dz) && !AEV_inbox(at))
            AEV_queuespeech(708, AEV_NOFOLLOWUP, kicker);
    }
    if (AEV_indefence(p))
        AEV_commentcrowd(0);
    AEV_sayqueued();
}

void pass(PlayerRecord* kicker, PlayerRecord* p, const LastKick& k)
{
    int before = AEV_latesttouch(kicker);
    // A free kick or corner that finds a team-mate earns one point and a crowd reaction, with no
    // spoken line and no cross test.
    if (before == TOUCH_FREEKICK || before == TOUCH_CORNER) {
        AEV_commentcrowd(0);
        AEV_addratingpoints(1, 0, kicker);
        return;
    }
    AEV_clearqueue();
    if (k.kind == 14) {
        AEV_queuespeech(548, AEV_NOFOLLOWUP, p);
        AEV_sayqueued();
        AEV_commentcrowd(0);
        AEV_addratingpoints(1, 0, kicker);
        return;
    }
    PitchPoint at = AEV_where(p);
    bool crossed = false;
    // AEV_iscross reads the kick's origin from aevcomm.kick. AEV_controlcomment has cleared only
    // the kicker there, so the origin still belongs to this pass.
    if (AEV_iscross(kicker, p) && (before == TOUCH_NEW || before == TOUCH_RUN || before == TOUCH_KICK)) {
        // A cross received outside the goal area ends here: line and crowd, but no points from
        // this path.
        if (!AEV_ingoalarea(at)) {
            AEV_queuespeech(706, AEV_NOFOLLOWUP, p);
            AEV_sayqueued();
            AEV_commentcrowd(0);
            AEV_notetouch(p, TOUCH_RECEIVED);
            return;
        }
        AEV_notetouch(p, TOUCH_RECEIVED);
        // AEV_iscross demands a receiver in the box, so the box branch below adds one more point:
        // 3 + 1 = 4 for the kicker.
        AEV_addratingpoints(3, 0, kicker);
        crossed = true;
    }
    PointDelta d;
    fx_octdiff(&k.from, &at, &d);
    if (AEV_inbox(at)) {
        AEV_sayqueued();
        if (crossed) {
            AEV_addratingpoints(1, 0, kicker);
            AEV_commentcrowd(0);
        }
    } else if (d.dist > 320 && !AEV_indefence(p) && alongmore(d.dx, d.dz) && AEV_forward(kicker, d.dz)) {
        // A forward pass of 1000 gives 709, one point and crowd 0; one of 1440 gives 707, two
        // points and crowd 3.
        bool shorter = d.dist < 1440;
        AEV_queuespeech(shorter ? 709 : 707, AEV_NOFOLLOWUP, kicker);
        AEV_sayqueued();
        AEV_addratingpoints(shorter ? 1 : 2, 0, kicker);
        AEV_commentcrowd(shorter ? 0 : 3);
    } else if (d.dist > 320) {
        if (crossed)
            AEV_commentcrowd(0);
        AEV_sayqueued();
    } else if (crossed) {
        AEV_addratingpoints(1, 0, kicker);
        AEV_commentcrowd(0);
    }
}

void keeperline(PlayerRecord* kicker, PlayerRecord* p)
{
    // At least one of the two must be a goalkeeper, and the kicker must also be in one of the
    // throwing states.
    if (AEV_isoutfield(kicker) && AEV_isoutfield(p))
        return;
    if (!keeperthrow(kicker))
        return;
    // An odd draw picks 642 or 633 by the receiver's half, an even one 632. The draw is made only
    // once a line is due.
    if (rnd_show() & 1)
        AEV_saynow(AEV_inownhalf(p) ? 642 : 633, p);
    else
        AEV_saynow(632, p);
}

// Kicker's touches after which AEV_controlcomment says nothing about the next player in control.
bool stalled(int kind)
{
    switch (kind) {
    case TOUCH_CLEARF:
    case TOUCH_CLEARE:
    case TOUCH_GOODA:
    case TOUCH_GOODB:
    case TOUCH_KICK:
    case TOUCH_VOLLEY:
    case TOUCH_GOALKICK:
        return true;
    default:
        return false;
    }
}

// The defender being passed: chosen as the nearest goal-side opponent
// within 337, drawn level with, then passed by more than 48.
void beatdefender(PlayerRecord* p)
{
    PitchPoint at = AEV_where(p);
    int64_t me = along(p, at);
    // A reference, so the assignments below change the shared choice that the next tick starts
    // from.
    PlayerRecord*& cur = aevcomm.defender;
    // Forgetting him leaves the level flag as it is; choosing the next defender below resets it.
    if (cur && AEV_octdistance(at, AEV_where(cur)) >= 337)
        cur = nullptr;
    // Level must have been set on an earlier tick, so a defender who was already behind is not
    // counted as beaten. With him at 1000, the owner sets level at 1000 or less and has passed him
    // from 1049.
    if (cur && aevcomm.level && me > along(p, AEV_where(cur)) + 48) {
        AEV_commentcrowd(8);
        AEV_addratingpoints(3, 0, p);
        // More than 160 short of the box line three lines may be queued; nearer, or inside the
        // box, only 670.
        if (int64_t(pitchgeom.boxLine) - AEV_abs(at.z) > 160) {
            if (aevcomm.dribbleMark == p)
                AEV_queuespeech(547, AEV_NOFOLLOWUP, p);
            AEV_queuespeech(549, AEV_NOFOLLOWUP, p);
            AEV_queuespeech(13, AEV_NOFOLLOWUP, p);
        } else {
            AEV_queuespeech(670, AEV_NOFOLLOWUP, p);
        }
        cur = nullptr;
        aevcomm.level = 0;
    }
    const TeamRecord* other = p->team ? p->team->opponent : nullptr;
    PlayerRecord* nearest = nullptr;
    int32_t best = 337;
    uint32_t n = other ? (other->playerCount < TEAM_PLAYERS ? other->playerCount : TEAM_PLAYERS) : 0;
    for (uint32_t i = 0; i < n; i++) {
        PlayerRecord* o = other->players[i];
        // Skips opponents more than 48 behind the owner. The defender just beaten is among them,
        // so the search cannot pick him again on the same tick.
        if (!o || !AEV_isoutfield(o) || along(p, AEV_where(o)) + 48 < me)
            continue;
        int32_t d = AEV_octdistance(at, AEV_where(o));
        // The strict test keeps the earlier player in the list on equal distances. Starting at 337
        // matches the limit above, so a choice is not dropped at once while nobody moves.
        if (d >= 0 && d < best) {
            best = d;
            nearest = o;
        }
    }
    // A new choice must be drawn level with afresh before he can be beaten.
    if (nearest && nearest != cur) {
        cur = nearest;
        aevcomm.level = 0;
    }
    if (cur && !aevcomm.level && me <= along(p, AEV_where(cur)))
        aevcomm.level = 1;
}

} // namespace

int AEV_speechid(const PlayerRecord* player)
{
    // Only the low 12 bits are the id: 0x1234 gives 0x234.
    return player && player->view ? player->view->nameSpeech & 0x0FFF : 0;
}

bool AEV_iscross(const PlayerRecord* kicker, const PlayerRecord* receiver)
{
    if (!AEV_sameteam(kicker, receiver) || kicker == receiver || AEV_lastowner(receiver) != kicker)
        return false;
    // The kick's own origin is used, since the kicker may have moved since.
    const PitchPoint& from = aevcomm.kick.from;
    PitchPoint at = AEV_where(receiver);
    return AEV_inattackat(kicker, from) && AEV_abs(from.x) > pitchgeom.boxHalfWidth && AEV_inattack(receiver) &&
           AEV_inbox(at) && AEV_abs(at.x) < pitchgeom.goalAreaHalfWidth;
}

void AEV_passreceived(PlayerRecord* player)
{
    // AEV_controlcomment clears this field, so once it has run for a kick this function does
    // nothing until another kicker is recorded.
    PlayerRecord* kicker = aevcomm.kick.kicker;
    if (!player || !kicker || kicker == player || !AEV_openplay())
        return;
    if (AEV_indefence(player) || AEV_touchkind(2, kicker) == TOUCH_THROWIN || matchball.flightTicks < 160)
        return;
    AEV_clearqueue();
    int before = AEV_touchkind(2, kicker);
    PitchPoint at = AEV_where(player);
    if (AEV_iscross(kicker, player) && (before == TOUCH_NEW || before == TOUCH_RUN || before == TOUCH_KICK)) {
        if (!AEV_ingoalarea(at)) {
            AEV_queuespeech(706, AEV_NOFOLLOWUP, player);
            AEV_commentcrowd(0);
        }
        // Given for a cross inside or outside the goal area, unlike in pass, which gives nothing
        // outside it.
        AEV_addratingpoints(3, 0, kicker);
        AEV_notetouch(player, TOUCH_RECEIVED);
    } else if (!AEV_inbox(at)) {
        AEV_queuespeech(666, AEV_NOFOLLOWUP, player);
    }
    AEV_sayqueued();
}

void AEV_controlcomment(PlayerRecord* player)
{
    // The copy is taken before the record is cleared. Clearing comes ahead of the early returns,
    // so a kick that gets no comment is used up too.
    LastKick k = aevcomm.kick;
    PlayerRecord* kicker = k.kicker;
    aevcomm.kick.previous = kicker;
    aevcomm.kick.kicker = nullptr;
    if (!player || !kicker || stalled(AEV_latesttouch(kicker)) || !AEV_openplay())
        return;
    // A player regaining his own kick starts a new touch and is not judged as a receiver.
    if (kicker == player) {
        AEV_notetouch(player, TOUCH_NEW);
        return;
    }
    // Without a team on either side they are not rivals, and the pass branch then asks that the
    // kicker was the last owner.
    bool rivals = kicker->team && player->team && kicker->team != player->team;
    // A goalkeeper's ball that reaches a rival outside the rival's own half: the crowd reacts in
    // any case, the line needs a throwing state.
    if (!AEV_isoutfield(kicker) && rivals && !AEV_inownhalf(player)) {
        if (keeperthrow(kicker))
            AEV_saynow(641, player);
        AEV_commentcrowd(0);
    } else if (AEV_isoutfield(kicker) && AEV_isoutfield(player) && AEV_latesttouch(kicker) != TOUCH_THROWIN) {
        PlayerRecord* last = AEV_lastowner(player);
        int32_t dist = AEV_octdistance(k.from, AEV_where(player));
        if (rivals) {
            // More than 60 loose ticks, or an origin closer than 177, makes it a loose ball and no
            // interception.
            if (last && AEV_isoutfield(last) && AEV_sameteam(last, kicker) && dist >= 177 && aev.looseTicks <= 60)
                interception(kicker, player, k.from);
        } else if (dist >= 129 && last == kicker && aev.looseTicks <= 60 && !aev.shotPending) {
            pass(kicker, player, k);
        }
    }
    // Runs after any branch above; it returns at once when both are outfield players.
    keeperline(kicker, player);
    AEV_notenewtoucher(player);
}

void AEV_dribblecomment(PlayerRecord* p)
{
    if (!p || aev.shotPending)
        return;
    PitchPoint at = AEV_where(p);
    bool outfield = AEV_isoutfield(p);
    if (!outfield && AEV_inbox(at))
        return;
    bool attackinghalf = !AEV_inownhalf(p);
    int32_t vz = p->steer.velZ;
    // Own end 0 lies towards negative z, so a negative velocity there means running back.
    bool back = AEV_ownend(p) == 0 ? vz < 0 : vz > 0;
    if (attackinghalf && back)
        return;
    int64_t turn = AEV_abs(p->steer.turnApplied);
    // An outfield player's run counts only in the attacking half; a goalkeeper outside his box may
    // be in either.
    if (p->steer.speed < DRIBBLESPEED || turn >= 81 || (outfield && !attackinghalf))
        return;
    // Only ticks that passed all the tests above add time, so slowing or turning pauses the count
    // here without resetting it. A negative step adds nothing.
    aev.ownerTicks += uint32_t(matchclock.stepTicks > 0 ? matchclock.stepTicks : 0);
    AEV_clearqueue();
    if (!outfield) {
        if (aev.ownerTicks >= 60)
            AEV_queuespeech(634, AEV_NOFOLLOWUP, p);
        AEV_sayqueued();
        return;
    }
    bool attack = AEV_inattack(p);
    if (attack)
        beatdefender(p);
    // In attack 90 ticks make a run; elsewhere it takes 120 and a place outside the defence.
    bool run = attack ? aev.ownerTicks >= 90 : aev.ownerTicks >= 120 && !AEV_indefence(p);
    // One award a run: the newest touch turns to a run the first time.
    if (run && AEV_latesttouch(p) != TOUCH_RUN) {
        AEV_notetouch(p, TOUCH_RUN);
        AEV_addratingpoints(2, 0, p);
        AEV_queuespeech(550, AEV_NOFOLLOWUP, p);
        AEV_queuespeech(551, AEV_NOFOLLOWUP, p);
        if (attack)
            AEV_commentcrowd(8);
    }
    AEV_sayqueued();
}

void AEV_namecalling(PlayerRecord* p)
{
    CommentState& c = aevcomm;
    if (!p)
        return;
    // Another player cancels the running name call, but lastNamed stays, so the same name is not
    // repeated when he gets the ball back.
    if (p != c.naming) {
        c.naming = nullptr;
        c.nameMode = 0;
    }
    if (!AEV_isoutfield(p) || aev.scorelinePending)
        return;
    // AEV_progress above 5, multiplied out to avoid rounding: with a periodLength of 540, one
    // second gives 2700 against 2700 and stops, two seconds go on.
    int64_t past = int64_t(matchclock.periodSeconds) * 2700;
    if (past <= int64_t(matchclock.periodLength) * 5 || AEV_elapsed(aev.lastLineTick) < 240)
        return;
    PitchPoint at = AEV_where(p);
    bool box = AEV_inbox(at), defence = AEV_indefence(p);
    if (box && defence)
        return;
    // Mode 1 is for a player already being named who is in attack, or for anyone in the box; his
    // own box has been ruled out above.
    uint8_t mode = (c.naming == p && AEV_inattack(p)) || box ? 1 : 0;
    if (mode == c.nameMode && c.lastNamed == p)
        return;
    // Only a player not yet being named who is in the box escapes the 180 tick wait.
    if ((mode == 0 || c.naming == p) && AEV_elapsed(c.nameTick) < 180)
        return;
    // Draws 0 to 64 go on, so 65 in 100. Nothing is stored on a refusal, so the next tick draws
    // again and the name is delayed, not dropped.
    if (mode == 0 && c.naming != p && rnd_show() % 100 >= 65)
        return;
    uint8_t before = c.nameMode;
    c.nameMode = mode;
    AEV_duckforspeech();
    int id = AEV_speechid(p);
    int took = aevhost.sayname(id, mode);
    AEV_logcall("slot10 pid=%d mode=%d took=%d", id, int(mode), took);
    if (took) {
        c.naming = c.lastNamed = p;
        c.nameTick = AEV_now();
    } else {
        // When the host refuses, the old mode comes back, so the change of mode is seen again on
        // the next tick.
        c.nameMode = before;
    }
}

void AEV_ownernew(PlayerRecord* player)
{
    if (aevcomm.dribbleMark != player)
        aevcomm.dribbleMark = nullptr;
    // The defender was picked for the previous owner; kept, he could count as beaten by a player
    // who never faced him.
    aevcomm.defender = nullptr;
    aevcomm.level = 0;
    AEV_namecalling(player);
}

void AEV_ownersame(PlayerRecord* player)
{
    AEV_dribblecomment(player);
    AEV_namecalling(player);
}

void AEV_ownerloose(PlayerRecord*)
{
    // The defender and the level flag stay until AEV_ownernew clears them.
    aevcomm.dribbleMark = nullptr;
}
