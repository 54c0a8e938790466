// Sample decoders: the 4-bit ADPCM of 15-byte blocks of 28 samples.
#pragma once
#include <cstdint>

constexpr int ADPCM_BLOCK = 15;
constexpr int ADPCM_FRAMES = 28;

struct ADPCMSTATE {
    float prev1;
    float prev2;
};

// Decodes one block into 28 floats (not clamped).
void ADPCM_decodeblock(const uint8_t* block, float* out, ADPCMSTATE* st);
