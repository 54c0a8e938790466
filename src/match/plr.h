// Players' numbers and ratings: the pair cache of distances and angles
// between any two of the 22 players, the ratings each squad player brings
// from the database and how they change in a match (form, fatigue once a
// displayed minute, sprint load, limping), and the top speeds by rating.
#pragma once
#include <cstdint>

#include "match/fx.h"

struct PlayerRatings;
struct PlayerRecord;

constexpr int PAIR_COUNT = 231;

// One unordered pair of players a < b: the angle from a to b, the
// octagonal distance, and the ticks each was computed at.
struct PairEntry {
    Angle angle;
    int32_t distance;
    int32_t distanceTick;
    int32_t angleTick;
};

extern PairEntry paircache[PAIR_COUNT];
// Per side 0..15 from the command file, -1 when not given.
extern int32_t SideStats[2];
// Top speeds (units a tick) by speedRating 0..19.
extern const Fixed SpeedByRating[20];

// Entry of the pair (a, b), a != b, both 0..21; -1 otherwise.
int plr_pairindex(int a, int b);
// Octagonal distance between two players through the pair cache.
int32_t plr_distance(const PlayerRecord* a, const PlayerRecord* b);
// Angle from a to b through the pair cache; 0 for the same player.
Angle plr_angleto(const PlayerRecord* a, const PlayerRecord* b);

void plr_setsidestats(int value, int side);
// 35 for rating 0 up to 100 for 15 and above.
int plr_skillpercent(int rating);
void plr_prepareratings(int team, int full);
void plr_clampratings(PlayerRatings* ratings);
void plr_boostratings(int team, int amount);
void plr_setform(int team);
int plr_getstamina(const PlayerRatings* ratings);
int plr_tire(PlayerRecord* player, int level);
int plr_updatesprint(PlayerRecord* player, int load);
void plr_setlimping(PlayerRatings* ratings);
Fixed plr_topspeed(const PlayerRatings* ratings);
Fixed plr_speedcapped(const PlayerRecord* player);
Fixed plr_speedx150(const PlayerRecord* player);
Fixed plr_speedx087(const PlayerRecord* player);
int plr_speedband(const PlayerRecord* player);
