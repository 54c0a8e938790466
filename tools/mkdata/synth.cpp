/*
 * Generates and shapes sound in float buffers, then converts it to integer samples and bytes.
 * Oscillators and noise add to what the buffer holds, so a caller starts from silence and layers
 * them, while filters and envelopes rework the buffer in place. Nothing is limited on the way:
 * levels may pass 1.0 until normalising or the clamp in the PCM conversion.
 */
#include "synth.h"

#include <cmath>

namespace {
constexpr double TAU = 6.283185307179586;
}

// A xorshift step: the same seed repeats the same noise, and a state of 0 would stay 0 for good.
uint32_t SynthNoise::next()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Dividing by 2^31 maps the 32-bit range to 0..2, and the subtraction centres it on zero.
float SynthNoise::uniform()
{
    return float(double(next()) / 2147483648.0 - 1.0);
}

Wave synth_silence(int frames)
{
    return Wave(size_t(frames > 0 ? frames : 0), 0.0f);
}

void synth_sine(Wave& w, double rate, double hz, float amp, double tohz)
{
    double phase = 0.0;
    double n = double(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        // The glide is even in pitch, not in hertz: from 100 to 400 Hz it passes 200 halfway.
        // Adding up the phase keeps the wave unbroken while the frequency changes.
        double f = tohz > 0.0 ? hz * std::pow(tohz / hz, double(i) / n) : hz;
        w[i] += amp * float(std::sin(phase));
        phase += TAU * f / rate;
        if (phase > TAU)
            phase -= TAU;
    }
}

// Sums odd harmonics at 4 / (pi k), stopping at half the sample rate, above which they would
// alias.
void synth_square(Wave& w, double rate, double hz, float amp, int harmonics)
{
    for (int k = 1; k <= harmonics; k += 2) {
        if (hz * k >= rate / 2)
            break;
        synth_sine(w, rate, hz * k, amp * float(4.0 / (M_PI * k)));
    }
}

// Uses every harmonic at 2 / (pi k) with alternating sign.
void synth_saw(Wave& w, double rate, double hz, float amp, int harmonics)
{
    for (int k = 1; k <= harmonics; ++k) {
        if (hz * k >= rate / 2)
            break;
        synth_sine(w, rate, hz * k, amp * float(2.0 / (M_PI * k)) * (k % 2 ? 1.0f : -1.0f));
    }
}

// Harmonic k is divided by k^tilt, so tilt 1 leaves the third at a third. Vibrato swings the pitch
// by 'vibcents' each way, 1200 being an octave.
void synth_harmonics(Wave& w, double rate, double f0, int n, float amp, double tilt, double vibcents, double vibhz)
{
    std::vector<double> phase(size_t(n), 0.0);
    // Each harmonic's divisor, the same at every sample.
    std::vector<double> tilted(size_t(n > 0 ? n : 0));
    for (int k = 1; k <= n; ++k)
        tilted[size_t(k - 1)] = std::pow(double(k), tilt);
    for (size_t i = 0; i < w.size(); ++i) {
        double vib = vibcents != 0.0 ? std::pow(2.0, vibcents / 1200.0 * std::sin(TAU * vibhz * double(i) / rate)) : 1.0;
        double s = 0.0;
        for (int k = 1; k <= n; ++k) {
            double f = f0 * k * vib;
            if (f >= rate / 2)
                break;
            s += std::sin(phase[size_t(k - 1)]) / tilted[size_t(k - 1)];
            phase[size_t(k - 1)] = std::fmod(phase[size_t(k - 1)] + TAU * f / rate, TAU);
        }
        w[i] += amp * float(s);
    }
}

void synth_noise(Wave& w, float amp, uint32_t seed)
{
    SynthNoise n(seed);
    for (float& x : w)
        x += amp * n.uniform();
}

void synth_lowpass(Wave& w, double rate, double hz)
{
    double a = 1.0 - std::exp(-TAU * hz / rate);
    double y = 0.0;
    for (float& x : w) {
        y += a * (x - y);
        x = float(y);
    }
}

// Subtracts a running one-pole lowpass from the input, leaving what changes quickly.
void synth_highpass(Wave& w, double rate, double hz)
{
    double a = 1.0 - std::exp(-TAU * hz / rate);
    double y = 0.0;
    for (float& x : w) {
        y += a * (x - y);
        x = float(x - y);
    }
}

// A two-pole filter fed by its last two outputs. A narrower bandwidth brings r closer to 1, so it
// rings longer.
void synth_resonator(Wave& w, double rate, double hz, double bw)
{
    double r = std::exp(-M_PI * bw / rate);
    double b1 = 2.0 * r * std::cos(TAU * hz / rate), b2 = -r * r;
    double g = 1.0 - r;   // about unity at the peak
    double y1 = 0.0, y2 = 0.0;
    for (float& x : w) {
        double y = g * x + b1 * y1 + b2 * y2;
        y2 = y1;
        y1 = y;
        x = float(y);
    }
}

// The resonance is added on top of the band-limited sound, not put in its place.
void synth_vowel(Wave& w, double rate, double lowpass, double highpass, double hz, double bw, float gain)
{
    synth_lowpass(w, rate, lowpass);
    synth_highpass(w, rate, highpass);
    Wave f = w;
    synth_resonator(f, rate, hz, bw);
    synth_mix(w, f, 0, gain);
}

// The resonators run side by side on the same input, and only their sum is kept.
void synth_formants(Wave& w, double rate, const double* hz, const double* bw, const float* gain, int n)
{
    Wave sum(w.size(), 0.0f);
    for (int i = 0; i < n; ++i) {
        Wave f = w;
        synth_resonator(f, rate, hz[i], bw[i]);
        synth_mix(sum, f, 0, gain[i]);
    }
    w = sum;
}

void synth_attackdecay(Wave& w, double rate, double attack, double decay)
{
    size_t a = size_t(attack * rate);
    for (size_t i = 0; i < w.size(); ++i) {
        // With no attack the first branch is never taken, so there is no division by zero. After
        // 'decay' seconds the level is down to about 0.37.
        double g = i < a ? double(i) / double(a) : std::exp(-double(i - a) / (decay * rate));
        w[i] *= float(g);
    }
}

// Works back from the end: with 4 frames the last gains are 0.75, 0.5, 0.25 and 0.
void synth_fadeout(Wave& w, int frames)
{
    size_t n = w.size();
    for (int i = 0; i < frames && size_t(i) < n; ++i)
        w[n - 1 - size_t(i)] *= float(i) / float(frames);
}

void synth_normalise(Wave& w, float peak)
{
    float m = 0.0f;
    for (float x : w)
        m = std::fabs(x) > m ? std::fabs(x) : m;
    // A silent buffer has no peak to divide by and stays as it is.
    if (m > 0.0f)
        for (float& x : w)
            x *= peak / m;
}

void synth_mix(Wave& a, const Wave& b, int at, float gain)
{
    for (size_t i = 0; i < b.size() && size_t(at) + i < a.size(); ++i)
        a[size_t(at) + i] += b[i] * gain;
}

// Needs frames + join samples, with join no larger than frames. The loop begins on w[frames], the
// natural successor of its last sample, and fades over to its own start. The squared weights add
// up to 1, which holds the power steady for unrelated signals.
Wave synth_seamless(const Wave& w, int frames, int join)
{
    Wave loop(w.begin(), w.begin() + frames);
    for (int i = 0; i < join; ++i) {
        double x = double(i) / join;
        loop[size_t(i)] = float(w[size_t(i)] * std::sqrt(x) + w[size_t(frames + i)] * std::sqrt(1.0 - x));
    }
    return loop;
}

std::vector<int16_t> synth_pcm16(const Wave& w)
{
    std::vector<int16_t> s(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        long v = std::lround(double(w[i]) * 32767.0);
        // Clamps before narrowing, as a level above 1.0 would otherwise wrap to the opposite sign.
        s[i] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
    return s;
}

std::vector<int8_t> synth_pcm8(const Wave& w)
{
    std::vector<int8_t> s(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        long v = std::lround(double(w[i]) * 127.0);
        s[i] = int8_t(v > 127 ? 127 : v < -128 ? -128 : v);
    }
    return s;
}

// Writes the low byte first, whatever the host's byte order.
std::vector<uint8_t> synth_bytes16(const std::vector<int16_t>& s)
{
    std::vector<uint8_t> b(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        b[2 * i] = uint8_t(uint16_t(s[i]));
        b[2 * i + 1] = uint8_t(uint16_t(s[i]) >> 8);
    }
    return b;
}

std::vector<uint8_t> synth_bytes8(const std::vector<int8_t>& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}
