// The speech codec: 432-sample frames of four 108-sample subframes, read
// from a bit stream least significant bit first.
#pragma once
#include <cstdint>

constexpr int SPEECH_FRAME = 432;
constexpr int SPEECH_SUB = 108;
constexpr int SPEECH_HISTORY = 324;
constexpr int SPEECH_ORDER = 12;

// Bits in, least significant first; past the end reads zeros and sets
// 'overrun'.
struct SPEECHBITS {
    const uint8_t* data;
    int32_t bytes;
    int32_t next;       // next byte to load
    uint32_t acc;
    int nbits;
    int overrun;
};
void SPEECH_bitsinit(SPEECHBITS* b, const void* data, int32_t bytes);
uint32_t SPEECH_bits(SPEECHBITS* b, int n);   // n <= 8

struct SPEECHSTATE {
    int threshold;
    float gains[64];
    float params[SPEECH_ORDER];     // the previous frame's coefficients
    float history[SPEECH_HISTORY];  // past excitation
    float synth[SPEECH_ORDER];      // synthesis filter memory, newest first
};
extern const float SPEECH_T64[64];

// Reads a codec header: threshold and gain table; clears the filter and
// history state.
void SPEECH_header(SPEECHSTATE* st, SPEECHBITS* b);
// The 54 pulses of one subframe: the variable-length code (vlc) or the
// ternary code.
constexpr int SPEECH_PULSES = 54;
void SPEECH_pulses(SPEECHBITS* b, bool vlc, int* pulses);
// Decodes one frame into 432 floats.
void SPEECH_frame(SPEECHSTATE* st, SPEECHBITS* b, float* out);
// A stream packet: a flag byte, then the bits from the second byte on,
// beginning with a codec header when the flag is not 0 (a 0 flag keeps the
// previous header's gain table).  Decodes whole frames into out (room for
// maxframes); returns the samples written.
int32_t SPEECH_packet(SPEECHSTATE* st, const uint8_t* packet, int32_t bytes, float* out, int32_t maxframes);
