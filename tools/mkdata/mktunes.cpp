// Music streams: short generated tunes (a square lead, a bass and noise
// drums) written as sound streams in packets of about 0.2 s.
#include <algorithm>
#include <cmath>

#include "mkaudio.h"
#include "synth.h"

namespace {

// Equal temperament with key 69 at 440 Hz: twelve keys up doubles the pitch, so 81 gives 880 Hz
// and 33 gives 55 Hz.
double keyhz(int key)
{
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// The stereo buffers a tune is built in; render fills the members by position, so their order
// matters.
struct Mix {
    double rate;
    Wave left, right;
    void add(const Wave& w, double at, float l, float r)
    {
        // Start times are cut down to a whole sample: 0.5 s at 22050 Hz is sample 11025.
        int i = int(at * rate);
        synth_mix(left, w, i, l);
        synth_mix(right, w, i, r);
    }
};

// The lead uses the square wave, the bass and held chords the saw. The decay scales with the
// note's length, and the short fade at the end avoids a click where the note is cut.
Wave note(double rate, int key, double seconds, bool square, float amp)
{
    Wave w = synth_silence(int(seconds * rate));
    if (square)
        synth_square(w, rate, keyhz(key), amp, 9);
    else
        synth_saw(w, rate, keyhz(key), amp, 12);
    synth_attackdecay(w, rate, 0.01, seconds * 0.6);
    synth_fadeout(w, int(0.02 * rate));
    return w;
}

Wave kick(double rate)
{
    Wave w = synth_silence(int(0.25 * rate));
    synth_sine(w, rate, 130.0, 0.9f, 45.0);
    synth_attackdecay(w, rate, 0.002, 0.08);
    return w;
}

Wave snare(double rate, uint32_t seed)
{
    Wave w = synth_silence(int(0.18 * rate));
    synth_noise(w, 0.5f, seed);
    synth_highpass(w, rate, 800.0);
    // The tone goes in after the high-pass, so the filter thins only the noise.
    synth_sine(w, rate, 190.0, 0.3f, 160.0);
    synth_attackdecay(w, rate, 0.001, 0.05);
    return w;
}

Wave hat(double rate, uint32_t seed)
{
    Wave w = synth_silence(int(0.05 * rate));
    synth_noise(w, 0.4f, seed);
    // The cutoff must stay below half the sample rate: at 11025 Hz, where that is 5512.5, it
    // becomes 3307.5 instead of 6000.
    synth_highpass(w, rate, std::min(6000.0, rate * 0.3));
    synth_attackdecay(w, rate, 0.001, 0.012);
    return w;
}

// The tables below fill this by position; the first two tunes leave out pad and so have no held
// chords.
struct TUNE {
    double seconds;
    double rate;
    double beat;            // seconds a beat
    int root;               // bass key of the first chord
    int chords[4];          // semitones above the root, a bar each
    int melody[16];         // lead keys over four bars, a beat each; 0 rests
    uint32_t seed;
    bool pad = false;       // a held chord a bar: root, third and fifth
};

// Two channels: the lead a little left, hats a little right.
Mix render(const TUNE& t)
{
    Mix m{t.rate, synth_silence(int(t.seconds * t.rate)), synth_silence(int(t.seconds * t.rate))};
    // A partial last beat is dropped: 39 s at 0.55 s a beat gives 70 beats, the last ending at
    // 38.5 s.
    int beats = int(t.seconds / t.beat);
    Wave k = kick(t.rate);
    for (int b = 0; b < beats; ++b) {
        double at = b * t.beat;
        // Chords and melody both repeat every 16 beats, so they stay in step: beat 21 plays chord
        // 1 and melody key 5.
        int bar = (b / 4) % 4;
        int bass = t.root + t.chords[bar];
        m.add(note(t.rate, bass, t.beat * 0.9, false, 0.22f), at, 0.8f, 0.8f);
        if (t.pad && b % 4 == 0) {
            // Chords 9 or 4 semitones above the root get a minor third. In the first track, root
            // 36 and chord 9 give bass 45 and the held keys 69, 72 and 76, two octaves and more
            // above it.
            bool minor = t.chords[bar] == 9 || t.chords[bar] == 4;
            const int steps[3] = {24, minor ? 27 : 28, 31};
            // This k hides the kick drum of the same name inside the loop only. The three notes
            // spread from right to left.
            for (int k = 0; k < 3; ++k)
                m.add(note(t.rate, bass + steps[k], t.beat * 3.8, false, 0.06f), at, 0.5f + 0.2f * float(k), 0.9f - 0.2f * float(k));
        }
        if (int lead = t.melody[b % 16])
            m.add(note(t.rate, lead, t.beat * 0.8, true, 0.16f), at, 0.8f, 0.5f);
        // Kick on even beats, snare on odd ones; the beat number varies the snare's noise, while
        // the kick is made once and reused.
        m.add(b % 2 ? snare(t.rate, t.seed + uint32_t(b)) : k, at, 0.7f, 0.7f);
        for (int h = 0; h < 2; ++h)
            m.add(hat(t.rate, t.seed * 7 + uint32_t(2 * b + h)), at + h * t.beat / 2, 0.3f, 0.6f);
    }
    synth_fadeout(m.left, int(0.5 * t.rate));
    synth_fadeout(m.right, int(0.5 * t.rate));
    return m;
}

const TUNE tune1 = {mkaudio::TUNE1SECONDS, 22050.0, 0.5, 36, {0, 9, 5, 7},
                    {72, 74, 76, 79, 76, 74, 72, 0, 69, 72, 74, 72, 67, 69, 71, 74}, 0x7E1};
const TUNE tune2 = {mkaudio::TUNE2SECONDS, 11025.0, 0.6, 33, {0, 3, 8, 7},
                    {69, 0, 72, 71, 69, 67, 64, 0, 65, 67, 69, 72, 71, 0, 68, 0}, 0x7E2};

// The music folder's tracks: stereo, 22050 Hz, 30 to 40 s.
const TUNE tracks[3] = {
    {32.0, 22050.0, 0.5, 36, {0, 9, 5, 7}, {72, 0, 76, 79, 81, 79, 76, 0, 74, 76, 77, 76, 74, 72, 71, 0}, 0x3A1, true},
    {36.0, 22050.0, 0.45, 38, {0, 5, 7, 5}, {74, 76, 78, 81, 0, 81, 83, 81, 78, 0, 76, 74, 76, 78, 74, 0}, 0x3A2, true},
    {39.0, 22050.0, 0.55, 33, {0, 8, 3, 7}, {69, 0, 72, 76, 74, 72, 71, 0, 72, 74, 76, 0, 79, 76, 75, 0}, 0x3A3, true},
};

// One gain, taken from the louder side, keeps the stereo balance: a peak of 1.6 halves both
// channels.
Bytes adpcmstereo(const TUNE& t)
{
    Mix m = render(t);
    SndStreamFormat f;
    f.rate = int(t.rate);
    f.channels = 2;
    f.compression = 7;
    float peak = 0.0f;
    for (const Wave* w : {&m.left, &m.right})
        for (float x : *w)
            peak = std::max(peak, std::fabs(x));
    for (Wave* w : {&m.left, &m.right})
        for (float& x : *w)
            x *= 0.8f / peak;
    std::vector<std::vector<int16_t>> pcm = {synth_pcm16(m.left), synth_pcm16(m.right)};
    f.total = int64_t(pcm[0].size());
    // Whole blocks of 28 frames: 4396 frames, about 0.2 s at 22050 Hz.
    return sndbuild_stream(f, pcm, 157 * 28);
}

} // namespace

Bytes mktunes_track(int which)
{
    // Counts from 1 and wraps, so 4 plays the first track again. Values below 1 must not be
    // passed, since the remainder could be negative.
    return adpcmstereo(tracks[(which - 1) % 3]);
}

Bytes mktunes_stream(int which)
{
    // Any number other than 1 selects the second tune, which takes the mono branch below.
    const TUNE& t = which == 1 ? tune1 : tune2;
    Mix m = render(t);
    SndStreamFormat f;
    f.rate = int(t.rate);
    f.params = {{19, 50}};   // some of the reverb
    std::vector<std::vector<int16_t>> pcm;
    size_t packet;
    if (which == 1) {
        // 4-bit ADPCM stereo, in interleaved bodies: whole blocks a packet.
        f.channels = 2;
        f.compression = 7;
        // Both sides scaled alike.
        float peak = 0.0f;
        for (const Wave* w : {&m.left, &m.right})
            for (float x : *w)
                peak = std::max(peak, std::fabs(x));
        for (Wave* w : {&m.left, &m.right})
            for (float& x : *w)
                x *= 0.8f / peak;
        pcm = {synth_pcm16(m.left), synth_pcm16(m.right)};
        packet = 157 * 28;
    } else {
        // 16-bit mono.
        Wave mono = m.left;
        // Summing the two sides can raise the peak, so the level is set only after the mix.
        synth_mix(mono, m.right, 0);
        synth_normalise(mono, 0.8f);
        pcm = {synth_pcm16(mono)};
        // 0.2 s at tune2's 11025 Hz; with no ADPCM here, the packet need not be a multiple of 28.
        packet = 2205;
    }
    // The total counts frames, so one channel's length is used even for stereo.
    f.total = int64_t(pcm[0].size());
    return sndbuild_stream(f, pcm, packet);
}
