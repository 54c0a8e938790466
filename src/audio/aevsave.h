// Saves, goals and deflections: the goalkeeper AI reports each save, the
// match rules each goal, the ball physics and the player AI each
// deflection.  They play the save sounds, rate the keeper and the scorer,
// and choose the line; a goal also starts the crowd's roar, the chants and
// the score line.
#pragma once
#include <cstdint>

struct PlayerRecord;

// Save kinds 0..10 reported by the goalkeeper AI; 11 is any other action.
constexpr int AEV_SAVEKINDS = 11;

// Set when a goal is commented as a special one; the popups read it.
extern int32_t GoalCommentFlag;

void AEV_savereset();
// The keeper, the save kind and the shot type 0..2.
void AEV_keepercomment(PlayerRecord* keeper, int kind, int shottype);
// The conceding team's goalkeeper and the scorer (already counted).
void AEV_goalcomment(PlayerRecord* keeper, PlayerRecord* scorer);
void AEV_deflectcomment(PlayerRecord* player);
// A penalty saved (also a shoot-out deflection by the keeper).
void AEV_penaltysave(PlayerRecord* keeper, int kind, int shottype);

// The save-count line (0 for no line) and the goal-count line.
int AEV_savecountline(uint32_t saves);
int AEV_goalcountline(uint32_t goals);

// The ball's speed (16.16) and whether its exit point is high and wide.
int32_t AEV_ballspeed();
bool AEV_highwide();
