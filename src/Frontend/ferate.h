// The ratings the lists show (percent of the best possible), by the game
// mode's rating source, and the lookup of a typed team name among the
// extra teams.
#pragma once
#include <cstdint>

// Set by the player comparison screen while it shows: ratings from the
// attributes alone.
extern uint8_t FE_rawRating;

uint16_t FE_ratePlayer(int player);
// The squad's average; 0 for an empty squad or a missing team.
uint16_t FE_rateTeam(int team);
// 1 when the player is in a squad of the season's user teams.
int FE_isInUserSquad(int player);

// The extra teams a typed name is looked for in: up to 8, ended early by
// an entry without a name.
struct FeExtraTeam {
    const char* name;
    void* record;
};
constexpr int FE_EXTRATEAMS = 8;
extern FeExtraTeam FE_extraTeams[FE_EXTRATEAMS];
// A record is its players' names, one for each of a custom team's squad
// places (a null name keeps the player's own).  The first entry whose name
// equals the name without regard to case; null for none.
void* FE_findExtraTeam(const char* name);
