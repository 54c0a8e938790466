// The two random generators of the match, seeded together: one for the
// simulation, drawn identically on every machine of a linked game, and one
// for presentation and commentary.  Six words advanced by an add-with-carry
// step; every draw is also kept in the match state's lastRandom.
#pragma once
#include <cstdint>

struct RandomState {
    uint32_t w[6];
};

extern RandomState rndmatch;
extern RandomState rndshow;

// Seeds both generators alike; only the low 7 bits of the seed count.
void rnd_seed(uint32_t seed);
// 0..65535 from the simulation generator.
int32_t rnd_match();
// 0..65535 from the presentation generator.
int32_t rnd_show();

// Tests: the next `count` simulation draws answer `draws` in order (the
// array must outlive them); the generator itself does not advance for them.
void rnd_inject(const int32_t* draws, int count);
// Simulation draws taken since the count was last cleared (also by tests).
uint32_t rnd_matchdraws();
void rnd_cleardraws();
