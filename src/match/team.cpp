// Setting the team and player records up for a game and for each period.
#include "match/team.h"

#include <cstdint>
#include <cstring>

#include "cmn/movemem.h"
#include "database/matchside.h"
#include "match/ball.h"
#include "match/form.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/teamof.h"
#include "system/matchset.h"

namespace {

// Role argument of placements at the period's role positions.
constexpr int ROLE_KICKOFF = 0;
constexpr int ROLE_PENALTYPRACTICE = 6;

// Ticks a goalkeeper holds the ball before releasing it bars him from
// handling again.
constexpr uint32_t KEEPER_HOLDTICKS = 60;


// Points into pitchgeom at the team's own end, so team->end must be set before the call; the mask
// keeps the index at 0 or 1.
const PitchPoint* basepoint(const TeamRecord* team) { return &pitchgeom.endPoint[team->end & 1]; }

// r(n): a match random number modulo |n|, taken unsigned.
int32_t randommod(int32_t n)
{
    // Negating as unsigned also works for the lowest int32_t, which has no positive counterpart. A
    // zero n returns the raw number instead of dividing by zero. The number is drawn in either
    // case, so the random sequence advances equally.
    uint32_t m = n < 0 ? 0u - (uint32_t)n : (uint32_t)n;
    uint32_t r = (uint32_t)rnd_match();
    return m ? (int32_t)(r % m) : (int32_t)r;
}

// Lays out eleven spots before the opponents' goal: two rows of five with random depth and one
// fixed central spot. The z values start out for a team attacking positive z, and end 1 turns
// their signs.
void drawsupportspots(TeamRecord* team)
{
    const PitchGeometry& g = pitchgeom;
    int32_t a = g.halfLength - g.goalAreaDepth;
    int32_t b = ((g.boxHalfWidth + g.goalAreaHalfWidth) / 2) / 2;
    int32_t c = (g.boxDepth - g.goalAreaDepth - 144) / 2;
    if (team->end == 1) {
        a = -a;
        c = -c;
    }
    const int32_t xs[5] = {-2 * b, 2 * b, 0, -b, b};
    for (int i = 0; i < 5; i++) {
        team->supportSpots[i].x = xs[i];
        // With a = 1000 and c = 100 the random part is 0..99, less 50, plus 900, so each spot of
        // this row falls in 850..949.
        team->supportSpots[i].z = randommod(c) - (c >> 1) + (a - c);
    }
    for (int i = 0; i < 5; i++) {
        team->supportSpots[5 + i].x = xs[i];
        // This row lies one step c nearer the goal than spot 0, so the first row must be drawn
        // before it. If spot 0 came out at 880, these fall in 930..1029.
        team->supportSpots[5 + i].z = randommod(c) - (c >> 1) + (team->supportSpots[0].z + c);
    }
    team->supportSpots[10].x = 0;
    // Not random: 1000 - 200 = 800 in the same example, behind both rows.
    team->supportSpots[10].z = a - 2 * c;
}

}  // namespace

void team_initall()
{
    for (PlayerRecord& p : matchplayers)
        p = PlayerRecord{};
    for (int t = 0; t < 2; t++) {
        TeamRecord& team = matchteams[t];
        // Team 0 gets records 0..10 and team 1 gets 11..21. team_init follows these pointers, so
        // this binding has to come first.
        for (int i = 0; i < TEAM_PLAYERS; i++)
            team.players[i] = &matchplayers[t * TEAM_PLAYERS + i];
        team.ctlRotation = 0;
        team.sprintPlayer = nullptr;
        team.humanPlayers[0] = team.humanPlayers[1] = nullptr;
    }
}

// Prepares all eleven records whatever `onPitch` says; the count only limits later loops over
// players on the pitch. The end is not set here: players are put at the end the record already
// holds, until team_setends places them for the period.
void team_init(int teamIndex, int onPitch)
{
    if (teamIndex != 0 && teamIndex != 1)
        return;
    TeamRecord* team = &matchteams[teamIndex];
    team->index = (uint32_t)teamIndex;
    // Clamped to the list, so -3 gives 0 and 14 gives 11.
    team->playerCount = (uint32_t)(onPitch < 0 ? 0 : onPitch > TEAM_PLAYERS ? TEAM_PLAYERS : onPitch);
    team->opponent = &matchteams[1 - teamIndex];
    team->markCount = 0;
    team->swapPartner = nullptr;
    team->switchCount = 0;
    const MatchTeamSetup& setup = matchteamsetup[teamIndex];
    // The team gets a sheet of its own, so choosing currentSheet below does not alter the
    // set-up's. Without a set-up sheet it is all zeros.
    if (setup.sheet)
        movemem(setup.sheet, &team->sheet, sizeof team->sheet);
    else
        memset(&team->sheet, 0, sizeof team->sheet);

    const PitchPoint base = *basepoint(team);
    for (int i = 0; i < TEAM_PLAYERS; i++) {
        PlayerRecord* p = team->players[i];
        p->index = (uint32_t)i;
        p->team = team;
        loco_init(&p->steer, &p->motion, &base);
        // The motion points into its own player record, so a record copied elsewhere would still
        // steer the old one.
        p->motion.steer = &p->steer;
        bact_init(&p->action, p);
        seq_resetplayer(&p->motion, 1);
        pst_placeplayer(p, &base, PST_ROLEATPOINT);
        pst_set(p, PST_THINK, 0, 0, 0, 0);
    }

    uint8_t code = setup.view ? setup.view->codeE : 0;
    team->cpuFormation = form_formationid(code);
    team->sheet.currentSheet = 0;
    uint32_t style = team->sheet.sheets[0].style;
    // Styles run from 0 to 4; anything higher on the sheet is played as 2.
    if (style >= 5)
        style = 2;
    if (style != team->style) {
        team->style = style;
        team_buildlinks(team);
    }

    // The order matters: squad_init settles which squad member stands in each place, and only then
    // can the loop below mark the starters as on since second 0. Those left on the bench keep
    // their set-up value.
    plr_prepareratings(teamIndex, 1);
    squad_init(teamIndex);
    for (uint32_t i = 0; i < team_onpitch(team); i++)
        if (team->players[i]->ratings)
            team->players[i]->ratings->onSince = 0;
}

void team_setends(TeamRecord* team, uint32_t end)
{
    // Set first, because the support spots and the base point below are both worked out from it.
    team->end = end;
    PlayerRecord* keeper = team->players[0];
    // These start on the player in list place 0 rather than null, unlike the pointers cleared
    // next.
    team->ballPlayer = team->nearestUpright = team->chaser = team->challenger = keeper;
    team->breakPlayer = team->restartTaker = team->deepestPlayer = team->frontPlayer = nullptr;
    team->callPlayer = team->support = team->swapPartner = nullptr;
    team->commandTimer = team->commandWord = team->handlingBarred = 0;
    team->defenceCount = team->midfieldCount = team->markCount = 0;
    team->tacticMode = 0;
    // Clears bits 1 to 6 and bit 10, TEAMF_ATTACKING among them. TEAMF_DEEP and TEAMF_BREAK lie
    // outside the mask and carry over.
    team->flags &= ~0x47Eu;
    team->lineDepthA = team->lineDepthB = pitchgeom.halfLength;
    for (uint32_t i = 0; i < team_onpitch(team); i++)
        team->players[i]->steer.posHook = nullptr;

    drawsupportspots(team);

    if (matchsettings.matchtype != MATCHTYPE_TRAINING) {
        int32_t index = matchclock.periodIndex, kind = matchclock.periodKind;
        // Players go to their own end's base point in the period with index 0, and at index 1
        // while the kind is first or second. Later periods put them at role positions instead, and
        // a shoot-out match does so from the start.
        bool atbase = index == 0 || (index == 1 && (kind == PERIOD_FIRST || kind == PERIOD_SECOND));
        const PitchPoint base = *basepoint(team);
        for (PlayerRecord* p : team->players) {
            if (matchsettings.matchtype == MATCHTYPE_SHOOTOUT)
                pst_placeplayer(p, nullptr, ROLE_PENALTYPRACTICE);
            else if (atbase)
                pst_placeplayer(p, &base, PST_ROLEATPOINT);
            else
                pst_placeplayer(p, nullptr, ROLE_KICKOFF);
        }
    }
    team->thinkParity = 0;
}

// Gives the side attacking the goal in that half. With team 0 at end 0, a positive z returns 0 and
// a negative z returns 1. z = 0 counts as the negative half. Only team 0's end is read, so the two
// teams must hold opposite ends.
int team_atend(int32_t z)
{
    uint32_t end0 = matchteams[0].end;
    if (z > 0)
        return end0 != 0 ? 1 : 0;
    return end0 != 1 ? 1 : 0;
}

PlayerRecord* team_goalkeeper(TeamRecord* team)
{
    // Searches by formation slot, not list place, so whoever fills slot 0 is found wherever he is
    // listed. If nobody on the pitch does, the result is null and callers must allow for it.
    for (uint32_t i = 0; i < team_onpitch(team); i++)
        if (team->players[i]->slot == 0)
            return team->players[i];
    if (matchsettings.matchtype != MATCHTYPE_TRAINING)
        stat_toofewplayers((int)team->index);
    return nullptr;
}

PlayerRecord* team_playerbyid(TeamRecord* team, int squadIndex)
{
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team->players[i];
        // The squad index belongs to the ratings behind the record, so after a substitution the
        // same record answers to the new player's index.
        if (p->ratings && p->ratings->squadIndex == squadIndex)
            return p;
    }
    return nullptr;
}

void team_resetsteering(TeamRecord* team)
{
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team->players[i];
        // Shared state naming the player being advanced, so it is set before each call. It stays
        // on the last one after the loop.
        matchstate.tickPlayer = p;
        seq_advanceactor(&p->motion, &p->steer);
    }
}

// handlingBarred on a team stops its own goalkeeper from handling. Gaining the ball lifts the
// opponents' bar, and an outfield player gaining it bars his own keeper.
void team_setkeeperball(PlayerRecord* player, int gained)
{
    TeamRecord* team = player->team;
    bool keeper = player->slot == 0;
    TeamRecord* other = team_opponentsof(player);
    if (gained) {
        other->handlingBarred = 0;
        // With a previous owner on record, a keeper gaining the ball leaves his bar as it was, so
        // one set by a team-mate's touch or by his own long hold still applies. With none, he
        // starts free to handle.
        if (matchball.prevOwner) {
            if (!keeper)
                team->handlingBarred = 1;
        } else {
            team->handlingBarred = keeper ? 0 : 1;
        }
        return;
    }
    if (matchball.kickKind == 4) {
        team->handlingBarred = other->handlingBarred = 0;
        return;
    }
    // Exactly 60 ticks is still allowed; the bar comes from 61 on. It holds until something above
    // clears it, such as an opponent gaining the ball.
    if (keeper && player->stateTicks > KEEPER_HOLDTICKS)
        team->handlingBarred = 1;
}
