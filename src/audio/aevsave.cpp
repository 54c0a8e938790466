/*
 * Turns a keeper's touch, a goal or a deflection into speech, crowd noise, sound effects and
 * rating points. The three entry points, for a save, a goal and a deflected kick, judge the
 * situation from the ball, the touch history and the last kick, then queue candidate lines and
 * have them said, or say a name and count instead. They are linked through the rebound flags in
 * `aevcomm`: a save or deflection sets them, and a later goal comment reads them to call the goal
 * a rebound. Penalties and shoot-out kicks leave the common path early, with points and lines of
 * their own.
 */
#include "audio/aevsave.h"

#include "audio/aev.h"
#include "audio/aevchant.h"
#include "audio/aevcomm.h"
#include "audio/aevcrowd.h"
#include "audio/aevplay.h"
#include "audio/aevrating.h"
#include "audio/aevresult.h"
#include "audio/aevsfx.h"
#include "audio/aevspeech.h"
#include "audio/aevtouch.h"
#include "database/fcdbview.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/matchset.h"

// Raised for a goal by the last kicker himself, with no keeper rebound, own goal or penalty and no
// excluded touch kind. AEV_goalcomment clears it on entry, so it describes the latest goal
// comment.
int32_t GoalCommentFlag;

namespace {

// Ball speeds are compared in 16.16 fixed point, so F(12) is 786432. Distances and heights such as
// 1680 or 48 are plain numbers and must not go through this.
constexpr Fixed F(int whole)
{
    return Fixed(whole) << 16;
}

// Whether the last save comment ended with a name line.
uint8_t savenamed;

// Gives -1 for no player, so a result must be tested for 0 or 1 before it indexes a team array.
int teamof(const PlayerRecord* p)
{
    return p ? team_indexof(p) : -1;
}

// Any index but 0 and 1 counts as no goals. This lets callers ask for `score(1 - t)` even when t
// is -1, which asks for team 2 and gets 0.
int32_t score(int team)
{
    return team == 0 || team == 1 ? matchlog.score[team] : 0;
}

uint32_t saves(int team)
{
    return team == 0 || team == 1 ? matchlog.teams[team].stats.saves : 0;
}

bool shootoutperiod()
{
    return matchclock.periodKind == PERIOD_SHOOTOUT;
}

// Goes by the phase, where shootoutperiod goes by the kind of period; the save and goal comments
// accept either as a penalty.
bool penaltyphase()
{
    return matchstate.phase == PHASE_PENALTY || matchstate.phase == PHASE_SHOOTOUT;
}

// The player's unedited role in the team is goalkeeper.
bool keeperrole(const PlayerRecord* p)
{
    return p && p->view && p->view->position == 0;
}

// Wide of the penalty area in attack (shots from there are nearly crosses).
bool widepoint(const PlayerRecord* p)
{
    return AEV_inattack(p) && AEV_abs(AEV_where(p).x) > pitchgeom.boxHalfWidth;
}

// The centre of the goal line the keeper defends.
PitchPoint keepergoal(const PlayerRecord* keeper)
{
    // z runs along the pitch and x across it, with end 0 at negative z.
    return PitchPoint{0, 0, AEV_ownend(keeper) == 0 ? -pitchgeom.halfLength : pitchgeom.halfLength};
}

// The larger of the x and z gaps, not the straight line: gaps of 300 and 400 give 400, not 500.
// Limits such as 1680 therefore describe a square around the goal's centre. Height is ignored, and
// the 64-bit subtraction cannot overflow before the result is capped.
int32_t largeraxis(const PitchPoint& a, const PitchPoint& b)
{
    int64_t dx = AEV_abs(int64_t(a.x) - b.x), dz = AEV_abs(int64_t(a.z) - b.z);
    int64_t d = dx > dz ? dx : dz;
    return int32_t(d > INT32_MAX ? INT32_MAX : d);
}

// Takes the larger of the two heights, so a test for a low ball passes when both are under the
// limit.
int32_t ballheight()
{
    return matchball.position.y > matchball.bounceHeight ? matchball.position.y : matchball.bounceHeight;
}

void queue(int event, int followup, PlayerRecord* p)
{
    AEV_queuespeech(event, followup, p);
}

// ---- Saves ----

void savesample(int kind)
{
    // Indexed by the save kind without a check; AEV_keepercomment has to turn away kinds outside
    // the table first.
    static const int samples[AEV_SAVEKINDS] = {27, 27, 3, 27, 3, 4, 33, 33, 3, 27, 33};
    AEV_playsfxat(&matchball.position, samples[kind]);
}

// The shooter: the last owner, or the other team's last kicker when that
// is the keeper or nobody; he must belong to the other team.
PlayerRecord* shooterof(PlayerRecord* keeper)
{
    PlayerRecord* s = AEV_lastowner(keeper);
    int t = teamof(keeper);
    if ((!s || s == keeper) && (t == 0 || t == 1))
        s = matchball.lastKickerOfTeam[1 - t];
    if (!s || AEV_sameteam(s, keeper) || teamof(s) < 0)
        return nullptr;
    return s;
}

// The kind sets the base points, k for the keeper and s for the shooter, and a wide shot changes
// them unless the type is 2. Kind 2 of type 1 gives the keeper 6 and the shooter 2; in period
// index 2 the keeper's 6 becomes 13. Kinds from 7 up earn nothing.
void savepoints(PlayerRecord* keeper, PlayerRecord* shooter, int kind, int type)
{
    int32_t k = 0, s = 0;
    bool wide = widepoint(shooter) && type != 2;
    if (AEV_isin(kind, {0, 1, 3, 4}))
        k = wide ? 3 : 4, s = wide ? 2 : 3;
    else if (kind == 2)
        wide ? (k = 6, s = 2) : type == 0 ? (k = 5, s = 0) : type == 1 ? (k = 6, s = 2) : (k = 7, s = 3);
    else if (kind == 5)
        k = 3, s = 2;
    else if (kind == 6)
        k = 3;
    int t = teamof(keeper);
    int64_t lead = int64_t(score(t)) - score(1 - t);
    // Late means period index 2 or 3, or the end of index 1 while the keeper's side is level or
    // one goal up.
    bool late = matchclock.periodIndex == 2 || matchclock.periodIndex == 3 ||
                (matchclock.periodIndex == 1 && aev.periodStage >= 2 && (lead == 0 || lead == 1) &&
                 AEV_matchtype() != MATCHTYPE_DECIDED);
    if (kind <= 4 && !(kind == 2 && type == 0) && late)
        k += 7;
    AEV_addratingpoints(k, 1, keeper);
    AEV_addratingpoints(s, 0, shooter);
}

// The follow-ups "755" and "754" of the save table.
void cleansheetline(bool longclean, PlayerRecord* p)
{
    if (longclean)
        queue(755, 54, p);
}
void manygoalsline(int32_t against, PlayerRecord* p)
{
    if (against >= 4)
        queue(754, 53, p);
}

// The name line of a save: the count of saves, or the keeper's name.
bool savenameline(PlayerRecord* keeper, bool opponentsscoreless, bool firstaction)
{
    // True means something was said in place of the queue, and the caller then skips
    // AEV_sayqueued. On false the queued lines are the fallback.
    int t = teamof(keeper);
    uint32_t n = saves(t);
    // While the opponents have no goal the number of saves is announced. A single save that was
    // not the keeper's first counted action gets his name instead.
    if (opponentsscoreless && (firstaction || n != 1)) {
        int line = AEV_savecountline(n);
        if (line == 0 || !AEV_saynow(line, keeper))
            return false;
        AEV_saynow(56, keeper);
        return true;
    }
    int id = AEV_speechid(keeper);
    AEV_duckforspeech();
    int took = aevhost.sayname(id, 2);
    AEV_logcall("slot10 pid=%d mode=2 took=%d", id, took);
    if (!took)
        return false;
    AEV_saynow(56, keeper);
    return true;
}

// ---- Goals ----

struct GoalShot {
    int32_t s;                          // ball speed
    int32_t d;                          // shot point to the goal line's centre
    bool highwide;
    bool own;
    int newest;                         // the scorer's newest touch kind
};

bool penaltygoal(PlayerRecord* keeper, PlayerRecord* scorer, const GoalShot& g)
{
    // The second way in is a penalty that came back off the keeper: the scorer's touch 2 was the
    // penalty, and the ball is loose from the keeper or flagged as a rebound.
    if (shootoutperiod() || penaltyphase() || g.newest == TOUCH_PENALTY)
        return true;
    bool rebound = aevcomm.keeperRebound || (!matchball.owner && AEV_lastowner(nullptr) == keeper);
    return scorer != keeper && AEV_touchkind(2, scorer) == TOUCH_PENALTY && rebound;
}

void penaltygoalcomment(PlayerRecord* keeper, PlayerRecord* scorer, const GoalShot& g)
{
    AEV_addratingpoints(-1, 1, keeper);
    AEV_addratingpoints(5, 0, scorer);
    // The outcome is stored before the decided test, so the end-of-shoot-out line has it even when
    // this kick gets no line here.
    if (shootoutperiod()) {
        aevresult.shootoutOutcome = SHOOTOUT_GOAL;
        if (shootoutrecord.flags & SHOOT_DECIDED)
            return;
    }
    AEV_clearqueue();
    queue(725, 44, scorer);
    if (g.highwide)
        queue(729, 44, scorer);
    int64_t ex = matchball.exitPoint.x, kx = AEV_where(keeper).x, kz = AEV_where(keeper).z;
    // The ball must cross more than 32 off the goal's centre and at least 32 from the keeper.
    // Which side counts as beaten flips with the end: a ball at x 100 past a keeper at x 40 queues
    // 729 when his z is negative and 727 when it is positive.
    if (AEV_abs(ex) > 32 && AEV_abs(ex - kx) >= 32) {
        bool beaten = (ex < kx && kz > 0) || (ex > kx && kz < 0);
        queue(beaten ? 729 : 727, 44, scorer);
    }
    aev.shotPending = 0;
    AEV_sayqueued();
}

void goalpoints(PlayerRecord* keeper, PlayerRecord* scorer, const GoalShot& g)
{
    // An own goal costs the scorer 30 and leaves the keeper's points alone.
    if (g.own) {
        AEV_addratingpoints(-30, 0, scorer);
        return;
    }
    int32_t k, s;
    // The first matching branch decides, so the touch kind outranks the frame, speed and distance.
    // An attacking shot with speed F(18) from 900 away, matching no earlier branch, gives -9 and
    // 12; from 1000 away it gives -7 and 14.
    if (AEV_isin(g.newest, {4, 3, 6, 5}))
        k = -7, s = 16;
    else if (aevcomm.frameHit == 1 || aevcomm.frameHit == 2)
        k = -5, s = 16;
    else if (g.highwide && g.s > F(12))
        k = -5, s = 16;
    else if (g.s < F(8) && ballheight() < 48)
        k = -9, s = 12;
    else if (g.s < F(27) && g.d < 1680 && AEV_inattack(scorer))
        g.d < 960 && g.s < F(20) ? (k = -9, s = 12) : (k = -7, s = 14);
    else if (g.s < F(27))
        k = -9, s = 16;
    else
        k = -7, s = 16;
    AEV_addratingpoints(k, 1, keeper);
    AEV_addratingpoints(s, 0, scorer);
    // Bonuses add up: a late third goal worth 16 brings the scorer 16 + 5 + 10 = 31.
    if (scorer->ratings && scorer->ratings->goals >= 3)
        AEV_addratingpoints(5, 0, scorer);
    int t = teamof(scorer);
    // The score must already include this goal, so that 0 means an equaliser and 1 a new lead.
    int64_t lead = int64_t(score(t)) - score(1 - t);
    bool late = matchclock.periodIndex == 2 || matchclock.periodIndex == 3 ||
                (matchclock.periodIndex == 1 && aev.periodStage >= 2 && (lead == 0 || lead == 1));
    if (AEV_matchtype() != MATCHTYPE_DECIDED && late)
        AEV_addratingpoints(10, 0, scorer);
}

// The scorer's name and his goal count; true when it took the queue's place.
bool goalnameline(PlayerRecord* scorer)
{
    // The random number is drawn before the other tests, so each call uses one whoever scored.
    // Values 0 to 79 go on to try the name.
    if (rnd_show() % 100 >= 80 || !AEV_speechid(scorer) || keeperrole(scorer) || !scorer->ratings ||
        scorer->ratings->goals < 1)
        return false;
    int id = AEV_speechid(scorer);
    AEV_duckforspeech();
    int took = aevhost.sayname(id, 2);
    AEV_logcall("slot10 pid=%d mode=2 took=%d", id, took);
    // If the count line is refused after the name was taken, false still sends the caller to the
    // queued lines.
    if (!took || !AEV_saynow(AEV_goalcountline(scorer->ratings->goals), scorer))
        return false;
    AEV_saynow(25, scorer);
    return true;
}

void say(PlayerRecord* scorer, bool tryname)
{
    if (tryname && goalnameline(scorer))
        return;
    AEV_sayqueued();
}

// 663 for a high wide ball, then the lines of a lead by one man down and
// of a late equaliser or lead.
void shotlines(PlayerRecord* scorer, const GoalShot& g)
{
    if (g.highwide && g.s > F(12))
        queue(663, 37, scorer);
    int t = teamof(scorer);
    int64_t lead = int64_t(score(t)) - score(1 - t);
    // The scorer's side has ten players against eleven and leads by exactly one.
    if (lead == 1 && matchteams[t].playerCount == 10 && matchteams[1 - t].playerCount == 11)
        queue(643, 14, scorer);
    if (matchclock.periodIndex == 1 && aev.periodStage >= 2 && (lead == 0 || lead == 1) &&
        AEV_matchtype() != MATCHTYPE_DECIDED)
        queue(644, 15, scorer);
}

// Row d of the goal lines: an outfield goal past the keeper.  True when
// the comment is said.
void openplaygoal(PlayerRecord* keeper, PlayerRecord* scorer, const GoalShot& g)
{
    bool five = false;
    // A corner among touches 1 to 3 outranks the branches below.
    for (int n = 1; n <= 3; n++)
        five |= AEV_touchkind(n, scorer) == TOUCH_CORNER;
    // A loose ball counts as held for 0 ticks. A received ball held for 150 ticks is too long for
    // 648 and too short for 649, so the frame and distance branches decide.
    int32_t holding = matchball.owner ? matchstate.ownerTicks : 0;
    if (five) {
        queue(645, 17, scorer);
    } else if (AEV_isin(g.newest, {2, 4, 3, 1})) {
        queue(654, 28, scorer);
        queue(654, 0, scorer);
        queue(635, 28, scorer);
    } else if (g.newest == TOUCH_FREEKICK) {
        queue(647, 22, scorer);
    } else if ((matchball.owner && holding >= 180) || (g.newest == TOUCH_RUN && !aev.shotPending)) {
        queue(649, 21, scorer);
    } else if (g.newest == TOUCH_RECEIVED && holding <= 120) {
        queue(648, 19, scorer);
    } else if (aevcomm.frameHit == 2 || aevcomm.frameHit == 1) {
        if (g.highwide && g.s > F(12))
            queue(663, 37, scorer);
        queue(aevcomm.frameHit == 2 ? 646 : 661, aevcomm.frameHit == 2 ? 18 : 35, scorer);
        // goalpoints has already used the frame hit by now; clearing it keeps it from colouring a
        // later goal.
        aevcomm.frameHit = 0;
        say(scorer, true);
        return;
    } else if (g.d < 1680 && AEV_inattack(scorer)) {
        shotlines(scorer, g);
        // A slow, low ball gets its own line and no attempt at the name.
        if (g.s < F(8) && ballheight() < 48) {
            queue(662, 36, scorer);
            AEV_sayqueued();
            return;
        }
        bool tryname = false;
        if (g.s >= F(27))
            queue(652, 26, scorer), tryname = true;
        int32_t k = largeraxis(matchball.exitPoint, AEV_where(keeper));
        if (g.s >= F(15) && k >= pitchgeom.goalWidth + 32 && matchball.prevOwner != keeper &&
            matchball.prevPrevOwner != keeper)
            queue(657, 31, scorer);
        // Speed or distance is enough. F(26) from 1000 away queues 651 and 650 and tries the name;
        // F(20) from the same spot skips 651 and the name.
        if (g.d >= 1200 || g.s >= F(25))
            queue(651, 25, scorer), tryname = true;
        queue(650, 24, scorer);
        aev.shotPending = 0;
        say(scorer, tryname);
        return;
    } else {
        shotlines(scorer, g);
        queue(656, 30, scorer);
    }
    AEV_sayqueued();
}

// Row e: the keeper had the ball, an own goal, or the keeper scored.
void scrambledgoal(PlayerRecord* keeper, PlayerRecord* scorer, const GoalShot& g)
{
    // Period indices 2 and 3 drop the follow-up. AEV_goalcomment lets those periods get this far
    // only when `ownGoalPlayer` is set.
    int follow = matchclock.periodIndex == 2 || matchclock.periodIndex == 3;
    PlayerRecord* kicker = aevcomm.kick.kicker;
    bool deflected = aevcomm.outfieldRebound ||
                     (kicker && !AEV_sameteam(kicker, keeper) && (!aev.owner || !AEV_sameteam(aev.owner, keeper)));
    PitchPoint shot = aevcomm.kick.kicker == scorer ? aevcomm.kick.from : AEV_where(scorer);
    // Distance from the nearer goal line, the same for both ends because the sign of z is dropped.
    int64_t fromline = pitchgeom.halfLength - AEV_abs(shot.z);
    if (deflected) {
        queue(659, follow ? AEV_NOFOLLOWUP : 33, scorer);
        aevcomm.outfieldRebound = 0;
    } else if (fromline <= 33 && g.newest != TOUCH_RUN && g.s < F(15)) {
        queue(658, follow ? AEV_NOFOLLOWUP : 32, scorer);
    } else {
        queue(660, follow ? AEV_NOFOLLOWUP : 34, scorer);
    }
    aev.shotPending = 0;
    AEV_sayqueued();
}

} // namespace

void AEV_savereset()
{
    savenamed = 0;
    GoalCommentFlag = 0;
}

// The lines lie in two runs: 1 to 9 saves give 677 to 685, 10 to 15 give 671 to 676, and 16 or
// more share 686. Zero means no line.
int AEV_savecountline(uint32_t n)
{
    if (n == 0)
        return 0;
    if (n <= 9)
        return int(676 + n);
    if (n <= 15)
        return int(661 + n);
    return 686;
}

// One to six goals give 734 to 739, and higher counts stay at 739.
int AEV_goalcountline(uint32_t goals)
{
    if (goals == 0)
        return 0;
    return int(733 + (goals > 6 ? 6 : goals));
}

int32_t AEV_ballspeed()
{
    int64_t s = AEV_abs(matchball.horizSpeed);
    return int32_t(s > INT32_MAX ? INT32_MAX : s);
}

bool AEV_highwide()
{
    const PitchPoint& e = matchball.exitPoint;
    // High is two thirds of the goal's height or more, wide at least half way from the centre to a
    // post. With a height of 90 and a half width of 120, both limits are 60. Multiplying instead
    // of dividing avoids rounding.
    return int64_t(e.y) * 3 >= int64_t(pitchgeom.goalHeight) * 2 && AEV_abs(e.x) * 2 >= pitchgeom.goalHalfWidth;
}

// Points and the shoot-out outcome are recorded before the flag test, so a kick that settles the
// shoot-out keeps them but gets no line or crowd reaction here.
void AEV_penaltysave(PlayerRecord* keeper, int kind, int shottype)
{
    AEV_addratingpoints(10, 1, keeper);
    if (shootoutperiod())
        aevresult.shootoutOutcome = SHOOTOUT_SAVED;
    if (shootoutrecord.flags & (SHOOT_DECIDED | SHOOT_LOSESIFMISSES))
        return;
    AEV_clearqueue();
    // Kind 1 wins over the shot type: kind 1 gives 716 for each type, while kind 5 of type 1, sent
    // by AEV_deflectcomment, gives 722.
    int line = kind == 1 ? 716 : shottype == 0 ? 721 : shottype == 2 ? 715 : 722;
    queue(line, AEV_NOFOLLOWUP, keeper);
    AEV_sayqueued();
    aevcomm.keeperDone = 1;
    AEV_commentcrowd(shottype == 0 ? 15 : teamof(keeper) == 1 ? 14 : 5);
}

void AEV_keepercomment(PlayerRecord* keeper, int kind, int type)
{
    if (!keeper)
        return;
    int t = teamof(keeper);
    // Counted before the early returns, because the first-action tests below need actions that get
    // no comment as well.
    if (t == 0 || t == 1)
        aevratings.teams[t].keeperActions++;
    AEV_logcall("keeper team=%d kind=%d saves=%u", t, kind, unsigned(saves(t)));
    // Any other action is counted and nothing more.
    if (kind < 0 || kind >= AEV_SAVEKINDS)
        return;
    if (type < 0 || type > 2)
        type = 1;
    savesample(kind);
    AEV_crowdkeeperreset();

    if (matchstate.possessionTeam == t)
        return;
    PlayerRecord* shooter = shooterof(keeper);
    if (!shooter)
        return;
    bool holds = matchball.owner == keeper;
    // If the ball is still on course for goal and not held, no save is announced. The rebound flag
    // is left for the goal comment.
    if ((matchball.flags & 0x80) || (!holds && AEV_goalcourse())) {
        if (AEV_lastowner(nullptr) == keeper)
            aevcomm.keeperRebound = 1;
        return;
    }
    const TouchEntry* second = AEV_touch(2);
    if (second && AEV_isin(second->kind, {11, 12, 2, 1}))
        return;
    int t2 = AEV_touchkind(2, shooter);
    if (!AEV_isoutfield(shooter) && (t2 == 13 || t2 == 14))
        return;

    bool pending = t2 == TOUCH_KICK || t2 == TOUCH_VOLLEY || aevcomm.kick.kind == 3;
    bool penalty = shootoutperiod() || penaltyphase() || t2 == TOUCH_PENALTY;
    // A shot earns save points, except a penalty, which AEV_penaltysave pays itself. Anything else
    // is no real shot: kind 1 becomes 9, and kind 2 becomes 8 unless its type is 2.
    if (pending && t2 != TOUCH_CORNER) {
        if (!penalty)
            savepoints(keeper, shooter, kind, type);
    } else if (kind == 1) {
        kind = 9;
    } else if (kind == 2 && type != 2) {
        kind = 8;
    }
    if (penalty) {
        AEV_penaltysave(keeper, kind, type);
        return;
    }

    int32_t against = score(1 - t);
    bool firstaction = aevratings.teams[t].keeperActions == 1;
    // Needs the keeper's first counted action to be his side's first save, nothing conceded, and
    // progress past 480 of the period's 2700.
    bool firstsave = firstaction && against == 0 && saves(t) == 1 && AEV_progress() > 480;
    bool longclean = matchclock.periodIndex > 0 && saves(t) > 3 && against == 0;
    bool attack = AEV_inattack(shooter), wide = widepoint(shooter);
    PlayerRecord* k = keeper;
    AEV_clearqueue();
    // Once 763 is queued the shot is treated as type 1. Kind 2 then ends at 753, since a shooter
    // outside the attack cannot be wide either, and the save does not count as clean.
    if (type == 2 && !attack) {
        queue(763, 50, k);
        type = 1;
    }
    bool clean = false;
    switch (kind) {
    case 0:
    case 1:
        if (largeraxis(AEV_where(shooter), keepergoal(keeper)) >= 1680 || !attack)
            queue(753, 52, k);
        AEV_commentcrowd(6);
        queue(761, 55, k);
        queue(764, 56, k);
        cleansheetline(longclean, k);
        manygoalsline(against, k);
        break;
    case 2:
        if (firstsave)
            queue(759, 57, k);
        // Width is tested before the type, so a wide shot of type 0 gets 758 and not 762.
        if (wide && type != 2) {
            queue(758, 49, k);
        } else if (type == 0) {
            queue(762, 57, k);
        } else if (type == 2) {
            queue(761, 56, k);
            cleansheetline(longclean, k);
            manygoalsline(against, k);
        } else if (!attack) {
            queue(753, 52, k);
        } else {
            queue(t2 == TOUCH_FREEKICK ? 750 : 760, t2 == TOUCH_FREEKICK ? 57 : 51, k);
            cleansheetline(longclean, k);
            manygoalsline(against, k);
        }
        clean = type == 2 || (type == 1 && attack && !wide);
        break;
    case 3:
    case 4:
        if (firstsave)
            queue(759, AEV_NOFOLLOWUP, k);
        queue(752, 56, k);
        cleansheetline(longclean, k);
        manygoalsline(against, k);
        clean = true;
        break;
    case 5:
        AEV_commentcrowd(6);
        if (holds) {
            queue(760, t2 == TOUCH_FREEKICK ? AEV_NOFOLLOWUP : 51, k);
        } else if (!matchball.owner) {
            // Nobody has the ball, so a goal from here should read as a rebound; the flag tells
            // AEV_goalcomment.
            queue(504, AEV_NOFOLLOWUP, k);
            if (AEV_lastowner(nullptr) == keeper)
                aevcomm.keeperRebound = 1;
        }
        manygoalsline(against, k);
        break;
    case 6:
        // Without the ball in the keeper's hands this ends silently, and `savenamed` keeps its
        // earlier value.
        if (!holds)
            return;
        queue(757, 60, k);
        cleansheetline(longclean, k);
        if (firstsave)
            queue(759, AEV_NOFOLLOWUP, k);
        manygoalsline(against, k);
        clean = true;
        break;
    case 7:
        if (!holds)
            return;
        queue(765, AEV_NOFOLLOWUP, k);
        break;
    case 8:
        queue(wide ? 758 : 750, wide ? 49 : AEV_NOFOLLOWUP, k);
        manygoalsline(against, k);
        break;
    case 9:
        queue(768, AEV_NOFOLLOWUP, k);
        manygoalsline(against, k);
        break;
    default:
        queue(765, AEV_NOFOLLOWUP, k);
        break;
    }

    bool named = false;
    bool nameable = AEV_isin(kind, {0, 1, 3, 4, 6}) || (kind == 2 && type == 2);
    // A comment that ended with a name blocks the name in the next one that gets this far, which
    // clears the block again. The random draw comes after the cheaper tests, so it is not made for
    // each save.
    if (!savenamed && attack && nameable && rnd_show() % 100 < 80 && AEV_speechid(keeper) && keeperrole(keeper) &&
        saves(t) != 0)
        named = savenameline(keeper, against == 0, firstaction);
    if (!named)
        AEV_sayqueued();
    savenamed = named ? 1 : 0;
    AEV_commentcrowd(clean ? (t == 1 ? 14 : 5) : 15);
}

void AEV_goalcomment(PlayerRecord* keeper, PlayerRecord* scorer)
{
    GoalCommentFlag = 0;
    // The match's own figures as the comment finds them, for a check of
    // what is said against them.
    if (scorer)
        AEV_logcall("goal team=%d slot=%d pid=%d own=%d goals=%d score=%d-%d period=%d shootout=%u-%u decided=%d", teamof(scorer),
                    scorer->ratings ? int(scorer->ratings->squadIndex) : -1, AEV_speechid(scorer),
                    keeper && AEV_sameteam(scorer, keeper) ? 1 : 0, scorer->ratings ? int(scorer->ratings->goals) : 0,
                    int(score(0)), int(score(1)), int(matchclock.periodIndex), unsigned(shootoutrecord.scored[0]),
                    unsigned(shootoutrecord.scored[1]), shootoutperiod() && (shootoutrecord.flags & SHOOT_DECIDED) ? 1 : 0);
    if (!keeper || !scorer || matchstate.phase == PHASE_FOUL)
        return;
    int st = teamof(scorer), kt = teamof(keeper);
    AEV_crowdgoal(st == 1 ? 1 : 0);
    AEV_schedulescoreline();
    AEV_chantgoal(kt == 1 ? 1 : 0);

    GoalShot g;
    g.s = AEV_ballspeed();
    // The kick's starting point is used when the scorer made the last kick; otherwise his present
    // position has to do.
    PitchPoint shot = aevcomm.kick.kicker == scorer ? aevcomm.kick.from : AEV_where(scorer);
    g.d = largeraxis(shot, keepergoal(keeper));
    g.highwide = AEV_highwide();
    g.own = AEV_sameteam(scorer, keeper);
    g.newest = AEV_latesttouch(scorer);

    // Penalties leave before goalpoints, so the keeper's -1 and the scorer's 5 are the whole
    // rating change from this comment.
    if (penaltygoal(keeper, scorer, g)) {
        penaltygoalcomment(keeper, scorer, g);
        return;
    }
    goalpoints(keeper, scorer, g);

    PlayerRecord* opposing = matchstate.ownGoalPlayer;
    if (aevcomm.kick.kicker == scorer && !aevcomm.keeperRebound && !g.own && !opposing &&
        !AEV_isin(g.newest, {7, 2, 4, 3, 1}) && !shootoutperiod())
        GoalCommentFlag = 1;

    bool extra = matchclock.periodIndex == 2 || matchclock.periodIndex == 3;
    // A goal that reaches the target, or one in period index 2 or 3, sets the emphasis and ends
    // without lines; its points are already given. With `ownGoalPlayer` set, the lines still
    // follow.
    if (!opposing) {
        bool target = AEV_matchtype() == MATCHTYPE_DECIDED && score(st) >= matchsettings.goaltarget;
        if (target || extra) {
            aev.emphasis = 1;
            return;
        }
    } else if (extra) {
        aev.emphasis = 1;
    }

    AEV_clearqueue();
    uint32_t goals = scorer->ratings ? scorer->ratings->goals : 0;
    // The third goal replaces the description of the shot, while the second merely adds a line
    // ahead of it.
    if (!g.own && goals == 3) {
        queue(653, 27, scorer);
        say(scorer, true);
        return;
    }
    if (!g.own && goals == 2)
        queue(637, AEV_NOFOLLOWUP, scorer);
    bool loose = !matchball.owner && AEV_lastowner(nullptr) == keeper;
    // The flag is used up here, so the next goal is not taken for a rebound too.
    if (scorer != keeper && (aevcomm.keeperRebound || loose)) {
        queue(655, 29, scorer);
        aevcomm.keeperRebound = 0;
        aev.shotPending = 0;
        AEV_sayqueued();
        return;
    }
    if (matchball.owner != keeper && !g.own)
        openplaygoal(keeper, scorer, g);
    else
        scrambledgoal(keeper, scorer, g);
}

void AEV_deflectcomment(PlayerRecord* p)
{
    if (!p)
        return;
    AEV_playsfxat(&matchball.position, 1);
    // Picks one of seven consecutive samples.
    AEV_playsfxat(&matchball.position, AEVSFX_GRUNT + int(rnd_show() % 7));
    LastKick& k = aevcomm.kick;
    if (matchball.owner || !k.kicker)
        return;
    // The kick stays open because the ball may still go in, and the goal comment then needs its
    // kicker and starting point.
    if (AEV_goalcourse()) {
        if (AEV_isoutfield(p))
            aevcomm.outfieldRebound = 1;
        else
            aevcomm.keeperRebound = 1;
        return;
    }
    auto endkick = [] {
        LastKick& k = aevcomm.kick;
        AEV_endmarking();
        // The kicker must be copied before he is cleared. `previous` is what remains of the
        // finished kick.
        k.previous = k.kicker;
        k.kicker = nullptr;
    };
    if (AEV_sameteam(p, k.kicker)) {
        endkick();
        return;
    }
    if (AEV_touchkind(2, k.kicker) == TOUCH_FREEKICK) {
        // The marks have to be read before AEV_endmarking. This path leaves the kick itself open.
        if (aevratings.marksActive && AEV_ismarked(p))
            AEV_saynow(508, p);
        AEV_endmarking();
        return;
    }
    // An outfield player outside his defence ends the kick without a line.
    if (AEV_isoutfield(p) && !AEV_indefence(p)) {
        endkick();
        return;
    }
    if (shootoutperiod() && !AEV_isoutfield(p))
        AEV_penaltysave(p, 5, 1);
    else
        AEV_saynow(504, p);
    AEV_commentcrowd(6);
    if (AEV_isoutfield(p))
        aevcomm.outfieldRebound = 1;
    else
        aevcomm.keeperRebound = 1;
    // Comes last because the branches above still depend on the kicker.
    endkick();
}
