// Match statistics and discipline: the score, the goal and booking logs,
// per-team counters, one ratings record per squad player, the chance record
// that rates attacks, forfeits and the end-of-match summary.
#pragma once
#include <cstddef>
#include <cstdint>

#include "match/fx.h"

struct PlayerRecord;

constexpr int STAT_GOALS = 80;
constexpr int STAT_BOOKINGS = 20;
constexpr int STAT_SQUAD = 18;

// status bits of PlayerRatings.
enum : uint8_t {
    RATE_LIMPING = 0x1,     // slowed for the rest of the match
    RATE_BOOKED = 0x2,
    RATE_UNBOOKED = 0x4,    // cleared when booked
    RATE_SENTOFF = 0x8,
    RATE_REPLACED = 0x10,
    RATE_BARRED = 0x20,     // may not play
    RATE_EXHAUSTED = 0x40   // sprint exhausted
};

// One squad player's match record (100 bytes; the front end reads it).
struct PlayerRatings {
    int32_t squadIndex;
    int32_t sprintSpent;            // sprint ticks not yet charged to stamina
    uint32_t unused08;
    int32_t sprintTicks;            // total ticks sprinted
    int32_t sprintLeft;             // ticks of the current sprint still to run
    int32_t sprintHeat;             // sprint load
    uint16_t sprintCapacity;        // 3..19
    uint16_t shots, offsides, fouls, fouled, goals, ownGoals;
    uint8_t skills[14];             // attribute ratings 3..19
    uint8_t extraSkill;             // copied from the database unclamped
    uint8_t shootingRange;
    uint8_t afterRange[2];          // the two ratings after shootingRange
    uint8_t speedRating;            // current speed index 0..19
    int8_t form;                    // -3..+3
    uint8_t baseSpeed;
    uint8_t afterBase;              // the rating after baseSpeed
    uint8_t staminaDrop;
    uint8_t dropSpare;              // cleared with staminaDrop
    uint8_t status;
    uint8_t assists;
    int32_t possessionTicks;        // on the ball in open play, normal time
    int32_t possessionTicksExtra;   // the same in extra time
    int32_t shotsWide;
    int32_t onSince;                // match second he came on; -1 at set-up
    uint8_t stamina;                // 0..63
    uint8_t startStamina;
    uint8_t pad82[2];
    int32_t fresh;                  // 1 until the first fatigue step
    uint16_t passes, completedPasses, tackles, tacklesWon;
    uint32_t spare96;
};
static_assert(sizeof(PlayerRatings) == 100);
static_assert(offsetof(PlayerRatings, sprintCapacity) == 24 && offsetof(PlayerRatings, skills) == 38);
static_assert(offsetof(PlayerRatings, shootingRange) == 53 && offsetof(PlayerRatings, speedRating) == 56);
static_assert(offsetof(PlayerRatings, status) == 62 && offsetof(PlayerRatings, possessionTicks) == 64);
static_assert(offsetof(PlayerRatings, onSince) == 76 && offsetof(PlayerRatings, stamina) == 80);
static_assert(offsetof(PlayerRatings, fresh) == 84 && offsetof(PlayerRatings, passes) == 88);

struct TeamMatchStats {
    uint32_t shots;
    uint32_t saves;                 // made by this team's goalkeeper
    uint32_t shotsWide;
    uint32_t corners;
    uint32_t bookings;
    uint32_t fouls;
    uint32_t offsides;
    uint32_t territoryOtherHalf;    // ticks
    uint32_t territoryMiddle;
    uint32_t territoryOwnEndHalf;
    uint32_t forfeitFlags;          // bit 0: the team forfeited
    uint32_t goodChances;           // low 3 bits: 0..4
    uint32_t keeperClaims;
};

// Every shot counts in `shots`, a wide one in `shotsWide` too: the shots on
// target are the rest (goals, saves, the woodwork).
inline uint32_t stat_ontarget(const TeamMatchStats& s) { return s.shots > s.shotsWide ? s.shots - s.shotsWide : 0; }

// goals[] flags.
enum : uint8_t { GOAL_TEAM1 = 0x1, GOAL_OWN = 0x2, GOAL_PENALTY = 0x4, GOAL_SHOOTOUT = 0x8 };
// bookings[] flags.
enum : uint8_t { BOOK_TEAM1 = 0x1, BOOK_RED = 0x2 };

struct GoalEntry {
    uint8_t flags;
    uint8_t slot;                   // squad slot, 255 none
    uint16_t time;                  // clock seconds
    uint8_t minute, second;
    uint16_t distance;              // yards from the centre of the goal line
};
static_assert(sizeof(GoalEntry) == 8);

struct BookingEntry {
    uint8_t flags;
    uint8_t slot;
    uint16_t time;
};
static_assert(sizeof(BookingEntry) == 4);

struct TeamLog {
    TeamMatchStats stats;
    PlayerRatings ratings[STAT_SQUAD];
};

struct MatchLog {
    int32_t score[2];
    int32_t goalCount;              // 0..80
    int32_t bookingCount;           // 0..20
    GoalEntry goals[STAT_GOALS];
    BookingEntry bookings[STAT_BOOKINGS];
    TeamLog teams[2];
    int32_t bestGoal[2][2];         // per team: first goal, longest goal; -1 none
};

// The attack being rated as a chance.
struct ChanceRecord {
    int32_t attackCount;
    int32_t kind8Flag, kind19Flag, receiverFlag, actionFlag, actionKindFlag;
    int32_t ownerTeam;              // 2 none
    int32_t kickTeam;               // 2 none
    FixedPoint kickStart;           // start point of the last kick
};

struct SummaryHalf {
    uint32_t teamId;
    uint32_t potmId;                // player of the match, in his team's half only
    uint8_t resultPoints;           // 50 win, 25 draw
    uint8_t goalPoints;             // goals x 10, at most 100
    uint8_t potmPoints;
    uint8_t chancePoints;           // good chances x 25
    uint8_t fairPlayPoints;
    uint8_t spare[3];
};
struct MatchSummary {
    SummaryHalf teams[2];
};
static_assert(sizeof(MatchSummary) == 32);

extern MatchLog matchlog;
extern ChanceRecord chancerecord;
extern MatchSummary matchsummary;

// A squad player's ratings (null for a team or slot out of range).
PlayerRatings* stat_ratings(int team, int slot);

void stat_init();
void stat_loggoal(int team, PlayerRecord* player, int ownGoal, int penalty, int seconds);
void stat_logbooking(int team, PlayerRecord* player, int red, int seconds);
void stat_card(int team, int slot, int card);
void stat_countfoul();
void stat_countoffside();
void stat_possession(int ticks, PlayerRecord* player);
void stat_territory(int ticks, int team, int32_t z);
int stat_toofewplayers(int team);
void stat_forfeit(int team);
void stat_markreplaced(int team, int slot);
int stat_canplay(int team, int slot);
void stat_notekick(PlayerRecord* player, int kind);
void stat_notekicker(PlayerRecord* player);
void stat_newowner(PlayerRecord* player);
void stat_resetchance();
int stat_ratechance(PlayerRecord* player);
