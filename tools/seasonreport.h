// What seasonsim prints.  By default a report a person reads: each stage's
// tables with team names and column headers, the cup rounds by name with
// their results, the user teams' matches and saves, the honours and
// trophies by name.  With --lines, the lines the checks parse instead:
//
//     fix KIND STAGE GROUP YEAR MONTH DAY HOME AWAY HG AG   each fixture once
//     row KIND STAGE GROUP POS TEAM P W D L GF GA PTS       the tables of each
//                                                           stage as it ends
//     cup KIND WINNER                                       (seasons) each cup
//                                                           as it ends
//     day N KIND HOME AWAY HG AG                            each user match
//     saved N STATUS                                        each autosave
//     stopped N                                             a season stopped
//     standing KIND GROUP POS TEAM P W D L GF GA PTS        then its tables
//                                                           as they stand
//     honour TEAM USER POSITION BITS                        each user team
//     trophies USER L K32 K17 K8 F                          each user profile
//
// Fixtures replayed when the front end rebuilds a competition, and stages
// that end again in the replay, are not printed again.
#pragma once
#include <cstdint>

struct Competition;
struct Fixture;

// Starts printing (hooked into the competition engine) in the given form;
// 'season' for the season road, whose cups print as they end.
void report_begin(bool lines, bool season);
// Stops printing results and stage ends (a benchmark plays quietly).
void report_end();
bool report_lines();

// A season's user match: day N of the season, played in the record.
void report_day(int day, const Competition* record, const Fixture* fixture, int homeGoals, int awayGoals);
// Day N's autosave and its status (0 written).
void report_saved(int day, int status);
void report_stopped(int days);
// The tables of a stopped season's league (a custom cup's own) as they stand.
void report_standing(const Competition* record);
// A cup whose end was not printed (one the user teams left unfinished): its
// winner as it stands.
void report_cupend(Competition* record);
// The user teams' records and the user profiles' trophies.
void report_honours();
// The last line: the hash of the final records.
void report_hash(uint32_t hash);

// The user profile (0-3) playing a team of the season, -1 for none.
int usernumberof(int team);
