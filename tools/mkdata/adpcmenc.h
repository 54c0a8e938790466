// An encoder for the sound library's 4-bit ADPCM: 15-byte blocks of 28
// samples, byte 0 the filter (high nibble) and shift (low nibble), then two
// samples a byte, the high nibble first.  Each block takes the filter and
// shift that leave the least squared error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int ADPCMENC_BLOCK = 15;
constexpr int ADPCMENC_FRAMES = 28;

// The decoder's state as the encoder tracks it: the two last outputs.
struct AdpcmEncState {
    float prev1 = 0.0f;
    float prev2 = 0.0f;
};

// Encodes 28 samples into one block; returns its squared error.
double adpcmenc_block(const int16_t* pcm, uint8_t* block, AdpcmEncState* st);
// A mono sample from a zero state, the last block padded with silence.
std::vector<uint8_t> adpcmenc_encode(const std::vector<int16_t>& pcm);
// Two encoded channels in a bank's interleaved stereo layout: each byte
// holds a nibble of each channel (left low, right high), the nibbles of
// each channel in order, high nibble of a channel byte first.
std::vector<uint8_t> adpcmenc_interleave(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right);

// One channel of a stream packet: the state the packet starts from, as two
// signed 16-bit samples (the last output first; the state is rounded to
// them so the decoder starts where the encoder does), then the blocks of
// its frames, the last padded with silence.
std::vector<uint8_t> adpcmenc_packet(const int16_t* pcm, size_t frames, AdpcmEncState* st);
// Two channels' blocks in a stream's interleaved layout: each byte holds a
// nibble of each channel (left high, right low), the reverse of a bank's.
std::vector<uint8_t> adpcmenc_streaminterleave(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right);
