// Offside, receivers and the automatic controller switch.
#include "match/pstoffside.h"

#include "match/ball.h"
#include "match/ctl.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/seq.h"
#include "match/team.h"
#include "match/teamq.h"
#include "system/matchset.h"

// Judges offside in two stages and picks team-mates by position. When a pass is played,
// pst_markoffside either decides at once for a known receiver or stores in offsideMark how far
// beyond the line players stand, raising TEAMF_OFFSIDEMARKS on the team; pst_checkoffside reads
// those marks when somebody receives and then wipes them. pst_findreceiver filters team-mates by
// the distance and angle limits in this table and keeps the lowest score. pst_autoswitch looks for
// a better-placed player and, when asked to commit, hands the controller over.
const ReceiverMode pstReceiverModes[PST_RECEIVERMODES] = {
    {512, 96, 2400, 199}, {2880, 960, 3840, 85}, {2880, 1920, 3360, 128},
    {960, 480, 1440, 85}, {2400, 480, 3360, 85}, {2400, 480, 2880, 85},
};

namespace {

constexpr uint32_t OPT_OFFSIDE = 0x2;
constexpr uint32_t FOUL_OFFSIDE = 3;
constexpr int32_t LEVEL_MARGIN = -48;
constexpr uint32_t PLF_FORWARDRUN = 0x200000;
constexpr int32_t NO_SCORE = 0x200000;

bool inownhalf(const PlayerRecord* p) { return team_atend(p->steer.z) != team_indexof(p); }

// The player's distance toward the opponents' goal: positive is forward.
int32_t forward(const TeamRecord* t, int32_t dz) { return t->end == 0 ? dz : -dz; }

void calloffside(PlayerRecord* offender)
{
    ref_callfoul(FOUL_OFFSIDE, offender, nullptr, loco_pos(&offender->steer), 0);
    if (refentry)
        refentry(REF_OFFSIDE, 1 - team_indexof(offender));
}

int32_t sign(int32_t v) { return v < 0 ? -1 : 1; }

PlayerRecord* frontplayer(TeamRecord* t, const PlayerRecord* passer)
{
    PlayerRecord* p = t->frontPlayer;
    if (!p || p == passer || p == matchstate.restartKicker || inownhalf(p))
        return nullptr;
    return p;
}

}  // namespace

// Both distances are taken from the goal line at the team's own end, so a positive result means
// the player is farther upfield than the line. The ball sets the line when it is farther upfield
// than the reference. With that goal line at -3000, a player at 2000, a defender at 1800 and the
// ball at 500 give 5000 - 4800 = 200.
int32_t pst_offsidedistance(const PlayerRecord* player, const PlayerRecord* reference)
{
    if (!player || !player->team || inownhalf(player))
        return PST_NOTOFFSIDE;
    int32_t g = pitchgeom.goalLine[player->team->end & 1];
    int32_t r = reference ? reference->steer.z : matchball.position.z;
    if (fx_abs(matchball.position.z - g) > fx_abs(r - g))
        r = matchball.position.z;
    return fx_abs(player->steer.z - g) - fx_abs(r - g);
}

void pst_clearmarks(TeamRecord* team)
{
    for (uint32_t i = 0; i < TEAM_PLAYERS; i++)
        if (team->players[i])
            team->players[i]->offsideMark = 0;
    team->flags &= ~TEAMF_OFFSIDEMARKS;
}

void pst_markoffside(PlayerRecord* passer, const PitchPoint* target)
{
    TeamRecord* t = passer->team;
    if (!t || matchsettings.matchtype == MATCHTYPE_TRAINING || matchclock.countdown ||
        !(matchsettings.optionbits & OPT_OFFSIDE))
        return;
    PointDelta kick{};
    fx_octdiff(loco_pos(&passer->steer), target, &kick);
    int32_t ahead = forward(t, kick.dz);
    if (ahead < 0)
        return;
    PlayerRecord* front = frontplayer(t, passer);
    if (!front)
        return;
    int32_t side = fx_abs(kick.dx);
    // A kick going mostly sideways toward the flank the passer is already on is ignored: 2000
    // across and 400 forward qualifies if lengthQuarter is below 2000, since 400 is under 2000 /
    // 4.
    if (side > pitchgeom.lengthQuarter && sign(kick.dx) == sign(passer->steer.x) && ahead < side / 4)
        return;
    PlayerRecord* receiver = t->support;
    if (!receiver) {
        PointDelta fp{};
        fx_octdiff(loco_pos(&front->steer), target, &fp);
        // With no receiver chosen yet, one is looked up only if the front player is near the
        // target; for a kick of 1600 he must be closer to it than 1200.
        if (fp.dist < kick.dist * 3 / 4)
            receiver = team_nearesttopoint(target, t, 255, nullptr);
    }
    if (receiver == passer)
        receiver = nullptr;
    // A known receiver settles the matter here, so this branch leaves no marks for
    // pst_checkoffside.
    if (receiver) {
        if (matchball.flags & BALL_SHOTONGOAL)
            return;
        if (receiver->motion.seqFlags & 0x4)
            return;
        uint32_t s = front->state;
        if (pst_offsidedistance(receiver, t->opponent->deepestPlayer) > LEVEL_MARGIN && s != 386 && s != 387 &&
            s != 392 && s != 513)
            calloffside(front);
        return;
    }
    for (uint32_t i = 0; i < t->playerCount && i < TEAM_PLAYERS; i++) {
        PlayerRecord* q = t->players[i];
        int32_t d = pst_offsidedistance(q, t->opponent->deepestPlayer);
        // A null entry gets PST_NOTOFFSIDE, which is negative, so q is not dereferenced here when
        // it is missing.
        if (d > 0)
            q->offsideMark = d;
    }
    t->flags |= TEAMF_OFFSIDEMARKS;
}

void pst_checkoffside(PlayerRecord* receiver)
{
    TeamRecord* t = receiver->team;
    if (!t)
        return;
    // The ball has reached this side, so marks left from the opponents' last pass are stale.
    if (t->opponent->flags & TEAMF_OFFSIDEMARKS)
        pst_clearmarks(t->opponent);
    if (!(t->flags & TEAMF_OFFSIDEMARKS))
        return;
    // Both moments count: the player must have been beyond the line when the pass was played and
    // still be beyond it now. A mark of 120 with a present distance of -30 gives no call.
    if (receiver->offsideMark > 0 && pst_offsidedistance(receiver, t->opponent->deepestPlayer) > 0)
        calloffside(receiver);
    pst_clearmarks(t);
}

PlayerRecord* pst_findreceiver(const PitchPoint* from, PlayerRecord* passer, Angle direction, TeamRecord* team,
                               int mode, int32_t distance)
{
    bool far = mode == 7;
    // Mode 7 borrows the limits of mode 1 and replaces just the preferred distance, so it must be
    // remapped before the table is indexed. A distance of 600 prefers 2400 instead of 2880.
    if (far)
        mode = 1;
    else if (mode < 0 || mode >= PST_RECEIVERMODES)
        return nullptr;     // past the table: nobody
    ReceiverMode m = pstReceiverModes[mode];
    if (far)
        m.preferred = 4 * distance;
    const ControllerRecord* c = passer ? passer->controller : nullptr;
    if (mode == 4 && c) {
        // Under a human controller the stick shifts an aim point near the end line of the passer's
        // half of the pitch, and that point overrides both the caller's direction and the
        // preferred distance.
        PitchPoint aim{640 * c->dirX, 0, sign(passer->steer.z) * (pitchgeom.halfLength - 720) + 400 * c->dirZ};
        PointDelta d{};
        fx_octdiff(from, &aim, &d);
        m.preferred = d.dist;
        direction = fx_diffangle(from, &aim, &d);
    }
    PlayerRecord* best = nullptr;
    int32_t bestScore = NO_SCORE;
    uint32_t n = team->playerCount < TEAM_PLAYERS ? team->playerCount : TEAM_PLAYERS;
    bool runners = team->tacticMode == 2 || team->tacticMode == 3;
    for (uint32_t i = 0; i < n; i++) {
        PlayerRecord* q = team->players[i];
        // Comparing role slots also drops the passer himself.
        if (!q || (q->flags & (PLF_ONGROUND | PLF_EXCLUDED)) || (passer && q->roleSlot == passer->roleSlot))
            continue;
        if (q->slot == 0 && mode != 0)
            continue;
        PointDelta d{};
        fx_octdiff(from, loco_pos(&q->steer), &d);
        if (d.dist < m.minimum || d.dist > m.maximum)
            continue;
        Angle a = fx_diffangle(from, loco_pos(&q->steer), &d);
        bool runner = runners && (q->flags & PLF_FORWARDRUN);
        int32_t limit = runner ? m.angle / 2 : m.angle;
        if (fx_abs(fx_anglewrap(a - direction)) > limit)
            continue;
        // A forward runner must fit half the usual angle but then scores 0, which beats a player
        // who misses the preferred distance. The comparison below is strict, so ties go to the
        // lower index.
        int32_t score = runner ? 0 : fx_abs(d.dist - m.preferred);
        if (q->slot == 0)
            score += score / 2;
        if (score < bestScore) {
            bestScore = score;
            best = q;
        }
    }
    return best;
}

int pst_autoswitch(PlayerRecord* player, int commit)
{
    if (matchball.owner == player)
        return 0;
    TeamRecord* t = player->team;
    if (!t)
        return 1;
    MatchState& ms = matchstate;
    PlayerRecord* taker = ms.setPieceTakerA;
    PlayerRecord* pick = nullptr;
    int32_t ph = ms.phase;
    if (taker && (ph == 1 || ph == 2 || ph == 3 || ph == 5 || ph == 7 || taker->state == 513)) {
        uint32_t n = t->playerCount < TEAM_PLAYERS ? t->playerCount : TEAM_PLAYERS;
        // Searches onward from the player's own index and wraps: with 11 players and index 9 the
        // order is 10, 0, 1 and so on.
        for (uint32_t k = 1; k <= n && !pick && n; k++) {
            PlayerRecord* q = t->players[(player->index + k) % n];
            if (q && q != player && q->slot != 0 && !q->controller && q != taker)
                pick = q;
        }
        if (!pick)
            return 1;
    } else {
        const PlayerRecord* mine = t->chaser;
        const PlayerRecord* theirs = t->opponent->chaser;
        // Negative when the opponents' chaser is nearer the ball than ours; if either is missing,
        // the 1 rules out the chasing branch. A loose ball needs a deficit of more than 127 there,
        // an owned one any deficit.
        int32_t d = theirs && mine ? theirs->steer.ballDist - mine->steer.ballDist : 1;
        if (d < 0 && !(t->flags & TEAMF_ATTACKING) && t->humanCount <= 1 && (matchball.owner || d < -127)) {
            pick = team_pickchaser(&matchball.landingPoint, t, 255);
        } else {
            const PitchPoint* at = t->support ? loco_pos(&t->support->steer) : &matchball.landingPoint;
            const PlayerRecord* owner = matchball.owner;
            if (ph == PHASE_OPENPLAY && t->humanCount < 2 && !(owner && owner->state == 392))
                pick = team_nearestto(at, t, (int)player->roleSlot, 1);
            else
                pick = team_nearestuncontrolled(at, t, 255);
        }
    }
    if (!pick)
        return 1;
    if (pick == player)
        return 2;
    if (commit) {
        ctl_handover(player, pick);
        t->callPlayer = nullptr;
        // The set-piece role follows the controller to the new player.
        if (ms.setPieceTakerB == player)
            ms.setPieceTakerB = pick;
    }
    return 1;
}
