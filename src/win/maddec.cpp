// Movie frame decoder.  Every read of the coded data is bounded: past its
// end the bit window fills with zeros, which no code starts with, and a
// macroblock that used more bits than the frame holds counts as damaged.
// Coefficient arithmetic wraps like the 32-bit registers it was made for,
// so damaged levels give a wrong picture, never undefined behaviour.
#include "win/maddec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cmn/fixmath.h"

namespace {

// ISO/IEC 11172-2 table B.14, the form used after the first coefficient
// (run 0 level 1 is 11); the sign bit follows each code.
constexpr MADACCODE accodes[] = {
    {0x3, 2, 0, 1},      {0x3, 3, 1, 1},      {0x4, 4, 0, 2},      {0x5, 4, 2, 1},
    {0x5, 5, 0, 3},      {0x7, 5, 3, 1},      {0x6, 5, 4, 1},      {0x6, 6, 1, 2},
    {0x7, 6, 5, 1},      {0x5, 6, 6, 1},      {0x4, 6, 7, 1},      {0x6, 7, 0, 4},
    {0x4, 7, 2, 2},      {0x7, 7, 8, 1},      {0x5, 7, 9, 1},      {0x26, 8, 0, 5},
    {0x21, 8, 0, 6},     {0x25, 8, 1, 3},     {0x24, 8, 3, 2},     {0x27, 8, 10, 1},
    {0x23, 8, 11, 1},    {0x22, 8, 12, 1},    {0x20, 8, 13, 1},    {0x0A, 10, 0, 7},
    {0x0C, 10, 1, 4},    {0x0B, 10, 2, 3},    {0x0F, 10, 4, 2},    {0x09, 10, 5, 2},
    {0x0E, 10, 14, 1},   {0x0D, 10, 15, 1},   {0x08, 10, 16, 1},   {0x1D, 12, 0, 8},
    {0x18, 12, 0, 9},    {0x13, 12, 0, 10},   {0x10, 12, 0, 11},   {0x1B, 12, 1, 5},
    {0x14, 12, 2, 4},    {0x1C, 12, 3, 3},    {0x12, 12, 4, 3},    {0x1E, 12, 6, 2},
    {0x15, 12, 7, 2},    {0x11, 12, 8, 2},    {0x1F, 12, 17, 1},   {0x1A, 12, 18, 1},
    {0x19, 12, 19, 1},   {0x17, 12, 20, 1},   {0x16, 12, 21, 1},   {0x1A, 13, 0, 12},
    {0x19, 13, 0, 13},   {0x18, 13, 0, 14},   {0x17, 13, 0, 15},   {0x16, 13, 1, 6},
    {0x15, 13, 1, 7},    {0x14, 13, 2, 5},    {0x13, 13, 3, 4},    {0x12, 13, 5, 3},
    {0x11, 13, 9, 2},    {0x10, 13, 10, 2},   {0x1F, 13, 22, 1},   {0x1E, 13, 23, 1},
    {0x1D, 13, 24, 1},   {0x1C, 13, 25, 1},   {0x1B, 13, 26, 1},   {0x1F, 14, 0, 16},
    {0x1E, 14, 0, 17},   {0x1D, 14, 0, 18},   {0x1C, 14, 0, 19},   {0x1B, 14, 0, 20},
    {0x1A, 14, 0, 21},   {0x19, 14, 0, 22},   {0x18, 14, 0, 23},   {0x17, 14, 0, 24},
    {0x16, 14, 0, 25},   {0x15, 14, 0, 26},   {0x14, 14, 0, 27},   {0x13, 14, 0, 28},
    {0x12, 14, 0, 29},   {0x11, 14, 0, 30},   {0x10, 14, 0, 31},   {0x18, 15, 0, 32},
    {0x17, 15, 0, 33},   {0x16, 15, 0, 34},   {0x15, 15, 0, 35},   {0x14, 15, 0, 36},
    {0x13, 15, 0, 37},   {0x12, 15, 0, 38},   {0x11, 15, 0, 39},   {0x10, 15, 0, 40},
    {0x1F, 15, 1, 8},    {0x1E, 15, 1, 9},    {0x1D, 15, 1, 10},   {0x1C, 15, 1, 11},
    {0x1B, 15, 1, 12},   {0x1A, 15, 1, 13},   {0x19, 15, 1, 14},   {0x13, 16, 1, 15},
    {0x12, 16, 1, 16},   {0x11, 16, 1, 17},   {0x10, 16, 1, 18},   {0x14, 16, 6, 3},
    {0x1A, 16, 11, 2},   {0x19, 16, 12, 2},   {0x18, 16, 13, 2},   {0x17, 16, 14, 2},
    {0x16, 16, 15, 2},   {0x15, 16, 16, 2},   {0x1F, 16, 27, 1},   {0x1E, 16, 28, 1},
    {0x1D, 16, 29, 1},   {0x1C, 16, 30, 1},   {0x1B, 16, 31, 1},
};
constexpr int ACCOUNT = sizeof accodes / sizeof accodes[0];
static_assert(ACCOUNT == 111);

constexpr uint8_t zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Decoded code: kind 0 invalid, 1 coefficient, 2 end of block, 3 escape.
struct CodeEntry {
    // length leaves out the sign bit, which codedblock reads by itself; run and level carry a
    // meaning for kind 1 only.
    uint8_t kind, length, run, level;
};

// Codes whose first 8 bits are 4 or more are found by those 8 bits; the
// rest (all begin 000000) by the first 16 bits, which are then below 1024.
struct CodeTables {
    CodeEntry byte8[256];
    CodeEntry long16[1024];
    CodeTables()
    {
        // Zeroed entries have kind 0, so a prefix that no code claims reads as invalid.
        memset(this, 0, sizeof *this);
        // Fills every 16-bit value that starts with the code, so one look-up finds it whatever
        // bits follow. Code 0x5 of length 4 covers 0x5000 to 0x5FFF, that is byte8[0x50] to
        // byte8[0x5F]; code 0x0A of length 10 covers 640 to 703 in long16.
        auto put = [this](uint32_t code, int length, CodeEntry e) {
            uint32_t first = code << (16 - length), span = 1u << (16 - length);
            for (uint32_t v = first; v < first + span; ++v) {
                if (v >= 1024)
                    byte8[v >> 8] = e;
                else
                    long16[v] = e;
            }
        };
        for (const MADACCODE& c : accodes)
            put(c.code, c.length, {1, c.length, c.run, c.level});
        put(MADCODE_EOB, MADCODE_EOBLEN, {2, MADCODE_EOBLEN, 0, 0});
        put(MADCODE_ESCAPE, MADCODE_ESCAPELEN, {3, MADCODE_ESCAPELEN, 0, 0});
    }
    const CodeEntry& find(uint32_t top16) const { return top16 >= 1024 ? byte8[top16 >> 8] : long16[top16]; }
};

// Signed byte v -> clamp(v, -64, 63) + 64.
struct SampleTable {
    // Results stay in 0..127 with 64 as the zero point: 0xF0 is -16 and gives 48, 0x80 is -128 and
    // gives 0, 100 gives 127.
    uint8_t s[256];
    SampleTable()
    {
        for (int i = 0; i < 256; ++i)
            s[i] = (uint8_t)(std::clamp((int)(int8_t)i, -64, 63) + 64);
    }
};
const SampleTable sampletable;

// Bit window over 16-bit little-endian words, each read from its top bit.
struct BitReader {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t next = 0;      // byte offset of the next word
    uint32_t window = 0;    // unread bits at the top
    int count = 0;          // how many
    uint64_t used = 0;

    uint32_t word()
    {
        // The second byte of a word holds the earlier bits: bytes 0x34, 0x12 make 0x1234. Each
        // byte has its own bounds check, so an odd size still yields its last byte, with zeros for
        // the missing one.
        uint32_t lo = next < size ? data[next] : 0;
        uint32_t hi = next + 1 < size ? data[next + 1] : 0;
        next += 2;
        return lo | hi << 8;
    }
    void start(const uint8_t* d, uint32_t n)
    {
        data = d;
        // Null data counts as empty, so word() never reads through the pointer.
        size = d ? n : 0;
        next = 0;
        used = 0;
        window = word() << 16;
        window |= word();
        count = 32;
    }
    uint32_t peek(int n) const { return window >> (32 - n); }
    // count is 16 or more between calls, which peek(16) relies on. This holds for n up to 16:
    // count then drops to 0 at the lowest and one word restores it. Skipping 10 bits from 16
    // leaves 6, and the new word is shifted left by 10 to sit directly below them.
    void skip(int n)
    {
        window <<= n;
        count -= n;
        used += n;
        if (count < 16) {
            window |= word() << (16 - count);
            count += 16;
        }
    }
    uint32_t get(int n)
    {
        uint32_t v = peek(n);
        skip(n);
        return v;
    }
    // Compares bits consumed, not words fetched, because the window reads ahead. Ten bytes allow
    // 80 bits; using an 81st makes this true.
    bool overrun() const { return used > uint64_t(size) * 8; }
};

// The inverse DCT's prescale: 1 / (8 c(u) c(v)) in 16.16, c(0) = 1,
// c(k) = sqrt(2) cos(k pi / 16).
struct Prescale {
    int32_t s[64];
    Prescale()
    {
        auto c = [](int k) { return k ? std::sqrt(2.0) * std::cos(k * M_PI / 16) : 1.0; };
        // With these factors multiplied into the weights, idct1 needs only a few multiplications
        // of its own. Entry 0 is 65536 / 8 = 8192.
        for (int p = 0; p < 64; ++p)
            s[p] = (int32_t)std::lround(65536.0 / (8 * c(p >> 3) * c(p & 7)));
    }
};

// State of the one frame in progress: MAD_startframe sets it and each macroblock moves it on, so
// two frames cannot be decoded interleaved or on two threads at once. failed stays set until the
// next MAD_startframe.
struct Decoder {
    BitReader bits;
    int predicted = 0;
    int failed = 0;
    int32_t weights[64] = {};
};
Decoder dec;

const CodeTables& codetables()
{
    static const CodeTables tables;
    return tables;
}

// 32-bit register arithmetic.
inline int32_t add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
inline int32_t mul(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }
// Upper half of a * sqrt(1/2) in 0.32 fixed point.
inline int32_t hi(int32_t a) { return (int32_t)((int64_t(a) * 0x5A82799A) >> 32); }
// Nearest integer, ties to even, held inside 32 bits.
inline int32_t nearest(double f)
{
    // Converting a double outside the int32_t range is undefined, so oversized values from damaged
    // data are pinned to the limits first.
    if (!(f > -2147483648.0 && f < 2147483647.0))
        return f > 0 ? INT32_MAX : INT32_MIN;
    return (int32_t)std::nearbyint(f);
}

// One 8-point pass of the scaled (AAN) inverse DCT; the inputs must already carry the Prescale
// factors. The even inputs make f1, f2, g1 and g2, the odd ones make w, v, u and p, and o[k] and
// o[7 - k] are the sum and difference of one from each half.
void idct1(const int32_t x[8], int32_t o[8])
{
    const double k1 = 0.5411961f, k2 = 1.3065630f, k3 = 0.3826834f;
    int32_t a = sub(x[5], x[3]), b = sub(x[1], x[7]);
    int32_t s17 = add(x[1], x[7]), s35 = add(x[3], x[5]);
    // hi returns about 0.35355 of its argument, half of sqrt(1/2), so its result is doubled: 1000
    // gives 353, then 706.
    int32_t t7 = add(s17, s35), t11 = mul(2, hi(sub(s17, s35)));
    double z = (double(a) + double(b)) * k3;
    int32_t p = nearest(double(a) * k1 + z), q = nearest(double(b) * k2 - z);
    int32_t u = add(p, t11), v = add(t11, q), w = add(q, t7);
    int32_t e = mul(2, hi(sub(x[2], x[6])));
    int32_t ee = add(add(x[2], x[6]), e);
    int32_t d04 = sub(x[0], x[4]), s04 = add(x[0], x[4]);
    int32_t f1 = add(d04, e), f2 = sub(d04, e), g1 = add(s04, ee), g2 = sub(s04, ee);
    o[0] = add(g1, w);
    o[1] = add(f1, v);
    o[2] = add(f2, u);
    o[3] = add(g2, p);
    o[4] = sub(g2, p);
    o[5] = sub(f2, u);
    o[6] = sub(f1, v);
    o[7] = sub(g1, w);
}

// Signed value in -16..16, used for vectors and brightness. A 0 bit alone is zero; 10 and four
// bits give 1..16, 11 and four bits give -16..-1. So 10 0011 is 4 and 11 0011 is -13.
int32_t deltacode(BitReader& b)
{
    if (!b.get(1))
        return 0;
    if (!b.get(1))
        return (int32_t)b.get(4) + 1;
    return (int32_t)b.get(4) - 16;
}

// The coefficients of one coded block into 8 x 8 samples (row after row);
// false on a bad code or a run past the last position.
bool codedblock(uint8_t out[64])
{
    BitReader& b = dec.bits;
    const CodeTables& t = codetables();
    int32_t coef[64] = {};
    int32_t dc = (int8_t)b.get(8);
    bool any = false;
    // pos is the scan position of the next coefficient; the run of zeros is added before storing.
    // A first code with run 2 lands on position 3 and the next starts from 4. A block filled up to
    // position 63 still needs its end-of-block code.
    for (int pos = 1;; ++pos) {
        const CodeEntry& e = t.find(b.peek(16));
        int32_t run, level;
        if (e.kind == 0)
            return false;
        b.skip(e.length);
        if (e.kind == 2)
            break;
        if (e.kind == 3) {
            // An escape holds a signed 10-bit level and then a 6-bit run. The xor and subtraction
            // extend the sign: 0x3FF becomes -1, 0x200 becomes -512.
            level = (int32_t)(b.get(10) ^ 0x200) - 0x200;
            run = (int32_t)b.get(6);
        } else {
            run = e.run;
            level = b.get(1) ? -e.level : e.level;
        }
        pos += run;
        if (pos > 63)
            return false;
        int at = MAD_scanorder[pos];
        coef[at] = mul(level, dec.weights[at]);
        any = true;
    }
    // With the first coefficient alone the transform yields that same value everywhere, so one
    // sample fills the block and the result matches the full path.
    if (!any) {
        memset(out, MAD_sample(mul(dc, dec.weights[0])), 64);
        return true;
    }
    coef[0] = mul(dc, dec.weights[0]);
    int32_t values[64];
    MAD_idct(coef, values);
    for (int i = 0; i < 64; ++i)
        out[i] = MAD_sample(values[i]);
    return true;
}

uint8_t byteof(uint32_t pair, int at) { return (uint8_t)(pair >> (8 * at)); }
// Takes the 64 offset off, adds delta and clamps again through the table. For 7-bit samples the
// sum stays within a signed byte: 120 moved by 16 gives 72, clamped to 63, stored as 127.
uint8_t shifted(uint8_t sample, int32_t delta) { return sampletable.s[(uint32_t)(sample + delta - 64) & 0xFF]; }

// A macroblock is assembled here and packed only when all six blocks are good, so a failure
// halfway leaves no partial picture in the destination.
struct Work {
    uint8_t luma[16][16];
    uint8_t cb[8][8], cr[8][8];
};

// Block b copied from the reference at (sx, sy) (luminance pixels; the
// chrominance pairs start at pair px), brightness moved by delta.
void predictedblock(Work& wk, int b, const uint32_t* ref, int32_t pairsperrow, int32_t sx, int32_t sy, int32_t px,
                    int32_t delta)
{
    if (b < 4) {
        int bx = (b & 1) * 8, by = (b >> 1) * 8;
        for (int r = 0; r < 8; ++r) {
            const uint32_t* row = ref + (int64_t)(sy + by + r) * pairsperrow;
            for (int c = 0; c < 8; ++c) {
                // sx may be odd, so the column picks both the pair and which of its two luminance
                // samples to read.
                int32_t x = sx + bx + c;
                uint8_t y = byteof(row[x >> 1], (x & 1) ? MADPAIR_YRIGHT : MADPAIR_YLEFT);
                wk.luma[by + r][bx + c] = shifted(y, delta);
            }
        }
        return;
    }
    uint8_t(*dst)[8] = b == 4 ? wk.cb : wk.cr;
    int at = b == 4 ? MADPAIR_CB : MADPAIR_CR;
    for (int r = 0; r < 8; ++r) {
        // Chrominance is taken from every second row, since pack writes each chrominance row to
        // two picture rows.
        const uint32_t* row = ref + (int64_t)(sy + 2 * r) * pairsperrow + px;
        for (int k = 0; k < 8; ++k)
            dst[r][k] = shifted(byteof(row[k], at), delta);
    }
}

bool decodeinto(Work& wk, const uint32_t* ref, int32_t width, int32_t height, int32_t x, int32_t y)
{
    BitReader& b = dec.bits;
    // Bit k set means block k is copied from the reference: 0..3 luminance, 4 Cb, 5 Cr. Prefix 1
    // predicts all six, 01 is followed by a 6-bit mask, 00 predicts none.
    int predmask = 0;
    int32_t dx = 0, dy = 0;
    if (dec.predicted) {
        if (b.get(1))
            predmask = 0x3F;
        else if (b.get(1))
            predmask = (int)b.get(6);
        else
            predmask = -1;   // intra: no vector
        // A mask read as 0 is still followed by a vector, while the intra form has none; -1 keeps
        // the two apart so the reader stays in step.
        if (predmask >= 0) {
            dx = deltacode(b);
            dy = deltacode(b);
        } else {
            predmask = 0;
        }
    }
    // Only predicted blocks need a reference; an intra macroblock decodes without one.
    if (predmask && !ref)
        return false;
    // A vector pointing out of the frame copies from its nearest edge.
    dx = std::clamp(dx, -x, width - 16 - x);
    dy = std::clamp(dy, -y, height - 16 - y);
    // The shift rounds down, so dx = -3 moves chrominance by -2 pairs and dx = 3 by 1. As x is
    // even, the clamp on dx also keeps the eight pairs from px inside the row.
    int32_t sx = x + dx, sy = y + dy, px = x / 2 + (dx >> 1);
    for (int blk = 0; blk < 6; ++blk) {
        if (predmask >> blk & 1) {
            predictedblock(wk, blk, ref, width / 2, sx, sy, px, deltacode(b));
        } else {
            uint8_t s[64];
            if (!codedblock(s))
                return false;
            for (int r = 0; r < 8; ++r) {
                if (blk < 4)
                    memcpy(&wk.luma[(blk >> 1) * 8 + r][(blk & 1) * 8], s + 8 * r, 8);
                else
                    memcpy(blk == 4 ? wk.cb[r] : wk.cr[r], s + 8 * r, 8);
            }
        }
        // Needed because the zeros past the end read as a valid delta of 0, so predicted blocks
        // would otherwise go on succeeding.
        if (b.overrun())
            return false;
    }
    return true;
}

// The byte places must agree with the MADPAIR_ positions that predictedblock reads, as a packed
// frame can serve as the next reference.
void pack(const Work& wk, uint32_t* dst, int32_t pairsperrow)
{
    for (int r = 0; r < 16; ++r)
        for (int k = 0; k < 8; ++k)
            dst[(int64_t)r * pairsperrow + k] = (uint32_t)wk.cr[r / 2][k] | (uint32_t)wk.cb[r / 2][k] << 8 |
                                                (uint32_t)wk.luma[r][2 * k + 1] << 16 |
                                                (uint32_t)wk.luma[r][2 * k] << 24;
}

} // namespace

// Scan position to storage place, transposed: horizontal frequency times 8 plus vertical. Position
// 1 (row 0, column 1) maps to 8 and position 2 to 1. MAD_idct and the weights use the same places.
const uint8_t MAD_scanorder[64] = {
#define T(n) (uint8_t)((zigzag[n] & 7) * 8 + (zigzag[n] >> 3))
    T(0),  T(1),  T(2),  T(3),  T(4),  T(5),  T(6),  T(7),  T(8),  T(9),  T(10), T(11), T(12),
    T(13), T(14), T(15), T(16), T(17), T(18), T(19), T(20), T(21), T(22), T(23), T(24), T(25),
    T(26), T(27), T(28), T(29), T(30), T(31), T(32), T(33), T(34), T(35), T(36), T(37), T(38),
    T(39), T(40), T(41), T(42), T(43), T(44), T(45), T(46), T(47), T(48), T(49), T(50), T(51),
    T(52), T(53), T(54), T(55), T(56), T(57), T(58), T(59), T(60), T(61), T(62), T(63),
#undef T
};

const uint8_t MAD_intramatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};

const MADACCODE* MAD_accodes(int* count)
{
    if (count)
        *count = ACCOUNT;
    return accodes;
}

// The live table, not a copy; the next MAD_startframe rewrites it.
const int32_t* MAD_weights() { return dec.weights; }

// Takes the integer part of a 16.16 value modulo 256, then clamps. -16.0 gives 48; an integer part
// of 200 reads as -56 and gives 8.
uint8_t MAD_sample(int32_t value) { return sampletable.s[(uint32_t)value >> 16 & 0xFF]; }

void MAD_idct(const int32_t coef[64], int32_t out[64])
{
    // Columns by horizontal frequency, then the rows of the result.
    int32_t mid[64];
    for (int u = 0; u < 8; ++u) {
        const int32_t* x = coef + 8 * u;
        int32_t o[8];
        // Only a shortcut: idct1 would also return x[0] in all eight places.
        if (!(x[1] | x[2] | x[3] | x[4] | x[5] | x[6] | x[7])) {
            for (int& v : o)
                v = x[0];
        } else {
            idct1(x, o);
        }
        for (int r = 0; r < 8; ++r)
            mid[8 * r + u] = o[r];
    }
    for (int r = 0; r < 8; ++r)
        idct1(mid + 8 * r, out + 8 * r);
}

// Must come before the frame's first MAD_decodemacroblock. The data is not copied, so the buffer
// has to stay valid until the last one.
void MAD_startframe(const uint8_t* data, uint32_t size, int predicted, int qscale)
{
    codetables();
    dec.bits.start(data, size);
    dec.predicted = predicted != 0;
    dec.failed = 0;
    static const Prescale prescale;
    for (int p = 0; p < 64; ++p) {
        // The first coefficient ignores qscale. For the others the largest product, 83 * 255 *
        // 4096 = 86691840, still fits 32 bits.
        int32_t base = p ? MAD_intramatrix[p] * (qscale & 0xFF) * 4096 : 8 * 32768;
        dec.weights[p] = fixmul(base, prescale.s[p]);
    }
}

// Reads on from where the previous call stopped, so calls must follow the coded order, rows from
// the top and left to right. 0 means either refused arguments, with nothing read or written, or a
// damaged macroblock, whose place is still filled.
int MAD_decodemacroblock(const uint32_t* reference, uint32_t* destination, int32_t width, int32_t height,
                         int32_t x, int32_t y)
{
    if (!destination || width < 16 || height < 16 || width % 16 || height % 16 || x % 16 || y % 16 || x < 0 ||
        y < 0 || x > width - 16 || y > height - 16)
        return 0;
    int32_t pairsperrow = width / 2;
    uint32_t* dst = destination + (int64_t)y * pairsperrow + x / 2;
    Work wk;
    if (!dec.failed && decodeinto(wk, reference, width, height, x, y)) {
        pack(wk, dst, pairsperrow);
        return 1;
    }
    // After a bad code the start of the next macroblock is unknown, so the rest of the frame takes
    // this path too.
    dec.failed = 1;
    // Fallback picture: the same place in the reference, or without one mid-grey, every sample at
    // its zero point 64.
    for (int r = 0; r < 16; ++r) {
        uint32_t* row = dst + (int64_t)r * pairsperrow;
        if (reference)
            memcpy(row, reference + (row - destination), 8 * sizeof(uint32_t));
        else
            std::fill(row, row + 8, 0x40404040u);
    }
    return 0;
}

int MAD_framefits(int32_t width, int32_t height, uint32_t bufferbytes)
{
    // A pair of pixels takes 4 bytes, so 320 x 240 needs 153600. The 64-bit product keeps large
    // sizes from overflowing.
    return width >= 16 && height >= 16 && width % 16 == 0 && height % 16 == 0 &&
           int64_t(width) * height * 2 <= int64_t(bufferbytes);
}

int MAD_decodeframe(const uint8_t* data, uint32_t size, int predicted, int qscale, const uint32_t* reference,
                    uint32_t* destination, int32_t width, int32_t height, uint32_t bufferbytes)
{
    if (!destination || !MAD_framefits(width, height, bufferbytes))
        return -1;
    MAD_startframe(data, size, predicted, qscale);
    // The loop runs on after a failure so that every macroblock gets written; one failure is
    // enough to make the result 0.
    int whole = 1;
    for (int32_t y = 0; y < height; y += 16)
        for (int32_t x = 0; x < width; x += 16)
            whole &= MAD_decodemacroblock(reference, destination, width, height, x, y);
    return whole;
}
