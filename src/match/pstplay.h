// General play: the players' message slot and the states that carry out
// kicks (the armed kick, the volley, knocking the ball on or aside, the
// chase run once).
#pragma once
#include <cstdint>

#include "match/fx.h"
#include "match/pstrelease.h"

struct PlayerRecord;

// Message kinds and the duel codes of kind 2.
enum : uint32_t { MSG_KEEPERCLAIM = 1, MSG_DUEL = 2 };
enum : uint32_t {
    DUEL_HEADER = 1,
    DUEL_HEADHEIGHT = 2,
    DUEL_CHASE = 3,
    DUEL_WAIT = 4,
    DUEL_SHADOW = 5,
    DUEL_TURNAWAY = 6,
    DUEL_MEETPASS = 7
};
constexpr uint32_t MSG_PRIORITYSHIFT = 29;
constexpr uint32_t MSG_KINDMASK = 0x1FFFFFFFu;

// Stores a message for `to` unless it holds one of higher priority.
void pst_post(PlayerRecord* to, uint32_t code, uint32_t kind, uint32_t priority);
// A duel message (kind 2, priority 1) to the opposing team's ball player.
void pst_postduel(PlayerRecord* from, uint32_t code);
// Reads the player's pending message: its kind (0 for none) and code.
uint32_t pst_readmessage(PlayerRecord* player, uint32_t* code);

// The ball's height for the states: the larger of its height and its next
// bounce height.
int32_t pst_ballheight();

void pst_kickball(PlayerRecord* player);     // 768
void pst_volley(PlayerRecord* player);       // 769
void pst_knockaside(PlayerRecord* player);   // 773
void pst_knockon(PlayerRecord* player);      // 780
void pst_chaseonce(PlayerRecord* player);    // 782
// The busy window of the restart's body-contact test, 90 ticks from now.
void pst_extendbusy();

// The keeper planning's volley test at a point `ticks` ahead, and the
// keeper putting the ball to his feet.
int plan_canvolley(PlayerRecord* player, const PitchPoint* point, int32_t ticks);
void plan_keeperrelease(PlayerRecord* keeper);
