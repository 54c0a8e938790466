// Player queries and team-wide helpers.
#include "match/teamof.h"
#include "match/teamq.h"

#include <initializer_list>

#include "match/ball.h"
#include "match/bact.h"
#include "match/match.h"
#include "match/move.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/seq.h"
#include "match/team.h"
#include "system/matchset.h"

namespace {

// Weight of a chaser by how far it faces from the line from its own goal to
// the ball, in steps of 16 angle units.
const int16_t FacingWeight[33] = {7500,  7521,  7583,  7688,  7838,  8034,  8280,  8580,  8937,  9356,  9843,
                                  10401, 11036, 11749, 12542, 13415, 14361, 15375, 16444, 17555, 18689, 19829,
                                  20954, 22044, 23079, 24040, 24909, 25672, 26315, 26827, 27199, 27424, 27500};

constexpr uint32_t SEQ_LYING = 38;
constexpr int SEQ_GETUP = 39;


bool active(const PlayerRecord* p) { return !(p->flags & (PLF_ONGROUND | PLF_EXCLUDED)); }

// Goes by roleSlot, not by p->slot, which the outfield tests read. They are separate fields, so
// excluding role slot 0 does not by itself bar the player whose slot is 0.
bool excluded(const PlayerRecord* p, int slot) { return p->roleSlot == (uint32_t)slot; }

uint32_t octto(const PlayerRecord* p, const PitchPoint* point)
{
    return (uint32_t)fx_octdist(fx_wrapsub(point->x, p->steer.x), fx_wrapsub(point->z, p->steer.z));
}

// The best of the team's on-pitch players that `accept` lets through, by
// `measure`, from the start value; `bestOut` gets the best measure.
template <class Accept, class Measure>
PlayerRecord* scan(TeamRecord* team, uint32_t start, Accept accept, Measure measure, uint32_t* bestOut = nullptr)
{
    PlayerRecord* best = nullptr;
    // The start value is also a ceiling: a player whose measure equals or exceeds it is not
    // chosen, even when he is the only candidate.
    uint32_t bestValue = start;
    // Entries below the on-pitch count have to be non-null, because the accept tests read the
    // player without checking the pointer.
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team->players[i];
        if (!accept(p))
            continue;
        uint32_t v = measure(p);
        if (v < bestValue) {
            bestValue = v;
            best = p;
        }
    }
    if (bestOut)
        *bestOut = bestValue;
    return best;
}

// The angle of the line from the team's own goal to the ball.
Angle owngoaltoball(const TeamRecord* team)
{
    // End 1 defends the goal at positive z and end 0 the one at negative z. Both goals are centred
    // on x 0, so the ball's x needs no subtraction.
    int32_t zg = team->end == 1 ? pitchgeom.halfLength : -pitchgeom.halfLength;
    return fx_atan2(matchball.position.x, fx_wrapsub(matchball.position.z, zg));
}

void setstate(PlayerRecord* p, uint32_t state)
{
    // The old action goes before the new state is entered; the other way round, an action started
    // on entry could be cancelled with it.
    if (p->action.flags & BACT_PENDING)
        bact_cancel(&p->action);
    pst_set(p, state, 0, 0, 0, 0);
}

bool hashumans(const TeamRecord* team) { return team->humanCount != 0; }

}  // namespace

PlayerRecord* team_nearestfree(const PitchPoint* point, TeamRecord* team, int excludeSlot)
{
    return scan(
        team, TEAMQ_FAR,
        [&](PlayerRecord* p) {
            return active(p) && !excluded(p, excludeSlot) && !p->controller && p->slot != 0 &&
                   p != team->restartTaker;
        },
        [&](PlayerRecord* p) { return octto(p, point); });
}

PlayerRecord* team_findnearest(const PitchPoint* point, TeamRecord* team, int excludeSlot, int allowedSlot,
                               int outfieldOnly)
{
    return scan(
        team, TEAMQ_FAR,
        [&](PlayerRecord* p) {
            // The allowed slot lifts only the bar on controlled players; its holder still has to
            // pass the other tests.
            return active(p) && !excluded(p, excludeSlot) && (!p->controller || p->roleSlot == (uint32_t)allowedSlot) &&
                   !(outfieldOnly && p->slot == 0) && p != team->restartTaker;
        },
        [&](PlayerRecord* p) { return octto(p, point); });
}

PlayerRecord* team_nearestto(const PitchPoint* point, TeamRecord* team, int allowedSlot, int outfieldOnly)
{
    return team_findnearest(point, team, TEAMQ_NOSLOT, allowedSlot, outfieldOnly);
}

PlayerRecord* team_bestchaserfacing(TeamRecord* team, int excludeSlot)
{
    Angle g = owngoaltoball(team);
    return scan(
        team, 0x80000000u,
        [&](PlayerRecord* p) { return active(p) && !excluded(p, excludeSlot) && !p->controller && p->slot != 0; },
        [&](PlayerRecord* p) {
            // A full turn is 1024 units. The mask brings the difference to 0..1023 and the fold
            // below to 0..512, so d >> 4 gives 0..32 and stays inside the 33 weights. A difference
            // of 768 folds to 256, index 16, weight 14361.
            int32_t d = fx_wrapsub(p->steer.ballAngle, g) & 1023;
            if (d > 512)
                d = 1024 - d;
            // At the same ballDist a difference of 512 (27500) costs nearly 3.7 times as much as
            // one of 0 (7500). With the top weight a ballDist of 78090 still keeps the product
            // under the 0x80000000 start; at 78091 the player is passed over.
            return (uint32_t)FacingWeight[d >> 4] * (uint32_t)p->steer.ballDist;
        });
}

PlayerRecord* team_nearestnoctl(const PitchPoint* point, TeamRecord* team, int excludeSlot)
{
    // Looser than team_nearestfree: the goalkeeper and the restart taker may be returned as well.
    return scan(
        team, TEAMQ_FAR, [&](PlayerRecord* p) { return active(p) && !excluded(p, excludeSlot) && !p->controller; },
        [&](PlayerRecord* p) { return octto(p, point); });
}

PlayerRecord* team_nearestuncontrolled(const PitchPoint* point, TeamRecord* team, int excludeSlot)
{
    // The goalkeeper or the restart taker can come back only when this first search finds nobody.
    PlayerRecord* p = team_nearestfree(point, team, excludeSlot);
    return p ? p : team_nearestnoctl(point, team, excludeSlot);
}

PlayerRecord* team_pickchaser(const PitchPoint* point, TeamRecord* team, int excludeSlot)
{
    // The point plays no part in this first search, which goes by ballDist and ballAngle; it
    // counts only in the fallback. The restart taker is not barred here, so he may be returned.
    PlayerRecord* p = team_bestchaserfacing(team, excludeSlot);
    return p ? p : team_nearestfree(point, team, excludeSlot);
}

PlayerRecord* team_nearesttoball(TeamRecord* team, int excludeSlot)
{
    return scan(
        team, TEAMQ_FAR, [&](PlayerRecord* p) { return active(p) && !excluded(p, excludeSlot); },
        [&](PlayerRecord* p) { return (uint32_t)p->steer.ballDist; });
}

PlayerRecord* team_secondtoball(TeamRecord* team, int excludeSlot)
{
    // The winner is left out by pointer, not by role slot, and the second scan ranks the others
    // afresh. With just one eligible player the result is null.
    PlayerRecord* first = team_nearesttoball(team, excludeSlot);
    return scan(
        team, TEAMQ_FAR, [&](PlayerRecord* p) { return p != first && active(p) && !excluded(p, excludeSlot); },
        [&](PlayerRecord* p) { return (uint32_t)p->steer.ballDist; });
}

PlayerRecord* team_nearesttopoint(const PitchPoint* point, TeamRecord* team, int excludeSlot, int32_t* distOut)
{
    uint32_t best;
    PlayerRecord* p = scan(
        team, TEAMQ_FAR, [&](PlayerRecord* q) { return active(q) && !excluded(q, excludeSlot); },
        [&](PlayerRecord* q) { return octto(q, point); }, &best);
    if (distOut)
        *distOut = (int32_t)best;
    return p;
}

namespace {

uint32_t targetto(const PlayerRecord* p, const PitchPoint* point)
{
    // A player without a steering target is measured from where he stands.
    const PitchPoint* t = p->steer.target ? p->steer.target : loco_pos(&p->steer);
    return (uint32_t)fx_octdist(fx_wrapsub(point->x, t->x), fx_wrapsub(point->z, t->z));
}

}  // namespace

PlayerRecord* team_nearesttarget(const PitchPoint* point, TeamRecord* team, int excludeSlot, int32_t* distOut)
{
    uint32_t best;
    PlayerRecord* p = scan(
        team, TEAMQ_FAR, [&](PlayerRecord* q) { return active(q) && !excluded(q, excludeSlot); },
        [&](PlayerRecord* q) { return targetto(q, point); }, &best);
    if (distOut)
        *distOut = (int32_t)best;
    return p;
}

PlayerRecord* team_nearesttargetany(const PitchPoint* point, TeamRecord* team, int excludeSlot)
{
    // Only PLF_EXCLUDED and the role slot bar a player here; controlled players qualify too.
    return scan(
        team, TEAMQ_FAR, [&](PlayerRecord* p) { return !(p->flags & PLF_EXCLUDED) && !excluded(p, excludeSlot); },
        [&](PlayerRecord* p) { return targetto(p, point); });
}

PlayerRecord* team_nearestupright(const PitchPoint* point, TeamRecord* team, int excludeSlot)
{
    return scan(
        team, TEAMQ_FAR,
        [&](PlayerRecord* p) {
            // Both ends of the contact range are inclusive. A caller that needs somebody in any
            // case has to fall back on a search without this test, as team_update does.
            return active(p) && !excluded(p, excludeSlot) &&
                   !(p->state >= PST_CONTACTFIRST && p->state <= PST_CONTACTLAST);
        },
        [&](PlayerRecord* p) { return octto(p, point); });
}

PlayerRecord* team_nearestgoalside(TeamRecord* team, int excludeSlot)
{
    Angle g = owngoaltoball(team);
    return scan(
        team, TEAMQ_FAR,
        [&](PlayerRecord* p) {
            if (!active(p) || excluded(p, excludeSlot))
                return false;
            // Wrapped to a signed difference, so the test below treats both sides of the line
            // alike. 171 of 1024 units is about 60 degrees: at ballDist 100 a player 200 units off
            // the line is refused, while at ballDist 96 he passes at any angle.
            int32_t d = fx_anglewrap(fx_wrapsub(p->steer.ballAngle, g));
            return !(p->steer.ballDist > 96 && (d < 0 ? -d : d) > 171);
        },
        [&](PlayerRecord* p) { return (uint32_t)p->steer.ballDist; });
}

PlayerRecord* team_nearestcover(const PitchPoint* point, TeamRecord* team, int excludeSlot)
{
    return scan(
        team, TEAMQ_FAR,
        [&](PlayerRecord* p) {
            if (!active(p) || excluded(p, excludeSlot))
                return false;
            // For end 1 goal-side means a z no smaller than the ball's; for end 0 the comparison
            // turns round. With the ball at z 500, a player at z 700 qualifies for end 1, but for
            // end 0 only within 96 of the point.
            bool goalside = (team->end == 1) == (p->steer.z >= matchball.position.z);
            return goalside || octto(p, point) < 97;
        },
        [&](PlayerRecord* p) { return octto(p, point); });
}

PlayerRecord* team_opponentinbox(PlayerRecord* player, int32_t x0, int32_t x1, int32_t z0, int32_t z1,
                                 int32_t maxDist, int excludeSlot)
{
    TeamRecord* other = team_opponentsof(player);
    // The start of 65535 limits the search too: an opponent that far away is not returned even
    // when maxDist is larger.
    return scan(
        other, 65535u,
        [&](PlayerRecord* p) {
            if (excluded(p, excludeSlot) || !active(p))
                return false;
            // The box is in absolute pitch coordinates, so the caller has to order x0 below x1 and
            // z0 below z1; a reversed pair matches nobody.
            int32_t x = p->steer.x, z = p->steer.z;
            return x0 < x && x < x1 && z0 < z && z < z1 && plr_distance(player, p) <= maxDist;
        },
        [&](PlayerRecord* p) { return (uint32_t)plr_distance(player, p); });
}

void team_setallstates(TeamRecord* team, uint32_t state, uint32_t exceptState, int exceptSlot)
{
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team->players[i];
        if (p->state != exceptState && !excluded(p, exceptSlot))
            setstate(p, state);
    }
}

void team_setidlestates(TeamRecord* team, uint32_t state, int exceptSlot)
{
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team->players[i];
        if (excluded(p, exceptSlot) || (p->state >= 128 && p->state <= 133))
            continue;
        if (move_iskind0(p) || move_iskind1(p) || move_iskind2(p))
            continue;
        setstate(p, state);
    }
}

void team_playsequence(TeamRecord* team, int keeperSeq, int outfieldSeq)
{
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team->players[i];
        int id = p->slot == 0 ? keeperSeq : outfieldSeq;
        // When the lying sequence itself is asked for, the player stays down with his flag set.
        // Otherwise the flag is cleared at once, so it no longer keeps him out of the queries
        // while he is still getting up.
        if ((p->flags & PLF_ONGROUND) && id != (int)SEQ_LYING) {
            id = SEQ_GETUP;
            p->flags &= ~PLF_ONGROUND;
        }
        seq_play(&p->motion, id, nullptr, p->steer.facing);
    }
}

void team_clearengaged(TeamRecord* team, int outfieldOnly, PlayerRecord* marking)
{
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team->players[i];
        if (outfieldOnly && p->slot == 0)
            continue;
        // The null test matters: without it a null marking would match players who mark nobody,
        // and they would keep their delay.
        if (marking && (p->markTarget == marking || p->markLink == marking))
            continue;
        p->thinkDelay = 0;
    }
}

void team_clearactions(TeamRecord* team)
{
    for (uint32_t i = 0; i < team_onpitch(team); i++)
        team->players[i]->steer.posHook = nullptr;
}

namespace {

int anyflag(const TeamRecord* team, uint32_t flag)
{
    for (uint32_t i = 0; i < team_onpitch(team); i++)
        if (team->players[i]->flags & flag)
            return 1;
    return 0;
}

}  // namespace

int team_anyflag100(const TeamRecord* team) { return anyflag(team, PLF_STATE100); }

int team_anyflag80(const TeamRecord* team) { return anyflag(team, PLF_TEAMWIDE); }

void team_setflag80(TeamRecord* team, int on)
{
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team->players[i];
        p->flags = on ? p->flags | PLF_TEAMWIDE : p->flags & ~PLF_TEAMWIDE;
    }
}

void team_setstyle(TeamRecord* team, int style)
{
    // An unchanged style returns before the links are rebuilt.
    if ((uint32_t)style == team->style)
        return;
    // Anything outside 0..4 is stored as 2, so both 7 and -1 give 2. This precedes the rebuilding
    // because team_buildlinks is handed nothing but the team.
    team->style = style < 0 || style > 4 ? 2 : (uint32_t)style;
    team_buildlinks(team);
}

void team_refreshspeeds(TeamRecord* team)
{
    if (matchstate.phase != PHASE_OPENPLAY)
        return;
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team->players[i];
        if (pst_keepercanhandle(p))
            continue;
        // Speeds are set again only when plr_tire returns nonzero.
        if (plr_tire(p, (int)team->aiLevel[1]))
            pst_setspeeds(p);
    }
}

void team_setcpulevel(int teamIndex)
{
    if (teamIndex != 0 && teamIndex != 1)
        return;
    TeamRecord* team = &matchteams[teamIndex];
    const TeamRecord* other = &matchteams[1 - teamIndex];
    int32_t d = matchsettings.difficulty;
    // The setting is turned round: 0 becomes 2, 2 becomes 0 and 1 stays. From setting 0 a computer
    // team facing humans gets levels 2, 1, 2 (match types 13..17 aside) and a human team facing
    // the computer gets 0, 2, 0.
    d = d == 0 ? 2 : d == 2 ? 0 : d;
    uint32_t* l = team->aiLevel;
    if (!hashumans(team)) {
        // Two computer teams play at d 2 whatever the setting.
        if (!hashumans(other))
            d = 2;
        int32_t level[3] = {1, 1, 1};
        if (d == 0)
            level[0] = level[2] = 0;
        else if (d == 2)
            level[0] = level[2] = 2;
        int32_t type = matchsettings.matchtype;
        if (type >= 13 && type <= 17)
            level[1] = 0;
        // This can lift the level to 3, which the clamp below brings back to 2; from 0 it gives 1.
        if (type >= 14 && type <= 16)
            level[2] += 1;
        for (int k : {0, 2})
            level[k] = level[k] < 0 ? 0 : level[k] > 2 ? 2 : level[k];
        for (int k = 0; k < 3; k++)
            l[k] = (uint32_t)level[k];
    } else if (d == 0) {
        l[0] = l[1] = 0;
        l[2] = hashumans(other) ? 0 : 2;
    } else if (d == 2) {
        l[0] = 0;
        l[1] = 2;
        l[2] = hashumans(other) ? 2 : 0;
    } else {
        l[0] = l[1] = l[2] = 1;
    }
    for (uint32_t i = 0; i < team_onpitch(team); i++)
        pst_setbodyscale(team->players[i]);
}

void team_refreshopponent(TeamRecord* team)
{
    TeamRecord* other = &matchteams[1 - (team->index & 1)];
    // The side that is not passed in is the one refreshed, and only when exactly one side has
    // humans. Setting 1 never gets here, as team_setcpulevel then gives both sides 1 at index 0.
    bool refresh = (!hashumans(team) && hashumans(other) && other->aiLevel[0] == 0) ||
                   (hashumans(team) && !hashumans(other) && other->aiLevel[0] == 2);
    if (!refresh)
        return;
    // Fresh ratings from the squad (keeping stamina and fitness), one up.
    plr_prepareratings((int)other->index, 0);
    // Boosting comes second, since ratings prepared afterwards would replace the boost.
    plr_boostratings((int)other->index, 1);
    team_setcpulevel((int)other->index);
}
