// The LPC vocoder of speech streams: 13-byte frames of 160 samples.
#include "mix/vocoder.h"

#include <cmath>
#include <cstring>

void VOCODER_frame(VOCODERSTATE* st, const uint8_t* f, float* out)
{
    // Little-endian in 1/256 sample units: bytes 0x00, 0x50 give 80.0. Zero selects noise.
    float pitch = float(f[0] | f[1] << 8) / 256.0f;
    float gain = float(f[2]) / 256.0f;
    float k[VOCODER_ORDER];
    for (int i = 0; i < VOCODER_ORDER; ++i)
        k[i] = float(int8_t(f[3 + i])) / 128.0f;
    // Scales the gain by the pitch period: at 60 the root is 2 and the gain is halved.
    float amp = gain / std::sqrt(240.0f / (pitch != 0.0f ? pitch : 3.0f));

    float curpitch = st->pitch, curamp = st->amplitude, curk[VOCODER_ORDER];
    memcpy(curk, st->k, sizeof curk);
    float dpitch = 0, damp = 0, dk[VOCODER_ORDER] = {};
    // Only two pitched frames are blended. Otherwise this call plays the previous frame's values
    // unchanged, and the new ones are first heard in the next call.
    bool glide = st->pitch != 0.0f && pitch != 0.0f;
    if (glide) {
        dpitch = (pitch - st->pitch) / VOCODER_FRAME;
        damp = (amp - st->amplitude) / VOCODER_FRAME;
        for (int i = 0; i < VOCODER_ORDER; ++i)
            dk[i] = (k[i] - st->k[i]) / VOCODER_FRAME;
    }
    for (int n = 0; n < VOCODER_FRAME; ++n) {
        float x;
        if (curpitch == 0.0f) {
            st->noise = st->noise * 1103515245u + 12345u;
            x = curamp * float((st->noise >> 16) & 0x7FFF) / 32767.0f;
            st->pulse = 0;
        } else if (st->pulse == 0) {
            x = curamp;
            st->pulse = int(curpitch);
        } else {
            x = 0.0f;
            --st->pulse;
        }
        // All-pole lattice: forward errors down, backward errors kept.
        float fwd = x;
        // Going from the highest stage down, each lattice[i + 1] is read by its own stage before
        // this one overwrites it.
        for (int i = VOCODER_ORDER - 1; i >= 0; --i) {
            fwd -= curk[i] * st->lattice[i];
            st->lattice[i + 1] = st->lattice[i] + curk[i] * fwd;
        }
        st->lattice[0] = fwd;
        if (!std::isfinite(fwd)) {
            memset(st->lattice, 0, sizeof st->lattice);
            fwd = 0.0f;
        }
        // Clipping comes after lattice[0] is stored, so it shapes the output but not the filter's
        // memory.
        float y = fwd > 1.0f ? 1.0f : fwd < -1.0f ? -1.0f : fwd;
        out[n] = y * 32767.0f;
        if (glide) {
            curpitch += dpitch;
            curamp += damp;
            for (int i = 0; i < VOCODER_ORDER; ++i)
                curk[i] += dk[i];
        }
    }
    // Stores the decoded values, not the glided ones, which drops the glide's rounding.
    st->pitch = pitch;
    st->amplitude = amp;
    memcpy(st->k, k, sizeof k);
}
