// The finished match as the competition code reads it after a user match:
// the score, each selected player's goals, assists, cards, injury, rating
// and star, each side's shots, saves and tallies, and the booking log.  The
// only database module that knows the match engine's records; every count
// is checked against the logs' sizes before it is used.
#pragma once
#include <cstdint>

struct MatchPlayerResult {
    int goals;
    int assists;
    int yellows;        // 0..2
    int red;            // sent off
    int injured;
    int rating;         // the match rating; MRES_NORATING when nothing rated him
    int star;           // the player of the match
};

struct MatchSideResult {
    int score;
    int shots;          // on and off target
    int shotsOnTarget;
    int saves;          // by the side's goalkeeper
    // Tallies.
    int corners;
    int bookings;
    int fouls;
    int offsides;
    int forfeited;
};

constexpr int MRES_NORATING = 63;

// The rating of a squad player of the finished match (side 0 home, 1 away;
// the player's place in the side's selected squad).  Match ratings come
// from the commentary's rating counters; until something fills this, every
// player has MRES_NORATING.
extern int (*mresrating)(int side, int slot);

int MRES_score(int side);
// 1 and the side's figures; 0 for a side other than 0 or 1.
int MRES_side(int side, MatchSideResult* out);
// 1 and the player's figures; 0 (and zeros) for a slot outside the side's
// selected squad.
int MRES_player(int side, int slot, MatchPlayerResult* out);
// Entries of the booking log (at most 20) and entry i.
int MRES_bookingCount();
int MRES_booking(int i, int* side, int* slot, int* red);

// ---- What the user profiles take of the match ----

// A goal of the log as the profiles read it.
struct MatchGoalResult {
    int minute, second;
    int distance;       // yards
    int own;            // an own goal
    int shootout;       // scored in a shoot-out
    int slot;           // the scorer's place in the squad; -1 none
};
// The side's first (which 0) or longest (which 1) goal the log marks: 1
// and the goal; 0 when there is none.
int MRES_bestGoal(int side, int which, MatchGoalResult* out);
// 1 when the end-of-match summary was made (its words not all zero).
int MRES_hasSummary();
// The sum of the side's five summary score bytes (0 for a bad side).
int MRES_summaryPoints(int side);
// The match clock's ticks (60 a game second).
int64_t MRES_clockTicks();

// ---- What the last match's statistics pages take ----

// A squad player's figures as the match counted them.
struct MatchPlayerStats {
    int shots;              // on and off target
    int offTarget;
    int fouls;
    int goals;
    int assists;
    int passes, completedPasses;
    int tackles, tacklesWon;
    int booked, sentOff;
    int64_t possession[2];  // ticks on the ball: normal time, extra time
};
// 1 and the figures; 0 (and zeros) for a slot outside the side's squad.
int MRES_playerStats(int side, int slot, MatchPlayerStats* out);
// A side's shots on and off target, cards and fouls and the ball's ticks
// in its opponents' half, the middle and its own end (zones 0, 1, 2).
struct MatchTeamStats {
    int onTarget, offTarget, cards, fouls;
    int64_t zone[3];
};
int MRES_teamStats(int side, MatchTeamStats* out);
// The away side's (else the home side's) player of the match: 1 and the
// database id, 0 when the summary names none.
int MRES_playerOfMatch(int* side, int* id);
// The side's five summary awards (result, goals, player of the match,
// chances, fair play); 0 and zeros for a bad side.
int MRES_awards(int side, int out[5]);
