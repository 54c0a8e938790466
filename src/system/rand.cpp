// Add-with-carry generator over six words.
#include "system/rand.h"

uint32_t randstate[6];

void RAND_seed(uint32_t seed)
{
    uint32_t* w = randstate;
    w[0] = seed + 0xF22D0E56u;
    w[1] = w[0] - 0x69FBE76Du;
    w[2] = w[1] + 0x3DF3B646u;
    w[3] = w[2] + 0x40DDE76Du;
    w[4] = w[3] - 0x68CD851Fu;
    w[5] = w[4] + 0xD1A9FBE7u;
}

uint32_t RAND_next()
{
    uint32_t* w = randstate;
    uint32_t t = w[4] + w[5];
    uint32_t carry = t < w[5] || t < w[4];
    w[4] = t;
    // Each higher word adds the word below it and the carry out of it.
    for (int i = 3; i >= 0; i--) {
        uint32_t old = w[i];
        w[i] = old + carry + w[i + 1];
        carry = w[i] < old;
    }
    for (int i = 5; i >= 0 && ++w[i] == 0; i--) {
    }
    return w[0];
}
