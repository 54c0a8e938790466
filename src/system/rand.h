// The game's own random generator (the match simulation has its own): a
// 192-bit state of six words, w[0] the most significant.
#pragma once
#include <cstdint>

extern uint32_t randstate[6];

void RAND_seed(uint32_t seed);
uint32_t RAND_next();
