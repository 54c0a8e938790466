// The LPC vocoder: 13-byte frames of 160 samples.
#pragma once
#include <cstdint>

constexpr int VOCODER_FRAME = 160;
// Two pitch bytes, one gain byte and ten coefficient bytes.
constexpr int VOCODER_BYTES = 13;
constexpr int VOCODER_ORDER = 10;
struct VOCODERSTATE {
    float pitch;
    float amplitude;
    float k[VOCODER_ORDER];
    // Zero samples still to come before the next pulse.
    int pulse;
    float lattice[VOCODER_ORDER + 1];
    uint32_t noise;
};
void VOCODER_frame(VOCODERSTATE* st, const uint8_t* frame, float* out);
