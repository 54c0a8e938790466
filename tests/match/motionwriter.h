// A small motion writer for the tests: motions coded plain, by deltas or by
// IMA ADPCM, a descriptor table, and a library set up on them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bigbuild.h"
#include "match/mo.h"
#include "match/moframe.h"
#include "system/arena.h"

namespace motest {

// Builds motion data in memory and loads it through the real library, so tests can compare what
// the decoder yields with what was written. A Motion holds source frames; encode turns it into
// bytes and can hand back the frames a decoder should see. archive packs such entries, and Library
// binds them to a descriptor table by name. The coding picks the form of the frames after the
// first: Mixed uses ADPCM for odd frames and deltas for even ones, while frame 0 is plain in every
// coding.
enum class Coding { Plain, Delta, Adpcm, Mixed };

// Words 1..valueCount of every frame (index 0, the size, is written by the
// encoder).
using Words = std::vector<int16_t>;

// valueCount must be at least 9, as words 1 to 9 are written raw in every frame; only words from
// 10 up are compressed. Set it before calling blank(), which sizes the frame from it.
struct Motion {
    int valueCount = 9;
    uint32_t vecMask = 0, rotMask = 0;
    int16_t markA = -1, markB = 0, markC = -1;
    uint8_t rate = 0;
    Coding coding = Coding::Plain;
    std::vector<Words> frames;

    // A frame of zeros with room for every word.
    Words blank() const { return Words(size_t(valueCount + 1), 0); }
};

// A motion whose joints are the masks' joints, valueCount just enough.
inline Motion shaped(uint32_t vecMask, uint32_t rotMask)
{
    Motion m;
    m.vecMask = vecMask;
    m.rotMask = rotMask;
    // Three words per vector joint and four per rotation joint follow the nine fixed ones: masks
    // 0b101 and 0b1 give 9 + 6 + 4 = 19.
    m.valueCount = 9 + 3 * __builtin_popcount(vecMask) + 4 * __builtin_popcount(rotMask);
    return m;
}

inline void put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
inline void set16(std::string& s, size_t at, uint32_t v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}

// Smallest two's complement width that holds d: 7 needs 4 bits, 8 needs 5, -8 needs 4. Zero gets
// width 0, which keeps the word out of the delta stream altogether.
inline int bitsfor(int32_t d)
{
    if (d == 0)
        return 0;
    for (int b = 1; b <= 16; ++b)
        if (d >= -(1 << (b - 1)) && d < (1 << (b - 1)))
            return b;
    return 16;
}

// Signed change for a 4-bit code: bits 0 to 2 add a quarter, a half and the whole step to a base
// of an eighth, and bit 3 negates. With step 16, code 5 gives 2 + 4 + 16 = 22 and code 13 gives
// -22.
inline int32_t adpcmdiff(int step, int c)
{
    int32_t d = step >> 3;
    if (c & 1)
        d += step >> 2;
    if (c & 2)
        d += step >> 1;
    if (c & 4)
        d += step;
    return c & 8 ? -d : d;
}

// Encodes one motion as an archive entry.  The frames the decoder will see
// are returned through 'decoded' (ADPCM is lossy).
inline std::string encode(const Motion& m, std::vector<Words>* decoded = nullptr)
{
    const int vc = m.valueCount;
    const size_t nf = m.frames.size();
    std::vector<uint8_t> widths(size_t(vc + 1), 0);
    // Widths cover every delta a delta frame may need.
    for (size_t f = 1; f < nf; ++f)
        for (int k = 10; k <= vc; ++k) {
            // The difference wraps to 16 bits, so no delta needs more than 16. Source frames are
            // indexed directly here, before the later resize, so each must already hold valueCount
            // + 1 words.
            int32_t d = int16_t(uint16_t(m.frames[f][size_t(k)] - m.frames[f - 1][size_t(k)]));
            widths[size_t(k)] = uint8_t(std::max<int>(widths[size_t(k)], bitsfor(d)));
        }
    // After a lossy frame a delta may need any width.
    if (m.coding == Coding::Mixed)
        for (int k = 10; k <= vc; ++k)
            widths[size_t(k)] = 16;
    std::string s;
    put16(s, 0);
    put16(s, 0);   // firstFrame, set below
    put16(s, 0);
    put16(s, uint32_t(nf));
    put16(s, uint16_t(m.markA));
    put16(s, uint16_t(m.markB));
    put16(s, uint16_t(m.markC));
    s += char(m.rate);
    const bool plain = m.coding == Coding::Plain;
    const bool adpcm = m.coding == Coding::Adpcm || m.coding == Coding::Mixed;
    s += char((plain ? 0x80 : 0) | (adpcm ? 0x40 : 0));
    put16(s, uint32_t(vc));
    s.append(10, '\0');
    put16(s, m.vecMask & 0xFFFF);
    put16(s, m.vecMask >> 16);
    put16(s, m.rotMask & 0xFFFF);
    put16(s, m.rotMask >> 16);
    for (int k = 1; k <= vc; ++k)
        s += char(k >= 10 ? widths[size_t(k)] : 0);
    if (s.size() & 1)
        s += '\0';
    // The header is 36 bytes plus one width byte per value, padded to an even size: 9 values make
    // 45, so the first frame starts at 46.
    set16(s, 2, uint32_t(s.size()));

    std::vector<Words> out;
    // ADPCM step index per word; it carries over from one ADPCM frame to the next, and delta
    // frames leave it alone.
    std::vector<int> index(size_t(vc + 1), 15);
    for (size_t f = 0; f < nf; ++f) {
        Words w = m.frames[f];
        w.resize(size_t(vc + 1), 0);
        std::string fr;
        const bool adpcmframe = f > 0 && (m.coding == Coding::Adpcm || (m.coding == Coding::Mixed && f % 2));
        if (f == 0 || plain) {
            for (int k = 1; k <= vc; ++k)
                put16(fr, uint16_t(w[size_t(k)]));
            out.push_back(w);
        } else if (adpcmframe) {
            // Marks the frame as ADPCM. The bit is set before the copy into got, so the expected
            // frame carries it too.
            w[1] = int16_t(w[1] | 0x2000);
            for (int k = 1; k <= 9; ++k)
                put16(fr, uint16_t(w[size_t(k)]));
            // Predicts from the frame as decoded, not from the source, so the rounding error of
            // one frame does not pile up in the next.
            const Words& prev = out.back();
            Words got = w;
            std::vector<uint16_t> codewords(size_t((vc - 9 + 3) / 4), 0);
            for (int k = 10; k <= vc; ++k) {
                const int step = MO_adpcmsteps[index[size_t(k)]];
                int best = 0;
                int32_t besterr = INT32_MAX;
                // Tries all 16 codes and keeps the one landing nearest the wanted value; on a tie
                // the lowest code wins.
                for (int c = 0; c < 16; ++c) {
                    int32_t v = int16_t(uint16_t(prev[size_t(k)] + adpcmdiff(step, c)));
                    int32_t err = std::abs(v - w[size_t(k)]);
                    if (err < besterr) {
                        besterr = err;
                        best = c;
                    }
                }
                got[size_t(k)] = int16_t(uint16_t(prev[size_t(k)] + adpcmdiff(step, best)));
                index[size_t(k)] = std::min(88, std::max(0, index[size_t(k)] + MO_adpcmindexstep[best]));
                // Four codes share a word, lowest nibble first: value 15 goes into word 1, shifted
                // by 4.
                codewords[size_t((k - 10) / 4)] |= uint16_t(best << (4 * ((k - 10) % 4)));
            }
            for (uint16_t c : codewords)
                put16(fr, c);
            out.push_back(got);
        } else {
            for (int k = 1; k <= 9; ++k)
                put16(fr, uint16_t(w[size_t(k)]));
            const Words& prev = out.back();
            std::vector<uint16_t> stream;
            uint64_t acc = 0;
            int bits = 0;
            for (int k = 10; k <= vc; ++k) {
                int b = widths[size_t(k)];
                if (!b)
                    continue;
                // Keeps the low b bits of the delta, taken against the decoded previous frame. In
                // Mixed that frame is lossy, and the full 16-bit width brings the word back to the
                // source exactly.
                uint32_t d = uint32_t(uint16_t(w[size_t(k)] - prev[size_t(k)])) & ((1u << b) - 1);
                acc = acc << b | d;
                bits += b;
                while (bits >= 16) {
                    stream.push_back(uint16_t(acc >> (bits - 16)));
                    bits -= 16;
                }
            }
            // Deltas are packed from the top bit down, so the last bits move to the top of their
            // word: 9 in 5 bits and -3 in 3 bits make 01001101, stored as 0x4D00.
            if (bits > 0)
                stream.push_back(uint16_t(acc << (16 - bits)));
            // The decoder reads two words ahead and one more each 16 bits.
            size_t total = 0;
            for (int k = 10; k <= vc; ++k)
                total += widths[size_t(k)];
            while (vc >= 10 && stream.size() < 2 + total / 16)
                stream.push_back(0);
            for (uint16_t c : stream)
                put16(fr, c);
            Words got = w;
            out.push_back(got);
        }
        std::string sized;
        // Word 0 counts its own two bytes: a frame of 9 raw words has size 20.
        put16(sized, uint32_t(fr.size() + 2));
        s += sized + fr;
    }
    if (decoded)
        *decoded = out;
    return s;
}

// A descriptor table of the names, ended by an empty descriptor.
inline std::vector<MotionDescriptor> table(const std::vector<std::string>& names)
{
    // The extra zeroed entry is the terminator. Names longer than MO_NAMELEN are cut.
    std::vector<MotionDescriptor> t(names.size() + 1);
    memset(t.data(), 0, t.size() * sizeof(MotionDescriptor));
    for (size_t i = 0; i < names.size(); ++i)
        memcpy(t[i].name, names[i].data(), std::min<size_t>(names[i].size(), MO_NAMELEN));
    return t;
}

inline std::string archive(const std::vector<std::pair<std::string, std::string>>& entries)
{
    return testutil::makebig(2, entries);
}

// Library of 69 states on a fresh arena, with the table bound to the
// archive.  Captures what the library prints.
struct Library {
    // The motion library, arena and print hook are global, so keep one Library alive at a time: a
    // second constructor frees the first one's motions.
    std::vector<MotionDescriptor> descs;
    std::string bytes;
    int loaded = 0;
    static std::string& printed()
    {
        static std::string s;
        return s;
    }
    static void capture(const char* t) { printed() += t; }

    Library() : Library(std::vector<std::string>{}, std::string()) {}
    Library(const std::vector<std::string>& names, std::string arch, int states = 69)
        : descs(table(names)), bytes(std::move(arch))
    {
        ARENA_reserve(1 << 22);
        printed().clear();
        // Hooked before the library calls below so that their messages are captured.
        MO_setprint(capture);
        MO_free();
        MO_init(states, 0);
        MO_markmissing(descs.data(), int32_t(descs.size()));
        MO_bindnames(descs.data(), int32_t(descs.size()));
        // Without archive bytes nothing is loaded and loaded stays 0, leaving the names bound to
        // no data.
        if (!bytes.empty())
            loaded = MO_loadarchive(bytes.data(), bytes.size());
        MO_restpose(nullptr);
    }
    ~Library()
    {
        // The motions are freed while their arena is still reserved. The captured text stays
        // readable until the next Library clears it.
        MO_free();
        MO_setprint(nullptr);
        ARENA_reserve(0);
    }
    // A copy would run the global teardown a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

} // namespace motest
