// The movie encoder.
#include "madenc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace madenc {

namespace {

// A predicted block is used while its mean error stays within this many
// 7-bit levels; a coded block is closer.
constexpr double PREDICT_ERROR = 1.25;

// Appends the low 16 bits of v, low byte first. Higher bits are dropped without notice, so callers
// must pass values that fit.
void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}

// Low half first, which together with put16 gives a little-endian 32-bit value: 0x01020304 becomes
// 04 03 02 01.
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

int clamp7(int v)
{
    return std::clamp(v, 0, 127);
}

// The reference's luma at pixel (x, row) and chroma of the pair at
// (pair, row): what the decoder copies for a predicted block.
struct Reference {
    // Held by reference, so the frame must outlive this object and keep its size; chroma is read
    // from it on demand.
    const std::vector<uint32_t>& f;
    int width;
    std::vector<uint8_t> y;   // the luma plane, taken out once
    Reference(const std::vector<uint32_t>& frame, int w) : f(frame), width(w), y(frame.size() * 2)
    {
        for (size_t i = 0; i < frame.size(); ++i) {
            // A pair word holds the left pixel's luma in its top byte and the right pixel's in the
            // next, so word i fills luma samples 2i and 2i + 1.
            y[2 * i] = (uint8_t)(frame[i] >> 24);
            y[2 * i + 1] = (uint8_t)(frame[i] >> 16);
        }
    }
    int luma(int x, int row) const { return y[(size_t)row * width + x]; }
    int cb(int pair, int row) const { return (int)(f[row * (width / 2) + pair] >> 8 & 0x7F); }
    int cr(int pair, int row) const { return (int)(f[row * (width / 2) + pair] & 0x7F); }
};

// Block b's samples of the picture at macroblock (mx, my), row after row.
void pictureblock(const Picture& p, int mx, int my, int b, uint8_t s[64])
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // Blocks 0 to 3 are the luma quadrants: bit 0 of b picks the right half, bit 1 the
            // lower half. Block 4 is Cb and 5 is Cr, at half the position because those planes are
            // half as wide and high.
            if (b < 4)
                s[8 * r + c] = p.y[(my + (b >> 1) * 8 + r) * p.width + mx + (b & 1) * 8 + c];
            else
                s[8 * r + c] = (b == 4 ? p.cb : p.cr)[(my / 2 + r) * (p.width / 2) + mx / 2 + c];
        }
}

// The decoder's copy of block b with vector (dx, dy), before the delta.
void referenceblock(const Reference& ref, int mx, int my, int dx, int dy, int b, int s[64])
{
    // The shift rounds an odd negative vector down, so dx = -3 moves the chroma by -2 pairs. With
    // a vector that passes vectorfits the eight pairs still end inside the row.
    const int sx = mx + dx, sy = my + dy, px = mx / 2 + (dx >> 1);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // The pair frame carries chroma on every row, while a chroma block covers 16 rows with
            // 8 samples, hence the step of two rows per sample.
            if (b < 4)
                s[8 * r + c] = ref.luma(sx + (b & 1) * 8 + c, sy + (b >> 1) * 8 + r);
            else
                s[8 * r + c] = b == 4 ? ref.cb(px + c, sy + 2 * r) : ref.cr(px + c, sy + 2 * r);
        }
}

// Sum of absolute luma differences over the 16 x 16 macroblock. It gives up after a row once the
// sum reaches best, so a result of best or more means only "not better" and is not the full error.
int lumasad(const Picture& p, const Reference& ref, int mx, int my, int dx, int dy, int best)
{
    int sad = 0;
    for (int r = 0; r < 16 && sad < best; ++r) {
        const uint8_t* a = &p.y[(size_t)(my + r) * p.width + mx];
        // Raw pointers without a bounds check: the displaced block must lie inside the frame,
        // which vectorfits establishes before a nonzero vector gets here.
        const uint8_t* b = &ref.y[(size_t)(my + dy + r) * p.width + mx + dx];
        for (int c = 0; c < 16; ++c)
            sad += std::abs(a[c] - b[c]);
    }
    return sad;
}

// The best delta of a predicted block and its mean error.
double blockerror(const uint8_t want[64], const int got[64], int* delta)
{
    int sum = 0;
    for (int i = 0; i < 64; ++i)
        sum += want[i] - got[i];
    // The mean difference is the shift that centres the block on the wanted one, limited to what
    // delta() can code. With want all 70 and got all 64, d is 6 and the error 0; with got all 40
    // the wanted 30 is cut to 16 and the error is 14, far over PREDICT_ERROR.
    const int d = std::clamp((int)std::lround(sum / 64.0), -16, 16);
    int err = 0;
    for (int i = 0; i < 64; ++i)
        err += std::abs(want[i] - clamp7(got[i] + d));
    *delta = d;
    // Measured after the shift and the clip to 0..127, so samples that saturate count with the
    // error they really end up with.
    return err / 64.0;
}

// Both limits matter: components beyond 16 have no code in delta(), and a block reaching outside
// the frame would read past the luma plane.
bool vectorfits(int mx, int my, int dx, int dy, int width, int height)
{
    return dx >= -16 && dx <= 16 && dy >= -16 && dy <= 16 && mx + dx >= 0 && my + dy >= 0 &&
           mx + dx + 16 <= width && my + dy + 16 <= height;
}

// A small search for the vector with the least luma error: the zero
// vector and the last macroblock's, then steps of 8, 4, 2 and 1 around
// the best so far.
std::pair<int, int> searchvector(const Picture& p, const Reference& ref, int mx, int my, std::pair<int, int> hint)
{
    // The zero vector is measured first and later ones must be strictly better, so a tie keeps it.
    // It is also the cheapest to send, one bit per component against six.
    std::pair<int, int> best{0, 0};
    int bestsad = lumasad(p, ref, mx, my, 0, 0, INT32_MAX);
    auto tryvector = [&](int dx, int dy) {
        if (!vectorfits(mx, my, dx, dy, p.width, p.height))
            return;
        int sad = lumasad(p, ref, mx, my, dx, dy, bestsad);
        if (sad < bestsad) {
            bestsad = sad;
            best = {dx, dy};
        }
    };
    // Neighbouring macroblocks often move together, so the last vector is a good start. It may not
    // fit at this position, in which case tryvector ignores it.
    tryvector(hint.first, hint.second);
    for (int step = 8; step >= 1 && bestsad > 0; step /= 2) {
        // A copy, because tryvector may change best while the eight neighbours are still being
        // visited; all of them must surround the same point. Starting from zero, the steps reach
        // at most 8 + 4 + 2 + 1 = 15 in each direction.
        const auto centre = best;
        for (int sy = -1; sy <= 1; ++sy)
            for (int sx = -1; sx <= 1; ++sx)
                if (sx || sy)
                    tryvector(centre.first + sx * step, centre.second + sy * step);
    }
    return best;
}

} // namespace

// Takes the low length bits of value, highest first, and ignores the bits above them, which lets
// callers pass masked negative numbers.
void BitWriter::put(uint32_t value, int length)
{
    for (int i = length - 1; i >= 0; --i) {
        acc = acc << 1 | (value >> i & 1);
        // A full word goes out low byte first although it was filled from its top bit. The single
        // bit 1 followed by padding makes the word 0x8000, stored as 00 80.
        if (++count == 16) {
            bytes.push_back((uint8_t)acc);
            bytes.push_back((uint8_t)(acc >> 8));
            acc = count = 0;
        }
    }
}

// Fills the last word with zero bits, since a partly filled accumulator would otherwise never
// reach bytes. On a word boundary nothing is added. Call it once, after the last put.
std::vector<uint8_t> BitWriter::finish()
{
    if (count)
        put(0, 16 - count);
    return bytes;
}

// Two pixels share one word; the even one sits in the top byte, the odd one in the byte below.
int frameY(const std::vector<uint32_t>& f, int width, int x, int row)
{
    uint32_t p = f[row * (width / 2) + x / 2];
    return (x & 1) ? (p >> 16 & 0xFF) : (p >> 24);
}

// Both pixels of a pair give the same value, as x / 2 selects the word.
int frameCb(const std::vector<uint32_t>& f, int width, int x, int row)
{
    return f[row * (width / 2) + x / 2] >> 8 & 0xFF;
}

int frameCr(const std::vector<uint32_t>& f, int width, int x, int row)
{
    return f[row * (width / 2) + x / 2] & 0xFF;
}

// Packs Cr, Cb, the odd luma and the even luma from the low byte up. Rows r and r + 1 of an even r
// read the same chroma row through r / 2. Width and height must be even.
std::vector<uint32_t> topairs(const Picture& p)
{
    std::vector<uint32_t> f(p.width * p.height / 2);
    const int half = p.width / 2;
    for (int r = 0; r < p.height; ++r)
        for (int k = 0; k < half; ++k)
            f[r * half + k] = (uint32_t)p.cr[(r / 2) * half + k] | (uint32_t)p.cb[(r / 2) * half + k] << 8 |
                              (uint32_t)p.y[r * p.width + 2 * k + 1] << 16 | (uint32_t)p.y[r * p.width + 2 * k] << 24;
    return f;
}

// Luma is converted per pixel, chroma is kept at full precision until the four pixels are
// averaged, so rounding happens once. Four pure red pixels (0xFF0000) give Y 38, Cb 42 and Cr 127.
Picture fromrgb(const std::vector<uint32_t>& rgb, int width, int height)
{
    Picture p(width, height);
    std::vector<double> cb(width * height), cr(width * height);
    // The planes hold (value - 1) / 2 rounded: never negative, so a cut.
    for (int i = 0; i < width * height; ++i) {
        const double r = rgb[i] >> 16 & 0xFF, g = rgb[i] >> 8 & 0xFF, b = rgb[i] & 0xFF;
        const double yy = 0.299 * r + 0.587 * g + 0.114 * b;
        p.y[i] = (uint8_t)clamp7((int)(yy / 2));   // round((yy - 1) / 2)
        cb[i] = 128 + (b - yy) * (1 / 1.772);
        cr[i] = 128 + (r - yy) * (1 / 1.402);
    }
    for (int row = 0; row < height / 2; ++row)
        for (int x = 0; x < width / 2; ++x) {
            double sb = 0, sr = 0;
            for (int k = 0; k < 4; ++k) {
                // k walks the 2 x 2 square: k / 2 is the row in it, k % 2 the column.
                const int at = (2 * row + k / 2) * width + 2 * x + k % 2;
                sb += cb[at];
                sr += cr[at];
            }
            // One division by 8 does both the average of four and the halving to 7 bits.
            p.Cb(x, row) = (uint8_t)clamp7((int)(sb / 8));
            p.Cr(x, row) = (uint8_t)clamp7((int)(sr / 8));
        }
    return p;
}

uint32_t torgb(int y, int cb, int cr)
{
    // The half step undoes the cut in fromrgb by taking the middle of each quantised chroma level.
    const double fb = (cb - 64) + 0.5, fr = (cr - 64) + 0.5;
    // The offsets cancel in the doubling below: with neutral chroma (64, 64) each channel comes to
    // 2y + 1, so y = 0 gives 1 and y = 127 gives 255. The casts cut toward zero term by term, so
    // merging the terms would change results.
    const int ri = y + 89 + (int)(1.402 * fr);
    const int gi = y + 67 + (int)(-0.3441 * fb) + (int)(-0.7141 * fr);
    const int bi = y + 113 + (int)(1.772 * fb);
    const int r = std::clamp(2 * ri - 177, 0, 255), g = std::clamp(2 * gi - 133, 0, 255),
              b = std::clamp(2 * bi - 225, 0, 255);
    return (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

// Zero is the single bit 0. Otherwise come a 1, a sign bit and four bits: 1 to 16 are stored less
// one, -16 to -1 plus 16. So 5 is 100100 and -1 is 111111. Values outside -16..16 would spill into
// the prefix bits. Vectors and brightness shifts share this code.
void Encoder::delta(int d)
{
    if (d == 0)
        out.put(0, 1);
    else if (d > 0)
        out.put(0x20 | (d - 1), 6);
    else
        out.put(0x30 | (d + 16), 6);
}

// The three macroblock headers form a prefix code: 1 here, 01 with six flags in somepredicted, 00
// in intraheader.
void Encoder::allpredicted(int dx, int dy)
{
    out.put(1, 1);
    delta(dx);
    delta(dy);
}

// The bits 01 and then the flags from block 5 down to block 0. With only block 0 predicted the
// byte is 01000001.
void Encoder::somepredicted(int flags, int dx, int dy)
{
    out.put(0x40 | (flags & 0x3F), 8);
    delta(dx);
    delta(dy);
}

// Level goes as 10-bit two's complement, so it must be within -512..511, and run must be below 64.
// The level comes before the run.
void Encoder::escape(int run, int level)
{
    out.put(MADCODE_ESCAPE, MADCODE_ESCAPELEN);
    out.put((uint32_t)level & 0x3FF, 10);
    out.put((uint32_t)run, 6);
}

// The table lists magnitudes, so the sign follows as its own bit, 1 for negative. Pairs the table
// lacks take the longer escape form.
void Encoder::code(int run, int level)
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

// The DC level is an 8-bit two's complement value without a run. The end code closes the block
// whatever the number of codes, even for a flat block with none.
void Encoder::block(int dc, const std::vector<std::pair<int, int>>& codes)
{
    out.put((uint32_t)dc & 0xFF, 8);
    for (auto [run, level] : codes)
        code(run, level);
    out.put(MADCODE_EOB, MADCODE_EOBLEN);
}

void Encoder::intrablock(const uint8_t s[64], int q)
{
    // The decoder keeps the integer part: code the samples half a step up.
    static double cosines[8][8];
    static bool made = false;
    if (!made) {
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x)
                cosines[u][x] = std::cos((2 * x + 1) * u * M_PI / 16);
        made = true;
    }
    double c[8];
    for (int k = 0; k < 8; ++k)
        c[k] = k ? 1.0 : std::sqrt(0.5);
    // Separable: along each row first, then down the columns.
    double rows[8][8];
    for (int yy = 0; yy < 8; ++yy)
        for (int u = 0; u < 8; ++u) {
            double t = 0;
            // Centres the 7-bit range: 0..127 becomes -63.5..63.5.
            for (int xx = 0; xx < 8; ++xx)
                t += (s[8 * yy + xx] - 64 + 0.5) * cosines[u][xx];
            rows[yy][u] = t;
        }
    int levels[64];
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v) {
            double f = 0;
            for (int yy = 0; yy < 8; ++yy)
                f += rows[yy][u] * cosines[v][yy];
            // The usual 8 x 8 DCT scaling, with the factor sqrt(0.5) for each zero frequency.
            f *= c[u] * c[v] / 4;
            // The horizontal frequency u is the high part of the index, so levels are stored
            // column by column; the matrix and the scan order are looked up with this same index.
            int p = 8 * u + v;
            // The DC step ignores q. A flat block of 64s has f = 4 and level 1; a flat block of
            // 127s gives 127, so the range just fits a byte. The other levels are divided by
            // matrix entry times q, so q must not be 0, and are clamped to the escape code's 10
            // bits.
            levels[p] = p ? std::clamp((int)std::lround(f * 16 / (MAD_intramatrix[p] * q)), -512, 511)
                          : std::clamp((int)std::lround(f / 4), -128, 127);
        }
    std::vector<std::pair<int, int>> codes;
    int run = 0;
    // Starts at 1 because DC is sent apart. Zeros are counted into the run of the next nonzero
    // level; zeros after the last one are dropped, as the end code implies them. The longest run
    // is 62, which fits the escape's six bits.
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

void Encoder::intramacroblock(const Picture& p, int mx, int my, int q)
{
    uint8_t s[64];
    for (int b = 0; b < 6; ++b) {
        pictureblock(p, mx, my, b, s);
        intrablock(s, q);
    }
}

// Macroblocks go left to right, top to bottom, without headers, since all are coded. Width and
// height must be multiples of 16. The bits are appended to out, so use a fresh Encoder for each
// frame.
std::vector<uint8_t> Encoder::keyframe(const Picture& p, int q)
{
    for (int my = 0; my < p.height; my += 16)
        for (int mx = 0; mx < p.width; mx += 16)
            intramacroblock(p, mx, my, q);
    return out.finish();
}

std::vector<uint8_t> predictedframe(const Picture& p, const std::vector<uint32_t>& reference, int q,
                                    FrameStats* stats)
{
    Encoder e;
    FrameStats st;
    const Reference ref(reference, p.width);
    std::pair<int, int> hint{0, 0};
    for (int my = 0; my < p.height; my += 16)
        for (int mx = 0; mx < p.width; mx += 16) {
            const auto [dx, dy] = searchvector(p, ref, mx, my, hint);
            // Kept even if the macroblock ends up fully coded, and carried over from the end of
            // one row to the start of the next.
            hint = {dx, dy};
            int deltas[6], flags = 0;
            uint8_t want[6][64];
            // All six blocks are judged before anything is written, because the header with the
            // flags precedes the block data.
            for (int b = 0; b < 6; ++b) {
                int got[64];
                pictureblock(p, mx, my, b, want[b]);
                referenceblock(ref, mx, my, dx, dy, b, got);
                if (blockerror(want[b], got, &deltas[b]) <= PREDICT_ERROR)
                    flags |= 1 << b;
            }
            if (flags == 0x3F)
                e.allpredicted(dx, dy);
            else if (flags)
                e.somepredicted(flags, dx, dy);
            else
                e.intraheader();
            if (!flags)
                st.intramacroblocks++;
            // Block data follows in block order, a brightness shift or a coded block according to
            // the flag just sent; header and loop must agree or the stream loses its place.
            for (int b = 0; b < 6; ++b) {
                if (flags >> b & 1) {
                    e.delta(deltas[b]);
                    st.predictedblocks++;
                } else {
                    e.intrablock(want[b], q);
                    st.codedblocks++;
                }
            }
        }
    if (stats)
        *stats = st;
    return e.out.finish();
}

// The size field counts the 8 header bytes and the padding: a 5-byte body is padded to 8 and gives
// size 16. Exactly four characters of id are stored, without a terminator.
void MovieWriter::chunk(const char id[4], const std::vector<uint8_t>& body)
{
    // Bodies padded to whole words, so every chunk starts aligned.
    const size_t padded = (body.size() + 3) & ~size_t(3);
    bytes.insert(bytes.end(), id, id + 4);
    put32(bytes, (uint32_t)(8 + padded));
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.resize(bytes.size() + (padded - body.size()), 0);
}

void MovieWriter::video(FrameKind kind, uint32_t duration, int width, int height, int q,
                        const std::vector<uint8_t>& coded)
{
    // Indexed by FrameKind, so the order must follow that enum.
    static const char* const IDS[] = {"MADk", "MADm", "MADe"};
    std::vector<uint8_t> b;
    // These fields take 16 bytes, which with the id and size from chunk make the 24-byte header. q
    // is stored in one byte.
    put32(b, 0);
    put32(b, duration);
    put16(b, (uint32_t)width);
    put16(b, (uint32_t)height);
    b.push_back(0);
    b.push_back((uint8_t)q);
    put16(b, 0);
    b.insert(b.end(), coded.begin(), coded.end());
    chunk(IDS[kind], b);
}

void MovieWriter::soundheader(int channels, int rate, uint32_t frames)
{
    // A patch header ("PT", platform 0, flags 0) and its tag list: tag,
    // length, big-endian value.
    std::vector<uint8_t> b = {'P', 'T', 0, 0};
    // Values here are big-endian, unlike the chunk fields. Rate 22050 (0x5622) becomes 84 02 56
    // 22, and two bytes limit the rate to 65535.
    auto tag = [&](int t, uint32_t v, int len) {
        b.push_back((uint8_t)t);
        b.push_back((uint8_t)len);
        for (int i = len - 1; i >= 0; --i)
            b.push_back((uint8_t)(v >> (8 * i)));
    };
    tag(0x80, 0, 1);          // platform version 0: interleaved data
    tag(0x81, 16, 1);         // bits
    tag(0x82, (uint32_t)channels, 1);
    tag(0x83, 0, 1);          // no compression
    tag(0x84, (uint32_t)rate, 2);
    tag(0x85, frames, 4);
    // Ends the tag list.
    b.push_back(0xFF);
    chunk("SCHl", b);
}

// The frame count comes first, then frames x channels samples, which the caller must provide.
void MovieWriter::sounddata(const int16_t* samples, uint32_t frames, int channels)
{
    std::vector<uint8_t> b;
    put32(b, frames);
    for (uint32_t i = 0; i < frames * (uint32_t)channels; ++i)
        put16(b, (uint16_t)samples[i]);
    chunk("SCDl", b);
}

void MovieWriter::soundend()
{
    chunk("SCEl", {});
}

// With keyevery 25, frame 0 is key, 1 predicted, 2 disposable and so on to 24, disposable; 25 is
// key again. keyevery must not be 0.
FrameKind framekind(const MovieLayout& layout, int n)
{
    const int at = n % layout.keyevery;
    if (at == 0)
        return FRAME_KEY;
    return (at & 1) ? FRAME_PREDICTED : FRAME_DISPOSABLE;
}

std::vector<uint8_t> encodemovie(const MovieLayout& layout, const PictureSource& source,
                                 std::vector<std::vector<uint32_t>>* decoded)
{
    MovieWriter w;
    const int channels = layout.channels;
    // Counted in frames, one sample per channel; an incomplete last frame is left out.
    const uint32_t soundframes = layout.sound.empty() ? 0 : (uint32_t)(layout.sound.size() / channels);
    // Must come to at least 1, or soundupto would make no progress. The defaults give 22050 x 200
    // / 1000 = 4410 frames.
    const uint32_t packet = (uint32_t)((int64_t)layout.rate * layout.packetms / 1000);
    uint32_t sent = 0;
    if (soundframes)
        w.soundheader(channels, layout.rate, soundframes);
    // Sound up to the given movie time, in whole packets.
    auto soundupto = [&](int64_t ms) {
        // With the defaults, frame 0 asks for 240 ms, 5292 frames, and two packets (8820) go out.
        // That covers frames 1 to 4, and frame 5, at 440 ms, brings the third.
        const int64_t want = std::min<int64_t>(soundframes, ms * layout.rate / 1000);
        while (soundframes && (int64_t)sent < want) {
            const uint32_t n = std::min(packet, soundframes - sent);
            w.sounddata(layout.sound.data() + (size_t)sent * channels, n, channels);
            sent += n;
        }
    };
    // Size of one decoded frame: two pixels per 4-byte word.
    const uint32_t bytes = (uint32_t)(layout.width * layout.height * 2);
    std::vector<uint32_t> reference, frame(layout.width * layout.height / 2);
    Picture pic(layout.width, layout.height);
    for (int n = 0; n < layout.frames; ++n) {
        soundupto((int64_t)(n + 1) * layout.framems + layout.leadms);
        // pic is reused, so a source that leaves samples unset keeps those of the frame before.
        source(n, pic);
        const FrameKind kind = reference.empty() ? FRAME_KEY : framekind(layout, n);
        std::vector<uint8_t> coded =
            kind == FRAME_KEY ? Encoder().keyframe(pic, layout.q) : predictedframe(pic, reference, layout.q);
        w.video(kind, layout.framems << 16, layout.width, layout.height, layout.q, coded);
        // What the player will see, the reference of the next frames.
        MAD_decodeframe(coded.data(), (uint32_t)coded.size(), kind != FRAME_KEY, layout.q,
                        reference.empty() ? nullptr : reference.data(), frame.data(), layout.width, layout.height,
                        bytes);
        if (decoded)
            decoded->push_back(frame);
        // A disposable frame never becomes a reference, so a player may skip it: frame 3 is
        // predicted from frame 1, not 2.
        if (kind != FRAME_DISPOSABLE)
            reference = frame;
    }
    // Sends whatever sound is left. The division keeps ms * rate in soundupto from overflowing.
    soundupto(INT64_MAX / layout.rate);
    if (soundframes)
        w.soundend();
    return w.bytes;
}

} // namespace madenc
