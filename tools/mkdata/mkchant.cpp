// The chants: one terrace tune ("chant.vzm") that every chant bank sings,
// and the banks: generic ones, two of the club rows and one for each of the
// first database teams.  A bank holds the tune's three patches (a crowd of
// voices on a vowel, claps, a drum); each bank's crowd sounds different.
#include <cmath>
#include <cstdio>

#include "adpcmenc.h"
#include "mkaudio.h"
#include "synth.h"

namespace {

constexpr double RATE = 22050.0;
constexpr int VOICES = 0, CLAPS = 1, DRUM = 2;
constexpr int ROOT = 57;                       // the voices' sample sounds A3 at this key
constexpr int LOOPFRAMES = 1024 * 28;          // whole ADPCM blocks, 1.3 s
constexpr int JOIN = 2205;
constexpr int BEAT = 45;                       // steps

struct CROWDVOICE {
    double f1, f2, f3;                          // vowel formants
    int count;                                  // voices
    double spread;                              // cents
    uint32_t seed;
};

// The crowd on its vowel, looped seamlessly.
std::vector<int16_t> voices(const CROWDVOICE& v)
{
    Wave w = synth_silence(LOOPFRAMES + JOIN);
    SynthNoise n(v.seed);
    for (int k = 0; k < v.count; ++k) {
        // The draws in named steps: arguments are evaluated in no set order.
        const double cents = n.uniform() * v.spread;
        const double vibcents = 12.0 + 8.0 * n.uniform();
        const double vibhz = 4.0 + n.uniform();
        synth_harmonics(w, RATE, 220.0 * std::pow(2.0, cents / 1200.0), 20, 0.3f, 1.2, vibcents, vibhz);
    }
    Wave breath = synth_silence(int(w.size()));
    synth_noise(breath, 0.05f, v.seed ^ 0x5A5A);
    synth_mix(w, breath, 0);
    const double hz[3] = {v.f1, v.f2, v.f3};
    const double bw[3] = {110.0, 150.0, 210.0};
    const float gain[3] = {1.0f, 0.45f, 0.2f};
    synth_formants(w, RATE, hz, bw, gain, 3);
    Wave loop = synth_seamless(w, LOOPFRAMES, JOIN);
    synth_normalise(loop, 0.8f);
    return synth_pcm16(loop);
}

std::vector<int16_t> claps(uint32_t seed)
{
    Wave w = synth_silence(int(0.12 * RATE));
    SynthNoise n(seed);
    for (int k = 0; k < 40; ++k) {
        Wave burst = synth_silence(220);
        synth_noise(burst, 0.7f, n.next());
        synth_attackdecay(burst, RATE, 0.0005, 0.005);
        synth_mix(w, burst, int(n.next() % (w.size() - 220)));
    }
    synth_highpass(w, RATE, 1000.0);
    synth_normalise(w, 0.8f);
    return synth_pcm16(w);
}

std::vector<int16_t> drum()
{
    Wave w = synth_silence(int(0.3 * RATE));
    synth_sine(w, RATE, 100.0, 0.9f, 48.0);
    synth_attackdecay(w, RATE, 0.002, 0.1);
    synth_normalise(w, 0.9f);
    return synth_pcm16(w);
}

SndTimbre timbre(SndBank& bank, const std::vector<int16_t>& pcm, int root, bool loop)
{
    SndTimbre t;
    t.set(7, root).set(19, 60);
    if (loop)
        t.envelope = {{6, 127}, {-1, 127}, {12, 0}};
    t.sample.data = {bank.blob(adpcmenc_encode(pcm))};
    t.sample.compression = 7;
    t.sample.frames = int(pcm.size());
    if (loop) {
        t.sample.loopstart = 0;
        t.sample.loopend = int(pcm.size()) - 1;
    }
    return t;
}

Bytes chantbank(const CROWDVOICE& v)
{
    SndBank bank;
    bank.patch(VOICES, SndPatch{{timbre(bank, voices(v), ROOT, true)}});
    bank.patch(CLAPS, SndPatch{{timbre(bank, claps(v.seed + 1), 60, false)}});
    bank.patch(DRUM, SndPatch{{timbre(bank, drum(), 60, false)}});
    return bank.build();
}

// Eight bars of four beats, sung; claps on two and four, the drum on one
// and three; then round again until the chant is faded out.
Bytes tune()
{
    struct NOTE {
        int key, beats;
    };
    const NOTE melody[] = {
        {64, 1}, {64, 1}, {67, 1}, {64, 1}, {62, 2}, {60, 2}, {64, 1}, {64, 1}, {67, 1}, {69, 1}, {67, 4},
        {69, 1}, {69, 1}, {67, 1}, {64, 1}, {62, 2}, {64, 2}, {62, 1}, {60, 1}, {62, 1}, {64, 1}, {60, 4},
    };
    SndTimeline t;
    const int programs[3] = {VOICES, CLAPS, DRUM};
    for (int ch = 0; ch < 3; ++ch) {
        t.at(0, 0xC0 | ch, programs[ch]);
        t.at(0, 0xB0 | ch, 7, ch == 0 ? 120 : 100);
    }
    t.at(0, 0xB0, 20, 0);
    int at = 0;
    for (const NOTE& n : melody) {
        t.note(at, 0, n.key - 3, 110, n.beats * BEAT - 4);
        at += n.beats * BEAT;
    }
    for (int beat = 0; beat < 32; ++beat)
        t.note(beat * BEAT, beat % 2 ? 1 : 2, 60, beat % 2 ? 100 : 115, 0);
    t.at(at, 0xB0, 30, 126);
    return t.build(at);
}

CROWDVOICE crowdvoice(uint32_t k)
{
    static const double vowels[4][3] = {
        {730.0, 1090.0, 2440.0},   // ah
        {570.0, 840.0, 2410.0},    // oh
        {440.0, 1020.0, 2240.0},   // ooh-ah
        {660.0, 1720.0, 2410.0},   // eh
    };
    const double* f = vowels[k % 4];
    return CROWDVOICE{f[0], f[1], f[2], int(8 + k % 5), 20.0 + 6.0 * (k % 4), 0xC4A0 + k};
}

} // namespace

std::vector<MkAudioFile> mkchant_set()
{
    std::string dir = std::string(mkaudio::CHANTDIR) + "/";
    std::vector<MkAudioFile> out{{dir + "chant.vzm", tune()}};
    uint32_t k = 0;
    char name[32];
    for (int i = 1; i <= 4; ++i) {
        snprintf(name, sizeof name, "cgener%02d.bnk", i);
        out.push_back({dir + name, chantbank(crowdvoice(k++))});
    }
    for (int i = 0; i < 2; ++i) {
        snprintf(name, sizeof name, "cl%06d.bnk", i);
        out.push_back({dir + name, chantbank(crowdvoice(k++))});
    }
    for (int id = 1; id <= mkaudio::CHANTCLUBS; ++id) {
        snprintf(name, sizeof name, "c0%04dc1.bnk", id);
        out.push_back({dir + name, chantbank(crowdvoice(k++))});
    }
    return out;
}
