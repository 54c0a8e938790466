// The sequence table: reading and binding "aiseqs.tbi" to the motion
// library, the run and step tables, and measuring sequences without
// playing them.
#include "match/seq.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/mochan.h"
#include "match/moframe.h"
#include "match/mopose.h"

namespace {

constexpr const char* TABLEFILE = "dataingame\\aiseqs.tbi";
constexpr const char* LISTFALLBACK = "LLRUNA3";
constexpr int DESCSIZE = 24;

// Run tables as data: row = run style, column = speed column.
constexpr int RUNROWS = 6, RUNCOLS = 11;
constexpr int16_t RUNTABLE[3][RUNROWS][RUNCOLS] = {
    {{358, 442, 235, 324, 357, 67, 236, 365, 329, 366, 330},
     {358, 442, 237, 237, 237, 67, 67, 365, 329, 366, 330},
     {215, 442, 235, 324, 357, 67, 236, 365, 329, 366, 330},
     {215, 206, 200, 201, 357, 199, 199, 217, 217, 218, 218},
     {224, 233, 233, 233, 233, 317, 317, 233, 233, 233, 233},
     {362, 443, 309, 324, 357, 300, 308, 301, 310, 302, 311}},
    {{358, 414, 400, 406, 406, 67, 236, 365, 329, 366, 330},
     {358, 414, 237, 237, 237, 67, 67, 365, 329, 366, 330},
     {215, 414, 400, 406, 406, 67, 236, 365, 329, 366, 330},
     {215, 206, 200, 201, 406, 67, 236, 217, 217, 218, 218},
     {224, 233, 233, 233, 233, 317, 317, 233, 233, 233, 233},
     {362, 443, 309, 406, 406, 300, 308, 301, 301, 302, 302}},
    {{358, 415, 401, 407, 407, 67, 236, 365, 329, 366, 330},
     {358, 415, 237, 237, 237, 67, 67, 365, 329, 366, 330},
     {215, 414, 400, 406, 406, 67, 236, 365, 329, 366, 330},
     {215, 206, 200, 201, 407, 67, 236, 217, 217, 218, 218},
     {224, 233, 233, 233, 233, 317, 317, 233, 233, 233, 233},
     {362, 443, 309, 407, 407, 300, 308, 301, 301, 302, 302}},
};

constexpr int16_t STEPTABLE[2][RUNROWS][RUNCOLS] = {
    {{29, 29, 29, 29, 29, 29, 452, 29, 452, 29, 452},
     {452, 452, 386, 390, 390, 452, 452, 452, 452, 452, 452},
     {452, 452, 387, 391, 391, 452, 452, 452, 452, 452, 452},
     {394, 394, 384, 388, 392, 452, 452, 452, 452, 452, 452},
     {395, 395, 385, 389, 393, 452, 452, 452, 452, 452, 452},
     {452, 452, 452, 452, 452, 452, 452, 452, 452, 452, 452}},
    {{29, 29, 29, 29, 29, 29, 452, 29, 452, 29, 452},
     {452, 452, 124, 111, 118, 452, 452, 452, 452, 452, 452},
     {452, 452, 125, 112, 119, 452, 452, 452, 452, 452, 452},
     {452, 394, 384, 388, 392, 452, 452, 452, 452, 452, 452},
     {452, 395, 385, 389, 393, 452, 452, 452, 452, 452, 452},
     {452, 452, 452, 452, 452, 452, 452, 452, 452, 452, 452}},
};

struct SeqModule {
    bool bound;
    std::vector<uint8_t> image;             // our copy: the descriptors are written
    SequenceEntry entry[SEQ_COUNT];
    const MotionDescriptor* motion[SEQ_COUNT];
    const void* archive;
    void (*callback)();
    int16_t run[3][RUNROWS][RUNCOLS];
    int32_t stride[RUNROWS][RUNCOLS];
    int16_t step[2][RUNROWS][RUNCOLS];
    int32_t stepAngle;
    Pose scratch;
};
SeqModule S;

uint32_t rd16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t rd32(const uint8_t* p) { return rd16(p) | rd16(p + 2) << 16; }

void complain(int id, const char* what)
{
    char line[160];
    if (id >= 0)
        snprintf(line, sizeof line, "%s: sequence %d: %s\n", TABLEFILE, id, what);
    else
        snprintf(line, sizeof line, "%s: %s\n", TABLEFILE, what);
    MO_print(line);
}

int wrapangle(int32_t a) { return fx_anglewrap(a); }

const MotionHeaderInfo* headerof(const MotionDescriptor* d, MotionHeaderInfo* info)
{
    const uint8_t* h = MO_lockheader(d);
    if (!h)
        return nullptr;
    *info = MO_headerinfo(h);
    return info;
}

// The motion of an id after the one-step fallback; null when none.
const MotionDescriptor* motionfor(int id, const SequenceEntry** e)
{
    if (!S.bound || id < 0 || id >= SEQ_COUNT)
        return nullptr;
    id = seq_resolve(id);
    *e = &S.entry[id];
    return S.motion[id];
}

// Motion time (256 a tick) of a tick or a mark; -1 when the mark is absent.
int32_t marktime(const MotionDescriptor* d, int mark)
{
    MotionHeaderInfo info;
    if (!headerof(d, &info))
        return -1;
    switch (mark) {
    case SEQ_MARKA:
        return info.markA >= 0 ? info.markA * 256 : -1;
    case SEQ_MARKB:
        return info.markB - 2 >= 0 ? (info.markB - 2) * 256 : -1;
    case SEQ_CONTACT:
        if (info.markC >= 0)
            return info.markC * 256;
        return info.markA >= 0 ? info.markA * 256 : -1;
    case SEQ_END:
        return MO_duration(d);
    default:
        return mark >= 0 && mark < 0x7FFFFF ? mark * 256 : -1;
    }
}

// Reads the file into the module; 0 when it cannot be used.
int readtable(const MatchImage* table)
{
    // No table at all: a match without motions (tests), not reported.
    if (!table || !table->data || table->size == 0)
        return 0;
    if (table->size < uint64_t(SEQ_TABLESIZE) || table->size > 0x7FFFFFFF) {
        complain(-1, "too short to hold the sequences");
        return 0;
    }
    const auto* base = static_cast<const uint8_t*>(table->data);
    S.image.assign(base, base + table->size);
    const uint32_t size = uint32_t(table->size);
    const uint32_t descOffset = rd32(S.image.data() + 4);
    if (descOffset < 8 || descOffset > size - DESCSIZE) {
        complain(-1, "the motion descriptor table lies outside the file");
        return 0;
    }
    for (int id = 0; id < SEQ_COUNT; ++id) {
        const uint8_t* p = S.image.data() + 8 + 20 * id;
        SequenceEntry& e = S.entry[id];
        e.id = uint16_t(rd16(p));
        e.next = uint16_t(rd16(p + 2));
        e.fallback = uint16_t(rd16(p + 4));
        e.angleOffset = int16_t(rd16(p + 6));
        e.desc = rd32(p + 8);
        e.blendTicks = uint16_t(rd16(p + 12));
        e.chainBlendTicks = uint16_t(rd16(p + 14));
        e.flags = rd32(p + 16);
        if (e.desc >= size || !memchr(S.image.data() + e.desc, 0, size - e.desc)) {
            complain(id, "its motion name lies outside the file");
            return 0;
        }
    }
    return 1;
}

MotionDescriptor* descriptors() { return reinterpret_cast<MotionDescriptor*>(S.image.data() + rd32(S.image.data() + 4)); }
int32_t descriptorlimit() { return int32_t((S.image.size() - rd32(S.image.data() + 4)) / DESCSIZE); }

// Every entry gets its descriptor; the blend times are kept within the
// motion; broken links and motions play the standing sequence's motion.
void bindall()
{
    for (int id = 0; id < SEQ_COUNT; ++id)
        S.motion[id] = MO_find(reinterpret_cast<const char*>(S.image.data() + S.entry[id].desc));
    const MotionDescriptor* standing = MO_isavailable(S.motion[SEQ_STANDING]) ? S.motion[SEQ_STANDING] : nullptr;
    for (int id = 0; id < SEQ_COUNT; ++id) {
        SequenceEntry& e = S.entry[id];
        if (e.next >= SEQ_COUNT || e.fallback >= SEQ_COUNT) {
            complain(id, "next or fallback outside 0..451: it plays the standing motion");
            e.next = e.fallback = SEQ_STANDING;
            S.motion[id] = standing;
        } else if (!MO_isavailable(S.motion[id]) && (e.flags & SQ_ALWAYS)) {
            complain(id, "always usable but its motion is missing: it plays the standing motion");
            S.motion[id] = standing;
        } else if (!MO_isavailable(S.motion[id]) && !MO_isavailable(S.motion[e.fallback]) &&
                   !(S.entry[e.fallback].flags & SQ_ALWAYS)) {
            complain(id, "neither it nor its fallback has a motion: it plays the standing motion");
            S.motion[id] = standing;
        }
    }
    for (int id = 0; id < SEQ_COUNT; ++id) {
        SequenceEntry& e = S.entry[id];
        MotionHeaderInfo info;
        if (!MO_isavailable(S.motion[id]) && !(e.flags & SQ_ALWAYS))
            continue;
        if (!headerof(S.motion[id], &info))
            continue;
        const int32_t T = MO_duration(S.motion[id]) >> 8;
        const int32_t A = info.markA, B = info.markB - 2;
        if (A >= 0 || B >= 0)
            e.flags |= SQ_MARKS;
        const int32_t L1 = T > A ? T / 2 : A, L2 = T > B ? T / 2 : B;
        if (L1 < e.blendTicks)
            e.blendTicks = uint16_t(L1 & ~1);
        if (L2 < e.chainBlendTicks)
            e.chainBlendTicks = uint16_t(L2 & ~1);
    }
}

void resolvetables()
{
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < RUNROWS; ++r)
            for (int c = 0; c < RUNCOLS; ++c)
                S.run[k][r][c] = int16_t(seq_resolve(RUNTABLE[k][r][c]));
    for (int r = 0; r < RUNROWS; ++r)
        for (int c = 0; c < RUNCOLS; ++c) {
            int32_t distance = 0;
            int ticks = seq_measure(S.run[0][r][c], 0, SEQ_END, 0, 0, &distance, nullptr);
            // A motion of no length has no stride.
            S.stride[r][c] = ticks > 0 ? fixdiv(distance << 16, ticks << 16) >> 5 : 0;
        }
    for (int t = 0; t < 2; ++t)
        for (int r = 0; r < RUNROWS; ++r)
            for (int c = 0; c < RUNCOLS; ++c) {
                int id = STEPTABLE[t][r][c];
                if (id != SEQ_NONE) {
                    id = seq_resolve(id);
                    if (S.entry[id].flags & SQ_RUNCYCLE)
                        id = SEQ_NONE;
                }
                S.step[t][r][c] = int16_t(id);
            }
}

} // namespace

int seq_init(const MatchImage* motions, const MatchImage* sequences, int32_t value, void (*motionEvent)())
{
    MO_free();
    S.bound = false;
    S.archive = nullptr;
    S.callback = nullptr;
    S.stepAngle = 0;
    memset(S.entry, 0, sizeof S.entry);
    memset(S.motion, 0, sizeof S.motion);
    if (!readtable(sequences))
        return 0;
    if (!MO_init(69, uint32_t(value))) {
        complain(-1, "no memory for the motion states");
        return 0;
    }
    MO_setclock(0);
    MO_markmissing(descriptors(), descriptorlimit());
    if (MO_bindnames(descriptors(), descriptorlimit()) < 0) {
        complain(-1, "the motion descriptor table cannot be used");
        return 0;
    }
    if (!MO_find(LISTFALLBACK)) {
        complain(-1, "the motion \"LLRUNA3\" is not named");
        return 0;
    }
    if (motions && motions->data)
        MO_loadarchive(motions->data, motions->size);
    S.archive = motions ? motions->data : nullptr;
    S.callback = motionEvent;
    bindall();
    S.bound = true;
    MO_restpose(&S.scratch);
    resolvetables();
    return 1;
}

void seq_advanceclock(Fixed dt)
{
    MO_advanceclock(uint32_t(dt) >> 8);
    S.stepAngle = 9 * (dt >> 16);
}

const SequenceEntry* seq_entry(int id) { return S.bound && id >= 0 && id < SEQ_COUNT ? &S.entry[id] : nullptr; }

const MotionDescriptor* seq_descriptor(int id)
{
    return S.bound && id >= 0 && id < SEQ_COUNT ? S.motion[id] : nullptr;
}

int seq_isavailable(int id)
{
    if (!S.bound || id < 0 || id >= SEQ_COUNT)
        return 0;
    return (S.entry[id].flags & SQ_ALWAYS) || MO_isavailable(S.motion[id]) ? 1 : 0;
}

int seq_resolve(int id)
{
    if (!S.bound || id < 0 || id >= SEQ_COUNT)
        return id;
    return seq_isavailable(id) ? id : S.entry[id].fallback;
}

int seq_runcell(int kind, int row, int column)
{
    if (kind < 0 || kind > 2 || row < 0 || row >= RUNROWS || column < 0 || column >= RUNCOLS)
        return SEQ_NONE;
    return S.bound ? S.run[kind][row][column] : RUNTABLE[kind][row][column];
}

int32_t seq_runstride(int row, int column)
{
    if (!S.bound || row < 0 || row >= RUNROWS || column < 0 || column >= RUNCOLS)
        return 0;
    return S.stride[row][column];
}

int seq_stepcell(int table, int row, int column)
{
    if (table < 0 || table > 1 || row < 0 || row >= RUNROWS || column < 0 || column >= RUNCOLS)
        return SEQ_NONE;
    return S.bound ? S.step[table][row][column] : STEPTABLE[table][row][column];
}

// ------------------------------------------------------------ measuring

int seq_measure(int id, int from, int to, int fromKind, int toKind, int32_t* distance, int32_t* angle)
{
    if (distance)
        *distance = 0;
    if (angle)
        *angle = 0;
    const SequenceEntry* e = nullptr;
    const MotionDescriptor* d = motionfor(id, &e);
    const int32_t t0 = marktime(d, from), t1 = marktime(d, to);
    if (t0 < 0 || t1 < 0 || t1 < t0)
        return -1;
    const int mirror = (e->flags & SQ_MIRROR) ? 1 : 0;
    Fixed a[3], b[3];
    (fromKind ? MO_contactat : MO_rootat)(d, t0, mirror, a);
    (toKind ? MO_contactat : MO_rootat)(d, t1, mirror, b);
    const int32_t dx = (b[0] >> 16) - (a[0] >> 16), dz = (b[2] >> 16) - (a[2] >> 16);
    const int32_t len = fixlength(dx < 0 ? -dx : dx, dz < 0 ? -dz : dz);
    if (distance)
        *distance = len;
    if (angle)
        *angle = len ? wrapangle(fixatan2(dx, dz) + e->angleOffset) : 0;
    return (t1 - t0) >> 8;
}

int seq_contactheight(int id, int mark)
{
    const SequenceEntry* e = nullptr;
    const MotionDescriptor* d = motionfor(id, &e);
    const int32_t t = marktime(d, mark);
    if (t < 0)
        return -1;
    Fixed p[3];
    MO_contactat(d, t, 0, p);
    return p[1] < 0 ? 0 : p[1] >> 16;
}

int seq_duration(int id)
{
    const SequenceEntry* e = nullptr;
    const MotionDescriptor* d = motionfor(id, &e);
    return d ? MO_duration(d) >> 8 : 0;
}

int seq_markA(int id)
{
    MotionHeaderInfo info;
    if (!S.bound || id < 0 || id >= SEQ_COUNT || !headerof(S.motion[id], &info))
        return -1;
    return info.markA >= 0 ? info.markA : -1;
}

int seq_lastframe(int id)
{
    MotionHeaderInfo info;
    if (!S.bound || id < 0 || id >= SEQ_COUNT || !headerof(S.motion[id], &info))
        return -1;
    return info.markB - 2 >= 0 ? info.markB - 2 : -1;
}

int seq_facingat(int id, int mark)
{
    const SequenceEntry* e = nullptr;
    const MotionDescriptor* d = motionfor(id, &e);
    const int32_t t = marktime(d, mark);
    if (t < 0)
        return 1024;
    return wrapangle(MO_facingatframe(d, t, (e->flags & SQ_MIRROR) ? 1 : 0) + e->angleOffset);
}

int seq_jointsat(int id, int mark, JointTransform out[MO_JOINTS])
{
    const SequenceEntry* e = nullptr;
    const MotionDescriptor* d = motionfor(id, &e);
    const int32_t t = marktime(d, mark);
    if (t < 0)
        return 0;
    const Fixed root[3] = {0, 0, 0};
    return MO_sampleworld(d, root, t, (e->flags & SQ_MIRROR) ? 1 : 0, e->angleOffset, out, &S.scratch);
}

void seq_contactvelocity(int id, int backward, int8_t* vx, int8_t* vy, int8_t* vz)
{
    int8_t zero = 0;
    if (!vx)
        vx = &zero;
    if (!vy)
        vy = &zero;
    if (!vz)
        vz = &zero;
    *vx = *vy = *vz = 0;
    const SequenceEntry* e = nullptr;
    const MotionDescriptor* d = motionfor(id, &e);
    const int32_t tc = marktime(d, SEQ_CONTACT);
    if (tc < 0)
        return;
    const int t0 = tc >> 8;
    JointTransform at[MO_JOINTS];
    if (!seq_jointsat(id, t0, at))
        return;
    int32_t dist = 0, ang = 0;
    seq_measure(id, 0, t0, 0, 1, &dist, &ang);
    const int h = seq_contactheight(id, t0);
    const PitchPoint p{fixmul(fixsin(ang), dist << 16) >> 16, matchball.radius + (h < 0 ? 0 : h),
                       fixmul(fixcos(ang), dist << 16) >> 16};
    int joint = 0;
    int32_t best = INT32_MAX;
    PitchPoint pos[MO_JOINTS];
    for (int j = 0; j < MO_JOINTS; ++j) {
        pos[j] = {at[j].pos[0] >> 16, at[j].pos[1] >> 16, at[j].pos[2] >> 16};
        PointDelta3 delta;
        const int32_t dj = fx_dist3(&pos[j], &p, &delta);
        if (dj < best)
            best = dj, joint = j;
    }
    const int end = MO_duration(d) >> 8;
    for (int t = t0;;) {
        t = backward ? t - 4 : t + 4;
        if (backward && t < 0)
            t = 0;
        if (!backward && t > end)
            t = end;
        JointTransform other[MO_JOINTS];
        if (!seq_jointsat(id, t, other))
            return;
        const PitchPoint q{other[joint].pos[0] >> 16, other[joint].pos[1] >> 16, other[joint].pos[2] >> 16};
        const bool moved = q.x != pos[joint].x || q.y != pos[joint].y || q.z != pos[joint].z;
        if (moved && t != t0) {
            const PitchPoint& early = backward ? q : pos[joint];
            const PitchPoint& late = backward ? pos[joint] : q;
            const int span = backward ? t0 - t : t - t0;
            *vx = int8_t((late.x - early.x) / span);
            *vy = int8_t((late.y - early.y) / span);
            *vz = int8_t((late.z - early.z) / span);
            return;
        }
        // No movement found: the velocity stays 0.
        if (t == 0 || t == end)
            return;
    }
}

int seq_channeltime(MotionControl* control)
{
    return control && control->channel ? control->channel->time >> 8 : 0;
}

int seq_channelend(MotionControl* control)
{
    return control && control->channel ? control->channel->duration >> 8 : 0;
}

int seq_contactmark(MotionControl* control)
{
    MotionHeaderInfo info;
    if (!control || !control->channel || !headerof(control->channel->desc, &info))
        return -1;
    if (info.markC >= 0)
        return info.markC;
    return info.markA >= 0 ? info.markA : -1;
}

void seq_contactpoint(MotionControl* control, PitchPoint* out)
{
    if (!out)
        return;
    Fixed p[3];
    MO_rootposition(control ? control->channel : nullptr, p, MO_ONE);
    *out = {p[0] >> 16, p[1] < 0 ? 0 : p[1] >> 16, p[2] >> 16};
}

void seq_contactpredict(MotionControl* control, PitchPoint* out)
{
    if (!out)
        return;
    *out = {0, 0, 0};
    if (!control || !control->steer)
        return;
    const PitchPoint* at = loco_pos(control->steer);
    *out = {at->x, 0, at->z};
    if (control->seq >= S.entry && control->seq < S.entry + SEQ_COUNT) {
        int32_t distance = 0, angle = 0;
        const int id = int(control->seq - S.entry);
        if (seq_measure(id, seq_channeltime(control), SEQ_END, 0, 0, &distance, &angle) >= 0 && distance) {
            const int a = wrapangle(control->startHeading + angle);
            out->x += fixmul(fixsin(a), distance << 16) >> 16;
            out->z += fixmul(fixcos(a), distance << 16) >> 16;
        }
    }
    if (control->slideTicks > 0) {
        out->x += int32_t((int64_t(control->slideX) * control->slideTicks) >> 16);
        out->z += int32_t((int64_t(control->slideZ) * control->slideTicks) >> 16);
    }
}
