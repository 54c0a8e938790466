// bench_sound: how fast the sound library renders a busy scene, against
// the bare mixer with the same voices.  The library run keeps 24 channels
// sounding with envelopes and volume and pitch modulation, their notes
// started by 8 sequences; the mixer run plays the same 24 voices straight
// through the mixer.  Then a match's load: the crowd's 8 loops moved by its
// level and events, 2 ADPCM stereo music streams and 12 effect voices, with
// the reverb and without it.  All run at 22050 Hz stereo on a driver built
// into the program, one thread, as fast as it goes.
//
//   bench_sound [SECONDS]   (default 60 seconds of sound each, in runs of 10)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mix/mixer.h"
#include "mix/sndbank.h"
#include "mix/sndchan.h"
#include "mix/sndcrowd.h"
#include "mix/sndfx.h"
#include "mix/sndpatch.h"
#include "mix/sndseq.h"
#include "mix/sndstrm.h"
#include "mix/sndsys.h"
#include "mix/sndtestdrv.h"
#include "mkaudio.h"
#include "sndbuild.h"
#include "synth.h"

namespace {

constexpr int PERIOD = 84;   // a 262.5 Hz tone, looped over whole periods
constexpr int FRAMES = PERIOD * 100;

// The bank, and where its sample data lies in it.
Bytes benchbank(int32_t* dataat)
{
    Wave w = synth_silence(FRAMES);
    synth_saw(w, 22050.0, 22050.0 / PERIOD, 0.3f, 20);
    SndBank bank;
    int blob = bank.blob(synth_bytes16(synth_pcm16(w)));
    SndTimbre t;
    t.set(7, 60).set(8, 2).set(28, 0).set(34, 25).set(30, 32).set(33, 24);
    t.envelope = {{10, 127}, {200, 100}, {80, 0}};
    for (int i = 0; i < 32; ++i)
        t.volmod.push_back(int8_t(127 - std::lround(30.0 * (1.0 - std::cos(2 * M_PI * i / 32)) / 2.0)));
    for (int i = 0; i < 24; ++i)
        t.pitchmod.push_back(int8_t(64 + std::lround(40.0 * std::sin(2 * M_PI * i / 24))));
    t.sample.data = {blob};
    t.sample.frames = FRAMES;
    t.sample.loopstart = 0;
    t.sample.loopend = FRAMES - 1;
    bank.patch(0, SndPatch{{t}});
    *dataat = bank.blobat(blob);
    return bank.build();
}

// Three notes held for three seconds, over and over.
Bytes benchsequence(int key)
{
    SndSequence s;
    s.program(0, 0);
    s.controller(0, 20, 0);
    s.noteon(0, key, 100);
    s.noteon(0, key + 4, 100);
    s.noteon(0, key + 7, 100);
    s.wait(300);
    s.controller(0, 30, 200);
    s.end();
    return s.build();
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The match's load: the crowd on its bank with 8 loops, two music streams
// and 12 held notes that send to the effect bus.
struct Match {
    Bytes crowdbank = mkcrowd_bank(), crowdfile, effects, music = mktunes_stream(1);
    std::vector<uint64_t> memory[2];
    int streams[2] = {-1, -1};
    int64_t tick = 0;

    Match()
    {
        SndCrowd c;
        c.share = 30;
        c.lowbase = 80;
        c.lowrange = 40;
        c.highbase = 250;
        c.highrange = 80;
        c.risebase = c.fallbase = 150;
        for (int l = 0; l < 8; ++l) {
            c.loops[l] = mkaudio::CROWDBED + l % mkaudio::CROWDBEDS;
            for (int i = 0; i < 512; ++i) {
                c.volume[l].push_back(int8_t(std::max(0, 110 - std::abs(i - 64 * l))));
                c.pitch[l].push_back(int8_t(64 + i / 50));
            }
        }
        c.events[0] = SndCrowdEvent{1, -1, 100, 300, 5 << 16, 3 << 16};
        c.events[1] = SndCrowdEvent{1, -1, 250, 480, 12 << 16, 8 << 16};   // no call: 24 channels stay
        crowdfile = c.build();
        Wave w = synth_silence(PERIOD * 100);
        synth_square(w, 22050.0, 22050.0 / PERIOD, 0.25f, 9);
        SndBank b;
        SndTimbre t;
        t.set(7, 60).set(19, 100).set(10, 2);
        t.sample.data = {b.blob(synth_bytes16(synth_pcm16(w)))};
        t.sample.frames = int(w.size());
        t.sample.loopstart = 0;
        t.sample.loopend = int(w.size()) - 1;
        b.patch(0, SndPatch{{t}});
        effects = b.build();
    }

    void start()
    {
        int cb = -1, eb = -1;
        SNDbankadd(&cb, crowdbank.data(), int32_t(crowdbank.size()));
        SNDbankadd(&eb, effects.data(), int32_t(effects.size()));
        SNDcrowdinit(cb, crowdfile.data(), int32_t(crowdfile.size()));
        SNDcrowdstart(110);
        for (int i = 0; i < 2; ++i) {
            int32_t size = SNDSTRM_calcmem(2, 30) + 131072;
            memory[i].assign(size_t(size) / 8 + 1, 0);
            streams[i] = SNDSTRM_create(nullptr, 2, 30, memory[i].data(), size);
        }
        for (int v = 0; v < 12; ++v) {
            PLAYOPTS o;
            SNDplaysetdef(&o);
            o.bank = int8_t(eb);
            o.patch = 0;
            o.keynum = uint8_t(48 + 3 * v);
            o.vol = 70;
            o.pan = uint8_t(10 * v + 8);
            SNDplay(&o);
        }
    }

    // One tick: the stream service, the game's calls, the sound.
    void step()
    {
        for (int s : streams) {
            int32_t status[3];
            SNDSTRM_status(s, status);
            if (status[0] < 2)
                SNDSTRM_queuemem(s, 0, music.data(), 0, uint32_t(music.size()));
        }
        SNDSTRMI_service();
        if (tick % 300 == 0)
            SNDcrowdevent(tick % 900 == 0 ? 1 : 0);
        if (tick % 50 == 0)
            SNDcrowdcontrol(int(tick / 50 % 8) * 60);
        ++tick;
        sndtestdrv::run(1);
    }

    void stop()
    {
        for (int s : streams)
            SNDSTRM_destroy(s);
        SNDcrowdrestore();
        SNDbankremove(-1);
    }
};

// The fastest of 'chunks' runs of 1000 ticks of the match load with the
// reverb and of as many without it, taken in turn so a change in the
// machine's other load touches both alike; the channels busy at the end.
void matchrun(int chunks, double* wet, double* dry, int* busy)
{
    SNDfxinitbus(0, 127, SNDFX_BUILTIN, nullptr, 0);
    Match m;
    m.start();
    for (int t = 0; t < 100; ++t)
        m.step();
    *wet = *dry = 1e9;
    for (int k = 0; k < 2 * chunks; ++k) {
        bool reverb = k % 2 == 0;
        SNDfxinitbus(0, 127, reverb ? SNDFX_BUILTIN : SNDFX_OFF, nullptr, 0);
        SNDfxmasterlevel(0, 127);   // the sends stay as they were
        auto t0 = std::chrono::steady_clock::now();
        for (int t = 0; t < 1000; ++t)
            m.step();
        double took = seconds(std::chrono::steady_clock::now() - t0);
        double& best = reverb ? *wet : *dry;
        best = std::min(best, took);
    }
    *busy = 0;
    for (int c = 0; c < SNDCHAN_count(); ++c)
        *busy += SNDCHAN_table()[c].state != SNDCHAN_FREE;
    m.stop();
}

} // namespace

int main(int argc, char** argv)
{
    int secs = argc > 1 ? atoi(argv[1]) : 60;
    if (secs < 1)
        secs = 1;
    sndtestdrv::install();
    if (SNDinit(-1) < 0) {
        fprintf(stderr, "bench_sound: the sound system did not start\n");
        return 1;
    }
    int32_t dataat = 0;
    Bytes bank = benchbank(&dataat);
    int b = -1;
    SNDbankadd(&b, bank.data(), int32_t(bank.size()));
    SNDmidiinit();
    std::vector<Bytes> seqs;
    for (int i = 0; i < 8; ++i)
        seqs.push_back(benchsequence(48 + 2 * i));
    for (Bytes& s : seqs)
        SNDseqplayPVB(SNDseqadd(b, -1, s.data(), int32_t(s.size())), 64, 127, 64);
    // Let every note start before the clock runs.
    sndtestdrv::run(20);
    // Each run goes in chunks of ten seconds of sound; the fastest chunk
    // stands for it, so a moment of another load on the machine does not.
    const int chunk = 1000;
    int chunks = (secs * 100 + chunk - 1) / chunk, busymin = 99;
    double library = 1e9;
    for (int k = 0; k < chunks; ++k) {
        auto t0 = std::chrono::steady_clock::now();
        for (int t = 0; t < chunk; ++t) {
            sndtestdrv::run(1);
            if (t % 100 == 50) {
                int n = 0;
                for (int c = 0; c < SNDCHAN_count(); ++c)
                    n += SNDCHAN_table()[c].state != SNDCHAN_FREE;
                busymin = n < busymin ? n : busymin;
            }
        }
        library = std::min(library, seconds(std::chrono::steady_clock::now() - t0));
    }
    SNDmidistopall();

    // The same voices straight through the mixer: one looped tone each,
    // resampled, at the same gains.
    const auto* image = static_cast<const uint8_t*>(bank.data());
    SNDSYS_enterservice();
    const float gains[2] = {0.4f, 0.4f};
    for (int v = 0; v < 24; ++v) {
        MIX_play(v, 8, MIX_PLAYMEMORY, image + dataat, nullptr, FRAMES, 0, FRAMES - 1, gains, 4096, FRAMES * 2);
        MIX_setstep(v, 0x10000 + 97 * (v + 1));
    }
    SNDSYS_leaveservice();
    std::vector<int16_t> out(2 * 256);
    double mixer = 1e9;
    for (int k = 0; k < chunks; ++k) {
        auto t1 = std::chrono::steady_clock::now();
        for (int t = 0; t < chunk; ++t) {
            int16_t* d = out.data();
            MIX_mix(&d, 220);
        }
        mixer = std::min(mixer, seconds(std::chrono::steady_clock::now() - t1));
    }
    SNDSYS_restore();

    // The match's load, with the reverb and without it.
    SNDinit(-1);
    int busy = 0;
    double wet, dry;
    matchrun(chunks, &wet, &dry, &busy);
    SNDSYS_restore();

    double audio = chunk * 220.0 / 22050.0;
    printf("bench_sound: %d runs of %.1f s of sound at 22050 Hz stereo, one thread; the fastest of each\n", chunks,
           audio);
    printf("  library: 24 channels (at least %d busy), envelopes, modulation, 8 sequences: %.4f s, %.0fx real time\n",
           busymin, library, audio / library);
    printf("  mixer alone, the same 24 voices: %.4f s, %.0fx real time\n", mixer, audio / mixer);
    printf("  library over mixer: %+.1f %%\n", (library / mixer - 1.0) * 100.0);
    printf("  match load, 8 crowd loops, 2 ADPCM stereo streams, 12 effect voices (%d channels busy):\n", busy);
    printf("    with the reverb: %.4f s, %.0fx real time\n", wet, audio / wet);
    printf("    without it: %.4f s, %.0fx real time\n", dry, audio / dry);
    printf("    the reverb adds %+.1f %%\n", (wet / dry - 1.0) * 100.0);
    return 0;
}
