// The match's random generators: a six-word add-with-carry chain.
#include "match/rnd.h"

RandomState rnd_matchstate;
RandomState rnd_showstate;
uint32_t rnd_last;

namespace {

// Only the first six characters feed the state.
const char SEEDTEXT[] = "KestoMatchRNG";
static_assert(sizeof(SEEDTEXT) == 14);

uint32_t draw(RandomState& r)
{
    uint32_t* w = r.w;
    // The carries are whole 32-bit shifts: the first draw after seeding
    // folds the seed's high bits into the state.
    uint32_t s = w[5] + w[4];
    w[4] = s & 0xFFFF;
    uint32_t c = s >> 16;
    for (int i = 3; i >= 0; i--) {
        s = w[i + 1] + w[i] + c;
        w[i] = s & 0xFFFF;
        c = s >> 16;
    }
    uint32_t result = w[0];
    // Step the counter words w5..w1 with carries; a carry out of w1 steps w0
    // and the result.
    bool carry = true;
    for (int i = 5; i >= 1 && carry; i--) {
        w[i] = (w[i] + 1) & 0xFFFF;
        carry = w[i] == 0;
    }
    if (carry) {
        w[0] = (w[0] + 1) & 0xFFFF;
        result = (result + 1) & 0xFFFF;
    }
    rnd_last = result;
    return result;
}

} // namespace

void rnd_seed(uint32_t seed)
{
    for (int i = 0; i < 6; i++) {
        uint32_t v = (uint32_t)(uint8_t)SEEDTEXT[i] + (seed << 25);
        rnd_matchstate.w[i] = v;
        rnd_showstate.w[i] = v;
    }
}

uint32_t rnd_match()
{
    return draw(rnd_matchstate);
}

uint32_t rnd_show()
{
    return draw(rnd_showstate);
}
