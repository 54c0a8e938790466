// Sound streams on the built-in test driver: stream files written with the
// sample data's writers, the service and the mixer run by hand, a tick at
// a time (the service pass, then the tick and its frames).
#pragma once
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "mix/sndstrm.h"
#include "sndfixture.h"

struct StrmFixture : SndFixture {
    std::vector<uint64_t> memory;
    std::list<Bytes> files;   // what the streams read in place

    // A stream with its own chunk stream and a buffer of 'ring' bytes.
    int create(int requests = 4, int packets = 16, int32_t ring = 65536, const PLAYOPTS* opts = nullptr)
    {
        int32_t size = SNDSTRM_calcmem(requests, packets) + ring;
        memory.assign(size_t(size) / 8 + 1, 0);
        PLAYOPTS o;
        SNDplaysetdef(&o);
        return SNDSTRM_create(opts ? opts : &o, requests, packets, memory.data(), size);
    }
    int32_t queue(int slot, const Bytes& file, int prebuffer = 0)
    {
        files.push_back(file);
        const Bytes& f = files.back();
        return SNDSTRM_queuemem(slot, prebuffer, f.data(), 0, uint32_t(f.size()));
    }
    // Runs n ticks: a service pass, then the tick's frames; the output.
    std::vector<int16_t> play(int ticks)
    {
        std::vector<int16_t> out;
        for (int t = 0; t < ticks; ++t) {
            SNDSTRMI_service();
            std::vector<int16_t> o = run(1);
            out.insert(out.end(), o.begin(), o.end());
        }
        return out;
    }
};

// Each channel's samples: a sawtooth of its own period, never 0.
inline std::vector<std::vector<int16_t>> saws(int channels, size_t frames, int amp = 6000)
{
    std::vector<std::vector<int16_t>> pcm(static_cast<size_t>(channels));
    for (int k = 0; k < channels; ++k)
        for (size_t i = 0; i < frames; ++i)
            pcm[size_t(k)].push_back(int16_t(((i * 37 + size_t(k) * 101) % 200 + 1) * amp / 200 * (k % 2 ? -1 : 1)));
    return pcm;
}

inline SndStreamFormat pcm16format(int channels, int rate = 22050, int64_t total = -1)
{
    SndStreamFormat f;
    f.channels = channels;
    f.rate = rate;
    f.total = total;
    return f;
}
