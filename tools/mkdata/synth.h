// Sound synthesis for the sample data: oscillators, noise, filters and
// envelopes in float (full scale 1.0), and conversion to the sample
// formats.  Everything is deterministic: the same calls give the same
// samples on every run.
#pragma once
#include <cstdint>
#include <vector>

using Wave = std::vector<float>;

// A small deterministic noise source (xorshift).
struct SynthNoise {
    uint32_t state;
    explicit SynthNoise(uint32_t seed) : state(seed ? seed : 1) {}
    uint32_t next();
    float uniform();   // -1..1
};

Wave synth_silence(int frames);
// A sine of 'hz' (optionally sweeping exponentially to 'tohz') added in.
void synth_sine(Wave& w, double rate, double hz, float amp, double tohz = 0.0);
// Band-limited-ish square and sawtooth from their first harmonics.
void synth_square(Wave& w, double rate, double hz, float amp, int harmonics = 15);
void synth_saw(Wave& w, double rate, double hz, float amp, int harmonics = 15);
// Harmonics k = 1..n of f0 with amplitude amp / k^tilt and a slow vibrato
// (depth in cents, rate in Hz).
void synth_harmonics(Wave& w, double rate, double f0, int n, float amp, double tilt, double vibcents = 0.0,
                     double vibhz = 0.0);
void synth_noise(Wave& w, float amp, uint32_t seed);

// Filters in place.
void synth_lowpass(Wave& w, double rate, double hz);        // one pole
void synth_highpass(Wave& w, double rate, double hz);       // one pole
// A two-pole resonator at 'hz' with bandwidth 'bw', unity peak gain.
void synth_resonator(Wave& w, double rate, double hz, double bw);
// A crowd's vowel: the band from 'highpass' to 'lowpass' (one pole each),
// then its resonance at 'hz' (bandwidth 'bw') mixed in at 'gain'.
void synth_vowel(Wave& w, double rate, double lowpass, double highpass, double hz, double bw, float gain);
// Formant filter: the source through resonators in parallel, summed
// with the given gains.
void synth_formants(Wave& w, double rate, const double* hz, const double* bw, const float* gain, int n);

// Envelopes in place: linear attack and exponential decay (time constant
// in seconds), or a linear fade over the last frames.
void synth_attackdecay(Wave& w, double rate, double attack, double decay);
void synth_fadeout(Wave& w, int frames);
// Scales so the largest magnitude is 'peak'.
void synth_normalise(Wave& w, float peak);
// Mixes b into a from frame 'at'.
void synth_mix(Wave& a, const Wave& b, int at, float gain = 1.0f);

// A loop of 'frames' frames from w (at least frames + join long): its end
// cross-faded into its start over 'join' frames, so it repeats seamlessly.
Wave synth_seamless(const Wave& w, int frames, int join);

std::vector<int16_t> synth_pcm16(const Wave& w);
std::vector<int8_t> synth_pcm8(const Wave& w);
// 16-bit samples as little-endian bytes.
std::vector<uint8_t> synth_bytes16(const std::vector<int16_t>& s);
std::vector<uint8_t> synth_bytes8(const std::vector<int8_t>& s);
