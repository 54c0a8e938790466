#include "mkaudio.h"

#include <algorithm>
#include <cmath>

#include "adpcmenc.h"
#include "synth.h"

namespace {

constexpr double RATE = 22050.0;

int frames(double seconds)
{
    return int(seconds * RATE);
}

SndSample pcm16(int blob, int n)
{
    SndSample s;
    s.data = {blob};
    s.frames = n;
    return s;
}

SndSample looped(SndSample s, int start, int end)
{
    s.loopstart = start;
    s.loopend = end;
    return s;
}

// The whistle: two partials, one period every 25 frames, looped over 200
// periods so the loop joins seamlessly.
SndPatch whistle(SndBank& bank)
{
    Wave w = synth_silence(frames(0.35));
    synth_sine(w, RATE, mkaudio::WHISTLEHZ, 0.55f);
    synth_sine(w, RATE, 2 * mkaudio::WHISTLEHZ, 0.2f);
    int blob = bank.blob(synth_bytes16(synth_pcm16(w)));
    SndTimbre t;
    t.set(7, mkaudio::WHISTLEROOT).set(8, 2).set(10, 2).set(28, 0).set(19, 40);
    t.envelope = {{3, 127}, {-1, 127}, {30, 0}};
    t.sample = looped(pcm16(blob, int(w.size())), 2500, 2500 + 25 * 200 - 1);
    return SndPatch{{t}};
}

// A kick: a falling sine and a short noise burst, as ADPCM.
int kickblob(SndBank& bank, int* n)
{
    Wave w = synth_silence(frames(0.3));
    synth_sine(w, RATE, 150.0, 0.9f, 45.0);
    Wave burst = synth_silence(frames(0.015));
    synth_noise(burst, 0.5f, 0x6B1C4);
    synth_lowpass(burst, RATE, 2500.0);
    synth_mix(w, burst, 0);
    synth_attackdecay(w, RATE, 0.002, 0.09);
    synth_normalise(w, 0.9f);
    *n = int(w.size());
    return bank.blob(adpcmenc_encode(synth_pcm16(w)));
}

SndPatch oneshot(int blob, int n, int compression, int bits)
{
    SndTimbre t;
    t.sample.data = {blob};
    t.sample.frames = n;
    t.sample.compression = compression;
    t.sample.bits = bits;
    return SndPatch{{t}};
}

// The net swish: band-passed noise that swells and falls, 8-bit, a little
// different each time (random pitch and pan).
SndPatch swish(SndBank& bank)
{
    Wave w = synth_silence(frames(0.4));
    synth_noise(w, 1.0f, 0x5157);
    synth_resonator(w, RATE, 3200.0, 2600.0);
    synth_highpass(w, RATE, 600.0);
    synth_attackdecay(w, RATE, 0.12, 0.08);
    synth_normalise(w, 0.8f);
    SndPatch p = oneshot(bank.blob(synth_bytes8(synth_pcm8(w))), int(w.size()), 0, 8);
    p.timbres[0].set(17, 60).set(13, 12);
    return p;
}

// A looped tone whose period is a whole number of frames.
int loopblob(SndBank& bank, int period, int periods, bool square, int* n)
{
    Wave w = synth_silence(period * periods);
    if (square)
        synth_square(w, RATE, RATE / period, 0.5f, 9);
    else
        synth_saw(w, RATE, RATE / period, 0.5f, 20);
    synth_normalise(w, 0.7f);
    *n = int(w.size());
    return bank.blob(synth_bytes16(synth_pcm16(w)));
}

// Two timbres split at key 60: a bass below (root 48), a square lead from
// 60 up (root 72).
SndPatch split(SndBank& bank)
{
    int nb, nl;
    int bass = loopblob(bank, 168, 30, false, &nb);   // 131.25 Hz, near key 48
    int lead = loopblob(bank, 42, 60, true, &nl);     // 525 Hz, near key 72
    SndTimbre low;
    low.set(3, 0).set(4, 59).set(7, 48).set(8, 3).set(28, 0);
    low.envelope = {{2, 127}, {20, 100}, {-1, 100}, {15, 0}};
    low.sample = looped(pcm16(bass, nb), 168 * 10, 168 * 30 - 1);
    SndTimbre high = low;
    high.params = {{3, 60}, {4, 127}, {7, 72}, {8, 3}, {28, 0}, {14, 100}};
    high.sample = looped(pcm16(lead, nl), 42 * 20, 42 * 60 - 1);
    return SndPatch{{low, high}};
}

// One interleaved stereo 16-bit sample (a chord, different on each side)
// that two patches share.
int padblob(SndBank& bank, int* n)
{
    Wave l = synth_silence(frames(0.4)), r = synth_silence(frames(0.4));
    synth_sine(l, RATE, 220.5, 0.3f);
    synth_sine(l, RATE, 330.75, 0.2f);
    synth_sine(r, RATE, 277.8, 0.3f);
    synth_sine(r, RATE, 441.0, 0.2f);
    synth_attackdecay(l, RATE, 0.03, 0.15);
    synth_attackdecay(r, RATE, 0.05, 0.15);
    std::vector<int16_t> L = synth_pcm16(l), R = synth_pcm16(r), both;
    for (size_t i = 0; i < L.size(); ++i) {
        both.push_back(L[i]);
        both.push_back(R[i]);
    }
    *n = int(L.size());
    return bank.blob(synth_bytes16(both));
}

SndPatch pad(int blob, int n, int root)
{
    SndTimbre t;
    t.set(7, root).set(19, 90);   // the pad rings out in the reverb
    t.sample = pcm16(blob, n);
    t.sample.channels = 2;
    return SndPatch{{t}};
}

// A plucked organ tone with tremolo and vibrato: a 3-segment envelope
// (attack, decay, release) and volume and pitch modulation tables.
SndPatch tremolo(SndBank& bank)
{
    int n;
    int blob = loopblob(bank, 84, 40, false, &n);   // 262.5 Hz, near key 60
    SndTimbre t;
    t.set(7, 60).set(8, 2).set(28, 0).set(34, 30).set(19, 70);
    t.envelope = {{8, 127}, {40, 90}, {50, 0}};
    for (int i = 0; i < 32; ++i)
        t.volmod.push_back(int8_t(127 - std::lround(35.0 * (1.0 - std::cos(2 * M_PI * i / 32)) / 2.0)));
    for (int i = 0; i < 24; ++i)
        t.pitchmod.push_back(int8_t(64 + std::lround(40.0 * std::sin(2 * M_PI * i / 24))));
    t.set(30, 32).set(33, 24);
    t.sample = looped(pcm16(blob, n), 84 * 10, 84 * 40 - 1);
    return SndPatch{{t}};
}

SndPatch snare(SndBank& bank)
{
    Wave w = synth_silence(frames(0.2));
    synth_noise(w, 0.6f, 0x5A4E);
    synth_sine(w, RATE, 185.0, 0.5f, 150.0);
    synth_attackdecay(w, RATE, 0.001, 0.05);
    synth_normalise(w, 0.8f);
    return oneshot(bank.blob(synth_bytes8(synth_pcm8(w))), int(w.size()), 0, 8);
}

SndPatch hat(SndBank& bank)
{
    Wave w = synth_silence(frames(0.06));
    synth_noise(w, 1.0f, 0x4A7);
    synth_highpass(w, RATE, 6000.0);
    synth_attackdecay(w, RATE, 0.001, 0.015);
    synth_normalise(w, 0.6f);
    return oneshot(bank.blob(synth_bytes8(synth_pcm8(w))), int(w.size()), 0, 8);
}

Bytes instruments()
{
    SndBank bank;
    bank.patch(mkaudio::WHISTLE, whistle(bank));
    int nk;
    int kick = kickblob(bank, &nk);
    bank.patch(mkaudio::KICK, oneshot(kick, nk, 7, 16));
    bank.patch(mkaudio::SWISH, swish(bank));
    bank.patch(mkaudio::SPLIT, split(bank));
    int np;
    int padb = padblob(bank, &np);
    bank.patch(mkaudio::PAD, pad(padb, np, 60));
    bank.patch(mkaudio::PADLOW, pad(padb, np, 72));
    bank.patch(mkaudio::TREMOLO, tremolo(bank));
    bank.patch(mkaudio::DRUMKICK, oneshot(kick, nk, 7, 16));
    bank.patch(mkaudio::DRUMSNARE, snare(bank));
    bank.patch(mkaudio::DRUMHAT, hat(bank));
    return bank.build();
}

// Events at times, written in time order with the waits between them.
struct TIMED {
    int t;
    int order;
    int status, d1, d2;
};

Bytes tune()
{
    std::vector<TIMED> ev;
    int order = 0;
    auto at = [&](int t, int status, int d1, int d2 = -1) { ev.push_back({t, order++, status, d1, d2}); };
    auto note = [&](int t, int ch, int key, int vel, int len) {
        at(t, 0x90 | ch, key, vel);
        if (len > 0)
            at(t + len, 0x80 | ch, key, 0);
    };
    // Intro: the whistle.
    at(0, 0xC0, mkaudio::WHISTLE);
    at(0, 0xB0, 7, 110);
    at(0, 0xB0, 10, 64);
    at(0, 0xB9, 7, 100);
    const int intro[4] = {81, 83, 79, 81};
    for (int i = 0; i < 4; ++i)
        note(25 * i, 0, intro[i], 100, 20);
    // The section, looped: it sets everything it uses, and its notes have
    // died away before it ends, so each time sounds the same.
    int s = mkaudio::TUNEINTRO;
    at(s, 0xB0, 20, 0);
    at(s, 0xC0, mkaudio::SPLIT);
    at(s, 0xB0, 7, 120);
    at(s, 0xB0, 10, 40);
    const int melody[4] = {48, 55, 64, 67};
    for (int i = 0; i < 4; ++i)
        note(s + 20 * i, 0, melody[i], 110, 15);
    const int drums[8] = {mkaudio::DRUMKICK, mkaudio::DRUMHAT, mkaudio::DRUMSNARE, mkaudio::DRUMHAT,
                          mkaudio::DRUMKICK, mkaudio::DRUMHAT, mkaudio::DRUMSNARE, mkaudio::DRUMHAT};
    for (int i = 0; i < 8; ++i)
        note(s + 10 * i, 9, drums[i], i % 2 ? 70 : 110, 0);
    int e = s + mkaudio::TUNESECTION;
    at(e, 0xB0, 30, mkaudio::TUNEPLAYS - 1);
    // Outro: the tremolo organ to the right.
    at(e, 0xC0, mkaudio::TREMOLO);
    at(e, 0xB0, 10, 90);
    note(e, 0, 60, 120, 60);
    int end = e + mkaudio::TUNEOUTRO;
    std::stable_sort(ev.begin(), ev.end(), [](const TIMED& a, const TIMED& b) { return a.t < b.t; });
    SndSequence seq;
    int now = 0;
    for (const TIMED& x : ev) {
        if (x.t > now)
            seq.wait(x.t - now);
        now = x.t;
        switch (x.status & 0xF0) {
        case 0x80: seq.noteoff(x.status & 15, x.d1); break;
        case 0x90: seq.noteon(x.status & 15, x.d1, x.d2); break;
        case 0xB0: seq.controller(x.status & 15, x.d1, x.d2); break;
        case 0xC0: seq.program(x.status & 15, x.d1); break;
        default: break;
        }
    }
    seq.wait(end - now);
    seq.end();
    return seq.build();
}

// A sung "ah": a voice's harmonics with a little vibrato through three
// formant resonators, stored one channel at a time as ADPCM.
Bytes voice()
{
    Wave w = synth_silence(frames(1.2));
    synth_harmonics(w, RATE, 196.0, 40, 0.5f, 1.0, 18.0, 5.0);
    const double hz[3] = {730.0, 1090.0, 2440.0};
    const double bw[3] = {90.0, 110.0, 170.0};
    const float gain[3] = {1.0f, 0.5f, 0.25f};
    synth_formants(w, RATE, hz, bw, gain, 3);
    synth_attackdecay(w, RATE, 0.08, 0.9);
    synth_fadeout(w, frames(0.1));
    synth_normalise(w, 0.8f);
    SndBank bank;
    int blob = bank.blob(adpcmenc_encode(synth_pcm16(w)));
    SndTimbre t;
    t.set(7, 55);
    t.sample.platver = 1;
    t.sample.rep = 10;
    t.sample.data = {blob};
    t.sample.frames = int(w.size());
    bank.patch(0, SndPatch{{t}});
    return bank.build();
}

} // namespace

Bytes mkaudio_instruments()
{
    return instruments();
}

std::vector<MkAudioFile> mkaudio_demo()
{
    std::string dir = std::string(mkaudio::DIR) + "/";
    return {
        {dir + "instr.bnk", mkaudio_instruments()},
        {dir + "tune.vzm", tune()},
        {dir + "voice.bnk", voice()},
        {dir + "crowd.bnk", mkcrowd_bank()},
        {dir + "crowd.crd", mkcrowd_file()},
        {dir + "tune1.asf", mktunes_stream(1)},
        {dir + "tune2.asf", mktunes_stream(2)},
    };
}
