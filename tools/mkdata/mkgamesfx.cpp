/*
 * Synthesises the match's sound effects in code and packs them as sound banks, and writes the
 * numeric parameter block that goes with them. Small generators build each sound as a float wave
 * from sines, noise, filters and envelopes; the wave then becomes a one-shot sample stored in the
 * bank under a fixed patch id. Shouts take another route: 16-bit samples, read from a WAV image or
 * buzzed from the text's vowels, are trimmed, levelled and packed one patch a clip. Random parts
 * take fixed seeds or the caller's, so changing a seed or a patch id changes the output bytes.
 */
#include "mkgamesfx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "adpcmenc.h"
#include "mkdata.h"
#include "synth.h"

using namespace mkgamesfx;

// The array's size is fixed at SHOUTS, so a missing entry would compile and leave a null pointer
// at the end, while an extra one would not compile.
const char* const mkgamesfx::SHOUTTEXTS[SHOUTS] = {
    "Here!",   "Man on!",  "Time!",    "Square!", "Yes!",      "Go on!",   "Away!",   "Keeper's!", "Shoot!",
    "Turn!",   "Pass it!", "Line!",    "Out!",    "Push up!",  "Mark up!", "Leave it!", "Support!",
};

namespace {

constexpr double TAU = 6.283185307179586;

int frames(double seconds)
{
    // The fraction is cut off, not rounded: 0.008 s is 176.4 frames and gives 176.
    return int(seconds * RATE);
}

// A one-shot patch of a mono sample: 4-bit ADPCM, or 16-bit PCM for sounds
// whose tone must stay clean.
SndPatch oneshot(SndBank& bank, const Wave& w, bool pcm = false)
{
    SndTimbre t;
    // This counts samples of the wave, not bytes of the stored data, so it is the same for both
    // encodings.
    t.sample.frames = int(w.size());
    if (pcm) {
        t.sample.data = {bank.blob(synth_bytes16(synth_pcm16(w)))};
    } else {
        t.sample.data = {bank.blob(adpcmenc_encode(synth_pcm16(w)))};
        // Marks the data as ADPCM. The PCM branch leaves this field at its default, so the two
        // lines of this branch must stay together.
        t.sample.compression = 7;
    }
    return SndPatch{{t}};
}

// A thud: a falling sine with a short burst of filtered noise at its start.
Wave thud(double seconds, double hz, double tohz, double decay, float noise, double noisehz, uint32_t seed)
{
    Wave w = synth_silence(frames(seconds));
    synth_sine(w, RATE, hz, 0.9f, tohz);
    // The burst lasts 441 frames whatever the thud's length, so only the onset is noisy. It is
    // mixed in before the envelope and therefore shares the thud's 2 ms attack and its decay.
    Wave burst = synth_silence(frames(0.02));
    synth_noise(burst, noise, seed);
    synth_lowpass(burst, RATE, noisehz);
    synth_mix(w, burst, 0);
    synth_attackdecay(w, RATE, 0.002, decay);
    synth_normalise(w, 0.9f);
    return w;
}

// A ball struck: a thud with a sharper slap the harder the kick.
Wave kick(double weight, uint32_t seed)
{
    // Weight runs from 0.15 to 1 in the game bank. At 1 the thud lasts 0.3 s, falls from 180 to 45
    // Hz and has noise up to 4000 Hz; at 0.15 it lasts about 0.2 s and starts at 129 Hz.
    Wave w = thud(0.18 + 0.12 * weight, 120.0 + 60.0 * weight, 45.0, 0.04 + 0.05 * weight, 0.4f + 0.4f * float(weight),
                  1500.0 + 2500.0 * weight, seed);
    Wave slap = synth_silence(frames(0.008));
    // The changed seed gives the slap a noise sequence of its own, so it does not simply repeat
    // the thud's burst.
    synth_noise(slap, 0.5f * float(weight), seed ^ 0x5A5A);
    synth_highpass(slap, RATE, 1800.0);
    synth_mix(w, slap, 0);
    synth_normalise(w, 0.9f);
    return w;
}

// A body in contact: a low thud and the rustle of kit.
Wave body(double seconds, double hz, float rustle, uint32_t seed)
{
    Wave w = thud(seconds, hz, hz * 0.6, seconds / 3.0, 0.6f, 900.0, seed);
    Wave r = synth_silence(frames(seconds));
    // Rustle has its own seed and a shorter decay, a quarter of the length against the thud's
    // third, so the low thud outlasts it.
    synth_noise(r, rustle, seed * 7 + 1);
    synth_resonator(r, RATE, 2500.0, 2000.0);
    synth_attackdecay(r, RATE, 0.01, seconds / 4.0);
    synth_mix(w, r, 0);
    synth_normalise(w, 0.85f);
    return w;
}

// A grunt: a voiced "uh" with a falling pitch.
Wave grunt(double f0, double seconds, double openness, uint32_t seed)
{
    Wave src = synth_silence(frames(seconds));
    synth_harmonics(src, RATE, f0, 40, 0.5f, 1.0, 40.0, 7.0);
    synth_noise(src, 0.08f, seed);
    // Openness, 0 to 1, moves the two lower formants: at 0 they lie at 500 and 1100 Hz, at 1 at
    // 750 and 1300 Hz. The third stays at 2500 Hz, so the vowel changes while the voice keeps its
    // character.
    const double hz[3] = {500.0 + 250.0 * openness, 1100.0 + 200.0 * openness, 2500.0};
    const double bw[3] = {90.0, 110.0, 170.0};
    const float gain[3] = {1.0f, 0.6f, 0.25f};
    synth_formants(src, RATE, hz, bw, gain, 3);
    synth_attackdecay(src, RATE, 0.015, seconds / 3.0);
    // A decaying envelope need not have reached zero by the last sample; the fade takes the final
    // 20 ms down so the grunt does not end in a click.
    synth_fadeout(src, frames(0.02));
    synth_normalise(src, 0.8f);
    return src;
}

// The referee's whistle: a pea whistle near 3 kHz, its pea trilling the
// tone in pitch and strength.
Wave whistle(double seconds, uint32_t seed)
{
    Wave w = synth_silence(frames(seconds));
    SynthNoise breath(seed);
    double phase = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / RATE;
        double trill = std::sin(TAU * TRILLHZ * t);
        double f = WHISTLEHZ + 70.0 * trill;
        double amp = 0.75 + 0.25 * trill;
        w[i] = float(amp * (std::sin(phase) + 0.12 * std::sin(2.0 * phase)) + 0.04 * breath.uniform());
        // Phase is summed sample by sample because the pitch swings between 2930 and 3070 Hz;
        // computing it as frequency times time would make it jump as the pitch changes. Wrapping
        // at a full turn keeps the number small and is not heard, since the doubled overtone then
        // also moves by whole turns.
        phase = std::fmod(phase + TAU * f / RATE, TAU);
    }
    size_t attack = size_t(frames(0.012)), release = size_t(frames(0.05));
    for (size_t i = 0; i < w.size(); ++i) {
        double g = 1.0;
        if (i < attack)
            g = double(i) / double(attack);
        // Taking the smaller of the two gains lets attack and release overlap in a very short
        // whistle. The release spans the last 1102 frames, and the final sample keeps 1/1102 of
        // its strength, not quite zero.
        if (w.size() - i < release)
            g = std::min(g, double(w.size() - i) / double(release));
        w[i] *= float(g);
    }
    synth_normalise(w, 0.9f);
    return w;
}

// The ball in the net: a swell of band-passed noise.
Wave netripple()
{
    Wave w = synth_silence(frames(0.55));
    synth_noise(w, 1.0f, 0x4E37);
    synth_resonator(w, RATE, 1800.0, 2200.0);
    synth_highpass(w, RATE, 400.0);
    synth_attackdecay(w, RATE, 0.06, 0.15);
    synth_normalise(w, 0.8f);
    return w;
}

// Woodwork and boards: a knock with ringing partials.
Wave ring(const double* partials, int n, double decay, uint32_t seed)
{
    Wave w = synth_silence(frames(0.7));
    // Each further partial is weaker: 0.5, 0.25, then about 0.17 of full scale. The knock is added
    // after the ring's envelope, so it keeps its own decay.
    for (int k = 0; k < n; ++k)
        synth_sine(w, RATE, partials[k], 0.5f / float(k + 1));
    synth_attackdecay(w, RATE, 0.001, decay);
    Wave knock = thud(0.1, 180.0, 90.0, 0.03, 0.7f, 2000.0, seed);
    synth_mix(w, knock, 0, 0.8f);
    synth_normalise(w, 0.9f);
    return w;
}

// A rumble of noise low-passed twice for a steeper cut, with a brighter, shorter crack laid over
// it.
Wave thunder()
{
    Wave w = synth_silence(frames(3.0));
    synth_noise(w, 1.0f, 0x7417);
    synth_lowpass(w, RATE, 180.0);
    synth_lowpass(w, RATE, 240.0);
    Wave crack = synth_silence(frames(0.3));
    synth_noise(crack, 0.4f, 0xC4AC);
    synth_lowpass(crack, RATE, 1200.0);
    synth_attackdecay(crack, RATE, 0.005, 0.08);
    // Low-passing takes away most of the noise's strength, so the rumble is levelled before the
    // crack joins; otherwise the crack would drown it.
    synth_normalise(w, 1.0f);
    synth_attackdecay(w, RATE, 0.25, 0.9);
    // The crack starts 50 ms in, while the rumble is still rising through its 0.25 s attack.
    synth_mix(w, crack, frames(0.05));
    synth_normalise(w, 0.9f);
    return w;
}

// Hiss between about 1500 and 7000 Hz with drops on top. The length must exceed 200 frames, as the
// drop positions are taken modulo the length less 200.
Wave rain(double seconds, uint32_t seed)
{
    Wave w = synth_silence(frames(seconds));
    synth_noise(w, 1.0f, seed);
    synth_highpass(w, RATE, 1500.0);
    synth_lowpass(w, RATE, 7000.0);
    // Drops: short clicks scattered over the hiss.
    SynthNoise drops(seed * 3 + 7);
    // Sixty drops a second, so 2.5 s of rain gets 150. Each writes 120 samples from a start at
    // least 200 short of the end, so none runs past the wave. They are added before the envelope
    // and so swell and fade with the hiss.
    for (int d = 0; d < int(seconds * 60); ++d) {
        size_t at = size_t(drops.next() % uint32_t(w.size() - 200));
        for (size_t i = 0; i < 120; ++i)
            w[at + i] += 0.6f * float(std::exp(-double(i) / 25.0)) * (i % 2 ? 1.0f : -1.0f);
    }
    synth_attackdecay(w, RATE, seconds / 3.0, seconds);
    synth_fadeout(w, frames(seconds / 3.0));
    synth_normalise(w, 0.7f);
    return w;
}

// Interface sounds: a click, or a chime of one or two notes.
Wave click(double hz, uint32_t seed)
{
    Wave w = synth_silence(frames(0.04));
    synth_sine(w, RATE, hz, 0.6f);
    synth_noise(w, 0.2f, seed);
    synth_attackdecay(w, RATE, 0.001, 0.006);
    synth_normalise(w, 0.7f);
    return w;
}

// One note when hz2 is 0, otherwise a second that enters 80 ms after the first and overlaps it.
// The second note's 0.24 s then ends exactly with the 0.32 s wave.
Wave chime(double hz1, double hz2)
{
    Wave w = synth_silence(frames(0.32));
    Wave a = synth_silence(frames(0.16)), b = synth_silence(frames(0.24));
    synth_harmonics(a, RATE, hz1, 4, 0.5f, 1.5);
    synth_attackdecay(a, RATE, 0.003, 0.06);
    synth_mix(w, a, 0);
    if (hz2 > 0.0) {
        synth_harmonics(b, RATE, hz2, 4, 0.5f, 1.5);
        synth_attackdecay(b, RATE, 0.003, 0.08);
        synth_mix(w, b, frames(0.08));
    }
    synth_normalise(w, 0.7f);
    return w;
}

} // namespace

Bytes mkgamesfx_gamebank()
{
    SndBank bank;
    // The sample's bytes go into the bank while oneshot runs, before the patch that refers to them
    // is added. Sounds are ADPCM unless the caller asks for PCM, as the whistles do.
    auto put = [&](int id, const Wave& w, bool pcm = false) { bank.patch(id, oneshot(bank, w, pcm)); };
    // Bounces by height band, and two further ball sounds.
    put(0, thud(0.3, 110.0, 60.0, 0.07, 0.5f, 2500.0, 0xB0));
    put(1, thud(0.25, 130.0, 70.0, 0.05, 0.4f, 2200.0, 0xB1));
    put(2, thud(0.18, 150.0, 85.0, 0.03, 0.3f, 2000.0, 0xB2));
    put(3, kick(0.5, 0xB3));
    put(4, thud(0.2, 170.0, 100.0, 0.04, 0.5f, 3000.0, 0xB4));
    // Tackle thumps and a crowd sting's thud.
    for (int i = 0; i < 4; ++i)
        put(5 + i, body(0.3 + 0.05 * i, 80.0 + 15.0 * i, 0.4f, 0x7A0u + uint32_t(i)));
    // Grunts.
    for (int i = 0; i < 8; ++i)
        put(9 + i, grunt(105.0 + 11.0 * i, 0.16 + 0.02 * (i % 3), (i % 4) / 3.0, 0x6E0u + uint32_t(i)));
    // Headers (high, low), long kicks, a spare, short kicks.
    put(17, thud(0.16, 210.0, 120.0, 0.035, 0.7f, 3500.0, 0x117));
    put(18, thud(0.14, 190.0, 110.0, 0.03, 0.6f, 3000.0, 0x118));
    put(19, kick(1.0, 0x119));
    put(20, kick(0.8, 0x120));
    put(21, kick(0.6, 0x121));
    put(22, kick(0.7, 0x122));
    put(23, kick(0.45, 0x123));
    put(24, kick(0.3, 0x124));
    put(25, kick(0.15, 0x125));
    // The post, the bar.
    const double post[3] = {523.0, 1427.0, 2690.0};
    const double bar[3] = {467.0, 1281.0, 2437.0};
    put(26, ring(post, 3, 0.18, 0x126));
    put(27, ring(bar, 3, 0.2, 0x127));
    // Bumps.
    for (int i = 0; i < 5; ++i)
        put(28 + i, body(0.15 + 0.03 * i, 95.0 + 10.0 * i, 0.25f, 0x280u + uint32_t(i)));
    put(33, body(0.4, 70.0, 0.5f, 0x133));
    // The referee's whistles.
    put(34, whistle(0.35, 0x134), true);
    put(35, whistle(1.3, 0x135), true);
    put(36, netripple());
    put(37, body(0.5, 65.0, 0.8f, 0x137));
    for (int i = 0; i < 4; ++i)
        put(38 + i, thud(0.25, 140.0 + 20.0 * i, 80.0, 0.05, 0.4f, 2500.0, 0x380u + uint32_t(i)));
    // The advertising boards, a goalkeeper's kick or catch, another long kick.
    const double board[3] = {210.0, 590.0, 1130.0};
    put(42, ring(board, 3, 0.05, 0x142));
    put(43, thud(0.15, 260.0, 140.0, 0.03, 0.9f, 4500.0, 0x143));
    put(44, kick(0.9, 0x144));
    // Weather.
    put(45, thunder());
    put(46, rain(2.5, 0x146));
    for (int i = 0; i < 6; ++i)
        put(47 + i, rain(0.8 + 0.1 * i, 0x470u + uint32_t(i)));
    // Interface: the goal letter, choose and back, move, and the rest.
    put(UIGOALLETTER, chime(880.0, 1318.5));
    // Ids 82, 85, 88, 91 and 94 get two-note chimes and the others clicks, each pitched by its id
    // so that no two are alike: 82 plays 699.3 then 1027.8 Hz. UIBANNER is tested first because 90
    // would otherwise fall among the clicks.
    for (int id = 80; id <= 96; ++id) {
        if (id == UIBANNER)
            put(id, chime(1046.5, 0.0));
        else if (id % 3 == 1)
            put(id, chime(659.3 + 20.0 * (id - 80), 987.8 + 20.0 * (id - 80)));
        else
            put(id, click(1800.0 + 120.0 * (id - 80), 0x800u + uint32_t(id)));
    }
    return bank.build();
}

// Writes the fields strictly in order with no offsets or names, so adding, dropping or resizing
// one value shifts everything after it and breaks the 474-byte size.
Bytes mkgamesfx_params()
{
    Bytes b;
    auto range = [&](uint32_t lo, uint32_t hi) {
        mkdata_put32(b, lo);
        mkdata_put32(b, hi);
    };
    auto u16 = [&](uint32_t v) { mkdata_put16(b, v); };
    auto u8 = [&](uint32_t v) { b.push_back(uint8_t(v)); };
    range(480, 1200);
    range(600, 1500);
    range(240, 420);
    range(480, 900);
    range(540, 840);
    range(240, 504);
    range(120, 300);
    range(540, 900);
    range(1080, 1500);
    // Two 16-bit values fill bytes 72 to 75, so the ranges that follow start at a multiple of
    // four.
    u16(100), u16(0);
    range(600, 900);
    range(870, 978);
    range(240, 354);
    range(174, 258);
    u16(48), u16(0);
    const uint32_t chatter[8][2] = {{60, 240},  {60, 300},  {60, 300},  {180, 360},
                                    {180, 360}, {120, 480}, {120, 480}, {180, 480}};
    for (auto& c : chatter)
        range(c[0], c[1]);
    for (uint32_t v : {30u, 60u, 60u, 100u, 40u, 0u, 75u, 0u, 55u})
        u16(v);
    for (uint32_t v : {25u, 100u, 40u, 80u})
        u8(v);
    u16(0);
    for (uint32_t v : {45u, 45u, 60u, 40u, 45u, 60u, 60u, 40u, 40u, 45u, 55u, 55u, 45u, 70u, 60u, 60u})
        u16(v);
    u16(70);
    for (int i = 0; i < 16; ++i)
        u8(6);
    u16(0);
    // Effect samples: interval class (0, 1, 3, 6 for gaps 0, 15, 30, 60)
    // and base volume, by id.
    struct Sample {
        uint8_t cls;
        uint16_t volume;
    };
    // There are 55 slots but only 53 volumes; ids 53 and 54 keep class 0 and volume 0 and are
    // still written.
    std::vector<Sample> s(55, Sample{0, 0});
    const int gap60[] = {3, 22, 26, 27, 36, 38, 39, 40, 41, 43, 45};
    const uint16_t volume[53] = {70, 70, 82, 90, 84, 73, 76, 90, 90, 43, 43, 43, 43, 43,  43, 43, 43, 100,
                                 100, 78, 84, 72, 80, 75, 90, 75, 90, 90, 70, 70, 52, 89, 90, 65,  65, 65,
                                 70, 70, 70, 70, 70, 70, 90, 65, 75, 90, 80, 80, 80, 80, 80, 80, 80};
    for (int id = 0; id < 53; ++id) {
        s[size_t(id)].volume = volume[id];
        s[size_t(id)].cls = id >= 46 ? 1 : (id == 34 || id == 35) ? 0 : 3;
    }
    // This has to follow the loop above, which would otherwise set these ids back to 3. Id 45, for
    // example, gets 3 first and ends at 6, while 34 stays 0 and 46 stays 1.
    for (int id : gap60)
        s[size_t(id)].cls = 6;
    // The 56th byte is a zero beyond the 55 ids; with it the classes fill bytes 252 to 307 and the
    // 32-bit values begin at 308.
    for (int i = 0; i < 56; ++i)
        u8(i < 55 ? s[size_t(i)].cls : 0);
    for (int32_t v : {720, 480, 0, 1680, 960, 0, 96, 48, 0, 32, 0, 0})
        mkdata_put32(b, uint32_t(v));
    for (uint32_t v : {90u, 69u, 80u})
        u16(v);
    for (int i = 0; i < 55; ++i)
        u16(s[size_t(i)].volume);
    u16(98);
    return b;
}

std::vector<int16_t> mkgamesfx_synthvoice(const std::string& text, uint32_t seed)
{
    // One voiced pulse a vowel group, the pitch falling across the shout.
    int syllables = 0;
    bool invowel = false;
    for (char c : text) {
        bool v = std::strchr("aeiouyAEIOUY", c) != nullptr;
        // Only the step from a non-vowel to a vowel counts, so neighbouring vowels are one pulse.
        // A silent e counts too: "Keeper's!" gives 2, "Leave it!" gives 3.
        if (v && !invowel)
            syllables++;
        invowel = v;
    }
    // Text without a vowel still gets one pulse, so the voice is never empty.
    syllables = std::max(syllables, 1);
    Wave w;
    for (int s = 0; s < syllables; ++s) {
        // The seed sets the speaker's pitch, 170 to 194 Hz, and each syllable drops 15 Hz. With
        // seed 7 the second syllable is at 170 - 15 + 12 = 167 Hz.
        Wave g = grunt(170.0 - 15.0 * s + double(seed % 5) * 6.0, 0.16, double((seed + uint32_t(s)) % 4) / 3.0,
                       seed * 31 + uint32_t(s));
        w.insert(w.end(), g.begin(), g.end());
        Wave gap = synth_silence(frames(0.03));
        w.insert(w.end(), gap.begin(), gap.end());
    }
    return synth_pcm16(w);
}

std::vector<int16_t> mkgamesfx_wavsamples(const std::vector<uint8_t>& wav)
{
    // Neither reader checks bounds; the callers below first make sure that enough bytes remain.
    auto u16 = [&](size_t at) { return uint32_t(wav[at] | wav[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::vector<int16_t> out;
    if (wav.size() < 12 || memcmp(wav.data(), "RIFF", 4) != 0 || memcmp(wav.data() + 8, "WAVE", 4) != 0)
        return out;
    uint32_t rate = 0, channels = 0, bits = 0;
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        uint32_t size = u32(at + 4);
        size_t body = at + 8;
        size_t avail = wav.size() - body;
        // A chunk that claims more than the image holds is cut to what is there, which keeps every
        // read below inside the buffer.
        size_t n = size > avail ? avail : size;
        if (memcmp(wav.data() + at, "fmt ", 4) == 0 && n >= 16) {
            // Format tag 1 is plain PCM; any other tag gives an empty result.
            if (u16(body) != 1)
                return out;
            channels = u16(body + 2);
            rate = u32(body + 4);
            bits = u16(body + 14);
        } else if (memcmp(wav.data() + at, "data", 4) == 0) {
            // These are still zero if the data chunk comes before the format chunk, so that order
            // also returns empty.
            if (bits != 16 || channels == 0 || rate == 0)
                return out;
            std::vector<double> mono;
            // Channels are averaged into one, and an incomplete frame at the end is dropped.
            for (size_t i = 0; i + 2 * channels <= n; i += 2 * channels) {
                double sum = 0.0;
                for (uint32_t c = 0; c < channels; ++c)
                    sum += int16_t(u16(body + i + 2 * c));
                mono.push_back(sum / channels);
            }
            double step = double(rate) / RATE;
            // Up to and including the last frame (at equal rates every
            // sample comes through as it is).
            for (double pos = 0.0; pos <= double(mono.size()) - 1.0; pos += step) {
                size_t k = size_t(pos);
                double f = pos - double(k);
                double next = k + 1 < mono.size() ? mono[k + 1] : mono[k];
                out.push_back(int16_t(std::lround(mono[k] * (1.0 - f) + next * f)));
            }
            return out;
        }
        // RIFF chunks are padded to an even length, and the pad byte is not counted in the chunk's
        // size.
        at = body + n + (n & 1);
    }
    return out;
}

Bytes mkgamesfx_playerbank(const std::vector<std::vector<int16_t>>& shouts)
{
    SndBank bank;
    for (size_t i = 0; i < shouts.size(); ++i) {
        // Trim the silence around the voice and bring it to a common level.
        const std::vector<int16_t>& s = shouts[i];
        size_t a = 0, b = s.size();
        // Samples below 300, about 1% of full scale, count as silence. Only the two ends are
        // trimmed; pauses inside a shout stay.
        while (a < b && std::abs(s[a]) < 300)
            a++;
        while (b > a && std::abs(s[b - 1]) < 300)
            b--;
        Wave w;
        for (size_t k = a; k < b; ++k)
            w.push_back(float(s[k]) / 32768.0f);
        // A clip that is empty or silent throughout becomes 50 ms of silence, so its patch still
        // exists and the later shouts keep their ids.
        if (w.empty())
            w = synth_silence(frames(0.05));
        // The fade is limited to the clip's own length, as trimming can leave fewer than the 220
        // frames of 10 ms.
        synth_fadeout(w, std::min(int(w.size()), frames(0.01)));
        synth_normalise(w, 0.85f);
        bank.patch(int(i), oneshot(bank, w));
    }
    return bank.build();
}
