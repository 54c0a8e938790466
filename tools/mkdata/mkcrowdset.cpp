// The match crowd's files in "data\audio\crwd\": the crowd beds and their
// crowd file, the traffic ambience of training, the crowd sample bank and
// the two archives of sample sequences that play on it.
#include <cmath>

#include "adpcmenc.h"
#include "mkaudio.h"
#include "synth.h"

namespace {

// Durations are given in seconds and turned into sample counts with this rate. The int() casts
// drop the fraction, so 0.05 s becomes 1102 samples.
constexpr double RATE = 22050.0;
constexpr double TAU = 6.283185307179586;
constexpr int ROOT = 60;   // every sample sounds as recorded at this key

// Crowd samples: CMIDI.BNK's patches.
enum { ROAR, CHEER, OOH, GROAN, APPLAUSE, JEERS, WHISTLING, DRUM, SHOUT, HORN, SONG, SAMPLES };

// sample() fills this by position, so reordering the fields silently changes the sounds. Times are
// in seconds, filter values in Hz.
struct NOISECALL {
    double seconds, attack, decay;
    double lowpass, highpass, formant, bandwidth;
    float peak;
    uint32_t seed;
};

// Crowd noise with a vowel-like resonance, swelling in and dying away.
Wave noisecall(const NOISECALL& c)
{
    Wave w = synth_silence(int(c.seconds * RATE));
    synth_noise(w, 1.0f, c.seed);
    synth_vowel(w, RATE, c.lowpass, c.highpass, c.formant, c.bandwidth, 2.5f);
    synth_attackdecay(w, RATE, c.attack, c.decay);
    return w;
}

// Many voices on one vowel, each a little off the others' pitch.
Wave voices(double seconds, double f0, int count, const double formants[3], uint32_t seed)
{
    Wave w = synth_silence(int(seconds * RATE));
    // One seeded generator feeds all the voices, three draws each, so a given seed gives the same
    // chorus on every run. An added or moved draw changes the voices after it.
    SynthNoise n(seed);
    for (int v = 0; v < count; ++v) {
        // The draws in named steps: arguments are evaluated in no set order.
        const double cents = n.uniform() * 35.0;
        const double vibcents = 15.0 + 10.0 * n.uniform();
        const double vibhz = 4.5 + n.uniform();
        // The draw is in cents, 1200 to the octave: 35 cents multiplies by about 1.020, taking 196
        // Hz to about 200 Hz.
        synth_harmonics(w, RATE, f0 * std::pow(2.0, cents / 1200.0), 24, 0.3f, 1.1, vibcents, vibhz);
    }
    const double bw[3] = {120.0, 160.0, 220.0};
    const float gain[3] = {1.0f, 0.45f, 0.2f};
    // The voices are summed first and filtered once, so they share one vowel. The bandwidths and
    // falling gains pair up by index with the caller's three formants.
    synth_formants(w, RATE, formants, bw, gain, 3);
    return w;
}

// Scatters 'count' short noise bursts at random places, overlapping freely, so many of them run
// together into applause.
Wave claps(double seconds, int count, uint32_t seed)
{
    Wave w = synth_silence(int(seconds * RATE));
    SynthNoise n(seed);
    for (int k = 0; k < count; ++k) {
        Wave burst = synth_silence(300);
        // Each burst takes its noise seed from the generator and then its position, so no two
        // claps have to share the same noise and the result still repeats for one seed.
        synth_noise(burst, 0.8f, n.next());
        synth_attackdecay(burst, RATE, 0.0005, 0.004);
        // The modulo keeps the whole burst inside the wave: with 44100 samples the start is 0 to
        // 43799. The wave must be longer than the 300-sample burst, or the divisor becomes zero or
        // wraps round.
        synth_mix(w, burst, int(n.next() % (w.size() - 300)));
    }
    synth_highpass(w, RATE, 900.0);
    return w;
}

Wave drum()
{
    Wave w = synth_silence(int(0.35 * RATE));
    synth_sine(w, RATE, 110.0, 0.9f, 50.0);
    Wave skin = synth_silence(int(0.03 * RATE));
    synth_noise(skin, 0.4f, 0xD2D2);
    synth_lowpass(skin, RATE, 1800.0);
    // The 30 ms noise burst goes in at the very start, before the envelope, so the strike and the
    // tone die away as one sound.
    synth_mix(w, skin, 0);
    synth_attackdecay(w, RATE, 0.002, 0.12);
    return w;
}

// A two-tone horn: a square pair, slightly out of tune.
Wave horn(double seconds, double hz, float amp)
{
    Wave w = synth_silence(int(seconds * RATE));
    synth_square(w, RATE, hz, amp, 9);
    // The second tone lies about a major third above the first: 392 Hz is joined by 493.9 Hz.
    synth_square(w, RATE, hz * 1.26, amp * 0.8f, 9);
    synth_lowpass(w, RATE, 2500.0);
    synth_attackdecay(w, RATE, 0.02, seconds);
    // The traffic bank uses horns without passing them through sample(), so the closing fade is
    // needed here too.
    synth_fadeout(w, int(0.05 * RATE));
    return w;
}

// Makes the sound for one patch number. Each case sets only the character and envelope; the shared
// ending closes the sound and sets its level.
Wave sample(int which)
{
    static const double oh[3] = {570.0, 840.0, 2410.0};
    static const double ah[3] = {730.0, 1090.0, 2440.0};
    Wave w;
    switch (which) {
    case ROAR: w = noisecall({2.5, 0.15, 1.2, 5000.0, 150.0, 900.0, 1500.0, 0.9f, 0xE001}); break;
    case CHEER: w = noisecall({1.5, 0.08, 0.6, 4000.0, 500.0, 1800.0, 1500.0, 0.8f, 0xE002}); break;
    case OOH:
        w = voices(1.3, 196.0, 12, oh, 0xE003);
        synth_attackdecay(w, RATE, 0.25, 0.5);
        break;
    case GROAN:
        w = voices(1.4, 147.0, 12, oh, 0xE004);
        synth_attackdecay(w, RATE, 0.2, 0.6);
        break;
    case APPLAUSE: w = claps(2.0, 260, 0xE005); break;
    case JEERS: w = noisecall({1.8, 0.2, 0.7, 900.0, 100.0, 300.0, 180.0, 0.7f, 0xE006}); break;
    case WHISTLING: {
        w = synth_silence(int(1.6 * RATE));
        for (int k = 0; k < 5; ++k)
            synth_sine(w, RATE, 2100.0 + 170.0 * k, 0.12f, 2500.0 + 140.0 * k);
        synth_attackdecay(w, RATE, 0.1, 0.8);
        break;
    }
    case DRUM: w = drum(); break;
    case SHOUT: w = noisecall({0.6, 0.03, 0.25, 2500.0, 300.0, 650.0, 220.0, 0.8f, 0xE009}); break;
    case HORN: w = horn(0.9, 392.0, 0.4f); break;
    // SONG has no case of its own and is made here: ten voices on the 'ah' vowel.
    default:
        w = voices(1.0, 220.0, 10, ah, 0xE00B);
        synth_attackdecay(w, RATE, 0.05, 0.8);
        break;
    }
    synth_fadeout(w, int(0.05 * RATE));
    // Normalising comes after the fade so that the peak is measured on the finished sound. With
    // the patches on a common peak, the balance between them is left to the velocities in the
    // sequences.
    synth_normalise(w, 0.85f);
    return w;
}

Bytes samplebank()
{
    SndBank bank;
    // The enum value is the patch number, and the sequences select patches by the same enum. A new
    // sample therefore belongs before SAMPLES, with a case in sample().
    for (int k = 0; k < SAMPLES; ++k) {
        std::vector<int16_t> pcm = synth_pcm16(sample(k));
        SndTimbre t;
        t.set(7, ROOT).set(19, 50);
        t.sample.data = {bank.blob(adpcmenc_encode(pcm))};
        t.sample.compression = 7;
        // Frames are counted on the PCM before encoding, not on the encoded bytes.
        t.sample.frames = int(pcm.size());
        bank.patch(k, SndPatch{{t}});
    }
    return bank.build();
}

// A variant: the samples played together, each at a pitch step and a
// velocity, sounding for 'steps' steps.  Every channel's program is set
// first (a channel's program starts at 127).
struct LAYER {
    // 'patch' is one of the enum values, 'transpose' counts semitones from ROOT, and 'delay' must
    // stay below the variant's 'steps' or the note has no length left.
    int patch, transpose, velocity, delay;
};

Bytes variant(std::initializer_list<LAYER> layers, int steps)
{
    SndTimeline t;
    int ch = 0;
    for (const LAYER& l : layers) {
        // Each layer has its own channel, so the same patch can overlap itself at different
        // pitches. The channel sits in the low four bits of the status byte, which limits a
        // variant to 16 layers.
        t.at(0, 0xC0 | ch, l.patch);
        // Controller 7 is the channel volume; at full, the velocity alone sets the layer's level.
        t.at(0, 0xB0 | ch, 7, 127);
        // The delay is taken off the length so that all layers end together: in 150 steps, a layer
        // delayed by 10 sounds for 140.
        t.note(l.delay, ch, ROOT + l.transpose, l.velocity, steps - l.delay);
        ++ch;
    }
    return t.build(steps + 2);
}

// Reaction types 0..15 and their variants.
std::vector<std::vector<Bytes>> reactiongroups()
{
    // The position in the outer list is the reaction type and becomes the number in the archive
    // name, so groups must not be reordered. The event table in crowdfile() follows the same
    // order.
    return {
        {variant({{APPLAUSE, 0, 100, 0}}, 150), variant({{APPLAUSE, 1, 90, 0}, {CHEER, -2, 70, 10}}, 150)},
        {variant({{OOH, 0, 110, 0}}, 120), variant({{OOH, -1, 100, 0}}, 120), variant({{OOH, 2, 100, 0}}, 110)},
        {variant({{ROAR, 0, 127, 0}, {CHEER, 0, 110, 0}}, 250), variant({{ROAR, 1, 127, 0}, {DRUM, 0, 110, 20}}, 250),
         variant({{ROAR, -1, 127, 0}, {WHISTLING, 0, 90, 30}}, 250)},
        {variant({{CHEER, 0, 100, 0}}, 140), variant({{CHEER, 2, 95, 0}}, 140)},
        {variant({{GROAN, 0, 110, 0}}, 140), variant({{GROAN, -2, 110, 0}}, 140), variant({{GROAN, 1, 100, 0}}, 140)},
        {variant({{APPLAUSE, 0, 110, 0}, {CHEER, 0, 80, 0}}, 180), variant({{APPLAUSE, -1, 110, 0}}, 180)},
        {variant({{OOH, 0, 127, 0}}, 130), variant({{OOH, 1, 120, 0}, {APPLAUSE, 0, 70, 40}}, 150),
         variant({{OOH, -2, 127, 0}}, 130), variant({{GROAN, 0, 100, 0}, {OOH, 0, 90, 0}}, 140)},
        {variant({{CHEER, -1, 100, 0}}, 140), variant({{CHEER, 1, 100, 0}}, 140)},
        {variant({{CHEER, 0, 110, 0}, {DRUM, 0, 90, 0}}, 150), variant({{CHEER, 3, 100, 0}}, 140)},
        {variant({{CHEER, 0, 120, 0}, {OOH, 0, 80, 10}}, 150), variant({{CHEER, -2, 120, 0}}, 150)},
        {variant({{ROAR, -2, 120, 0}, {APPLAUSE, 0, 110, 0}}, 250), variant({{APPLAUSE, 0, 120, 0}, {WHISTLING, 0, 100, 0}}, 200)},
        {variant({{CHEER, 0, 90, 0}}, 130), variant({{APPLAUSE, 2, 90, 0}}, 130)},
        {variant({{JEERS, 0, 120, 0}}, 180), variant({{JEERS, -2, 120, 0}, {WHISTLING, 0, 90, 0}}, 180),
         variant({{WHISTLING, 0, 110, 0}}, 160)},
        {variant({{APPLAUSE, 0, 120, 0}, {CHEER, 0, 110, 0}}, 200), variant({{CHEER, 1, 120, 0}, {DRUM, 0, 110, 0}}, 200)},
        {variant({{JEERS, 1, 100, 0}}, 170), variant({{GROAN, 0, 100, 0}, {WHISTLING, 0, 80, 20}}, 170)},
        {variant({{ROAR, 0, 120, 0}, {APPLAUSE, 0, 100, 0}}, 220), variant({{CHEER, 0, 127, 0}, {DRUM, 0, 100, 0}}, 220)},
    };
}

// A song fragment: five sung notes.
Bytes songfragment(int transpose)
{
    SndTimeline t;
    t.at(0, 0xC0, SONG);
    t.at(0, 0xB0, 7, 120);
    // Semitones above the transposed root. With a transpose of -3 the keys are 57, 57, 61, 64, 61.
    const int keys[5] = {0, 0, 4, 7, 4};
    // A note starts every 40 steps and holds for 34, leaving a gap of 6 before the next. The last
    // one ends at step 194 of 210.
    for (int i = 0; i < 5; ++i)
        t.note(i * 40, 0, ROOT + transpose + keys[i], 110, 34);
    return t.build(5 * 40 + 10);
}

std::vector<Bytes> randomsamples()
{
    return {
        variant({{SHOUT, 0, 120, 0}}, 70),
        variant({{SHOUT, -3, 120, 0}}, 70),
        variant({{SHOUT, 2, 110, 0}, {SHOUT, -5, 90, 25}}, 100),
        variant({{APPLAUSE, 0, 110, 0}}, 150),
        variant({{APPLAUSE, -2, 100, 0}}, 150),
        variant({{HORN, 0, 110, 0}}, 100),
        variant({{HORN, -4, 110, 0}, {HORN, 0, 100, 40}}, 140),
        variant({{DRUM, 0, 120, 0}, {DRUM, 0, 110, 30}, {DRUM, 0, 120, 60}}, 100),
        songfragment(0),
        songfragment(-3),
    };
}

// Two padded digits keep the names in index order when sorted, up to 100 items: index 3 of "react"
// gives "react03".
std::string named(const char* stem, size_t k)
{
    char name[16];
    snprintf(name, sizeof name, "%s%02u", stem, unsigned(k));
    return name;
}

Bytes archive(const std::vector<Bytes>& items, const char* stem)
{
    std::vector<std::pair<std::string, Bytes>> entries;
    for (size_t k = 0; k < items.size(); ++k)
        entries.emplace_back(named(stem, k), items[k]);
    return sndbuild_big(entries);
}

// An archive of archives: the outer entry picks the reaction type, the inner one its variant, such
// as "var01" within "react02".
Bytes reactionarchive()
{
    std::vector<std::pair<std::string, Bytes>> groups;
    std::vector<std::vector<Bytes>> all = reactiongroups();
    for (size_t k = 0; k < all.size(); ++k)
        groups.emplace_back(named("react", k), archive(all[k], "var"));
    return sndbuild_big(groups);
}

// The crowd file: four of the crowd bank's beds (murmur, chatter, singing
// and shouting, the roar), each loudest at its own level and crossing into
// the next, and an event per reaction type.
Bytes crowdfile()
{
    SndCrowd c;
    c.startevent = 13;
    c.share = 45;
    c.lowbase = 60;
    c.lowrange = 40;
    c.fallbase = 300;
    c.fallrange = 120;
    c.highbase = 150;
    c.highrange = 60;
    c.risebase = 220;
    c.riserange = 100;
    // Offsets from CROWDBED, with 2 left out. They must stay in step with the patch order of
    // mkcrowd_bank().
    const int beds[4] = {0, 1, 3, 4};
    for (int k = 0; k < 4; ++k) {
        c.loops[k] = mkaudio::CROWDBED + beds[k];
        for (int level = 0; level < 512; ++level) {
            // The centres lie at levels 0, 170.3, 340.7 and 511, so a bed falls silent just about
            // where its neighbour peaks.
            double centre = 511.0 * k / 3.0, d = std::fabs(level - centre);
            if (k == 3 && level > centre)
                d = 0.0;
            double g = d >= 170.0 ? 0.0 : std::cos(M_PI / 2 * d / 170.0);
            // Squaring the cosine makes two neighbours' shares add up to about one, each near a
            // half midway between centres. The last factor rises from 0.5 to 1 with the level: the
            // first bed starts at 64 and the last reaches 127, the most an int8_t holds.
            c.volume[k].push_back(int8_t(std::lround(127.0 * g * g * (0.5 + 0.5 * level / 511.0))));
            // Integer division raises the pitch in whole steps from 64 to 72: level 255 gives 67,
            // and only level 511 gives 72.
            c.pitch[k].push_back(int8_t(64 + level * 8 / 511));
        }
    }
    // These one-shot patches are taken to follow each other from CROWDCHEER in exactly this order.
    const int cheer = mkaudio::CROWDCHEER, ooh = cheer + 1, boo = cheer + 2, applause = cheer + 3, roar = cheer + 4;
    struct EV {
        int patch, jump, peak, rise, decay;
    };
    // The index is the reaction type, as in reactiongroups(): type 2 is the roar in both.
    const EV ev[16] = {
        {applause, 40, 230, 3, 2}, {ooh, 60, 260, 5, 2},      {roar, 450, 511, 20, 12}, {cheer, 60, 260, 4, 2},
        {boo, 80, 280, 5, 3},      {applause, 90, 300, 6, 3}, {ooh, 140, 420, 9, 3},    {cheer, 50, 250, 4, 2},
        {cheer, 70, 280, 5, 2},    {cheer, 120, 340, 8, 3},   {roar, 200, 440, 8, 8},   {cheer, 60, 250, 4, 2},
        {boo, 100, 300, 6, 3},     {applause, 100, 320, 4, 4}, {boo, 80, 280, 5, 3},    {cheer, 160, 420, 8, 4},
    };
    // Rise and decay are stored shifted up by 16 bits, so a rise of 3 becomes 196608.
    for (int k = 0; k < 16; ++k)
        c.events[k] = SndCrowdEvent{1, ev[k].patch, ev[k].jump, ev[k].peak, uint32_t(ev[k].rise) << 16,
                                    uint32_t(ev[k].decay) << 16};
    return c.build();
}

// Training: a distant rumble of traffic with a horn now and then, one
// seamless six-second loop.
constexpr int TRAFFICFRAMES = 4725 * 28;   // whole ADPCM blocks
// A fifth of a second made beyond the loop's end, for synth_seamless to work into the join.
constexpr int TRAFFICJOIN = 4410;

Bytes trafficbank()
{
    Wave w = synth_silence(TRAFFICFRAMES + TRAFFICJOIN);
    synth_noise(w, 1.0f, 0x7EAF);
    synth_lowpass(w, RATE, 220.0);
    synth_lowpass(w, RATE, 400.0);
    // The swell makes three whole cycles per loop, its gain moving between 0.5 and 1. Taking the
    // index modulo the loop length gives the extra tail the same gain as the loop's start, so the
    // level matches at the join.
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i % TRAFFICFRAMES) / TRAFFICFRAMES;
        w[i] *= float(0.75 + 0.25 * std::cos(TAU * 3 * t));
    }
    // Both horns lie well inside the six seconds, ending by 2.2 s and 4.5 s, clear of the join.
    synth_mix(w, horn(0.5, 330.0, 0.08f), int(1.7 * RATE));
    synth_mix(w, horn(0.3, 294.0, 0.06f), int(4.2 * RATE));
    Wave loop = synth_seamless(w, TRAFFICFRAMES, TRAFFICJOIN);
    synth_normalise(loop, 0.6f);
    std::vector<int16_t> pcm = synth_pcm16(loop);
    SndBank bank;
    SndTimbre t;
    t.set(10, 2);
    t.sample.data = {bank.blob(adpcmenc_encode(pcm))};
    t.sample.compression = 7;
    t.sample.frames = int(pcm.size());
    t.sample.loopstart = 0;
    // The index of the last frame, not one past it: 132300 frames end at 132299.
    t.sample.loopend = int(pcm.size()) - 1;
    bank.patch(0, SndPatch{{t}});
    // The separate horn has no loop points. It is patch 1, which the event in trafficfile() names,
    // while the rumble is patch 0, named by its loop.
    std::vector<int16_t> toot = synth_pcm16(horn(0.6, 349.0, 0.3f));
    SndTimbre h;
    h.sample.data = {bank.blob(adpcmenc_encode(toot))};
    h.sample.compression = 7;
    h.sample.frames = int(toot.size());
    bank.patch(1, SndPatch{{h}});
    return bank.build();
}

Bytes trafficfile()
{
    SndCrowd c;
    c.startevent = 0;
    c.share = 0;
    c.lowbase = 200;
    c.lowrange = 40;
    c.highbase = 300;
    c.highrange = 40;
    c.loops[0] = 0;
    for (int level = 0; level < 512; ++level) {
        // The volume climbs only from 100 to 120 over the levels and the pitch stays at 64, so the
        // rumble hardly changes.
        c.volume[0].push_back(int8_t(100 + level * 20 / 511));
        c.pitch[0].push_back(64);
    }
    c.events[0] = SndCrowdEvent{1, 1, 10, 320, 4u << 16, 3u << 16};
    return c.build();
}

} // namespace

// Builds everything in memory, with paths relative to the output folder; main() in mkdata.cpp does
// the writing. Each .crd names patches by number in the .bnk of the same stem, so the two must
// change together.
std::vector<MkAudioFile> mkcrowd_set()
{
    std::string dir = std::string(mkaudio::CRWDDIR) + "/";
    return {
        {dir + "crowd.bnk", mkcrowd_bank()},
        {dir + "crowd.crd", crowdfile()},
        {dir + "traff.bnk", trafficbank()},
        {dir + "traff.crd", trafficfile()},
        {dir + "cmidi.bnk", samplebank()},
        {dir + "crwd.big", reactionarchive()},
        {dir + "como.big", archive(randomsamples(), "como")},
    };
}
