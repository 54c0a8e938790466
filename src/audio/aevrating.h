// Player ratings: every comment that praises or blames a player gives or
// takes points on one of his two counters (0 play, 1 defending and
// goalkeeping); the largest sum is the player of the match.  Record 18 of
// each team holds three team counts the commentary uses.
#pragma once
#include <cstdint>

struct PlayerRecord;

constexpr int AEV_RATEDSLOTS = 18;

struct RatingRecord {
    int32_t counter[2];
    uint32_t mark;                     // 1: marked in the running marking round
};
struct TeamCounts {
    uint32_t substitutions;
    uint32_t keeperActions;
    uint32_t sentOff;                  // a second caution counts
};
struct PlayerRating {
    RatingRecord players[2][AEV_RATEDSLOTS];
    TeamCounts teams[2];
    uint32_t marksActive;              // a marking round is running
};
extern PlayerRating aevratings;

void AEV_ratingreset();
// Points (negative ones take) on counter 0 or 1 of the player; a player
// without a squad slot 0..17 or a team 0 or 1 gets none.
void AEV_addratingpoints(int32_t points, int counter, const PlayerRecord* player);
// The player's rating record, null when he has none.
RatingRecord* AEV_ratingof(const PlayerRecord* player);
// Team 0 or 1 of the player, -1 when he has none.
int AEV_ratingteam(const PlayerRecord* player);

// A marking round: the first mark clears every mark and starts one.
void AEV_markrating(PlayerRecord* player);
// Ends the marking round (the deflection comment).
void AEV_endmarking();
// Whether the player is marked in the running round.
bool AEV_ismarked(const PlayerRecord* player);

// The player of the match: team and squad slot of the largest sum of the
// two counters among the listed players, ties to the later slot and the
// second team; -1, -1 when every listed sum is negative.
void AEV_playerofmatch(int* team, int* slot);

// Full-time awards for the period end: the clean sheet to a goalkeeper on
// the pitch whose team kept the opponents scoreless in a match that was
// neither drawn nor decided on penalties, and +5 to every listed player of
// the winning team ('winner' 0 or 1; anything else: none).
void AEV_fulltimeawards(int winner, bool onpenalties);
// The clean-sheet points by the half length in minutes.
int32_t AEV_cleansheetpoints(int32_t halflength);

// A listed player's match rating: the sum of his two counters, kept
// within the range the competitions' records hold.  0 for a team or slot
// without a listed player.
constexpr int32_t AEV_RATINGLOW = -4, AEV_RATINGHIGH = 59;
int AEV_matchrating(int team, int slot, int32_t* rating);
