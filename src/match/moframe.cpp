// Motion data format, the frame cache and frame-to-pose.
#include "match/moframe.h"

#include <cstdio>
#include <cstring>

#include "cmn/fixmath.h"
#include "match/movec.h"

// Step sizes of IMA ADPCM, picked by a step index from 0 to 88. The decoder must use the same
// table as the encoder, or the errors add up from frame to frame.
const int16_t MO_adpcmsteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Change of the step index for each 4-bit code. Both halves are alike because bit 3 is only the
// sign; small codes shrink the step and large ones grow it quickly.
const int8_t MO_adpcmindexstep[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

namespace {

// The shift needs MO_JOINTS to be below 32.
constexpr uint32_t JOINTMASK = (1u << MO_JOINTS) - 1;

int32_t neg(int32_t v)
{
    return int32_t(0u - uint32_t(v));
}

int popcount16(uint32_t m)
{
    return __builtin_popcount(m & JOINTMASK);
}

// Stores the low 16 bits, low byte first on either kind of machine, so decoded frames and raw
// motion data can be read by the same code.
void wr16(int16_t* words, int k, int32_t v)
{
    auto* p = reinterpret_cast<uint8_t*>(words) + 2 * k;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const uint16_t w = uint16_t(v);
    memcpy(p, &w, 2);
#else
    p[0] = uint8_t(v);
    p[1] = uint8_t(uint32_t(v) >> 8);
#endif
}

// What each IMA code adds at each step index (step >> 3, plus step >> 2,
// step >> 1 and step for bits 0 to 2, negated by bit 3) and the index it
// leads to, in one word (the sum times 256 plus the index), so a value
// takes one look-up.
struct AdpcmTables {
    int32_t entry[89][16];
    AdpcmTables()
    {
        for (int i = 0; i < 89; ++i)
            for (int c = 0; c < 16; ++c) {
                const int32_t step = MO_adpcmsteps[i];
                // At index 0 the step is 7, so code 5 adds 0 + 1 + 7 = 8 and leads to index 4; the
                // entry is 8 * 256 + 4 = 2052.
                int32_t d = (step >> 3) + (c & 1 ? step >> 2 : 0) + (c & 2 ? step >> 1 : 0) + (c & 4 ? step : 0);
                int n = i + MO_adpcmindexstep[c];
                // The shift is done unsigned so that a negative sum is well defined. The index is
                // at most 88 and fits the low byte without disturbing the sum.
                entry[i][c] = int32_t(uint32_t(c & 8 ? -d : d) << 8) | (n < 0 ? 0 : n > 88 ? 88 : n);
            }
    }
};
const AdpcmTables adpcmtables;

// Bytes a frame needs: plain holds every word; a delta frame the stream
// from word 10 (two words read ahead, one more each time 16 bits are used);
// an ADPCM frame four codes a word.
uint32_t plainbytes(int32_t vc)
{
    return 2u * uint32_t(vc + 1);
}

// With values 10 to 18 at 4 bits each, the stream has 36 bits and the frame needs 2 * (12 + 2) =
// 28 bytes. Without joint values only words 0 to 9 remain, which is 20 bytes.
uint32_t deltabytes(const uint8_t* h, int32_t vc)
{
    if (vc < 10)
        return 20;
    uint32_t bits = 0;
    for (int k = 10; k <= vc; ++k)
        bits += h[MOH_WIDTHS + k];
    return 2u * (12 + bits / 16);
}

uint32_t adpcmbytes(int32_t vc)
{
    // Rounds up to whole words: nine codes take three words after the first ten, so 26 bytes.
    return vc < 10 ? 20 : 2u * (10 + uint32_t(vc - 9 + 3) / 4);
}

// Heading terms: c, s of -heading for vectors, c2, s2 of -heading / 2 for
// rotations.
struct Turn {
    Fixed c, s, c2, s2;
};

// Rotations are quaternions, which are built from half the angle; vectors use the full angle.
Turn turnfor(int32_t heading)
{
    Turn t;
    fixsincos(neg(heading), &t.s, &t.c);
    fixsincos(neg(heading) >> 1, &t.s2, &t.c2);
    return t;
}

// The joint values of one frame, or between two, in file order, scaled.
// Every value goes through here so the write, blend and interpolation
// paths cannot drift apart.
struct Sampler {
    const uint8_t* a;
    const uint8_t* b;
    int32_t f;   // 0..15

    Fixed value(int k, int32_t scale) const
    {
        int32_t va = mo_word(a, k);
        // With a zero fraction the second frame is not read, so the single-frame callers can pass
        // the same pointer twice.
        if (f == 0)
            return va * scale;
        int32_t vb = mo_word(b, k);
        // Scaling before the shift keeps the low bits. From 100 to 116 at scale 256 and f = 8 this
        // gives 25600 + 2048, which is 108 * 256.
        return va * scale + int32_t((int64_t(vb - va) * scale * f) >> 4);
    }
};

// Moves p towards n by the weight: 0 keeps p and MO_ONE gives n. The sums wrap rather than
// overflow.
void blendvalue(Fixed& p, Fixed n, Fixed weight)
{
    p = int32_t(uint32_t(p) + uint32_t(fixmul(weight, int32_t(uint32_t(n) - uint32_t(p)))));
}

// Reads the vectors of all joints in the vector mask, then the rotations of those in the rotation
// mask, both in rising joint order from word 10. Joints outside a mask keep what the pose already
// holds, so the caller must have filled them.
void posevalues(Pose* pose, const uint8_t* h, const Sampler& v, int mirror, int32_t heading, bool blend,
                Fixed weight)
{
    const uint32_t vm = mo_rd32(h, MOH_VECMASK) & JOINTMASK;
    const uint32_t rm = mo_rd32(h, MOH_ROTMASK) & JOINTMASK;
    const Turn t = turnfor(heading);
    int k = 10;
    bool first = true;
    for (int j = 0; j < MO_JOINTS; ++j) {
        if (!(vm & (1u << j)))
            continue;
        Fixed x = v.value(k, 4096), y = v.value(k + 1, 4096), z = v.value(k + 2, 4096);
        // Each set bit must consume its words, whatever is done with the joint, or all later
        // joints would read the wrong values.
        k += 3;
        // Only the first vector in the mask is turned by the heading. It is mirrored across x,
        // before the turn, while the later joints are mirrored across z.
        if (first) {
            if (mirror)
                x = neg(x);
            // Both results need the old x and z, so they are worked out before either is replaced.
            Fixed tx = fixmul(x, t.c) - fixmul(z, t.s);
            Fixed tz = fixmul(x, t.s) + fixmul(z, t.c);
            x = tx;
            z = tz;
            first = false;
        } else if (mirror) {
            z = neg(z);
        }
        // A mirrored motion writes each joint's values to its counterpart given by MO_mirrorjoint.
        Fixed* o = pose->joint[mirror ? MO_mirrorjoint[j] : j].offset;
        if (blend) {
            blendvalue(o[0], x, weight);
            blendvalue(o[1], y, weight);
            blendvalue(o[2], z, weight);
        } else {
            o[0] = x;
            o[1] = y;
            o[2] = z;
        }
    }
    first = true;
    for (int j = 0; j < MO_JOINTS; ++j) {
        if (!(rm & (1u << j)))
            continue;
        Fixed q[4] = {v.value(k, 256), v.value(k + 1, 256), v.value(k + 2, 256), v.value(k + 3, 256)};
        k += 4;
        if (first) {
            Fixed x = q[0], y = q[1], z = q[2], w = q[3];
            // The first rotation needs its components swapped as well as negated when mirrored;
            // for the later ones it is enough to negate x and y.
            if (mirror) {
                x = neg(q[2]);
                y = q[3];
                z = neg(q[0]);
                w = q[1];
            }
            // The quaternion product with a turn about the y axis by the heading.
            q[0] = fixmul(x, t.c2) - fixmul(z, t.s2);
            q[1] = fixmul(y, t.c2) + fixmul(w, t.s2);
            q[2] = fixmul(z, t.c2) + fixmul(x, t.s2);
            q[3] = fixmul(w, t.c2) - fixmul(y, t.s2);
            first = false;
        } else if (mirror) {
            q[0] = neg(q[0]);
            q[1] = neg(q[1]);
        }
        Fixed* r = pose->joint[mirror ? MO_mirrorjoint[j] : j].rot;
        if (blend) {
            // q and -q are the same rotation. Picking the sign nearer to the pose keeps the blend
            // from going the long way round.
            MO_samehemisphere(r, q);
            for (int i = 0; i < 4; ++i)
                blendvalue(r[i], q[i], weight);
        } else {
            for (int i = 0; i < 4; ++i)
                r[i] = q[i];
        }
    }
}

} // namespace

// Does no bounds check, so at least MOH_SIZE bytes must be readable.
MotionHeaderInfo MO_headerinfo(const uint8_t* h)
{
    MotionHeaderInfo i;
    i.firstFrame = mo_rd16(h, MOH_FIRSTFRAME);
    i.frameCount = int32_t(mo_rd16(h, MOH_FRAMECOUNT));
    i.markA = int16_t(mo_rd16(h, MOH_MARKA));
    i.markB = int16_t(mo_rd16(h, MOH_MARKB));
    i.markC = int16_t(mo_rd16(h, MOH_MARKC));
    i.rate = h[MOH_RATE];
    i.coding = h[MOH_CODING];
    i.valueCount = int32_t(mo_rd16(h, MOH_VALUECOUNT));
    i.vecMask = mo_rd32(h, MOH_VECMASK);
    i.rotMask = mo_rd32(h, MOH_ROTMASK);
    return i;
}

// Returns null when the motion is well formed, else the reason it is not. The decoders do not
// repeat these checks, and the order matters: each test relies on fields that the earlier ones
// have proved readable.
const char* MO_checkmotion(const uint8_t* h, uint32_t size)
{
    if (!h || size < MOH_SIZE)
        return "header cut short";
    const MotionHeaderInfo m = MO_headerinfo(h);
    if (m.frameCount < 1)
        return "no frames";
    if (m.valueCount > MO_MAXVALUES)
        return "too many values a frame";
    if ((m.vecMask | m.rotMask) & ~JOINTMASK)
        return "joint mask beyond the skeleton";
    // Nine words come before the joint values: two vector joints and three rotations need 9 + 6 +
    // 12 = 27.
    if (m.valueCount < 9 + 3 * popcount16(m.vecMask) + 4 * popcount16(m.rotMask))
        return "too few values for its joints";
    if (size < MOH_SIZE + uint32_t(m.valueCount))
        return "widths cut short";
    const bool plain = m.coding & MO_ALLPLAIN;
    if (!plain)
        for (int k = 10; k <= m.valueCount; ++k)
            if (h[MOH_WIDTHS + k] > 16)
                return "delta width above 16";
    // Held in 64 bits so that adding up frame lengths cannot wrap past the size test.
    uint64_t at = m.firstFrame;
    for (int32_t f = 0; f < m.frameCount; ++f) {
        if (at + 4 > size)
            return "frame outside the entry";
        uint32_t need = plainbytes(m.valueCount);
        // The first frame is plain whatever the coding says, since the later ones are differences
        // from it.
        if (f > 0 && !plain)
            need = (mo_rd16(h, uint32_t(at + 2)) & MO_EVADPCM) ? adpcmbytes(m.valueCount)
                                                               : deltabytes(h, m.valueCount);
        uint32_t step = mo_rd16(h, uint32_t(at));
        if (at + need > size)
            return "frame outside the entry";
        // This also rejects a zero length, which would keep the walk on the same frame.
        if (step < need)
            return "frame too small for its coding";
        at += step;
    }
    return nullptr;
}

// Returns the first frame rather than the header itself.
const uint8_t* MO_header(const MotionDescriptor* desc)
{
    const uint8_t* h = MO_lockheader(desc);
    return h ? h + mo_rd16(h, MOH_FIRSTFRAME) : nullptr;
}

// The first word of a raw frame is its length in bytes. There is no end test, so the caller must
// keep n inside the motion.
const uint8_t* MO_skipframes(const uint8_t* frame, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        frame += mo_rd16(frame, 0);
    return frame;
}

// Walks from the first frame, so the cost grows with n. The result is the raw frame, in which only
// words 1 to 9 are sure to be plain.
const uint8_t* MO_framedata(const MotionDescriptor* desc, int32_t n)
{
    const uint8_t* h = MO_lockheader(desc);
    if (!h)
        return nullptr;
    int32_t last = int32_t(mo_rd16(h, MOH_FRAMECOUNT)) - 1;
    n = n < 0 ? 0 : n > last ? last : n;
    return MO_skipframes(h + mo_rd16(h, MOH_FIRSTFRAME), n);
}

int32_t MO_duration(const MotionDescriptor* desc)
{
    const uint8_t* h = MO_lockheader(desc);
    if (!h)
        return 0;
    // Counts the gaps between frames: 9 frames at 512 units last 4096, and a single frame lasts 0.
    return (512 << (h[MOH_RATE] & MO_HALFRATE)) * (int32_t(mo_rd16(h, MOH_FRAMECOUNT)) - 1);
}

// At 512 units a frame, time 1300 is in frame 2. Negative times give negative indices, and callers
// clamp them.
int32_t MO_frameindex(const uint8_t* h, int32_t time)
{
    return time >> (9 + (h[MOH_RATE] & MO_HALFRATE));
}

uint32_t MO_framefrac(const uint8_t* h, int32_t time)
{
    // Time 1300 is 276 units into its frame of 512: 650 << 8, cut to 16 bits, is 35328, the same
    // share of 65536.
    return (uint32_t(time >> (1 + (h[MOH_RATE] & MO_HALFRATE))) << 8) & 0xFFFF;
}

int32_t MO_facingatframe(const MotionDescriptor* desc, int32_t time, int mirror)
{
    const uint8_t* h = MO_lockheader(desc);
    if (!h)
        return 0;
    int32_t f = mo_word(MO_framedata(desc, MO_frameindex(h, time)), 2);
    return mirror ? -f : f;
}

namespace {

void framevector(const MotionDescriptor* desc, int32_t time, int mirror, int word, Fixed out[3])
{
    const uint8_t* h = MO_lockheader(desc);
    if (!h) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    // Takes the frame at or before the time, without interpolation, and clamps it to the motion.
    const uint8_t* f = MO_framedata(desc, MO_frameindex(h, time));
    out[0] = mo_word(f, word) * 4096;
    out[1] = mo_word(f, word + 1) * 4096;
    out[2] = mo_word(f, word + 2) * 4096;
    if (mirror)
        out[0] = -out[0];
}

} // namespace

void MO_rootat(const MotionDescriptor* desc, int32_t time, int mirror, Fixed out[3])
{
    framevector(desc, time, mirror, 4, out);
}

void MO_contactat(const MotionDescriptor* desc, int32_t time, int mirror, Fixed out[3])
{
    framevector(desc, time, mirror, 7, out);
}

void MO_bindcache(FrameCache* cache, const MotionDescriptor* desc)
{
    cache->desc = desc;
    int32_t tag = desc ? desc->index : -1;
    // Cache entries can point straight into the motion data, so a new library generation empties
    // the window even when the motion index is the same. Clearing the plan's header forces a new
    // plan too.
    if (tag != cache->tag || cache->generation != molib.generation) {
        cache->first = cache->end = 0;
        cache->ringFirst = cache->ringNext = 0;
        cache->tag = tag;
        cache->generation = molib.generation;
        cache->plan.header = nullptr;
    }
}

// The stream is 16-bit words from word 10, read high bit first.
void MO_deltaframe(const uint8_t* h, const uint8_t* raw, const uint8_t* prev, int16_t* out)
{
    const int32_t vc = int32_t(mo_rd16(h, MOH_VALUECOUNT));
    if (vc < 10)
        return;
    // Keeps 32 bits of the stream in w, of which p are used. As p stays below 16, at least 17
    // unread bits remain, enough for any permitted width.
    uint32_t w = mo_rd16(raw, 20) << 16 | mo_rd16(raw, 22);
    int p = 0, next = 12;
    for (int k = 10; k <= vc; ++k) {
        int b = h[MOH_WIDTHS + k];
        int32_t v = mo_word(prev, k);
        // A width of 0 means the value is unchanged; it must skip the shift, which would be by 32.
        if (b > 0) {
            // Drops the used bits at the top, then sign-extends the next b: four bits 1110 give
            // -2.
            v += int32_t(w << p) >> (32 - b);
            p += b;
            if (p >= 16) {
                // Refills as soon as 16 bits are used, even if no more are needed; deltabytes
                // allows for this word.
                w = w << 16 | mo_rd16(raw, uint32_t(2 * next++));
                p -= 16;
            }
        }
        wr16(out, k, v);
    }
}

// Four codes a word, low nibble first; each value keeps its own step index.
inline void adpcmvalue(int k, uint32_t c, const uint8_t* prev, int16_t* out, int16_t* adpcmIndex)
{
    int index = adpcmIndex[k];
    // Keeps a stray index inside the table.
    index = index < 0 ? 0 : index > 88 ? 88 : index;
    const int32_t e = adpcmtables.entry[index][c];
    // The arithmetic shift recovers the signed sum, and the low byte is the index for this value's
    // next code.
    wr16(out, k, mo_word(prev, k) + (e >> 8));
    adpcmIndex[k] = int16_t(e & 0xFF);
}

void MO_adpcmframe(const uint8_t* h, const uint8_t* raw, const uint8_t* prev, int16_t* out,
                   int16_t* adpcmIndex)
{
    const int32_t vc = int32_t(mo_rd16(h, MOH_VALUECOUNT));
    int k = 10;
    uint32_t at = 20;
    for (; k + 3 <= vc; k += 4, at += 2) {
        const uint32_t codes = mo_rd16(raw, at);
        adpcmvalue(k, codes & 15, prev, out, adpcmIndex);
        adpcmvalue(k + 1, codes >> 4 & 15, prev, out, adpcmIndex);
        adpcmvalue(k + 2, codes >> 8 & 15, prev, out, adpcmIndex);
        adpcmvalue(k + 3, codes >> 12, prev, out, adpcmIndex);
    }
    // One to three codes may remain. For a value count of 18, two full words cover 10 to 17, and
    // 18 comes from the word at byte 24; no word is read when nothing is left.
    for (uint32_t codes = k <= vc ? mo_rd16(raw, at) : 0; k <= vc; ++k, codes >>= 4)
        adpcmvalue(k, codes & 15, prev, out, adpcmIndex);
}

namespace {

// A coded frame as the cache decodes it: the joint values by the frame's
// coding, then its plain words 1..9.  The vector paths take delta frames
// once the motion's plan is made (a plan is refused only for widths the
// archive check lets through to no motion).
void codedframe(FrameCache* c, const uint8_t* h, const uint8_t* raw, const uint8_t* prev, bool prevwhole,
                int16_t* out)
{
    // The coding is chosen frame by frame, so one motion can mix delta and ADPCM frames.
    const bool adpcm = mo_rd16(raw, 2) & MO_EVADPCM;
    if (MOVEC_enabled()) {
        const int32_t vc = int32_t(mo_rd16(h, MOH_VALUECOUNT));
        if (adpcm) {
            MOVEC_adpcmframe(vc, raw, prev, prevwhole, out, c->adpcmIndex);
        } else if (c->plan.header == h || MOVEC_plan(&c->plan, h)) {
            MOVEC_deltaframe(&c->plan, vc, raw, prev, prevwhole, out);
        } else {
            MO_deltaframe(h, raw, prev, out);
        }
    } else if (adpcm) {
        MO_adpcmframe(h, raw, prev, out, c->adpcmIndex);
    } else {
        MO_deltaframe(h, raw, prev, out);
    }
    // Word 0, the raw length, is not copied here, so stepping from frame to frame has to use the
    // raw pointers.
    memcpy(out + 1, raw + 2, 18);   // words 1..9, as they are
}

} // namespace

// Keeps up to four neighbouring frames in a ring. Frames can only be decoded forwards, each from
// the one before, so a request behind the window starts again at frame 0.
const uint8_t* MO_decodeframe(FrameCache* c, int32_t n)
{
    const uint8_t* h = MO_lockheader(c->desc);
    if (!h)
        return nullptr;
    const int32_t count = int32_t(mo_rd16(h, MOH_FRAMECOUNT));
    const uint32_t coding = h[MOH_CODING];
    n = n < 0 ? 0 : n >= count ? count - 1 : n;
    if (c->first <= n && n < c->end)
        return c->decoded[(c->ringFirst + uint32_t(n - c->first)) & 3];
    int32_t k;
    if (n >= c->end && c->end > c->first) {
        k = n - c->end + 1;
    } else {
        // Frame 0 is used in place from the motion data, without a copy.
        c->raw[0] = c->decoded[0] = h + mo_rd16(h, MOH_FIRSTFRAME);
        c->first = 0;
        c->ringFirst = 0;
        c->end = 1;
        c->ringNext = 1;
        k = n;
        // The step indices carry on from frame to frame, so they are reset only when decoding
        // begins again at frame 0.
        if (coding & MO_SOMEADPCM) {
            for (int16_t& i : c->adpcmIndex)
                i = 15;
            MO_print("adpcm\n");
        }
    }
    // The window is kept in locals while frames are decoded: the buffers
    // are written as bytes, which would make every field be read again.
    int32_t end = c->end, first = c->first;
    uint32_t ringFirst = c->ringFirst, next = c->ringNext;
    const uint8_t* raw = c->raw[(next - 1) & 3];
    const uint8_t* frame = c->decoded[(next - 1) & 3];
    // Decodes two frames past the one asked for, if the motion has them. With end 4 and n 6, k is
    // 3 and frames 4 to 8 are decoded, leaving 5 to 8 in the window, so n is still held.
    const int32_t stop = count - end < k + 2 ? count : end + k + 2;
    for (; end < stop; ++end, next = (next + 1) & 3) {
        // Adds the length of the previous raw frame to reach this one.
        raw += mo_rd16(raw, 0);
        c->raw[next] = raw;
        if (coding & MO_ALLPLAIN) {
            frame = raw;
        } else {
            // The previous frame is in the neighbouring slot, so input and output do not share a
            // buffer. The first frame is not a decoded buffer, which end > 1 tells the vector
            // code.
            codedframe(c, h, raw, frame, end > 1, c->buffers[next]);
            frame = reinterpret_cast<const uint8_t*>(c->buffers[next]);
        }
        c->decoded[next] = frame;
        if (end + 1 - first > 4) {
            first += 1;
            ringFirst = (ringFirst + 1) & 3;
        }
    }
    c->end = end;
    c->first = first;
    c->ringFirst = ringFirst;
    c->ringNext = next;
    return c->decoded[(ringFirst + uint32_t(n - first)) & 3];
}

void MO_framepose(Pose* pose, const uint8_t* h, const uint8_t* frame, int mirror, int32_t heading)
{
    posevalues(pose, h, Sampler{frame, frame, 0}, mirror, heading, false, 0);
}

void MO_blendframe(Pose* pose, const uint8_t* h, const uint8_t* frame, int mirror, int32_t heading,
                   Fixed weight)
{
    posevalues(pose, h, Sampler{frame, frame, 0}, mirror, heading, true, weight);
}

void MO_interpframes(Pose* pose, const uint8_t* h, const uint8_t* a, const uint8_t* b, int mirror,
                     int32_t heading, uint32_t fraction)
{
    // Only the top four bits of the fraction count, so poses move in sixteenths of a frame: 0x8000
    // gives 8.
    posevalues(pose, h, Sampler{a, b, int32_t((fraction >> 12) & 15)}, mirror, heading, false, 0);
}

void MO_interpblend(Pose* pose, const uint8_t* h, const uint8_t* a, const uint8_t* b, int mirror,
                    int32_t heading, uint32_t fraction, Fixed weight)
{
    posevalues(pose, h, Sampler{a, b, int32_t((fraction >> 12) & 15)}, mirror, heading, true, weight);
}

uint32_t MO_mirrorevents(uint32_t w)
{
    // Bits 0, 9 and 10 stay, bits 1 and 2 change places, and bits 3 to 5 trade with 6 to 8; higher
    // bits are dropped. For example, 0x0A becomes 0x44.
    return (w & 0x601) | (w & 0x2) << 1 | (w & 0x4) >> 1 | (w & 0x38) << 3 | (w & 0x1C0) >> 3;
}

void MO_samehemisphere(const Fixed r[4], Fixed q[4])
{
    int64_t minus = 0, plus = 0;
    for (int i = 0; i < 4; ++i) {
        // The shift by 4 leaves room for four squares to add up in 64 bits.
        int64_t d = (int64_t(r[i]) - q[i]) >> 4, s = (int64_t(r[i]) + q[i]) >> 4;
        minus += d * d;
        plus += s * s;
    }
    // q is flipped when r is nearer to -q, and also when both are equally far.
    if (minus >= plus)
        for (int i = 0; i < 4; ++i)
            q[i] = neg(q[i]);
}
