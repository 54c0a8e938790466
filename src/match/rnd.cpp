// The match's random generators.
#include "match/rnd.h"

#include "match/match.h"

RandomState rndmatch;
RandomState rndshow;

namespace {

// Every machine of a linked game seeds from the same text; six bytes count.
const char kSeedText[] = "KestoMatchRnd";
static_assert(sizeof kSeedText == 14);

// Add-with-carry over the six words, then a ripple increment from the last.
// The first draw after a seeding carries the seed's high bits down; from
// then on every word holds 16 bits.
int32_t draw(RandomState* r)
{
    uint32_t* w = r->w;
    uint32_t s = w[5] + w[4];
    w[4] = s & 0xFFFF;
    uint32_t c = s >> 16;
    for (int i = 3; i >= 0; i--) {
        s = w[i + 1] + w[i] + c;
        w[i] = s & 0xFFFF;
        c = s >> 16;
    }
    uint32_t result = w[0];
    for (int i = 5; i >= 1; i--) {
        w[i] = (w[i] + 1) & 0xFFFF;
        if (w[i] != 0)
            break;
        if (i == 1) {
            w[0] = (w[0] + 1) & 0xFFFF;
            result = (result + 1) & 0xFFFF;
        }
    }
    matchstate.lastRandom = (int32_t)result;
    return (int32_t)result;
}

}  // namespace

void rnd_seed(uint32_t seed)
{
    for (int i = 0; i < 6; i++) {
        uint32_t v = (uint8_t)kSeedText[i] + (seed << 25);
        rndmatch.w[i] = v;
        rndshow.w[i] = v;
    }
}

namespace {
const int32_t* injected;
int injectedLeft;
uint32_t matchdraws;
}  // namespace

int32_t rnd_match()
{
    matchdraws++;
    if (injectedLeft > 0) {
        injectedLeft--;
        matchstate.lastRandom = *injected++ & 0xFFFF;
        return matchstate.lastRandom;
    }
    return draw(&rndmatch);
}

void rnd_inject(const int32_t* draws, int count)
{
    injected = draws;
    injectedLeft = count > 0 ? count : 0;
}

uint32_t rnd_matchdraws() { return matchdraws; }

void rnd_cleardraws() { matchdraws = 0; }

int32_t rnd_show() { return draw(&rndshow); }
