// The 4-bit ADPCM of effects, music and speech streams.
#include "mix/adpcm.h"

namespace {

const float c1[4] = {0.0f, 0.9375f, 1.796875f, 1.53125f};
const float c2[4] = {0.0f, 0.0f, -0.8125f, -0.859375f};

// v × 2^(12 - s) for every shift and nibble: no shifts per sample.
struct StepTable {
    float v[13][16];
    StepTable()
    {
        for (int s = 0; s < 13; ++s) {
            for (int n = 0; n < 16; ++n) {
                int v4 = n >= 8 ? n - 16 : n;
                v[s][n] = float(v4) * float(1 << (12 - s));
            }
        }
    }
};
const StepTable steps;

} // namespace

void ADPCM_decodeblock(const uint8_t* block, float* out, ADPCMSTATE* st)
{
    // Filters and shifts outside the format are held to the nearest valid
    // one, so bad data cannot index past the tables.
    int f = block[0] >> 4;
    int s = block[0] & 15;
    if (f > 3)
        f = 3;
    if (s > 12)
        s = 12;
    const float* row = steps.v[s];
    float p1 = st->prev1, p2 = st->prev2;
    for (int i = 0; i < ADPCM_FRAMES; ++i) {
        uint8_t b = block[1 + i / 2];
        int nib = (i & 1) ? (b & 15) : (b >> 4);
        float o = p1 * c1[f] + p2 * c2[f] + row[nib];
        p2 = p1;
        p1 = o;
        out[i] = o;
    }
    st->prev1 = p1;
    st->prev2 = p2;
}
