// The crowd: five looping beds of shaped noise, murmur to roar, that the
// crowd file's curves cross-fade as the level climbs, and the one-shot
// calls its events play (cheers, groans, boos, applause, the goal roar).
#include <cmath>

#include "adpcmenc.h"
#include "mkaudio.h"
#include "synth.h"

namespace {

constexpr double RATE = 22050.0;
constexpr double TAU = 6.283185307179586;

// A bed's frames: a whole number of ADPCM blocks, so its loop starts on a
// block and the decoder's state at the loop start is the first pass's.
constexpr int BEDFRAMES = 1181 * 28;   // 1.5 s
constexpr int JOIN = 2205;             // frames cross-faded over the loop's join

struct BED {
    double lowpass, highpass;    // Hz
    double formant, bandwidth;   // a resonance mixed in, Hz
    int swells;                  // slow swells a loop (whole cycles, so it joins)
    float swelldepth;
    float peak;
    uint32_t seed;
};

const BED beds[mkaudio::CROWDBEDS] = {
    {450.0, 80.0, 250.0, 300.0, 2, 0.25f, 0.50f, 0xC0D1},     // murmur
    {1600.0, 150.0, 700.0, 600.0, 3, 0.20f, 0.60f, 0xC0D2},   // chatter
    {2600.0, 180.0, 900.0, 900.0, 2, 0.15f, 0.70f, 0xC0D3},   // a crowd
    {4200.0, 220.0, 1100.0, 1400.0, 4, 0.15f, 0.80f, 0xC0D4}, // singing, shouting
    {6500.0, 260.0, 1300.0, 2000.0, 3, 0.10f, 0.90f, 0xC0D5}, // the roar
};

// Noise shaped as the bed says, its end cross-faded into its start.
std::vector<int16_t> bed(const BED& b)
{
    Wave w = synth_silence(BEDFRAMES + JOIN);
    synth_noise(w, 1.0f, b.seed);
    synth_vowel(w, RATE, b.lowpass, b.highpass, b.formant, b.bandwidth, 2.0f);
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i % BEDFRAMES) / BEDFRAMES;
        w[i] *= float(1.0 - b.swelldepth * (0.5 + 0.5 * std::cos(TAU * b.swells * t)));
    }
    Wave loop = synth_seamless(w, BEDFRAMES, JOIN);
    synth_normalise(loop, b.peak);
    return synth_pcm16(loop);
}

SndPatch loopedbed(SndBank& bank, const BED& b)
{
    std::vector<int16_t> pcm = bed(b);
    SndTimbre t;
    t.set(10, 2).set(19, 30);   // bends two semitones; a little of the reverb
    t.sample.data = {bank.blob(adpcmenc_encode(pcm))};
    t.sample.compression = 7;
    t.sample.frames = int(pcm.size());
    t.sample.loopstart = 0;
    t.sample.loopend = int(pcm.size()) - 1;
    return SndPatch{{t}};
}

struct CALL {
    double seconds, attack, decay;
    double lowpass, highpass, formant, bandwidth;
    bool clap;      // applause: sparse hand claps
    float peak;
    uint32_t seed;
};

const CALL calls[mkaudio::CROWDCALLS] = {
    {1.4, 0.10, 0.50, 3500.0, 700.0, 1800.0, 1500.0, false, 0.7f, 0xCA11},   // cheer
    {1.2, 0.20, 0.40, 900.0, 120.0, 450.0, 250.0, false, 0.6f, 0xCA12},     // ooh
    {1.5, 0.25, 0.50, 600.0, 90.0, 220.0, 160.0, false, 0.6f, 0xCA13},      // boo
    {1.8, 0.05, 0.80, 7000.0, 900.0, 2500.0, 3000.0, true, 0.6f, 0xCA14},   // applause
    {3.0, 0.08, 1.20, 6000.0, 200.0, 1200.0, 1800.0, false, 0.9f, 0xCA15},  // the goal roar
};

std::vector<int16_t> call(const CALL& c)
{
    Wave w = synth_silence(int(c.seconds * RATE));
    if (c.clap) {
        // Claps: short bursts at random moments.
        SynthNoise n(c.seed);
        for (int k = 0; k < 220; ++k) {
            size_t at = n.next() % (w.size() - 400);
            Wave burst = synth_silence(300);
            synth_noise(burst, 0.8f, n.next());
            synth_attackdecay(burst, RATE, 0.0005, 0.004);
            synth_mix(w, burst, int(at));
        }
    } else {
        synth_noise(w, 1.0f, c.seed);
    }
    synth_vowel(w, RATE, c.lowpass, c.highpass, c.formant, c.bandwidth, 2.0f);
    synth_attackdecay(w, RATE, c.attack, c.decay);
    synth_fadeout(w, int(0.1 * RATE));
    synth_normalise(w, c.peak);
    return synth_pcm16(w);
}

SndPatch oneshot(SndBank& bank, const CALL& c)
{
    std::vector<int16_t> pcm = call(c);
    SndTimbre t;
    t.set(19, 60);
    t.sample.data = {bank.blob(adpcmenc_encode(pcm))};
    t.sample.compression = 7;
    t.sample.frames = int(pcm.size());
    return SndPatch{{t}};
}

// Bed k is loudest at level 128 k and shares the levels between with its
// neighbours (cos² and sin², so together they hold), the whole growing
// louder with the level.
int8_t bedvolume(int k, int level)
{
    double d = std::fabs(level - 128.0 * k);
    if (k == mkaudio::CROWDBEDS - 1 && level > 128 * k)
        d = 0.0;
    if (d >= 128.0)
        return 0;
    double c = std::cos(M_PI / 2 * d / 128.0);
    return int8_t(std::lround(127.0 * c * c * (0.55 + 0.45 * level / 511.0)));
}

SndCrowdEvent event(int patch, int jump, int peak, int rise, int decay)
{
    return SndCrowdEvent{1, patch, jump, peak, uint32_t(rise) << 16, uint32_t(decay) << 16};
}

} // namespace

Bytes mkcrowd_bank()
{
    SndBank bank;
    for (int k = 0; k < mkaudio::CROWDBEDS; ++k)
        bank.patch(mkaudio::CROWDBED + k, loopedbed(bank, beds[k]));
    for (int k = 0; k < mkaudio::CROWDCALLS; ++k)
        bank.patch(mkaudio::CROWDCHEER + k, oneshot(bank, calls[k]));
    return bank.build();
}

Bytes mkcrowd_file()
{
    using namespace mkaudio;
    SndCrowd c;
    c.startevent = EVKICKOFF;
    c.share = 30;
    c.lowbase = 70;
    c.lowrange = 40;
    c.fallbase = 300;
    c.fallrange = 120;
    c.highbase = 170;
    c.highrange = 60;
    c.risebase = 220;
    c.riserange = 100;
    for (int k = 0; k < CROWDBEDS; ++k) {
        c.loops[k] = CROWDBED + k;
        for (int level = 0; level < 512; ++level) {
            c.volume[k].push_back(bedvolume(k, level));
            c.pitch[k].push_back(int8_t(64 + level * 10 / 511));
        }
    }
    const int cheer = CROWDCHEER, ooh = CROWDCHEER + 1, boo = CROWDCHEER + 2, applause = CROWDCHEER + 3,
              roar = CROWDCHEER + 4;
    c.events[EVKICKOFF] = event(applause, 80, 200, 3, 2);
    c.events[EVSHOT] = event(cheer, 120, 330, 8, 3);
    c.events[EVSAVE] = event(applause, 90, 290, 6, 3);
    c.events[EVFOUL] = event(boo, 60, 250, 4, 2);
    c.events[EVGOAL] = event(roar, 450, 511, 20, 12);
    c.events[EVNEARMISS] = event(ooh, 140, 340, 9, 3);
    c.events[EVCORNER] = event(cheer, 50, 240, 4, 2);
    c.events[EVFREEKICK] = event(applause, 40, 230, 3, 2);
    c.events[EVYELLOW] = event(boo, 70, 260, 5, 2);
    c.events[EVRED] = event(boo, 140, 330, 8, 4);
    c.events[EVPENALTY] = event(cheer, 160, 380, 8, 4);
    c.events[EVOFFSIDE] = event(boo, 40, 220, 4, 2);
    c.events[EVSUBSTITUTE] = event(applause, 40, 210, 3, 2);
    c.events[EVHALFTIME] = event(applause, 90, 260, 4, 4);
    c.events[EVFULLTIME] = event(roar, 200, 420, 8, 8);
    c.events[EVTACKLE] = event(ooh, 50, 230, 5, 2);
    return c.build();
}
