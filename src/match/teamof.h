// From a player to his side and its team record, from a side's number to
// its record, and from a team to its players on the pitch and the way it
// attacks: the small helpers every module of the match uses.
#pragma once
#include <cstdint>

#include "match/team.h"

// The side a player plays for, 0 or 1: the low bit of his index, so any
// player record gives one of the two teams.
inline int team_sideof(const PlayerRecord* player) { return team_indexof(player) & 1; }

// That side's team record.
inline TeamRecord* team_recordof(const PlayerRecord* player) { return &matchteams[team_sideof(player)]; }

// The players a team has on the pitch: its count, at most TEAM_PLAYERS.
inline uint32_t team_onpitch(const TeamRecord& team)
{
    return team.playerCount < TEAM_PLAYERS ? team.playerCount : TEAM_PLAYERS;
}
inline uint32_t team_onpitch(const TeamRecord* team) { return team_onpitch(*team); }

// The other side's team record.
inline TeamRecord* team_opponentsof(const PlayerRecord* player) { return &matchteams[1 - team_sideof(player)]; }

// The direction along z a team attacks: 1 from end 0, -1 from end 1.
inline int32_t team_attackdir(const TeamRecord* team) { return team->end == 0 ? 1 : -1; }

// A side's team record by its number (only its low bit counts).
inline TeamRecord* team_ofside(int side) { return &matchteams[side & 1]; }
