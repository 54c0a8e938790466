// The transfer screen of a season (SC12): the current user team's squad
// beside the players on offer on the current match day.  A transfer swaps
// one squad player for one player on offer, whose price comes out of the
// team's points account; each user team makes one a match day.  Leaving
// asks whether to keep the transfers; "no" puts the transfer list, the
// accounts and the match day's counts back as they were at entry.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC12(ScreenState* screen, int message, uint32_t parameter);

constexpr int SC12_MARKETROWS = 34;     // rows in use
constexpr int SC12_MARKETMAX = 40;      // the table's room
constexpr int SC12_SQUADROWS = 18;
constexpr int SC12_OFFERS = SC12_MARKETROWS;
constexpr int SC12_SQUADLINES = 10, SC12_OFFERLINES = 6;
constexpr int SC12_USERS = 4;

// A market row: three candidates, one of which a season offers, and the
// first and last day of the offer (day, month 0-11, season year offset).
struct MarketCandidate {
    uint16_t player;
    uint16_t price;
};
struct MarketRow {
    MarketCandidate candidates[3];
    uint8_t first[3];
    uint8_t last[3];
};
static_assert(sizeof(MarketRow) == 18);
// SC12_MARKETROWS rows, then a row whose first player id is 0.
const MarketRow* SC12_marketTable();

// day + (month + year offset x 20) x 50.
int SC12_dateValue(int day, int month, int yearOffset);
// One byte a market row (0-2), from the season's seed.
void SC12_makeMarketChoice(uint32_t seed, uint8_t choice[SC12_MARKETROWS]);
// The seed the season's market is chosen from (0 without a season).
uint32_t SC12_seasonSeed();

// The first team 1..80 whose squad holds the player; 65535 when none.
int SC12_teamOfPlayer(int player);
// 1 when the team is one of the season's user teams.
int SC12_isUserTeam(int team);

struct Sc12Offer {
    char name[22];
    uint16_t player;
    uint16_t position;
    uint16_t shirt;
    uint16_t rating;
    int16_t price;
};
// The offers on the day 'date' (SC12_dateValue) for the market choice,
// goalkeepers first, then defence, midfield and attack, each group in
// table order.  The count (at most SC12_OFFERS).
int SC12_collectOffers(int date, const uint8_t choice[SC12_MARKETROWS], Sc12Offer* out);

// The match day's transfers, one count a user team (in the order of the
// season's user-team list), and the match day they belong to.
extern uint8_t SC12_transfersMade[SC12_USERS];
extern uint32_t SC12_matchDayKey;
// (competition kind << 16) | the current fixture's serial; 0 without one.
uint32_t SC12_currentMatchDay();

// What the tests read of the screen.
struct Sc12View {
    int mode;
    int team;
    int budget;
    int squadCount;
    int squadIndex;
    int offerCount;
    int offerIndex;
    int changed;
    uint16_t squad[SC12_SQUADROWS];
    Sc12Offer offers[SC12_OFFERS];
};
// 0 while the screen has no locals.
int SC12_view(Sc12View* out);
// 0 done, 1 refused (the reason shown): a transfer of the squad player in
// focus for the offer in focus, in the choosing mode.
int SC12_makeTransfer();
