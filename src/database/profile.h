// User profiles: up to four human users, each with career totals of the
// matches they played, their goal records, their most decisive result and
// their trophies.  The front end owns the table of four records and the
// side map that says which user plays which side of the current match.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int PROFILE_USERS = 4;

// One record of the save file's table of four.
struct UserProfile {
    char name[4];                // up to three characters
    uint8_t inUse;
    uint8_t unused5;
    uint16_t tally;              // running total of a per-match value
    uint16_t played;
    uint16_t won;
    uint16_t lost;
    uint16_t goalsFor;
    uint16_t goalsAgainst;
    uint16_t cleanSheets;
    uint16_t reds;
    uint16_t yellows;
    uint16_t fastestGoal;        // seconds of match time, 0 none
    char fastestInitial;
    char fastestSurname[18];
    char fastestTeam[32];
    uint8_t unused77;
    uint16_t longestGoal;
    char longestInitial;
    char longestSurname[18];
    char longestTeam[32];
    uint8_t unused131;
    uint16_t bestHomeGoals;      // the most decisive result
    uint16_t bestAwayGoals;
    char bestHomeTeam[32];
    char bestAwayTeam[32];
    uint32_t minutes;
    uint16_t leagueTitles;       // kind 4
    uint16_t knockout32Wins;     // kind 19
    uint16_t kind17Wins;
    uint16_t knockout8Wins;      // kind 18
    uint16_t singleFinalWins;    // kind 20
    uint16_t unused214;
};
static_assert(sizeof(UserProfile) == 216);
static_assert(offsetof(UserProfile, played) == 8);
static_assert(offsetof(UserProfile, fastestGoal) == 24);
static_assert(offsetof(UserProfile, fastestTeam) == 45);
static_assert(offsetof(UserProfile, longestGoal) == 78);
static_assert(offsetof(UserProfile, longestTeam) == 99);
static_assert(offsetof(UserProfile, bestHomeGoals) == 132);
static_assert(offsetof(UserProfile, bestAwayTeam) == 168);
static_assert(offsetof(UserProfile, minutes) == 200);
static_assert(offsetof(UserProfile, leagueTitles) == 204);
static_assert(offsetof(UserProfile, knockout32Wins) == 206);
static_assert(offsetof(UserProfile, kind17Wins) == 208);
static_assert(offsetof(UserProfile, knockout8Wins) == 210);
static_assert(offsetof(UserProfile, singleFinalWins) == 212);

// The profile number 0-3 of the user whose side plays the team in the
// current match (through the match's two team views and the side map), -1
// for none.
int PROFILE_findByTeam(int teamId);
// Add one trophy to the profile of the user playing the team (table 0);
// the counter's address, or null when no user plays it.
uint16_t* PROFILE_addLeagueTitle(int teamId);
uint16_t* PROFILE_addKnockout32Win(int teamId);
uint16_t* PROFILE_addKind17Win(int teamId);
uint16_t* PROFILE_addKnockout8Win(int teamId);
uint16_t* PROFILE_addSingleFinalWin(int teamId);
// Trophy counts of profile n of table 0 (the front end's) or 1 (an
// imported image's); 0 when there is no such profile.
int PROFILE_getLeagueTitles(int table, int n);
int PROFILE_getKnockout32Wins(int table, int n);
int PROFILE_getKind17Wins(int table, int n);
int PROFILE_getKnockout8Wins(int table, int n);
int PROFILE_getSingleFinalWins(int table, int n);
