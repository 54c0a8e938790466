// Kicks a computer player makes without running with the ball: releasing
// it at once (a throw-in, a chase, a goalkeeper's hands), meeting a ball in
// the air first time, kicking a loose ball first time, and re-aiming a
// header or volley pass at the support player at the moment of contact.
#pragma once
#include <cstdint>

struct PlayerRecord;

// Sub-kinds the callers pass.
enum : int32_t { PST_RELEASE_RUN = 1, PST_RELEASE_KEEPER = 8, PST_RELEASE_THROWIN = 11 };

// Asks for the release kick and hands the player on to the kick state.
void pst_releasepass(PlayerRecord* player, int32_t subKind);
// A header or volley first time; returns the flag given to the kick (1
// when the ball's crossing of the heading height is still far off).
int pst_firsttimeball(PlayerRecord* player);
// 1 when a first-time kick was asked for, 0 when the player should
// control the ball instead.
int pst_firsttouchkick(PlayerRecord* player, int32_t ballHeight);
