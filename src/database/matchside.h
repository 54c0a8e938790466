// What the match is handed of each side before it starts: the team set-up
// (views, sheet and squad, with the counts the match clamps) and the team
// view of the fixture (first-leg goals and the outcome thresholds).
#pragma once
#include <cstdint>

#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/tmngsheet.h"

constexpr int SQUAD_MAX = 18;   // squad places of a match side

// One per team, filled before the match.  A squad index is the place in
// `squad`; `stats` holds the same players' competition statistics, which
// give the match its injured, suspended and fitness marks.
struct MatchTeamSetup {
    TeamView* view;
    TeamSheet* sheet;
    PlayerView* squad[SQUAD_MAX];
    PlayerStatsView* stats[SQUAD_MAX];
    int32_t onPitch;            // players on the pitch (at most 11)
    int32_t squadSize;          // between onPitch and 18
    int32_t option;             // per-team option (at most 2)
    int32_t allComputer;        // 1: the team gets the computer's rules
};

// One per side, filled by the competition code.
struct MatchTeamView {
    int32_t firstLegGoals;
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

extern MatchTeamSetup matchteamsetup[2];
extern MatchTeamView matchteamviews[2];
extern LeadingScorer leadingscorer;

// The squad size clamped to 0..18, for loops over a side's squad.
int MATCHSIDE_squadsize(int team);
