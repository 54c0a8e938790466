// The match sides: one record per side (home, away) that match preparation
// fills before every match and the match, its presentation and audio read:
// the team view and sheet, the selected squad with their statistics, the
// side's table standing, the fixture's stakes, and after them the fields
// the match adds (per-team option, all-computer flag, outcome thresholds).
//
// The match reads the record as its "team set-up" (matchteamsetup) and as
// its "team view of the fixture" (matchteamviews): both name the same two
// records.
#pragma once
#include <cstdint>

#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/tmngsheet.h"

constexpr int SQUAD_MAX = 18;   // squad places of a match side

// Deciding flag bits: what the side's own result would decide.
enum : uint32_t {
    DECIDE_TITLEWIN = 1 << 0,
    DECIDE_TITLELOSS = 1 << 1,
    DECIDE_TITLEDRAW = 1 << 2,
    DECIDE_BOTTOMWIN = 1 << 3,
    DECIDE_BOTTOMLOSS = 1 << 4,
    DECIDE_BOTTOMDRAW = 1 << 5,
    DECIDE_SECONDWIN = 1 << 6,
    DECIDE_SECONDLOSS = 1 << 7,
    DECIDE_SECONDDRAW = 1 << 8,
    DECIDE_LASTLEAGUEMATCH = 1 << 9,
};

// Title stakes by match result.
enum : int { STAKE_AWAYWIN = 0, STAKE_DRAW = 1, STAKE_HOMEWIN = 2 };

struct MatchTeamSetup {
    TeamView* view;
    TeamSheet* sheet;
    // The selected players; a squad index is the place in `squad`, and
    // `stats` holds the same players' competition statistics, which give
    // the match its injured, suspended and fitness marks.
    PlayerView* squad[SQUAD_MAX];
    PlayerStatsView* stats[SQUAD_MAX];
    // Table standing (league and group stages).
    int32_t tablePosition;
    int32_t points;
    int32_t goalsAgainst;
    int32_t goalsFor;
    int32_t played;
    int32_t won;
    int32_t lost;
    int32_t drawn;
    int32_t squadSize;          // players selected; the match keeps it between onPitch and 18
    int32_t onPitch;            // the sheet's formation size; the match keeps it at most 11
    int32_t firstLegGoals;      // this side's goals in the first leg of a tie
    uint32_t nationalFlags;     // bit 0: a national side
    uint32_t decidingFlags;     // DECIDE_ bits
    int32_t titleStakes[3];     // by STAKE_: 1 decides the title, 0 does not, -1 no such question
    // Added by the match.
    int32_t option;             // per-team option (at most 2)
    int32_t allComputer;        // 1: the team gets the computer's rules
    uint32_t winThreshold;      // goal counts; all ones = never
    uint32_t drawThreshold;
    uint32_t trailThreshold;
    uint32_t cpuSubsAllowed;    // allows computer substitutions for a human team
};

// The competition's leading scorer so far, written by match preparation for
// the last match of a stage; the popups name him at full time when nobody
// in the match has caught him up.
struct LeadingScorer {
    int32_t goals;              // 0 when the competition keeps no statistics
    char name[20];              // surname, NUL-terminated
    char teamName[20];
    int32_t teamId;             // what the message carries as its team
};

// The names other parts of the game give the same record.
using MatchTeamView = MatchTeamSetup;
using MatchTeamEntry = MatchTeamSetup;
using MatchSquad = MatchTeamSetup;

extern MatchTeamSetup matchteamsetup[2];
inline MatchTeamSetup (&matchteamviews)[2] = matchteamsetup;
extern LeadingScorer leadingscorer;

// The squad size clamped to 0..18, for loops over a side's squad.
int MATCHSIDE_squadsize(int team);
// Clears both sides.
void MATCHSIDE_clear();
// The sheet a side plays to now (the first when the index is out of range);
// null when the side has no team sheet.
const FormationSheet* MATCHSIDE_currentsheet(int side);
// The player of a used place (0..16) of a side's current sheet; null for
// an unused place or one whose player is not in the squad.
const PlayerView* MATCHSIDE_placeplayer(int side, int place);
