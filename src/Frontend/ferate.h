// The player and team ratings the lists show: a percentage of the best a
// player can be, and a team's as its squad's average.
#pragma once
#include <cstdint>

// The player's rating in percent: in a friendly, practice, custom cup or
// with no match from the ten rating attributes (all 15: 100); in a season
// grown with the current fixture's date.  0 for a player not found.
uint16_t FE_ratePlayer(int playerId);
// The average of the team's squad ratings; 0 for an empty squad or a team
// not found.
uint16_t FE_rateTeam(int teamId);
// The sum of the ten rating attributes x 100 / 150.
uint16_t FE_rateAttributes(const uint8_t* view);
