// Team AI: each team's words are recomputed on its own turn (every second
// tick): attacking or defending, the support spots around the ball, the
// marking links, swaps and out-of-position players, the two line depths
// and the goal-side counts.  The tactic modes a human may call run here
// too, with the four player states that carry them out.
#include "match/teamai.h"

#include <initializer_list>

#include "match/ball.h"
#include "match/form.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/move.h"
#include "match/pitch.h"
#include "match/plangeom.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/pstclose.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"
#include "match/teamq.h"

const uint8_t SupportLimitTable[5] = {5, 4, 4, 3, 2};
// Indexed by our role slot, giving the opposing base slot to look for. From slot 2 on it mirrors,
// slot and answer adding up to 18: slot 2 faces 16, slot 9 faces 9. An answer of 17 means nobody.
const uint8_t OppositeSlotTable[FORM_SLOTS] = {17, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
// The second choice, tried for players the first table left without a link. Answers repeat here
// (slots 1, 3, 4 and 5 all name 14), so the first player in team order gets the opponent.
const uint8_t OppositeSlotTable2[FORM_SLOTS] = {17, 14, 15, 14, 14, 14, 13, 10, 9, 9, 9, 8, 5, 4, 4, 4, 3};
const int32_t OutOfPositionTable[6] = {9600, 9600, 288, 576, 9600, 144};
const uint8_t GroupSlotTable[5][5] = {{4}, {3, 5}, {3, 4, 5}, {2, 3, 5, 6}, {2, 3, 4, 5, 6}};
// Indexed by team style. A larger value moves the marking limit farther from our goal, so styles 3
// and 4 pick opponents up earlier than styles 0 and 1.
const int32_t MarkingDepthTable[5] = {144, 144, 192, 240, 240};

namespace {

// Both bits are set, tested and cleared together, so any one of them marks a swapped player.
constexpr uint32_t SWAPPED = TEAMAI_SWAPPED | TEAMAI_SWAPPED2;
constexpr uint32_t STATE_INJURED = 133;
constexpr uint32_t STATE_CHASE = 777;
constexpr uint32_t STATE_CLOSEDOWN = 640;
constexpr uint32_t STATE_STEPUP = 896, STATE_FARRUN = 897, STATE_OVERLAP = 898, STATE_PRESS = 899;
constexpr uint32_t NOSLOT = 17;

// Gate for the per-turn functions below. Off its turn a team keeps the words worked out on its
// last one.
bool myturn(const TeamRecord* t) { return matchstate.teamTurn == (int32_t)t->index; }
bool openplay() { return matchstate.phase == PHASE_OPENPLAY; }
const PitchPoint& pos(const PlayerRecord* p) { return *loco_pos(&p->steer); }
// Fit: on its feet, not excluded and not lying injured.
bool fit(const PlayerRecord* p) { return !(p->flags & PLF_ONGROUND) && p->state != STATE_INJURED; }
bool defensive(const PlayerRecord* p) { return p->line == 1 || p->line == 2; }
// Where the player is heading, or where he stands if he has no target. Marking and zone counts use
// it to judge a run before it is finished.
const PitchPoint& steertarget(const PlayerRecord* p) { return p->steer.target ? *p->steer.target : pos(p); }

PitchPoint rolepos(PlayerRecord* p) { return teamai_rolepos(p); }
PitchPoint toward(const PitchPoint& from, const PitchPoint& to, int32_t dist) { return teamai_toward(from, to, dist); }

// The point 336 in front of the centre of the goal at `end`.
PitchPoint goalfront(uint32_t end)
{
    PitchPoint g = pitchgeom.goalCentre[end & 1];
    // Moves the point from the goal line towards the middle of the pitch, whichever end it is: z =
    // -2000 becomes -1664 and z = 2000 becomes 1664.
    g.z += g.z < 0 ? 336 : -336;
    g.y = 0;
    return g;
}

// No opponent outfield player stands nearer the goal the carrier attacks.
bool breakaway(const PlayerRecord* w)
{
    const TeamRecord* t = w->team;
    // Both players are measured in the carrier's frame, so a larger depth is nearer the goal he
    // attacks whichever way he plays. A defender level with him does not stop the breakaway.
    int32_t d = teamai_depth(t, pos(w).z);
    const TeamRecord* o = t->opponent;
    for (uint32_t i = 0; i < team_onpitch(o); i++) {
        const PlayerRecord* q = o->players[i];
        if (q->slot != 0 && !(q->flags & PLF_EXCLUDED) && teamai_depth(t, pos(q).z) > d)
            return false;
    }
    return true;
}

void release(PlayerRecord* marker)
{
    PlayerRecord* x = marker->markTarget;
    // The back pointer is cleared only if it still names this marker, so letting go of an old
    // target cannot cut a link that another marker has since made. With no target this does
    // nothing.
    if (x && x->markRecord == marker)
        x->markRecord = nullptr;
    marker->markTarget = nullptr;
}

void link(PlayerRecord* marker, PlayerRecord* x)
{
    // Marking is one to one. Both old links are undone before the new pair is written, otherwise a
    // former target or former marker would keep pointing at a player who has moved on.
    if (marker->markTarget)
        release(marker);
    if (x->markRecord)
        release(x->markRecord);
    marker->markTarget = x;
    x->markRecord = marker;
    // Counted down by teamai_assignmarking on the team's turns. Until it reaches zero the marker
    // cannot be treated as loose and handed to another opponent.
    marker->markTimer = 120;
}

bool eighthattack(const TeamRecord* t, int32_t z) { return teamai_depth(t, z) > pitchgeom.length / 8; }

}  // namespace

// Turns a pitch z into the team's own frame: negative in its own half, positive in the half it
// attacks. Applying it twice gives z back, which the tactic code uses to turn a depth into a pitch
// z again.
int32_t teamai_depth(const TeamRecord* team, int32_t z) { return team->end == 0 ? z : -z; }

PitchPoint teamai_rolepos(PlayerRecord* player)
{
    // Starts from the player's present position, so one without a role function is at distance
    // zero from his role and does not count as out of position.
    PitchPoint out = *loco_pos(&player->steer);
    if (player->roleFunc)
        form_getrolepos(player->roleFunc, player, &out, -1, 0);
    return out;
}

PitchPoint teamai_toward(const PitchPoint& from, const PitchPoint& to, int32_t dist)
{
    PointDelta d{};
    // Only the direction comes from `to`. The distance is not limited by how far away it is, so a
    // large `dist` lands beyond it.
    Angle a = fx_diffangle(&from, &to, &d);
    PitchPoint out{};
    fx_projectfrom(&from, dist, a, &out);
    out.y = 0;
    return out;
}

// Returns 1 for attacking and 0 for defending, and along the way updates the deep and break flags
// and the break players of both teams. It does not write TEAMF_ATTACKING itself; off its turn it
// just reports that flag.
int teamai_isattacking(TeamRecord* team)
{
    if (!myturn(team))
        return (team->flags & TEAMF_ATTACKING) ? 1 : 0;
    TeamRecord* o = team->opponent;
    const MatchBall& b = matchball;
    const PitchGeometry& g = pitchgeom;
    const PitchPoint& land = b.landingPoint;
    team->flags &= ~TEAMF_DEEP;
    // With the ball dead the side whose taker holds it attacks, and neither
    // while nobody holds it: the restarts wait on the takers' sides.
    if (!openplay()) {
        team->breakPlayer = nullptr;
        team->flags &= ~TEAMF_BREAK;
        return b.owner && b.owner->team == team ? 1 : 0;
    }
    // Must come before the owner branch, which reads the opposing chaser's ball distance without a
    // further check.
    if (!team->chaser || !o->chaser)
        return 0;
    // The ball is on its way back towards our goal and will land more than a quarter of the pitch
    // length from where it is now. The team drops deep whoever owns the ball.
    if (teamai_depth(team, land.z) < teamai_depth(team, b.position.z) &&
        fx_octdistto(b.position, land) > g.length / 4) {
        team->flags |= TEAMF_DEEP;
        return 0;
    }
    if (PlayerRecord* w = b.owner) {
        if (openplay() && w->team == team) {
            // Our having the ball ends any break of theirs. It also means the test on the
            // opponent's break player further down can only succeed while they are the ones
            // carrying it.
            o->breakPlayer = nullptr;
            o->flags &= ~TEAMF_BREAK;
            if (w->controller) {
                // A human carrier who is both wide and well into the attacking half starts a
                // break. The flag outlives this turn and keeps the team attacking until the ball
                // is loose or dead, or the opponent's turn finds them in possession.
                if (eighthattack(team, pos(w).z) && fx_abs(pos(w).x) > g.boxHalfWidth / 2) {
                    team->flags |= TEAMF_BREAK;
                    return 1;
                }
                if (!o->deepestPlayer)
                    return 1;
                // The carrier must be in the attacking half and more than 96 nearer the goal line
                // than their deepest player, with no other outfield opponent ahead of him.
                if (teamai_depth(team, pos(w).z) > 0 &&
                    fx_abs(pos(w).z) > fx_abs(pos(o->deepestPlayer).z) + 96 && breakaway(w)) {
                    team->breakPlayer = w;
                    return 1;
                }
            }
        }
        if (openplay()) {
            if (o->breakPlayer)
                return 0;
            if (team->flags & TEAMF_BREAK)
                return 1;
        }
        team->breakPlayer = nullptr;
        int32_t c = o->chaser->steer.ballDist;
        // Depth in the carrier's frame, not in ours. The two tests below turn a carrier's team to
        // defending when he is pressed near his own goal: within 192 inside his box, within 96 in
        // his own half past an eighth of the length. If the opponent carries the ball the answer
        // is 0 either way.
        int32_t wd = teamai_depth(w->team, pos(w).z);
        if (wd < 0 && pitch_inanybox(&pos(w)) && c < 192)
            return 0;
        if (wd < -g.length / 8 && c < 96)
            return 0;
        return w->team == team ? 1 : 0;
    }

    team->flags &= ~TEAMF_BREAK;
    o->breakPlayer = nullptr;
    // 0x7FFF stands for very far when a team has no ball player, so the other side wins the
    // comparison. If both lack one, the difference is 0.
    int32_t dT = team->ballPlayer ? fx_octdistto(land, pos(team->ballPlayer)) : 0x7FFF;
    int32_t dO = o->ballPlayer ? fx_octdistto(land, pos(o->ballPlayer)) : 0x7FFF;
    // Positive when our player is nearer the landing point: ours at 100 and theirs at 300 gives
    // 200.
    int32_t diff = dO - dT;
    if (fx_abs(land.x) > g.boxHalfWidth / 2) {
        if (!eighthattack(o, land.z) || diff < -159) {
            if (eighthattack(team, land.z) && diff < 160)
                team->flags |= TEAMF_BREAK;
        } else {
            o->flags |= TEAMF_BREAK;
        }
    } else {
        int32_t high = b.bounceHeight > b.position.y ? b.bounceHeight : b.position.y;
        // A high ball dropping into a box and travelling mainly across the pitch gives the break
        // to the team that attacks that box, whoever played it.
        if (high > 114 && pitch_inanybox(&land) && fx_abs(b.velocity.z) < fx_abs(b.velocity.x) / 2)
            (teamai_depth(team, land.z) < 0 ? o : team)->flags |= TEAMF_BREAK;
    }
    const PlayerRecord* prev = b.prevOwner;
    if (prev && prev->team == team && team->support) {
        const PlayerRecord* r = team->support;
        bool frontback = !o->frontPlayer || !eighthattack(o, pos(o->frontPlayer).z);
        return frontback && teamai_depth(team, pos(r).z) < 0 && pitch_inanybox(&pos(r)) ? 0 : 1;
    }
    if (prev && prev->team == o && o->support)
        return 0;
    if (openplay() && diff < 96 && o->ballPlayer && o->ballPlayer == o->deepestPlayer && breakaway(o->ballPlayer)) {
        o->breakPlayer = o->ballPlayer;
        return 0;
    }
    // Nobody owns the ball and nothing above decided, so the landing point does. Deep in our half
    // we must be nearer by more than 96 to attack, in the attacking part we attack regardless, and
    // in between being level is enough.
    int32_t ld = teamai_depth(team, land.z);
    if (ld < -g.length / 8)
        return diff > 96 ? 1 : 0;
    if (ld > g.length / 8)
        return 1;
    return diff >= 0 ? 1 : 0;
}

void teamai_supportspots(TeamRecord* team)
{
    if (!myturn(team))
        return;
    const MatchBall& b = matchball;
    const PitchGeometry& g = pitchgeom;
    // The spots are laid around our carrier, or around the support player while we do not have the
    // ball. It may be null.
    PlayerRecord* pivot = b.owner && b.owner->team == team ? b.owner : team->support;
    uint32_t limit = SupportLimitTable[team->style < 5 ? team->style : 4];
    uint32_t made = 0, spot = 0;
    for (PlayerRecord* p : team->orderedPlayers) {
        // The ordered list ends at its first empty entry.
        if (!p)
            break;
        if (p == pivot) {
            p->supportRole = 6;
            continue;
        }
        bool take = p->line == 4;
        if (!take && made < limit) {
            // A reference, so taking a player spends the team's own count. teamai_swappositions
            // refills these counts on each of the team's turns; calling this twice without that
            // refill would take fewer players the second time.
            uint32_t& count = p->line == 3 ? team->midfieldCount : team->defenceCount;
            if ((defensive(p) || p->line == 3) && count >= 1) {
                count--;
                made++;
                take = true;
            }
        }
        // Role 6 goes with a support spot and role 4 with staying back. The links at the end of
        // the function may replace either with 0 to 3.
        p->supportRole = take ? 6 : 4;
        if (take && spot < 11)
            p->supportPoint = &team->supportSpots[spot++];
    }
    // The roles above are already given at this point. The four spots and the links simply keep
    // what they had.
    if (!pivot)
        return;

    // Worked in the pivot's team frame: x and z turned for a team attacking -z.
    const int32_t sgn = team->end == 0 ? 1 : -1;
    const int32_t px = pos(pivot).x * sgn, pz = pos(pivot).z * sgn;
    const int32_t w6 = g.width / 6, e = g.width / 2 - 240;
    // A pivot who is wide and past an eighth of the length into the attacking half gets his
    // forward spot a quarter of the pitch width farther on.
    const int32_t bonus = fx_abs(px) > g.boxHalfWidth / 2 && pz > g.length / 8 ? g.width / 4 : 0;
    PitchPoint side[2];
    for (int k = 0; k < 2; k++) {
        int32_t dir = k == 0 ? -1 : 1;
        // One spot on each side of the pivot, a sixth of the pitch width away and kept at least
        // 240 inside the touchline.
        int32_t x = px + dir * w6, over = 0;
        if (x * dir > e) {
            over = x * dir - e;
            x = dir * e;
        }
        int32_t z = pz + w6 / 4 < g.length / 6 ? pz + w6 / 4 : pz;
        if (over) {
            // What the touchline cut off sideways is given back lengthways at 21/8, up to a sixth
            // of the width. With 80 cut off, 80 * 21 >> 3 is 210. It goes forward while the pivot
            // is no deeper than the box line value and back beyond that, so the spot does not fall
            // on top of him.
            int32_t move = (over * 21) >> 3;
            move = move < w6 ? move : w6;
            z += pz <= g.boxLine ? move : -move;
        }
        // Turns the point back from the team frame to pitch coordinates.
        side[k] = {x * sgn, 0, z * sgn};
    }
    const PitchPoint at = pos(pivot);
    // Spots 0 and 3 lie on the lines from the pivot to the attacked goal and to our own goal; 1
    // and 2 are the side spots.
    team->spots[0] = toward(at, goalfront(team->end ^ 1), g.length / 8 + bonus);
    team->spots[1] = side[0];
    team->spots[2] = side[1];
    team->spots[3] = toward(at, goalfront(team->end), g.length / 8);

    if (pivot->roleSlot >= FORM_SLOTS)
        return;
    for (uint32_t k = 0; k < 4; k++) {
        uint8_t i = team->links[pivot->roleSlot][k];
        if (i >= team_onpitch(team))
            continue;
        PlayerRecord* mate = team->players[i];
        // After a swap the pivot holds his partner's role slot, so a link of that slot can lead
        // back to the pivot himself. The partner now covers the other place and takes the role.
        if (mate == pivot)
            mate = team->swapPartner;
        if (mate)
            mate->supportRole = k;
    }
}

void teamai_linepositions(TeamRecord* team)
{
    if (!myturn(team))
        return;
    const PitchGeometry& g = pitchgeom;
    int32_t sum[2] = {0, 0}, n[2] = {0, 0};
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        const PlayerRecord* p = team->players[i];
        if (p->state != PST_THINK || !fit(p) || (p->flags & SWAPPED))
            continue;
        // Group 0 is the defence and group 1 the midfield. At most the first two fit, thinking and
        // unswapped players of each, in team order, make up the average.
        int grp = defensive(p) ? 0 : p->line == 3 ? 1 : -1;
        if (grp >= 0 && n[grp] < 2) {
            sum[grp] += pos(p).z;
            n[grp]++;
        }
    }
    const int32_t sgn = team->end == 0 ? 1 : -1;
    // An empty group counts as standing on the attacked goal line, so it cannot pull the other
    // line back.
    int32_t avgD = n[0] ? sum[0] / n[0] : sgn * g.length / 2;
    int32_t avgM = n[1] ? sum[1] / n[1] : sgn * g.length / 2;
    // The defence may not stand ahead of the midfield; if it does, it takes the midfield's
    // average.
    if (avgM * sgn < avgD * sgn)
        avgD = avgM;
    // Both are stored as pitch z, not as depth, so readers must turn them with teamai_depth. For a
    // team attacking +z, averages of -1200 and -600 give lines at -720 and 120.
    team->lineDepthA = avgD + sgn * 480;
    team->lineDepthB = avgM + sgn * 720;
    // The lines are needed in both cases, but the links to opposite players are rebuilt only while
    // defending.
    if (team->flags & TEAMF_ATTACKING)
        return;

    TeamRecord* o = team->opponent;
    PlayerRecord* bySlot[FORM_SLOTS] = {};
    uint32_t zone1 = 0, zone2 = 0;
    for (uint32_t i = 0; i < team_onpitch(o); i++) {
        PlayerRecord* q = o->players[i];
        if (!fit(q) || q == matchball.owner)
            continue;
        // A swapped opponent is left out because his base slot is borrowed from the carrier. He
        // still counts in the zones below.
        if (!(q->flags & SWAPPED) && q->baseSlot < FORM_SLOTS)
            bySlot[q->baseSlot] = q;
        // Zones go by where the opponent is heading: the first reaches up to line A, the second
        // from there to line B.
        int32_t z = steertarget(q).z * sgn;
        if (z <= team->lineDepthA * sgn)
            zone1++;
        else if (z <= team->lineDepthB * sgn)
            zone2++;
    }
    for (uint32_t i = 0; i < team_onpitch(team); i++)
        if (team->players[i]->state == PST_THINK)
            team->players[i]->markLink = nullptr;
    // Shared by both passes, so an opponent linked from the first table cannot be given again from
    // the second.
    bool used[FORM_SLOTS] = {};
    for (const uint8_t* table : {OppositeSlotTable, OppositeSlotTable2}) {
        for (uint32_t i = 0; i < team_onpitch(team); i++) {
            PlayerRecord* p = team->players[i];
            if (p->state != PST_THINK || p->markLink || p->roleSlot >= FORM_SLOTS)
                continue;
            // A line links to its opposite numbers only if it has at least as many players in
            // position as there are opponents in its zone.
            bool allowed = (defensive(p) && team->defenceCount >= zone1) || (p->line == 3 && team->midfieldCount >= zone2);
            uint32_t s = table[p->roleSlot];
            // 17 is no opposite slot at all.
            if (!allowed || s >= NOSLOT || !bySlot[s] || used[s])
                continue;
            p->markLink = bySlot[s];
            used[s] = true;
        }
    }
}

void teamai_swappositions(TeamRecord* team)
{
    if (!myturn(team))
        return;
    const MatchBall& b = matchball;
    team->swapPartner = nullptr;
    const uint8_t* shape = formtables.shapeBytes[team->index & 1];
    // Without a shape both counts are zero, which also keeps players from being flagged out of
    // position below.
    uint32_t dc = shape ? (uint32_t)shape[1] + shape[2] : 0, mc = shape ? shape[3] : 0;
    team->defenceCount = dc;
    team->midfieldCount = mc;
    const uint32_t dc0 = dc, mc0 = mc;

    PlayerRecord* k = team->ballPlayer;
    uint32_t wanted = 0;
    int32_t kdist = 0;
    if (k) {
        // Undoes last turn's swap on the ball player before his line is tested below.
        k->roleSlot = k->baseSlot = k->slot;
        k->line = k->lineB;
        bool carrier = b.owner == k && k->slot != 0;
        if (b.owner == k && k->slot == 0 && k->state != PST_KEEPERBALL) {
            // A keeper who has the ball at his feet counts as a carrier once he is past the
            // midpoint between his goal line and line A. With those at -2400 and -800 he must be
            // beyond -1600.
            int32_t own = -pitchgeom.halfLength, line1 = teamai_depth(team, team->lineDepthA);
            carrier = teamai_depth(team, pos(k).z) > (own + line1) / 2;
        }
        // A human's carrier keeps his role: the pad, not the formation,
        // places him, and a role flipping under him stalls his run.
        if (carrier && !(k->line == 4 && team->style > 2) && !k->controller) {
            wanted = teamai_depth(team, pos(k).z) < teamai_depth(team, team->lineDepthA) ? 2 : 3;
            kdist = fx_octdistto(pos(k), rolepos(k));
        }
    }
    PlayerRecord* partner = nullptr;
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team->players[i];
        // Everybody goes back to his own slot and line each turn, swap or not. slot and lineB hold
        // the permanent values and are not touched by a swap.
        p->roleSlot = p->baseSlot = p->slot;
        p->line = p->lineB;
        p->flags &= ~(SWAPPED | TEAMAI_OUTOFPOS);
        if (!openplay() || !wanted || p == k || p->lineB != wanted)
            continue;
        int32_t d = fx_octdistto(pos(k), rolepos(p));
        // The search starts from the carrier's distance to his own role, so a partner is found
        // only if that partner's place is nearer to the carrier than his own.
        if (d < kdist) {
            kdist = d;
            partner = p;
        }
    }
    if (partner) {
        uint32_t rs = k->roleSlot, bs = k->baseSlot, ln = k->line;
        k->roleSlot = partner->roleSlot;
        k->baseSlot = partner->baseSlot;
        k->line = partner->line;
        partner->roleSlot = rs;
        partner->baseSlot = bs;
        partner->line = ln;
        // Only the partner is flagged. The carrier takes the partner's slot and line without a
        // mark of his own.
        partner->flags |= SWAPPED;
        team->swapPartner = partner;
    }

    if (openplay()) {
        for (uint32_t i = 0; i < team_onpitch(team); i++) {
            PlayerRecord* p = team->players[i];
            if (p->line == 4 || p->line > 5)
                continue;
            // Players tied up by something else: under a pad, after the ball, marking, down, or in
            // the middle of a move. Others are expected to walk back and are not flagged, however
            // far away they are.
            bool busy = p->controller || p == team->ballPlayer || p == team->fixedMarker || (p->flags & PLF_ONGROUND) ||
                        p->state == STATE_INJURED || p == team->chaser || p->state == STATE_CHASE ||
                        p->state == STATE_CLOSEDOWN || move_iskind0(p) || move_iskind1(p) || p->state == 129 ||
                        p->markTarget || ((p->flags & SWAPPED) && p->supportRole >= 4);
            if (!busy)
                continue;
            PitchPoint r = rolepos(p);
            int32_t off = fx_abs(pos(p).x - r.x) / 2 + fx_abs(pos(p).z - r.z);
            if (off <= OutOfPositionTable[p->line])
                continue;
            // The last player counted in a line is not flagged, so the count stays at one or more.
            if (p->line == 2 && dc > 1) {
                p->flags |= TEAMAI_OUTOFPOS;
                dc--;
            } else if (p->line == 3 && mc > 1) {
                p->flags |= TEAMAI_OUTOFPOS;
                mc--;
            }
        }
        // The remaining players spread out only if somebody was dropped from that line.
        teamai_reslot(team, 2, dc != dc0);
        teamai_reslot(team, 3, mc != mc0);
    }
    // Stored after the drops, so these are the counts of players in position, not the numbers in
    // the formation.
    team->defenceCount = dc;
    team->midfieldCount = mc;
}

void teamai_reslot(TeamRecord* team, uint32_t line, bool dropped)
{
    if (!dropped)
        return;
    PlayerRecord* group[TEAM_PLAYERS];
    uint32_t n = 0;
    // Walking the slots in order collects the group by role slot, so players keep their order
    // across the line when they get new slots.
    for (uint32_t s = 0; s < FORM_SLOTS; s++)
        for (uint32_t i = 0; i < team_onpitch(team); i++) {
            PlayerRecord* p = team->players[i];
            if (p->roleSlot == s && p->line == line && !(p->flags & TEAMAI_OUTOFPOS) && p != team->ballPlayer)
                group[n++] = p;
        }
    // The table covers groups of one to five; other shapes keep their slots.
    if (n < 1 || n > 5)
        return;
    for (uint32_t i = 0; i < n; i++)
        group[i]->roleSlot = GroupSlotTable[n - 1][i] + (line == 3 ? 5 : 0);
}

void teamai_countahead(TeamRecord* team)
{
    if (!myturn(team))
        return;
    const int32_t bz = teamai_depth(team, matchball.position.z);
    uint32_t side = 0, up = 0, free = 0;
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        const PlayerRecord* p = team->players[i];
        if (p->slot == 0 || !fit(p))
            continue;
        int32_t z = teamai_depth(team, pos(p).z);
        // Goal side allows 48 ahead of the ball and upfield allows 96 behind it. The bands
        // overlap: with the ball at depth 0, a player at -50 is in both counts.
        if (z < bz + 48) {
            side++;
            // Adds one for a goal-side defender who marks nobody and is not the ball player.
            free += defensive(p) && !p->markTarget && p != team->ballPlayer;
        }
        up += z > bz - 96;
    }
    team->goalSideCount = side;
    team->upfieldCount = up;
    team->freeDefenders = free;
}

void teamai_clearmarking(TeamRecord* team)
{
    if (!myturn(team))
        return;
    for (uint32_t i = 0; i < team_onpitch(team); i++)
        if (team->players[i]->markTarget)
            release(team->players[i]);
    team->markCount = 0;
}

void teamai_release(PlayerRecord* marker) { release(marker); }

namespace {

// Marking: an opponent deep enough in our half, near enough the middle, is
// picked up; a marked one is kept a little farther out.
bool markable(const TeamRecord* t, const PlayerRecord* x, int32_t halfx, int32_t extra)
{
    const PitchGeometry& g = pitchgeom;
    // The limit as a depth in our frame. A larger `extra` moves it up the pitch: a new opponent is
    // tested with 240 and a marked one with 288, so a player hovering at the edge is not picked up
    // and dropped by turns.
    const int32_t front = -(g.boxLine - MarkingDepthTable[t->style < 5 ? t->style : 4] - extra);
    // Both where he stands and where he is heading must lie inside the area.
    for (const PitchPoint* q : {&pos(x), &steertarget(x)})
        if (fx_abs(q->x) > halfx || teamai_depth(t, q->z) >= front)
            return false;
    return true;
}

}  // namespace

void teamai_assignmarking(TeamRecord* team)
{
    if (!myturn(team) || !openplay())
        return;
    const PitchGeometry& g = pitchgeom;
    TeamRecord* o = team->opponent;
    const uint32_t dt = (uint32_t)matchclock.stepTicks;
    uint32_t n = team_onpitch(team);
    for (uint32_t i = 0; i < n; i++) {
        PlayerRecord* p = team->players[i];
        // Stops at zero, since the subtraction is unsigned and would wrap.
        p->markTimer = p->markTimer > dt ? p->markTimer - dt : 0;
        // Within this function PLF_EXCLUDED means already taken. It starts clear for the whole
        // team, hides players from the cover query as they are used, and is cleared again at the
        // end.
        p->flags &= ~PLF_EXCLUDED;
    }
    if (team->aiLevel[0] == 0) {
        for (uint32_t i = 0; i < n; i++)
            if (team->players[i]->markTarget)
                release(team->players[i]);
        return;
    }
    uint32_t marking = 0, group = 0;
    for (uint32_t i = 0; i < n; i++) {
        PlayerRecord* p = team->players[i];
        group += defensive(p);
        if (!p->markTarget)
            continue;
        marking += defensive(p);
        // A loose marker has served his time, is out of position, is not on their front player and
        // is thinking or idle. He keeps his link but stays open to the queries, so he may be given
        // a nearer job; link() then drops the old one.
        bool loose = p->markTimer == 0 && (p->flags & TEAMAI_OUTOFPOS) && p->markTarget != o->frontPlayer &&
                     (p->state == PST_THINK || p->state == PST_IDLE);
        if (!loose)
            p->flags |= PLF_EXCLUDED;
    }
    if (group && marking == group) {
        // Markers are flagged out of the team queries here: measured directly.
        const PitchPoint goal = pitchgeom.goalCentre[team->end & 1];
        PlayerRecord* nearest = nullptr;
        int32_t best = 0;
        for (uint32_t i = 0; i < n; i++) {
            PlayerRecord* p = team->players[i];
            int32_t d = fx_octdistto(pos(p), goal);
            if (fit(p) && (!nearest || d < best)) {
                nearest = p;
                best = d;
            }
        }
        if (nearest && best > 240) {
            release(nearest);
            nearest->flags |= PLF_EXCLUDED;
        }
    }
    // The fixed marker stays out of the general search and is dealt with after it.
    if (team->fixedMarker)
        team->fixedMarker->flags |= PLF_EXCLUDED;
    if (PlayerRecord* f = team->ballPlayer) {
        f->flags |= PLF_EXCLUDED;
        // The player going for the ball gives up his marking.
        release(f);
    }
    if (o->ballPlayer && o->ballPlayer->markRecord)
        release(o->ballPlayer->markRecord);

    // Opponents by ball distance, farthest first.
    PlayerRecord* order[TEAM_PLAYERS];
    uint32_t m = 0;
    for (uint32_t i = 0; i < team_onpitch(o); i++)
        order[m++] = o->players[i];
    // An insertion sort, largest ball distance first; equal distances keep team order.
    for (uint32_t i = 1; i < m; i++)
        for (uint32_t j = i; j > 0 && order[j]->steer.ballDist > order[j - 1]->steer.ballDist; j--) {
            PlayerRecord* t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    const int32_t halfbox = g.boxHalfWidth / 2;
    for (uint32_t i = 0; i < m; i++) {
        PlayerRecord* x = order[i];
        if (x->slot == 0 || (x->flags & PLF_ONGROUND) || x->state == STATE_INJURED || x->state == PST_CORNER ||
            x == team->fixedMarked)
            continue;
        // Measured in the opponent's frame, so negative is the opponent's own half. That lets
        // style 0 also mark players who stay far back there, taking them beyond a quarter of the
        // length and keeping them until an eighth, each less 48.
        int32_t xdepth = teamai_depth(o, pos(x).z);
        if (!x->markRecord) {
            bool pick = markable(team, x, halfbox + 144, 240);
            if (!pick && team->style == 0)
                pick = xdepth < -(g.length / 4 - 48) && teamai_depth(o, steertarget(x).z) < -g.boxLine;
            if (!pick)
                continue;
            const PitchPoint& at = steertarget(x);
            PlayerRecord* marker = team_nearestcover(&at, team, TEAMQ_NOSLOT);
            if (!marker)
                marker = team_nearesttopoint(&at, team, 0, nullptr);
            // The fallback query may answer with a player already taken, so the flag is tested
            // again here.
            if (!marker || (marker->flags & PLF_EXCLUDED))
                continue;
            marker->flags |= PLF_EXCLUDED;
            link(marker, x);
        } else {
            bool keep = markable(team, x, halfbox + 192, 288) && fx_abs(steertarget(x).x) <= halfbox + 192;
            if (!keep && team->style == 0)
                keep = xdepth < -(g.length / 8 - 48);
            if (!keep)
                release(x->markRecord);
        }
    }
    if (PlayerRecord* f = team->fixedMarker) {
        if (f->markTarget && f->markTarget != team->fixedMarked) {
            // Remembered before the release clears it. Changing the fixed target takes two turns:
            // this one drops the old man and the next finds the marker free and links him.
            PlayerRecord* was = f->markTarget;
            release(f);
            if (was->markRecord)
                release(was->markRecord);
        } else if (!f->markTarget && team->fixedMarked) {
            link(f, team->fixedMarked);
        }
    }
    uint32_t links = 0;
    for (uint32_t i = 0; i < n; i++) {
        team->players[i]->flags &= ~PLF_EXCLUDED;
        links += team->players[i]->markTarget != nullptr;
    }
    team->markCount = links;
}

// Ends a link from the marked player's side, where teamai_release starts from the marker. Nothing
// happens if nobody marks him.
void teamai_unmark(PlayerRecord* player)
{
    PlayerRecord* marker = player->markRecord;
    if (!marker)
        return;
    player->markTimer = 0;
    marker->markTarget = nullptr;
    player->markRecord = nullptr;
}

// ---------------------------------------------------------------- tactics

namespace {

// A player is stored as his number plus one, which leaves 0 for nobody. wordplayer turns it back
// and gives null for 0 or a word out of range.
uint32_t playerword(const PlayerRecord* p) { return p ? (uint32_t)team_playernumber(p) + 1 : 0; }
PlayerRecord* wordplayer(uint32_t w) { return w >= 1 && w <= MATCH_PLAYERS ? &matchplayers[w - 1] : nullptr; }
bool computer(const PlayerRecord* p) { return !p->controller; }
// True for states 896 to 1023, which takes in the four tactic states.
bool group7(const PlayerRecord* p) { return (p->state >> 7) == 7; }

void endtactic(TeamRecord* t)
{
    // Only the flags and the mode are cleared. Players still in a tactic state find that out when
    // their state next runs, and reset themselves there.
    for (uint32_t i = 0; i < team_onpitch(t); i++)
        t->players[i]->flags &= ~TEAMAI_TACTIC;
    t->tacticMode = 0;
}

void starttactic(TeamRecord* t, int mode)
{
    t->tacticMode = mode;
    t->tacticTicks = 0;
    t->tacticFlags &= ~TEAMAI_HOLD;
}

// Modes 1 and 4 need `players` of ours and two opponents; a running tactic
// ends first.
bool begin(TeamRecord* t, uint32_t players, int mode)
{
    // Tested before the running tactic is ended, so a refused start leaves it going.
    if (team_onpitch(t) < players || team_onpitch(t->opponent) < 2)
        return false;
    if (t->tacticMode)
        endtactic(t);
    starttactic(t, mode);
    return true;
}

void press(TeamRecord* t, PlayerRecord* target)
{
    // Pressers from the last choice lose their flag, and pst_doubleteam resets anyone who runs
    // without it. Those chosen again below get it back.
    for (uint32_t i = 0; i < team_onpitch(t); i++)
        t->players[i]->flags &= ~TEAMAI_TACTIC;
    t->tacticPlayerA = target;
    t->tacticPlayerB = nullptr;
    t->tacticCount = 0;
    // Without a target the mode goes on with no pressers until teamai_runtactic finds somebody to
    // press.
    if (!target)
        return;
    PlayerRecord* order[TEAM_PLAYERS];
    int32_t dist[TEAM_PLAYERS];
    uint32_t n = 0;
    for (uint32_t i = 0; i < team_onpitch(t); i++) {
        PlayerRecord* p = t->players[i];
        int32_t d = plr_distance(p, target);
        uint32_t j = n++;
        // Inserted in order of distance, so the pressers are sought from the nearest outwards.
        for (; j > 0 && dist[j - 1] > d; j--) {
            order[j] = order[j - 1];
            dist[j] = dist[j - 1];
        }
        order[j] = p;
        dist[j] = d;
    }
    Angle chosen[2];
    for (uint32_t i = 0; i < n && t->tacticCount < 2; i++) {
        PlayerRecord* p = order[i];
        if (p->slot == 0 || (p->line != 3 && p->line != 4) || !computer(p))
            continue;
        // A player already in a tactic state may be taken over; anybody else must be
        // interruptible.
        if (!group7(p) && !(p->flags & PLF_INTERRUPTIBLE))
            continue;
        Angle a = plr_angleto(p, target);
        bool close = false;
        // The second presser must come in from an angle at least 114 away from the first, or both
        // would close the same side. The difference is wrapped so that it also works across the
        // turn of the circle.
        for (uint32_t c = 0; c < t->tacticCount; c++)
            close |= fx_abs(fx_anglewrap(a - chosen[c])) < 114;
        if (close)
            continue;
        chosen[t->tacticCount++] = a;
        p->flags |= TEAMAI_TACTIC;
        pst_set(p, STATE_PRESS, 0, 1, 0, 0);
    }
}

// The runner of modes 2 and 3: our computer-controlled outfield player
// nearest (|dx| + |dz|) to the corner.
PlayerRecord* pickrunner(TeamRecord* t, int mode)
{
    const PitchGeometry& g = pitchgeom;
    const int32_t bx = matchball.position.x;
    // Mode 2 wants the attacking corner on the side away from the ball, mode 3 our own corner on
    // the ball's side. For a team attacking +z with the ball at x = 200, that is (-width/2,
    // +halfLength) and (+width/2, -halfLength).
    int32_t cx = mode == 2 ? (bx > 0 ? -g.width / 2 : g.width / 2) : (bx > 0 ? g.width / 2 : -g.width / 2);
    int32_t cz = (mode == 2 ? 1 : -1) * (t->end == 0 ? 1 : -1) * g.halfLength;
    PlayerRecord* best = nullptr;
    int32_t bestd = 48000;
    for (uint32_t i = 0; i < team_onpitch(t); i++) {
        PlayerRecord* p = t->players[i];
        if (p->slot == 0 || !computer(p) || p == matchball.owner || (p->flags & PLF_EXCLUDED))
            continue;
        int32_t d = fx_abs(pos(p).x - cx) + fx_abs(pos(p).z - cz);
        if (d < bestd) {
            bestd = d;
            best = p;
        }
    }
    return best;
}

void startrun(TeamRecord* t, int mode)
{
    if (team_onpitch(t->opponent) < 2)
        return;
    // Each mode remembers its runner in a word of its own.
    uint32_t& word = mode == 2 ? t->tacticWordC : t->tacticWordE;
    if (t->tacticMode == mode) {
        // Calling the same tactic again first sends the old runner back to normal, so two do not
        // run at once.
        if (PlayerRecord* r = wordplayer(word))
            pst_reset(r);
        word = 0;
    }
    if (t->tacticMode)
        endtactic(t);
    starttactic(t, mode);
    // The flank is fixed at the start; the overlap stays on it even if the ball crosses to the
    // other side.
    if (mode == 3)
        t->tacticWordD = matchball.position.x > 0 ? 1 : 0;
    PlayerRecord* r = pickrunner(t, mode);
    if (!r) {
        // With nobody to run, the mode just started is taken back.
        t->tacticMode = 0;
        return;
    }
    word = playerword(r);
    r->flags |= TEAMAI_TACTIC;
    pst_set(r, mode == 2 ? STATE_FARRUN : STATE_OVERLAP, 0, 1, 0, 0);
}

void steer(PlayerRecord* p, PitchPoint at)
{
    // `at` is a copy, so clamping it to the pitch does not change the caller's point.
    pitch_clamp(&at);
    plan_steerto(p, &at);
}

}  // namespace

void teamai_starttactic1(TeamRecord* team)
{
    // tacticWordB counts the players stepping up: teamai_runtactic adds to it up to six and
    // pst_stepup takes one off when a player leaves.
    if (begin(team, 5, 1))
        team->tacticWordB = 0;
}

void teamai_starttactic2(TeamRecord* team) { startrun(team, 2); }
void teamai_starttactic3(TeamRecord* team) { startrun(team, 3); }

void teamai_starttactic4(TeamRecord* team)
{
    if (!begin(team, 3, 4))
        return;
    team->tacticCount = 0;
    press(team, team->opponent->ballPlayer);
}

void teamai_runtactic(TeamRecord* team)
{
    const MatchBall& b = matchball;
    TeamRecord* o = team->opponent;
    team->tacticTicks += matchclock.stepTicks;
    const bool ours = b.owner && b.owner->team == team;
    switch (team->tacticMode) {
    case 1: {
        // Stepping up ends when play stops, when we have the ball, or after 360 ticks.
        if (!openplay() || ours || team->tacticTicks > 360) {
            endtactic(team);
            return;
        }
        int32_t ref = teamai_depth(team, b.position.z), land = teamai_depth(team, b.landingPoint.z);
        // The ball or its landing point, whichever is nearer our goal, so a long ball holds the
        // line before it arrives.
        ref = land < ref ? land : ref;
        if (!o->frontPlayer) {
            team->tacticFlags |= TEAMAI_HOLD;
            return;
        }
        int32_t front = teamai_depth(team, pos(o->frontPlayer).z);
        int32_t d = fx_abs(ref - front);
        // With the ball within 240 of their front player the line stops. Hold makes those already
        // stepping up leave that state.
        if (d < 240) {
            team->tacticFlags |= TEAMAI_HOLD;
            return;
        }
        // The line goes ahead of their front player by what the gap exceeds 240, at most 240, and
        // not past halfway. Front at -1000 and ball at -600 give a gap of 400, so the line is
        // -840.
        int32_t e = d - 240 < 240 ? d - 240 : 240;
        int32_t line = front + e < 0 ? front + e : 0;
        // Kept as a pitch z in an unsigned word; pst_stepup casts it back to signed before use.
        team->tacticWordA = (uint32_t)teamai_depth(team, line);
        uint32_t count = team->tacticWordB;
        for (uint32_t i = 0; i < team_onpitch(team) && count < 6; i++) {
            PlayerRecord* p = team->players[i];
            if (p->slot == 0 || !computer(p) || (p->flags & TEAMAI_TACTIC) || teamai_depth(team, pos(p).z) >= line)
                continue;
            p->flags |= TEAMAI_TACTIC;
            pst_set(p, STATE_STEPUP, 0, 1, 0, 0);
            count++;
        }
        team->tacticWordB = count;
        team->tacticFlags &= ~TEAMAI_HOLD;
        return;
    }
    case 2:
    // The runner ends these two modes himself; here they stop when the ball goes dead.
    case 3:
        if (!openplay())
            endtactic(team);
        return;
    case 4: {
        if (!openplay() || ours) {
            endtactic(team);
            return;
        }
        // The ball has gone to another opponent, so the pressers are chosen again around him.
        if (b.owner && b.owner != team->tacticPlayerA)
            press(team, b.owner);
        else if (!b.owner)
            team->tacticPlayerA = o->ballPlayer;
        // Tries to fill up to two again after a presser has left or when too few could be found
        // before.
        if (team->tacticCount < 2 && team_onpitch(team) >= 3 && team->tacticPlayerA)
            press(team, o->ballPlayer);
        PlayerRecord* next = team->tacticPlayerB;
        // A presser who went for a loose ball was set aside here by pst_doubleteam. Once he is no
        // longer our ball player he goes back to pressing.
        if (next && next != team->ballPlayer) {
            team->tacticPlayerB = nullptr;
            pst_set(next, STATE_PRESS, 0, 1, 0, 0);
        }
        if (team->tacticPlayerA)
            team->tacticFlags &= ~TEAMAI_HOLD;
        else
            team->tacticFlags |= TEAMAI_HOLD;
        return;
    }
    default:
        return;
    }
}

void pst_stepup(PlayerRecord* player)
{
    TeamRecord* t = player->team;
    if (t->tacticMode == 1 && !(t->tacticFlags & TEAMAI_HOLD) && computer(player)) {
        player->flags |= TEAMAI_TACTIC;
        pst_think(player);
        // pst_think may have moved him to another state; the orders below would then disturb it.
        if (player->state != STATE_STEPUP)
            return;
        int32_t line = teamai_depth(t, (int32_t)t->tacticWordA);
        PitchPoint at = steertarget(player);
        // He is moved only if he is heading for somewhere behind the line, and only lengthways, so
        // he keeps his place across the pitch.
        if (teamai_depth(t, at.z) < line) {
            at.z = (int32_t)t->tacticWordA;
            pst_startsprint(player);
            steer(player, at);
        }
        return;
    }
    // Leaving frees a place, so teamai_runtactic can send another player. The test keeps the
    // unsigned count from wrapping.
    if (t->tacticWordB)
        t->tacticWordB--;
    player->flags &= ~TEAMAI_TACTIC;
    pst_reset(player);
}

namespace {

void endrun(PlayerRecord* player)
{
    TeamRecord* t = player->team;
    // The word to clear is chosen by the player's state, so it has to happen before pst_reset
    // changes that.
    endtactic(t);
    (player->state == STATE_FARRUN ? t->tacticWordC : t->tacticWordE) = 0;
    pst_reset(player);
}

void run(PlayerRecord* player, bool far)
{
    TeamRecord* t = player->team;
    const MatchBall& b = matchball;
    const PitchGeometry& g = pitchgeom;
    const PlayerRecord* last = t->opponent->deepestPlayer;
    int32_t bz = teamai_depth(t, b.position.z);
    // The limit of the run is the farthest forward of halfway, the ball and their deepest player.
    int32_t line = bz > 0 ? bz : 0;
    if (last && teamai_depth(t, pos(last).z) > line)
        line = teamai_depth(t, pos(last).z);
    const bool theirs = b.owner && b.owner->team != t;
    // The run is called off when the runner is the shown player, goes for or has the ball, or
    // comes under a pad, when the opponent gains the ball, or when the mode has changed.
    if (player == matchstate.shownPlayer || player == t->ballPlayer || theirs || b.owner == player ||
        t->tacticMode != (far ? 2 : 3) || !computer(player)) {
        endrun(player);
        return;
    }
    const int32_t sgn = t->end == 0 ? 1 : -1;
    const int32_t px = pos(player).x, pz = teamai_depth(t, pos(player).z);
    const int32_t sidex = (t->tacticWordD ? 1 : -1) * (g.width / 2 - 128);
    // First stage: get into the lane, the middle for the far-side run and the flank for the
    // overlap, while staying 160 short of the line.
    if (player->stateWord1 == 0) {
        int32_t tx = far ? 0 : sidex;
        int32_t off = far ? fx_abs(px) : fx_abs(px - tx);
        // The farther he is from the lane, the less he goes forward: 500 off gives 460 ahead, and
        // from 800 on it stays at 160.
        int32_t ahead = 960 - off > 160 ? 960 - off : 160;
        int32_t tz = pz + ahead < line - 160 ? pz + ahead : line - 160;
        steer(player, {tx, 0, tz * sgn});
        pst_startsprint(player);
        // Close enough to the lane, he moves on to the second stage and does not return to the
        // first during this run.
        if (off <= (far ? 160 : 80)) {
            player->stateWord1 = 1;
            player->stateTicks = 0;
        }
        return;
    }
    // Second stage: straight ahead through the line. The far-side runner also bends 240 towards
    // the ball's side.
    int32_t tx = far ? px + (b.position.x > px ? 240 : -240) : sidex;
    steer(player, {tx, 0, (pz + 160) * sgn});
    player->steer.runSpeed = (Fixed)plr_speedband(player) << 16;
    // Runs at his normal band and sprints when within 240 of the line, to time the break through
    // it.
    if (fx_abs(line - pz) <= 240)
        pst_startsprint(player);
    if (pz > line + 160)
        endrun(player);
}

}  // namespace

void pst_farsiderun(PlayerRecord* player) { run(player, true); }
void pst_overlap(PlayerRecord* player) { run(player, false); }

void pst_doubleteam(PlayerRecord* player)
{
    TeamRecord* t = player->team;
    PlayerRecord* target = t->tacticPlayerA;
    const MatchBall& b = matchball;
    bool done = t->tacticMode != 4 || (t->tacticFlags & TEAMAI_HOLD) || !target;
    // Cleared before `had` is read, so a finished tactic and a lost flag both lead to the reset at
    // the end.
    if (done)
        player->flags &= ~TEAMAI_TACTIC;
    const bool had = player->flags & TEAMAI_TACTIC;
    if (!had)
        done = true;
    // With the ball loose and this player the one going for it, he gets no pressing orders and is
    // noted for teamai_runtactic to bring back later.
    if (!done && player == t->ballPlayer && !b.owner) {
        t->tacticPlayerB = player;
        return;
    }
    if (!done) {
        PitchPoint at = steertarget(target);
        // Aims 96 to our goal's side of where the target is heading, which puts him between the
        // man and our goal.
        at.z -= t->end == 0 ? 96 : -96;
        steer(player, at);
        const bool keeperholds = target->slot == 0 && b.owner == target && target->state == PST_KEEPERBALL;
        const int32_t margin = close_ratingmargin(player->ratings ? player->ratings->skills[8] : 0);
        // Drawn on every pass, even when the distance alone would make him sprint. Moving it
        // behind that test would change the order of the match's random numbers.
        const bool urge = rnd_match() % 15 > margin;
        if ((player->steer.targetDist > 320 && !keeperholds) || urge)
            pst_startsprint(player);
        int32_t measure = close_tacklescore(player, target, player->steer.ballDist);
        // He tackles only the actual carrier, not a keeper holding the ball, from within 192, with
        // a positive score and the ball below 32.
        if (b.owner == target && !keeperholds && player->steer.ballDist <= 192 && measure > 0 && b.position.y < 32) {
            // Set just for the attempt and taken back if no contact follows, so that pressing is
            // not broken off by other moves.
            player->flags |= PLF_INTERRUPTIBLE;
            move_try(player, 3);
            if (player->state == PST_BALLCONTACT) {
                // A tackler leaves the tactic. The lower count lets teamai_runtactic choose
                // pressers again.
                if (t->tacticCount)
                    t->tacticCount--;
                player->flags &= ~TEAMAI_TACTIC;
            } else {
                player->flags &= ~PLF_INTERRUPTIBLE;
            }
        }
        return;
    }
    if (t->tacticMode == 4 && had) {
        if (t->tacticCount)
            t->tacticCount--;
    }
    player->flags &= ~TEAMAI_TACTIC;
    pst_reset(player);
}
