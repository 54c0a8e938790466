// Shots that do not go in: hits of the goal frame, shots wide or over
// (with the near-miss classes by where the kicker stood and how far the
// ball missed), and penalties missed.
#pragma once

struct PlayerRecord;

// The ball physics' collision with the goal frame: a the posts (flag
// 0x1000), b the crossbar (0x2000); the vertical speed is not used.
void AEV_ballhitcommenta(int verticalSpeed = 0);
void AEV_ballhitcommentb(int verticalSpeed = 0);
// The ball physics when a shot has gone out of play.
void AEV_shotcomment();
// The near-miss class 0..4 of a kicker's shot (before its line).
int AEV_nearmissclass(const PlayerRecord* kicker);
