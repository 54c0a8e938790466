// Chasing the loose ball and intercepting a pass or shot.
#pragma once
#include <cstdint>

struct PlayerRecord;

void pst_chase(PlayerRecord* player);        // 777
void pst_intercept(PlayerRecord* player);    // 778
// 1 when a computer chaser should sprint to a target at `height`.
int pst_chasesprint(PlayerRecord* player, int32_t height);
