// The competition's statistics lists.  SC28: every player of the
// competition's teams, outfield players and goalkeepers in two lists; SC61:
// the same two lists for one user team's squad, with a team selector;
// SC29: the competition's teams.  Each list is sorted by the column the
// user picks (largest first, equal values in team-name order) and scrolls
// on its own; B on a list button returns it to where it stood when the
// button was selected.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "database/fcdbstat.h"
#include "database/fcdbview.h"

struct ScreenState;
struct TableRow;

int FESC28(ScreenState* screen, int message, uint32_t parameter);
int FESC61(ScreenState* screen, int message, uint32_t parameter);
int FESC29(ScreenState* screen, int message, uint32_t parameter);

// A player of a list: his view, his competition statistics, his team and
// rating, 1 when his team is one of the season's user teams.
struct StatsEntry {
    PlayerView view;
    PlayerStatsView stats;
    const TeamView* team;
    uint32_t rating;
    uint32_t userTeam;
};

// A team of SC29's list.
struct TeamStatsEntry {
    TeamView view;
    uint32_t rating;
    uint32_t winPercent;
    uint32_t tableValue;
};

// The lists' room: players past it are left out.
constexpr int SC28_PLAYERS = 608, SC28_KEEPERS = 128, SC28_TEAMS = 32;
// The sort columns: rating, the two counters, points.
enum : int { SC28_RATING = 0, SC28_FIRST = 1, SC28_SECOND = 2, SC28_POINTS = 3 };

// The value a column shows and sorts on: outfield counters are goals and
// assists, points goals x 5 + assists x 2; a goalkeeper's are saves and
// clean sheets, points clean sheets x 3 + saves.
int SC28_value(const StatsEntry* entry, int column, int keeper);
// The pointers sorted by the column, largest first, equal values by their
// teams' names (byte-wise, ascending).
void SC28_sortEntries(StatsEntry** list, int count, int column, int keeper);
// A table row's wins per hundred matches played (truncated), 0 when none
// was played.
int SC29_winPercent(const TableRow* row);
void SC29_sortEntries(TeamStatsEntry** list, int count, int column);

// What the profile screens share with the lists.
struct FeObject;
FeObject* SC28_numbered(const char* prefix, int n);      // "PL" and 3: "PL03"
void SC28_setShape(FeObject* object, const char* shape);
void SC28_setText(FeObject* object, const char* text);     // a literal the caller keeps
// With fewer than two user teams a team selector is out of use: nothing
// leads to it, its pieces are hidden and its plate "ML01" is plain.
void SC28_takeOutSelector(uint32_t selector, std::initializer_list<const char*> pieces);
// A position code's group: 0 goalkeeper (0), 1 defence (1..6), 2 midfield
// (7..11), 3 attack (12..16); its icon.
int SC28_group(int positionCode);
const char* SC28_groupIcon(int group);
// "J.Smith", or the surname alone when the initial is blank.
void SC28_playerName(char* out, int size, const PlayerView& view);
// One entry a squad player (at most FCDB_SQUADMAX) with its pointer; the
// count.
int SC28_buildSquad(const TeamView* team, StatsEntry* entries, StatsEntry** list);

// The lists' state while SC28 or SC61 shows (null otherwise): list 0 the
// outfield players, 1 the goalkeepers.
struct Sc28Lists {
    int32_t top[2];
    int32_t savedTop[2];            // -1 none
    int32_t sort[2];
    int32_t count[2];
    StatsEntry** list[2];
};
const Sc28Lists* SC28_lists();
// SC29's: the top row, the sort, the count and the list.
struct Sc29List {
    int32_t top, savedTop, sort, count;
    TeamStatsEntry** list;
};
const Sc29List* SC29_list();
