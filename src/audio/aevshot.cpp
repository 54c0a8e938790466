/*
 * Comments on shots that strike the goal frame or leave play without scoring. Both routes find the
 * shooter with takekicker, rate him, stir the crowd and say a line, while shotDone, keeperDone and
 * frameHit in aevcomm keep one shot from being commented twice. A frame hit with the ball still on
 * a goal course is only noted, and that note then silences AEV_shotcomment. Shoot-out kicks take
 * their own branches, which also set aevresult.shootoutOutcome.
 */
#include "audio/aevshot.h"

#include "audio/aev.h"
#include "audio/aevcomm.h"
#include "audio/aevcrowd.h"
#include "audio/aevrating.h"
#include "audio/aevresult.h"
#include "audio/aevsave.h"
#include "audio/aevspeech.h"
#include "audio/aevtouch.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/stat.h"
#include "match/team.h"

namespace {

constexpr Fixed F(int whole)
{
    return Fixed(whole) << 16;
}

bool shootoutperiod()
{
    return matchclock.periodKind == PERIOD_SHOOTOUT;
}

// With no kicker recorded, the collision's last toucher is taken as the
// kicker when the ball is off a goal course, fast, and he attacks the goal
// at the ball's end.
PlayerRecord* takekicker()
{
    LastKick& k = aevcomm.kick;
    if (k.kicker)
        return k.kicker;
    PlayerRecord* t = matchball.lastKicker;
    // The speed is 16.16, hence F(8), which is 524288.
    if (!t || AEV_goalcourse() || AEV_ballspeed() <= F(8))
        return nullptr;
    int attacked = matchball.position.z > 0 ? 1 : 0;   // the end of the goal at the ball's end
    if (AEV_ownend(t) == attacked)
        return nullptr;
    // Stored as well as returned, so later calls see him as a recorded kicker.
    k.kicker = t;
    return t;
}

void movekicker()
{
    // Callers check for a kicker first, because a call with none would overwrite previous with
    // null.
    LastKick& k = aevcomm.kick;
    k.previous = k.kicker;
    k.kicker = nullptr;
}

void framehit(int which)
{
    CommentState& c = aevcomm;
    if (c.shotDone || c.keeperDone || aev.scorelinePending || matchball.owner)
        return;
    if (shootoutperiod()) {
        // The ball may still go in off the frame, so no miss is recorded yet.
        if (AEV_goalcourse())
            return;
        AEV_commentcrowd(6);
        c.shotDone = 1;
        aevresult.shootoutOutcome = SHOOTOUT_MISSED;
        // The miss is already recorded; only the lines are dropped when this kick settles the
        // shoot-out.
        if (shootoutrecord.flags & (SHOOT_DECIDED | SHOOT_LOSESIFMISSES))
            return;
        if (which == 1) {
            AEV_saynow(694, aev.owner);
            AEV_saynow(40, aev.owner);
        } else {
            AEV_saynow(690, aev.owner);
        }
        return;
    }
    if (!AEV_openplay())
        return;
    PlayerRecord* kicker = takekicker();
    if (!kicker)
        return;
    // Off the frame but still heading for goal: remember which part was hit and say nothing.
    if (AEV_goalcourse()) {
        c.frameHit = uint8_t(which);
        movekicker();
        return;
    }
    c.shotDone = 1;
    AEV_commentcrowd(6);
    AEV_addratingpoints(2, 0, kicker);
    if (which == 1) {
        AEV_saynow(694, kicker);
        if (AEV_latesttouch(kicker) != TOUCH_PENALTY)
            AEV_saynow(40, kicker);
    } else {
        AEV_saynow(690, kicker);
    }
    movekicker();
}

int64_t exitx()
{
    return AEV_abs(matchball.exitPoint.x);
}

// The goal line nearer the point.
int64_t fromgoalline(const PitchPoint& at)
{
    return pitchgeom.halfLength - AEV_abs(at.z);
}

void penaltymiss(PlayerRecord* kicker)
{
    if (exitx() <= pitchgeom.boxHalfWidth)
        AEV_commentcrowd(6);
    AEV_addratingpoints(-15, 0, kicker);
    // An exit point within the goal's width means the ball went over rather than wide.
    AEV_queuespeech(exitx() <= pitchgeom.goalHalfWidth ? 718 : 719, 43, kicker);
}

// The near miss's lines, queued for the kicker.
void nearmiss(PlayerRecord* kicker)
{
    PitchPoint at = AEV_where(kicker);
    // The goal at the end where the kicker stands; z of exactly 0 counts as the positive end.
    PitchPoint goal{0, 0, at.z >= 0 ? pitchgeom.halfLength : -pitchgeom.halfLength};
    if (AEV_octdistance(at, goal) > 2400 || !AEV_openplay())
        return;
    int cls = AEV_nearmissclass(kicker);
    bool high = matchball.exitPoint.y > pitchgeom.goalHeight + 32;
    // Uses the class before the height adjustment below, so a high ball of class 1 still stirs the
    // crowd.
    if (cls != 2)
        AEV_commentcrowd(6);
    if (high && cls < 2)
        cls++;
    if (cls <= 3) {
        static const int points[4] = {1, -1, -3, -3};
        static const int lines[4] = {689, 693, 696, 688};
        AEV_addratingpoints(points[cls], 0, kicker);
        AEV_queuespeech(lines[cls], AEV_NOFOLLOWUP, kicker);
    } else {
        // Class 4, an exit point within the goal's width. The volley line takes precedence over
        // the two chosen by height.
        int newest = AEV_latesttouch(kicker);
        bool volley = newest == 4 || newest == 3 || newest == 1 ||
                      (AEV_lastowner(nullptr) == kicker && aevcomm.kick.kind == 4);
        AEV_queuespeech(volley ? 665 : high ? 695 : 692, AEV_NOFOLLOWUP, kicker);
        if (!high)
            AEV_addratingpoints(1, 0, kicker);
    }
    // Through on goal, level with or past the last defender.
    const TeamRecord* own = kicker->team;
    const PlayerRecord* last = own && own->opponent ? own->opponent->deepestPlayer : nullptr;
    if (AEV_inbox(at) && !AEV_inownhalf(kicker) && last &&
        AEV_octdistance(at, goal) <= AEV_octdistance(AEV_where(last), goal))
        AEV_queuespeech(39, AEV_NOFOLLOWUP, kicker);
    int t = team_indexof(kicker);
    if (cls == 0 && AEV_inattack(kicker) && (t == 0 || t == 1) && matchclock.periodIndex != 0) {
        // Goals the kicker's team trails by: 1-1 gives 0 and 1-2 gives 1, both of which qualify; a
        // team in front gives a negative number.
        int64_t behind = int64_t(matchlog.score[1 - t]) - matchlog.score[t];
        if (behind == 0 || behind == 1)
            AEV_queuespeech(691, AEV_NOFOLLOWUP, kicker);
    }
}

void shootoutshot()
{
    CommentState& c = aevcomm;
    // Set before the tests, so this shot is finished with even when nothing is said.
    c.shotDone = 1;
    const PitchPoint& e = matchball.exitPoint;
    bool inframe = AEV_abs(e.x) <= pitchgeom.goalHalfWidth && e.y < pitchgeom.goalHeight;
    // A miss needs the ball past the goal line by its radius plus 3 and an exit point outside the
    // frame.
    if (AEV_abs(matchball.position.z) <= int64_t(pitchgeom.halfLength) + matchball.radius + 3 ||
        (matchball.flags & 0x80) || inframe)
        return;
    // The kicker may already have been moved to previous.
    AEV_addratingpoints(-15, 0, c.kick.kicker ? c.kick.kicker : c.kick.previous);
    aevresult.shootoutOutcome = SHOOTOUT_MISSED;
    if (shootoutrecord.flags & (SHOOT_DECIDED | SHOOT_LOSESIFMISSES))
        return;
    PlayerRecord* last = AEV_lastowner(nullptr);
    // When a goalkeeper owned the ball last, the outcome and points above stand but no line is
    // said.
    if (!AEV_openplay() || (last && !AEV_isoutfield(last)) || AEV_goalcourse())
        return;
    AEV_commentcrowd(6);
    AEV_saynow(exitx() <= pitchgeom.goalHalfWidth ? 718 : 719, nullptr);
}

} // namespace

void AEV_ballhitcommenta(int)
{
    framehit(1);
}

void AEV_ballhitcommentb(int)
{
    framehit(2);
}

int AEV_nearmissclass(const PlayerRecord* kicker)
{
    // How far outside the post the ball passed; zero or less means within the goal's width, class
    // 4.
    int64_t m = exitx() - pitchgeom.goalHalfWidth;
    if (m <= 0)
        return 4;
    PitchPoint at = AEV_where(kicker);
    int64_t line = fromgoalline(at), across = AEV_abs(at.x);
    int64_t lo = 80, hi = 240;
    bool below = false;                 // class 0 below lo, not up to it
    if (AEV_inattack(kicker)) {
        // Close in front of goal, missing the frame is class 3 however wide the ball went.
        if (line <= 576 && across <= pitchgeom.goalHalfWidth)
            return 3;
        if (line <= 400) {
            below = true;
            if (across <= pitchgeom.goalAreaHalfWidth)
                lo = 49, hi = 96;
            else if (across <= pitchgeom.boxHalfWidth)
                lo = 65, hi = 160;
            else
                lo = 81, hi = 192;
        }
    }
    // From a default position 80 wide is class 0, 240 is class 1 and 241 class 2. From within 400
    // of the line and inside the goal area's width, 48 is class 0, 49 to 96 class 1 and 97 class
    // 2.
    if (below ? m < lo : m <= lo)
        return 0;
    return m <= hi ? 1 : 2;
}

void AEV_shotcomment()
{
    CommentState& c = aevcomm;
    if (c.shotDone || c.keeperDone || c.frameHit)
        return;
    if (shootoutperiod()) {
        shootoutshot();
        return;
    }
    if (PlayerRecord* owner = matchball.owner) {
        if (AEV_openplay() && exitx() <= pitchgeom.boxHalfWidth && !AEV_inownhalf(owner))
            AEV_commentcrowd(6);
        return;
    }
    // Must be read before takekicker, which may fill in the kicker itself.
    bool recorded = c.kick.kicker != nullptr;
    PlayerRecord* kicker = takekicker();
    // Without a pending shot, only a kicker just deduced from the collision goes on; one already
    // recorded gets at most the crowd.
    if (!aev.shotPending && (recorded || !kicker)) {
        if (AEV_openplay() && exitx() <= pitchgeom.boxHalfWidth && kicker && !AEV_inownhalf(kicker))
            AEV_commentcrowd(6);
        return;
    }
    if (!kicker)
        return;
    const TouchEntry* newest = AEV_touch(1);
    if (newest && newest->kind != AEV_NOTOUCH &&
        (newest->kind == 11 || newest->kind == 5 || newest->kind == 12 || newest->kind == 2 || newest->kind == 1))
        return;
    // From here the shot is used up, even if a test below ends without a line. The local kicker
    // stays valid after movekicker clears the record.
    aev.shotPending = 0;
    c.shotDone = 1;
    movekicker();
    bool penalty = AEV_latesttouch(kicker) == TOUCH_PENALTY;
    if (!AEV_openplay() || c.keeperRebound || c.outfieldRebound ||
        (!penalty && (!AEV_isoutfield(kicker) || AEV_indefence(kicker))) || exitx() > pitchgeom.halfWidth / 2 ||
        aev.looseTicks > 150)
        return;
    // AEV_sayqueued leaves its entries in place, so lines from an earlier event would otherwise
    // compete with these.
    AEV_clearqueue();
    PlayerRecord* last = AEV_lastowner(nullptr);
    if (last && !AEV_isoutfield(last))
        return;
    if (penalty)
        penaltymiss(kicker);
    else
        nearmiss(kicker);
    AEV_sayqueued();
}
