// The match's two random generators: the simulation generator, drawn in the
// same order on every linked machine, and the presentation generator for
// sound and commentary, whose draws may differ between machines.
#pragma once
#include <cstdint>

struct RandomState {
    uint32_t w[6];    // 16-bit values after the first draw
};

extern RandomState rnd_matchstate;
extern RandomState rnd_showstate;
// The last number drawn from either generator.
extern uint32_t rnd_last;

// Seeds both generators alike.
void rnd_seed(uint32_t seed);
// 0..65535 from the simulation generator.
uint32_t rnd_match();
// 0..65535 from the presentation generator.
uint32_t rnd_show();
