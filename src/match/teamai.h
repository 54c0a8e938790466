// Team AI: marking, support spots, line positions and the tactic modes run
// for a team each tick.  The team AI lands with the player AI.
#pragma once
#include <cstdint>

struct PlayerRecord;
struct TeamRecord;

void teamai_clearmarking(TeamRecord* team);
// 1 while the team is attacking.
int teamai_isattacking(TeamRecord* team);
void teamai_supportspots(TeamRecord* team);
void teamai_assignmarking(TeamRecord* team);
void teamai_swappositions(TeamRecord* team);
void teamai_countahead(TeamRecord* team);
// Also sets the team's defence and midfield counts.
void teamai_linepositions(TeamRecord* team);
void teamai_runtactic(TeamRecord* team);
// The four tactics a human may call.
void teamai_starttactic1(TeamRecord* team);
void teamai_starttactic2(TeamRecord* team);
void teamai_starttactic3(TeamRecord* team);
void teamai_starttactic4(TeamRecord* team);
// The player stops being marked: its marker lets it go.
void teamai_unmark(PlayerRecord* player);
