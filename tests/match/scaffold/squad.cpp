// Stand-in until the squad module's set-up lands (it replaces this file):
// list place i holds squad member i, and the current sheet's used slots are
// handed out to the places in slot order; places left over are off the
// pitch (slot 255).
#include "database/matchside.h"
#include "match/pst.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/matchset.h"

void squad_init(int teamIndex)
{
    if (teamIndex != 0 && teamIndex != 1)
        return;
    TeamRecord* team = &matchteams[teamIndex];
    SquadRecord& squad = squads[teamIndex];
    squad.pending = squad.requests = 0;
    squad.subsLeft = (uint16_t)matchsettings.subsallowed;
    const MatchTeamSetup& setup = matchteamsetup[teamIndex];
    int squadSize = MATCHSIDE_squadsize(teamIndex);
    for (int i = 0; i < TEAM_PLAYERS; i++) {
        PlayerRecord* p = team->players[i];
        p->slot = p->roleSlot = p->baseSlot = p->sheetSlot = 255;
        p->lineB = p->line = 255;
        squad.current[i] = squad.committed[i] = squad.requested[i] = (uint8_t)i;
        p->view = i < squadSize ? setup.squad[i] : nullptr;
        p->ratings = i < squadSize ? &matchlog.teams[teamIndex].ratings[i] : nullptr;
    }
    const FormationSheet& sheet = team->sheet.sheets[team->sheet.currentSheet < 3 ? team->sheet.currentSheet : 0];
    int next = 0;
    for (uint32_t slot = 0; slot < 17 && next < TEAM_PLAYERS; slot++) {
        if (!sheet.places[slot].used)
            continue;
        PlayerRecord* p = team->players[next++];
        p->slot = p->roleSlot = p->baseSlot = p->sheetSlot = slot;
        p->lineB = p->line = team_slotline(slot);
        if (slot == 0)
            team->keeperWithBall = p;
        pst_setbodyscale(p);
    }
    team_buildlinks(team);
}
