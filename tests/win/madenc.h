// A small encoder of movie frames for the decoder tests: the bit writer,
// the frame syntax, and intra blocks through a plain forward DCT.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "win/maddec.h"

namespace madtest {

// 16-bit little-endian words, each filled from its top bit.
struct BitWriter {
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int count = 0;
    void put(uint32_t value, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            acc = acc << 1 | (value >> i & 1);
            if (++count == 16) {
                bytes.push_back((uint8_t)acc);
                bytes.push_back((uint8_t)(acc >> 8));
                acc = count = 0;
            }
        }
    }
    // Bits written so far.
    size_t bits() const { return bytes.size() * 8 + count; }
    std::vector<uint8_t> finish()
    {
        if (count)
            put(0, 16 - count);
        return bytes;
    }
};

// 7-bit planes: Y of width x height, Cb and Cr of a quarter the size.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> y, cb, cr;
    Picture(int w, int h) : width(w), height(h), y(w * h), cb(w * h / 4), cr(w * h / 4) {}
    uint8_t& Y(int x, int row) { return y[row * width + x]; }
    uint8_t& Cb(int x, int row) { return cb[row * (width / 2) + x]; }
    uint8_t& Cr(int x, int row) { return cr[row * (width / 2) + x]; }
};

// Samples of a decoded frame of pairs.
inline int frameY(const std::vector<uint32_t>& f, int width, int x, int row)
{
    uint32_t p = f[row * (width / 2) + x / 2];
    return (x & 1) ? (p >> 16 & 0xFF) : (p >> 24);
}
inline int frameCb(const std::vector<uint32_t>& f, int width, int x, int row)
{
    return f[row * (width / 2) + x / 2] >> 8 & 0xFF;
}
inline int frameCr(const std::vector<uint32_t>& f, int width, int x, int row)
{
    return f[row * (width / 2) + x / 2] & 0xFF;
}

// The picture as pairs (chroma shared by the 2 x 2 square).
inline std::vector<uint32_t> topairs(Picture& p)
{
    std::vector<uint32_t> f(p.width * p.height / 2);
    for (int r = 0; r < p.height; ++r)
        for (int k = 0; k < p.width / 2; ++k)
            f[r * (p.width / 2) + k] = (uint32_t)p.Cr(k, r / 2) | (uint32_t)p.Cb(k, r / 2) << 8 |
                                       (uint32_t)p.Y(2 * k + 1, r) << 16 | (uint32_t)p.Y(2 * k, r) << 24;
    return f;
}

struct Encoder {
    BitWriter out;

    void delta(int d)
    {
        if (d == 0)
            out.put(0, 1);
        else if (d > 0)
            out.put(0x20 | (d - 1), 6);
        else
            out.put(0x30 | (d + 16), 6);
    }
    // Macroblock headers of predicted frames.
    void intraheader() { out.put(0, 2); }
    void allpredicted(int dx, int dy)
    {
        out.put(1, 1);
        delta(dx);
        delta(dy);
    }
    // flags: bit b set = block b predicted.
    void somepredicted(int flags, int dx, int dy)
    {
        out.put(0x40 | (flags & 0x3F), 8);
        delta(dx);
        delta(dy);
    }
    void escape(int run, int level)
    {
        out.put(MADCODE_ESCAPE, MADCODE_ESCAPELEN);
        out.put((uint32_t)level & 0x3FF, 10);
        out.put((uint32_t)run, 6);
    }
    void code(int run, int level)
    {
        int count;
        const MADACCODE* t = MAD_accodes(&count);
        for (int i = 0; i < count; ++i)
            if (t[i].run == run && t[i].level == std::abs(level)) {
                out.put(t[i].code, t[i].length);
                out.put(level < 0, 1);
                return;
            }
        escape(run, level);
    }
    // A coded block from its DC level and (run, level) codes.
    void block(int dc, const std::vector<std::pair<int, int>>& codes)
    {
        out.put((uint32_t)dc & 0xFF, 8);
        for (auto [run, level] : codes)
            code(run, level);
        out.put(MADCODE_EOB, MADCODE_EOBLEN);
    }
    // An 8 x 8 block of 7-bit samples (row after row), quantised with q.
    void intrablock(const uint8_t s[64], int q)
    {
        // The decoder keeps the integer part: code the samples half a step up.
        double c[8];
        for (int k = 0; k < 8; ++k)
            c[k] = k ? 1.0 : std::sqrt(0.5);
        int levels[64];
        for (int u = 0; u < 8; ++u)
            for (int v = 0; v < 8; ++v) {
                double f = 0;
                for (int yy = 0; yy < 8; ++yy)
                    for (int xx = 0; xx < 8; ++xx)
                        f += (s[8 * yy + xx] - 64 + 0.5) * std::cos((2 * xx + 1) * u * M_PI / 16) *
                             std::cos((2 * yy + 1) * v * M_PI / 16);
                f *= c[u] * c[v] / 4;
                int p = 8 * u + v;
                levels[p] = p ? std::clamp((int)std::lround(f * 16 / (MAD_intramatrix[p] * q)), -512, 511)
                              : std::clamp((int)std::lround(f / 4), -128, 127);
            }
        std::vector<std::pair<int, int>> codes;
        int run = 0;
        for (int pos = 1; pos < 64; ++pos) {
            int l = levels[MAD_scanorder[pos]];
            if (!l) {
                ++run;
                continue;
            }
            codes.push_back({run, l});
            run = 0;
        }
        block(levels[0], codes);
    }
    // The six blocks of the macroblock at (mx, my) of the picture.
    void intramacroblock(Picture& p, int mx, int my, int q)
    {
        uint8_t s[64];
        for (int b = 0; b < 4; ++b) {
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    s[8 * r + c] = p.Y(mx + (b & 1) * 8 + c, my + (b >> 1) * 8 + r);
            intrablock(s, q);
        }
        for (auto* plane : {&p.cb, &p.cr}) {
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    s[8 * r + c] = (*plane)[(my / 2 + r) * (p.width / 2) + mx / 2 + c];
            intrablock(s, q);
        }
    }
    std::vector<uint8_t> keyframe(Picture& p, int q)
    {
        for (int my = 0; my < p.height; my += 16)
            for (int mx = 0; mx < p.width; mx += 16)
                intramacroblock(p, mx, my, q);
        return out.finish();
    }
};

} // namespace madtest
