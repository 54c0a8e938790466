// Match preparation from a competition's current fixture, and the result's
// return: the two match sides with their views, line-ups, selected and
// rated players and standings; the fixture's rules in the match settings;
// what the match can decide; the race for the top scorer; and after the
// match the players' statistics and the stored result.
#pragma once
#include <cstdint>

#include "database/tourn.h"

// The top-scorer fields of the in-game popup, written before a
// competition's last fixture.

// Questions of TOURN_whatIf.
enum : int { WHATIF_TITLE = 0, WHATIF_SECOND = 1, WHATIF_BOTTOM = 2 };
// Results of a side.
enum : int { RESULT_WIN = 0, RESULT_DRAW = 1, RESULT_LOSS = 2 };

// Prepares the match of the record's current fixture (a single match: of
// its first two user teams) into the match sides and the match settings.
// 1 when prepared; 0 when a single match has fewer than two user teams or a
// team is not in the database: both sides are left empty.
int TOURN_prepareMatch(Competition* record);
// Grows (or adds the gains to) a selected player's attributes and stores his
// rating (0-100) in the view's rating byte; returns the rating.
int TOURN_ratePlayer(PlayerView* view, Competition* record, int team);
void TOURN_applyPlayerGains(PlayerView* view);
void TOURN_mirrorSheet(TeamSheet* sheet);
void TOURN_setMatchStakes(Competition* record);
void TOURN_setDecidingFlags(Competition* record);
// 1 when the question's answer is yes for the side's team (side 0 the home
// team, 1 the away team) with those results; away team 0 gives none.
int TOURN_whatIf(Competition* record, int side, int homeResult, int awayResult, int question, int homeTeam,
                 int awayTeam);
void TOURN_setTopScorerRace(Competition* record);
// The match value of the current fixture's stage (1 league or group stage,
// 4-8 knock-out rounds from the last 32 to the final, 0 preliminary).
int TOURN_stageValue(const Competition* record);
// After a user match: the players' match statistics, and the score onto
// the compact form's stored results.
void TOURN_enterMatchStats(Competition* record);
void TOURN_appendStoredResult(Competition* record);

// The command file's road into a match: a one-match competition of kind 0
// (game) or 2 (training) between two team ids, seeded from the game's
// generator, created and prepared.  1 when prepared; 0 with a message in
// 'why' (naming the team id) when refused.
int TOURN_prepareCommandMatch(Competition* record, int kind, int homeTeam, int awayTeam, char* why, int whySize);
// The same in a competition record of its own, reserved in the game arena
// for the preparation and freed after it (the sides live in the active
// slot's work area): what the shell's command-file runners call.
int TOURN_commandFileMatch(int kind, int homeTeam, int awayTeam, char* why, int whySize);
