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

int squad_nextpending(int* teamOut, int* position)
{
    for (int t = 0; t < 2; t++) {
        const SquadRecord& s = squads[t];
        if (!s.pending)
            continue;
        for (int i = 0; i < TEAM_PLAYERS; i++)
            if (s.current[i] != s.committed[i]) {
                *teamOut = t;
                *position = i;
                return 1;
            }
    }
    return 0;
}

int squad_subone(int teamIndex)
{
    if (teamIndex != 0 && teamIndex != 1)
        return 0;
    SquadRecord& s = squads[teamIndex];
    if (!s.pending)
        return 0;
    for (int i = 0; i < TEAM_PLAYERS; i++) {
        if (s.current[i] == s.committed[i])
            continue;
        uint8_t in = s.committed[i];
        stat_markreplaced(teamIndex, s.current[i]);
        s.current[i] = s.requested[i] = in;
        PlayerRecord* p = matchteams[teamIndex].players[i];
        if (in < MATCHSIDE_squadsize(teamIndex)) {
            p->view = matchteamsetup[teamIndex].squad[in];
            p->ratings = &matchlog.teams[teamIndex].ratings[in];
            pst_setbodyscale(p);
        }
        s.pending--;
        if (s.subsLeft != 9999)
            s.subsLeft--;
        return 1;
    }
    return 0;
}
