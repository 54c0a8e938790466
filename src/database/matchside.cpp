// The two match sides.
#include "database/matchside.h"

#include <cstring>

// Holds the two side records that match preparation fills and answers range-checked questions
// about them; a place lookup first finds the side's current sheet, then turns the number stored in
// that place into a squad entry.
MatchTeamSetup matchteamsetup[2];
LeadingScorer leadingscorer;

int MATCHSIDE_squadsize(int team)
{
    if (team < 0 || team > 1)
        return 0;
    int32_t n = matchteamsetup[team].squadSize;
    return n < 0 ? 0 : n > SQUAD_MAX ? SQUAD_MAX : n;
}

void MATCHSIDE_clear()
{
    memset(matchteamsetup, 0, sizeof matchteamsetup);
}

const FormationSheet* MATCHSIDE_currentsheet(int side)
{
    if (side < 0 || side > 1)
        return nullptr;
    const TeamSheet* t = matchteamsetup[side].sheet;
    // A sheet index of 3, for example, falls back to sheet 0.
    return t ? &t->sheets[t->currentSheet <= 2 ? t->currentSheet : 0] : nullptr;
}

const PlayerView* MATCHSIDE_placeplayer(int side, int place)
{
    const FormationSheet* sheet = MATCHSIDE_currentsheet(side);
    if (!sheet || place < 0 || place >= 17)
        return nullptr;
    const MatchTeamSetup& s = matchteamsetup[side];
    const FormationPlace& p = sheet->places[place];
    if (!p.used)
        return nullptr;
    // A match's sheet holds squad indices; another, player ids.
    if (s.sheet->converted)
        return p.playerId < SQUAD_MAX ? s.squad[p.playerId] : nullptr;
    // Searches by player id and skips empty squad slots; an id found nowhere gives null.
    for (int k = 0; k < SQUAD_MAX; ++k)
        if (s.squad[k] && s.squad[k]->id == p.playerId)
            return s.squad[k];
    return nullptr;
}
