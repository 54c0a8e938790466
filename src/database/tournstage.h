// Stages: building a stage's groups and fixtures from its definition,
// finishing a stage by collecting its qualifiers, the next stage, the draw
// of each further round of a knock-out bracket, whether a user team can
// still reach a place that matters, the kind-specific entrants and
// redraws, and the teams a competition has met.
#pragma once
#include <cstdint>

#include "database/tourn.h"

// 1 when built; 0 when a group's fixtures did not fit the 380 fixtures.
int TOURN_buildStage(CompetitionBody* body);
int TOURN_buildLeagueStage(CompetitionBody* body);
int TOURN_buildGroupStage(CompetitionBody* body);
int TOURN_buildFixedGroupStage(CompetitionBody* body);
int TOURN_buildBracketStage(CompetitionBody* body);
int TOURN_makeFixtures(CompetitionBody* body, int group);
void TOURN_placeOpenQualifiers(CompetitionBody* body, int group);
// The group's teams sorted by name, one cleared table row each.
void TOURN_resetTable(CompetitionBody* body, int group);
void TOURN_finishStage(Competition* record, CompetitionBody* body);
void TOURN_setupNextStage(CompetitionBody* body);
void TOURN_advanceBracket(CompetitionBody* body);

void TOURN_checkUserTeamOut(CompetitionBody* body, int unused, int team);
// List 0 qualifying places, 1 watch places, 2 the carry-over position.
int TOURN_canReachPlace(CompetitionBody* body, int group, int team, int list);
int TOURN_isTeamInAnyGroup(const Competition* record, int team);
void TOURN_checkAllUserTeams(Competition* record);
// The out flag of a user team (0 for a team that is not one).
uint32_t TOURN_lookupUserTeamFlag(const CompetitionBody* body, int team);

void TOURN_redraw(Competition* record);
void TOURN_replayRedraws(Competition* record);
void TOURN_setupEightTeamCup(CompetitionBody* body);
void TOURN_setupTournament(CompetitionBody* body);
void TOURN_fillCustomCupGroups(CompetitionBody* body);

// Fixed entrants.
extern const uint16_t TOURN_cup8Entrants[8];
extern const uint16_t TOURN_tournamentEntrants[24];
extern const uint16_t TOURN_cup32Fixed[22];

void TOURN_collectTeams(Competition* record);
int TOURN_isTeamKept(const Competition* record, int team);
void TOURN_keepTeam(Competition* record, int team);
// Database id lists built from them; each returns the list's length.
int TOURN_listKeptTeams(Competition* record);
int TOURN_listMetTeams(Competition* record);
int TOURN_listGroupTeamsSorted(Competition* record, int group);
int TOURN_listMetPlayers(Competition* record);
