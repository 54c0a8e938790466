// The sound system started on the built-in test driver, banks built with
// the sample data's writers, and the sound run by hand a tick at a time.
#pragma once
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "mix/playopts.h"
#include "mix/sndbank.h"
#include "mix/sndchan.h"
#include "mix/sndfx.h"
#include "mix/sndpatch.h"
#include "mix/sndplatform.h"
#include "mix/sndseq.h"
#include "mix/sndsys.h"
#include "sndbuild.h"
#include "sndtestdrv.h"

struct SndFixture : testing::Test {
    std::list<Bytes> images;   // stable addresses for what the library reads in place

    void SetUp() override
    {
        sndtestdrv::install();
        SNDrandreset();
        SNDFX_masterlevel = 0;
        ASSERT_EQ(SNDinit(-1), 0);
    }
    void TearDown() override
    {
        SNDSYS_restore();
        sndtestdrv::release();
    }

    Bytes& keep(const Bytes& b)
    {
        images.push_back(b);
        return images.back();
    }
    // Adds a bank image; returns its handle (or the negative result).
    int add(const Bytes& image, int* result = nullptr)
    {
        Bytes& b = keep(image);
        int bank = -1;
        int r = SNDbankadd(&bank, b.data(), int32_t(b.size()));
        if (result)
            *result = r;
        return r < 0 ? r : bank;
    }
    int32_t play(int bank, int patch, int key = 60, int vel = 127, int pan = 64)
    {
        PLAYOPTS o;
        SNDplaysetdef(&o);
        o.bank = int8_t(bank);
        o.patch = patch;
        o.keynum = uint8_t(key);
        o.velocity = uint8_t(vel);
        o.pan = uint8_t(pan);
        return SNDplay(&o);
    }
    std::vector<int16_t> run(int ticks) { return sndtestdrv::run(ticks); }
    SNDCHANNEL& chan(int c) { return SNDCHAN_table()[c]; }
    int busy()
    {
        int n = 0;
        for (int c = 0; c < SNDCHAN_count(); ++c)
            n += chan(c).state != SNDCHAN_FREE;
        return n;
    }
};

// Sample data for test banks.
inline Bytes square16(int frames, int period = 20, int amp = 8000)
{
    Bytes b;
    for (int i = 0; i < frames; ++i) {
        int16_t v = int16_t(i % period < period / 2 ? amp : -amp);
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return b;
}

// A timbre playing a 16-bit mono blob, looped over all of it when asked.
inline SndTimbre timbre16(int blob, int frames, bool loop = false)
{
    SndTimbre t;
    t.sample.data = {blob};
    t.sample.frames = frames;
    if (loop) {
        t.sample.loopstart = 0;
        t.sample.loopend = frames - 1;
    }
    return t;
}
