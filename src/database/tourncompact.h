// Compact competitions: a competition is never saved whole but as its
// setup with the seeds, the results the users played and an outcome code
// per user fixture (the 1104-byte compact form), beside the season's state
// block with the statistics and table streams.  Rebuilding creates the
// competition again from the setup and replays the engine, feeding in the
// stored results in order: the same seeds give the same competition.
//
//     TOURN_packCompact(league, slot + 4, settings, 14, 1);          // save
//     TOURN_rebuild(league, slot + 4, settings, 14, 1, 0);           // restore
//     TOURN_rebuild(league, &TOURN_workArea()->compact, settings, 14, 0, abandoned);
//                                                                     // after a user match
#pragma once
#include <cstdint>

#include "database/tourn.h"

constexpr uint32_t TOURN_DATAAREA = sizeof(CompetitionStateBlock::data);
constexpr int TOURN_SETTINGSBYTES = 14;
// Redraws a saved compact form may ask to repeat.
constexpr int TOURN_REDRAWMAX = 8;

// Fills the record's compact form; with the tables, the state block's data
// area gets the statistics of the kept teams, the team-sheet table and the
// transfer table.  1, or 0 when the streams do not fit the data area (the
// data area and its offsets are then left as they were).
int TOURN_fillCompact(Competition* record, int withTables);
// TOURN_fillCompact (with the tables when 'extra' is given, whose bytes,
// at most 14, become the state block's settings copy), then with copy 1
// the 1104 bytes to 'destination'.  1104, or 0 when the tables did not fit
// (nothing copied).
int TOURN_packCompact(Competition* record, void* destination, const void* extra, int extraLength, int copy);
// The state block's own copies of the team-sheet and transfer tables into
// the database, each only when the block carries it.
void TOURN_loadStateTables();
// Replays a freshly created record to where its compact form was packed.
void TOURN_replay(Competition* record, int withTables);
// Rebuilds a competition from a compact form: mode 1 restores a saved one
// (the form is copied into the slot), mode 0 rebuilds the one in use after
// a user match (the slot's form: an abandoned match leaves its fixture to
// be played, else the match's score is stored).  With 'extra' the tables
// come back from the state block, mode 0 enters the match's statistics and
// the user teams' records, and the state block's settings are copied into
// 'extra' (at most extraLength bytes).  1, or 0 when the form's setup is
// refused (the record is left cleared).
int TOURN_rebuild(Competition* record, const CompactCompetition* compact, void* extra, int extraLength, int mode,
                  int abandoned);
// The user-team records and the season's tallies from the finished match.
void TOURN_recordUserMatch(Competition* record);
