// The speech codec: 432-sample frames read from a bit stream.
#include "mix/speech.h"

#include <cmath>
#include <cstring>

// Entries 33 to 63 mirror entries 31 to 1 with the sign changed. Steps are about 0.05 near zero
// and 0.006 near the ends, and every magnitude stays below 1, as reflection coefficients of a
// stable filter must.
const float SPEECH_T64[64] = {
    0.0f, -0.996776f, -0.990327f, -0.983879f, -0.977431f, -0.970982f, -0.964534f, -0.958085f,
    -0.951637f, -0.930754f, -0.90496f, -0.879167f, -0.853373f, -0.827579f, -0.801786f, -0.775992f,
    -0.750198f, -0.724405f, -0.698611f, -0.670635f, -0.619048f, -0.56746f, -0.515873f, -0.464286f,
    -0.412698f, -0.361111f, -0.309524f, -0.257937f, -0.206349f, -0.154762f, -0.103175f, -0.051587f,
    0.0f, 0.051587f, 0.103175f, 0.154762f, 0.206349f, 0.257937f, 0.309524f, 0.361111f,
    0.412698f, 0.464286f, 0.515873f, 0.56746f, 0.619048f, 0.670635f, 0.698611f, 0.724405f,
    0.750198f, 0.775992f, 0.801786f, 0.827579f, 0.853373f, 0.879167f, 0.90496f, 0.930754f,
    0.951637f, 0.958085f, 0.964534f, 0.970982f, 0.977431f, 0.983879f, 0.990327f, 0.996776f,
};

void SPEECH_bitsinit(SPEECHBITS* b, const void* data, int32_t bytes)
{
    b->data = static_cast<const uint8_t*>(data);
    b->bytes = bytes < 0 ? 0 : bytes;
    b->next = 0;
    b->acc = 0;
    b->nbits = 0;
    b->overrun = 0;
}

// New bytes go in above the bits still held and the low n are handed out. With n at most 8, a load
// happens only when fewer than 8 bits are held, so the accumulator never holds more than 15.
uint32_t SPEECH_bits(SPEECHBITS* b, int n)
{
    while (b->nbits < n) {
        uint32_t byte = 0;
        if (b->next < b->bytes)
            byte = b->data[b->next++];
        else
            b->overrun = 1;
        b->acc |= byte << b->nbits;
        b->nbits += 8;
    }
    uint32_t v = b->acc & ((1u << n) - 1);
    b->acc >>= n;
    b->nbits -= n;
    return v;
}

void SPEECH_header(SPEECHSTATE* st, SPEECHBITS* b)
{
    SPEECH_bits(b, 1);
    uint32_t t = SPEECH_bits(b, 4);
    uint32_t u = SPEECH_bits(b, 4);
    uint32_t w = SPEECH_bits(b, 6);
    memset(st, 0, sizeof *st);
    // Ranges from 17 to 32; SPEECH_frame compares it with the first 6-bit index of each frame.
    st->threshold = 32 - int(t);
    st->gains[0] = float((u + 1) * 8);
    // A geometric table: with u = 0 and w = 0 it runs 8, 8.32, 8.65 and so on, and a larger w
    // makes it climb faster.
    for (int k = 1; k < 64; ++k)
        st->gains[k] = st->gains[k - 1] * (1.04f + float(w) * 0.001f);
}

namespace {

// One pulse of the variable-length code; 'ctx' moves on.  A run returns
// its length in 'run' (its pulses are zero).
int vlcpulse(SPEECHBITS* b, int* ctx, int* run)
{
    *run = 0;
    int ones = 0;
    if (*ctx == 0) {
        // "00" 0, "01" -1, "10" +1; then 2..6 ones, a zero and a sign.
        int first = int(SPEECH_bits(b, 1));
        int second = int(SPEECH_bits(b, 1));
        if (!first)
            return second ? -1 : 0;
        if (!second)
            return 1;
        ones = 2;
    } else {
        // "00" 0, "010" -1, "011" +1; then 1..5 ones, a zero and a sign.
        if (!SPEECH_bits(b, 1)) {
            *ctx = 0;
            if (!SPEECH_bits(b, 1))
                return 0;
            return SPEECH_bits(b, 1) ? 1 : -1;
        }
        ones = 1;
    }
    // Both contexts code magnitudes 2 to 6 here: in context 0 "1110" and a sign is 3, in context 1
    // "110" and a sign is 3. Reaching 'most' ones is the escape to a run or a larger magnitude.
    int most = *ctx == 0 ? 7 : 6;
    while (ones < most && SPEECH_bits(b, 1))
        ++ones;
    *ctx = 1;
    if (ones < most) {
        int mag = most == 7 ? ones : ones + 1;
        return SPEECH_bits(b, 1) ? mag : -mag;
    }
    // After the escape a 1 bit means a run of 7 to 70 zeros.
    if (SPEECH_bits(b, 1)) {
        *run = int(SPEECH_bits(b, 6)) + 7;
        *ctx = 0;
        return 0;
    }
    int mag = 7;
    if (SPEECH_bits(b, 1)) {
        mag = 8;
        // Each further 1 bit adds one to the magnitude, so "110" after the run bit gives 9. Zeros
        // read past the end stop the count.
        while (!b->overrun && SPEECH_bits(b, 1))
            ++mag;
    }
    return SPEECH_bits(b, 1) ? mag : -mag;
}

// Reflection coefficients to the direct form of an all-pole filter.
void reflectiontodirect(const float* k, float* a, int order)
{
    // The update needs the old a[i - 1 - j] as well as a[j], so results wait in tmp. For order 2
    // the outcome is a[0] = k0 + k1 * k0 and a[1] = k1.
    float tmp[SPEECH_ORDER];
    for (int i = 0; i < order; ++i) {
        a[i] = k[i];
        for (int j = 0; j < i; ++j)
            tmp[j] = a[j] + k[i] * a[i - 1 - j];
        for (int j = 0; j < i; ++j)
            a[j] = tmp[j];
    }
}

} // namespace

void SPEECH_pulses(SPEECHBITS* b, bool vlc, int* pulses)
{
    int ctx = 0;
    for (int j = 0; j < SPEECH_PULSES;) {
        if (!vlc) {
            // "0" is no pulse, "10" is -2 and "11" is +2.
            pulses[j++] = SPEECH_bits(b, 1) ? (SPEECH_bits(b, 1) ? 2 : -2) : 0;
            continue;
        }
        int run = 0;
        int v = vlcpulse(b, &ctx, &run);
        // A run's zeros are cut at the subframe's end.
        for (int r = 0; r < run && j < SPEECH_PULSES; ++r)
            pulses[j++] = 0;
        // A coded run is at least 7 long, so a run of 0 marks a single pulse value.
        if (!run)
            pulses[j++] = v;
    }
}

void SPEECH_frame(SPEECHSTATE* st, SPEECHBITS* b, float* out)
{
    float target[SPEECH_ORDER], delta[SPEECH_ORDER];
    int first = int(SPEECH_bits(b, 6));
    // The first coefficient's index also picks the pulse code for all four subframes, so it must
    // be read before anything else.
    bool vlc = first < st->threshold;
    target[0] = SPEECH_T64[first];
    for (int i = 1; i < 4; ++i)
        target[i] = SPEECH_T64[SPEECH_bits(b, 6)];
    // Five bits reach only table entries 16 to 47, about -0.75 to 0.72.
    for (int i = 4; i < SPEECH_ORDER; ++i)
        target[i] = SPEECH_T64[16 + SPEECH_bits(b, 5)];
    for (int i = 0; i < SPEECH_ORDER; ++i)
        delta[i] = (target[i] - st->params[i]) / 4.0f;

    // History then this frame's excitation, one run of samples.
    float e[SPEECH_HISTORY + SPEECH_FRAME];
    memcpy(e, st->history, sizeof st->history);
    for (int k = 0; k < 4; ++k) {
        int lag = int(SPEECH_bits(b, 8));
        float ltg = float(SPEECH_bits(b, 4)) / 15.0f;
        float gain = st->gains[SPEECH_bits(b, 6)];
        int phase = int(SPEECH_bits(b, 1));
        int mode = int(SPEECH_bits(b, 1));
        float x[SPEECH_SUB] = {};
        int pulses[SPEECH_PULSES];
        SPEECH_pulses(b, vlc, pulses);
        // The pulses take every second sample, the even ones for phase 0 and the odd ones for
        // phase 1; the last index is 1 + 2 * 53 = 107.
        for (int j = 0; j < SPEECH_PULSES; ++j)
            x[phase + 2 * j] = float(pulses[j]);
        if (mode == 0) {
            auto at = [&](int i) { return i >= 0 && i < SPEECH_SUB ? x[i] : 0.0f; };
            // Fills the samples between the pulses. Only odd distances are read, which are pulse
            // positions, so writing in place never feeds one filled sample into another.
            for (int i = 1 - phase; i < SPEECH_SUB; i += 2)
                x[i] = 0.59738594f * (at(i - 1) + at(i + 1)) - 0.11459156f * (at(i - 3) + at(i + 3)) +
                       0.01803268f * (at(i - 5) + at(i + 5));
            gain *= 0.5f;
        }
        float* cur = e + SPEECH_HISTORY + k * SPEECH_SUB;
        for (int i = 0; i < SPEECH_SUB; ++i) {
            // Reach beyond the kept history counts as silence.
            int back = SPEECH_HISTORY + k * SPEECH_SUB + i - SPEECH_SUB - lag;
            // The reach back is 108 + lag samples, 108 to 363, so e[back] lies before this
            // subframe and is already final.
            cur[i] = gain * x[i] + (back >= 0 ? ltg * e[back] : 0.0f);
        }
    }
    memcpy(st->history, e + SPEECH_FRAME, sizeof st->history);

    float a[SPEECH_ORDER];
    for (int n = 0; n < SPEECH_FRAME; ++n) {
        // The coefficients move in quarter steps at samples 0, 12, 24 and 36. The last step stores
        // the target itself, so rounding does not build up from frame to frame.
        if (n < 48 && n % 12 == 0) {
            for (int i = 0; i < SPEECH_ORDER; ++i)
                st->params[i] = n == 36 ? target[i] : st->params[i] + delta[i];
            reflectiontodirect(st->params, a, SPEECH_ORDER);
        }
        float y = e[SPEECH_HISTORY + n];
        for (int j = 0; j < SPEECH_ORDER; ++j)
            y -= a[j] * st->synth[j];
        // The output feeds back through synth, so one bad value kept there would spoil the samples
        // after it.
        if (!std::isfinite(y))
            y = 0.0f;
        memmove(st->synth + 1, st->synth, sizeof(float) * (SPEECH_ORDER - 1));
        st->synth[0] = y;
        out[n] = y;
    }
}

int32_t SPEECH_packet(SPEECHSTATE* st, const uint8_t* packet, int32_t bytes, float* out, int32_t maxframes)
{
    if (bytes <= 0)
        return 0;
    // Byte 0 is a flag either way; the bits start at byte 1, with a
    // header first when the flag is not 0.
    SPEECHBITS b;
    SPEECH_bitsinit(&b, packet + 1, bytes - 1);
    if (packet[0] != 0)
        SPEECH_header(st, &b);
    int32_t frames = 0;
    // A frame that runs out of bits is completed with zeros and still counted; the overrun then
    // ends the loop.
    while (frames < maxframes && !b.overrun && (b.next < b.bytes || b.nbits >= 24)) {
        SPEECH_frame(st, &b, out + frames * SPEECH_FRAME);
        ++frames;
    }
    return frames * SPEECH_FRAME;
}
