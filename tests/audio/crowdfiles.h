// Small crowd and chant files for the host tests: banks of short tones,
// sequences of one note, crowd files of one bed, and archives of them.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "bigbuild.h"
#include "sndbuild.h"

namespace crowdfiles {

inline Bytes pcmbytes(const std::vector<int16_t>& pcm)
{
    Bytes b;
    for (int16_t s : pcm) {
        b.push_back(uint8_t(s));
        b.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return b;
}

// A tone of 'frames' frames, looped over its whole length when asked.
inline SndPatch tone(SndBank& bank, int period, int frames, bool looped)
{
    std::vector<int16_t> pcm(static_cast<size_t>(frames));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t((i / size_t(period)) % 2 ? 4000 : -4000);
    SndTimbre t;
    t.set(7, 60);
    t.sample.data = {bank.blob(pcmbytes(pcm))};
    t.sample.frames = frames;
    if (looped) {
        t.sample.loopstart = 0;
        t.sample.loopend = frames - 1;
    }
    return SndPatch{{t}};
}

// Patches 0..n-1, each a tone; 'pad' bytes of extra sample data make it big.
inline Bytes bank(int n, bool looped, size_t pad = 0)
{
    SndBank b;
    for (int k = 0; k < n; ++k)
        b.patch(k, tone(b, 20 + 5 * k, 2205, looped));
    if (pad)
        b.blob(Bytes(pad, 0));
    return b.build();
}

// One note of 'steps' steps on program 'program'; 'loops' repeats it.
inline Bytes sequence(int program, int steps, int loops = 0)
{
    SndTimeline t;
    t.at(0, 0xC0, program);
    t.at(0, 0xB0, 7, 127);
    if (loops)
        t.at(0, 0xB0, 20, 0);
    t.note(0, 0, 60, 110, steps);
    if (loops)
        t.at(steps + 1, 0xB0, 30, loops);
    return t.build(steps + 2);
}

// One bed (patch 0) at full volume, event 0 playing patch 1.
inline Bytes crowdfile()
{
    SndCrowd c;
    c.loops[0] = 0;
    for (int level = 0; level < 512; ++level) {
        c.volume[0].push_back(100);
        c.pitch[0].push_back(64);
    }
    for (int e = 0; e < 16; ++e)
        c.events[e] = SndCrowdEvent{1, 1, 40, 300, 4u << 16, 2u << 16};
    return c.build();
}

inline std::string str(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// An archive of the items, named "e0", "e1", ...
inline std::string archive(const std::vector<std::string>& items)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t k = 0; k < items.size(); ++k)
        entries.emplace_back("e" + std::to_string(k), items[k]);
    return testutil::makebig(2, entries);
}

} // namespace crowdfiles
