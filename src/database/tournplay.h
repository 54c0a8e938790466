// Playing a competition out: the advance through the fixtures in play
// order, computer results and their player statistics, results entering
// the league tables with their tie-breaks, and the results grids.
#pragma once
#include <cstdint>

#include "database/tourn.h"

// Tie-break codes.
enum : uint8_t {
    TIE_GOALSFOR = 22,
    TIE_HOMEGOALS = 23,
    TIE_AWAYGOALS = 24,
    TIE_AWAYGOALS2 = 25,
    TIE_NONE = 26,
    TIE_DIFFERENCE = 27,
    TIE_WINS = 28,
    TIE_AWAYWINS = 29,
    TIE_HEADTOHEAD = 30,
    TIE_USERTEAM = 31,
};

// Outcome codes of a user fixture.
enum : int { OUTCOME_TOPLAY = 0, OUTCOME_SIMULATE = 1, OUTCOME_STORED = 2 };

// Bit of the record's spare word: the competition was played to its end
// after its user teams were out.
constexpr uint16_t TOURN_PLAYEDTOEND = 1;

void TOURN_advance(Competition* record);
void TOURN_advanceAndSort(Competition* record);
void TOURN_playToEnd(Competition* record);
Fixture* TOURN_pickNextFixture(Competition* record);
void TOURN_simulateResult(Competition* record, Fixture* fixture);
void TOURN_simulateStats(Competition* record, int recordFlag);
int TOURN_recordPlayerMatch(Competition* record, int player, int team, int goals, int yellows, int red, int injury,
                            int assists, int cleanSheet, int saves, int rating);
void TOURN_recordResult(CompetitionBody* body);
void TOURN_updateTable(CompetitionGroup* group, const Fixture* fixture);
void TOURN_sortTable(CompetitionBody* body, int group);
void TOURN_sortByRules(const CompetitionBody* body, CompetitionGroup* group);
void TOURN_fillResultsGrid(Competition* record);
// Strength class of a team for simulated results: 20 strongest, 1 weakest.
int TOURN_strengthClass(int team);
// The thresholds (draw limit, upper limit) of a simulated result.
void TOURN_resultThresholds(int homeClass, int awayClass, int userGame, int* drawLimit, int* upperLimit);
// The outcome for r (0..99): 0 a draw, 1 the lower class wins, 2 the higher
// class wins (the home side counts as the lower on equal classes).  The
// last fixture of a group is never drawn.
int TOURN_resultOutcome(int r, int drawLimit, int upperLimit, int lastOfGroup);
// Scores of a simulated result from its second random word.
void TOURN_scoresFromWord(uint32_t g, int* losing, int* winning);

// Called with every result that enters the tables (the tools print them);
// null by default.
extern void (*tournresulthook)(const Competition* record, const Fixture* fixture);
// Called when a stage ends, its groups' tables final and the next stage not
// yet set up (the tools print them); null by default.
extern void (*tournstagehook)(const Competition* record, int stage);
