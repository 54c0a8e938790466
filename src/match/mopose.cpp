// Poses of channels and of motions sampled without one, twists, body scale
// and forward kinematics.
#include "match/mopose.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "cmn/fixmath.h"
#include "match/mochan.h"
#include "match/moframe.h"

namespace {

// Turns pairs of decoded frames into joint poses and those into world transforms. From a channel,
// MO_pose builds the newest channel's pose, blends the older ones in, normalizes and then twists
// it; MO_jointtransforms passes the result to MO_forwardkin. From a descriptor and a time,
// sample() gets the two frames through a frame cache and the MO_sample functions interpolate them.
// Normalizing has to precede the kinematics, whose matrices assume unit quaternions. Sums go
// through unsigned helpers, so overflow wraps.
int32_t neg(int32_t v)
{
    return int32_t(0u - uint32_t(v));
}

Fixed wadd(Fixed a, Fixed b)
{
    return Fixed(uint32_t(a) + uint32_t(b));
}

Fixed wsub(Fixed a, Fixed b)
{
    return Fixed(uint32_t(a) - uint32_t(b));
}

// The heading a channel's frames are turned by: with fixed facing the
// frames' own facing is taken out, so the body faces the heading.
int32_t poseheading(MotionChannel* ch)
{
    return ch->flags & MOF_FIXEDFACING ? wsub(ch->heading, MO_facingoffset(ch)) : ch->heading;
}

uint32_t frameevents(const MotionChannel* ch)
{
    uint32_t ev = mo_rd16(ch->frameA, 2);
    return ch->flags & MOF_MIRROR ? MO_mirrorevents(ev) : ev;
}

// q = (sx, sy, sz, c) * q.
void leftmul(Fixed q[4], Fixed sx, Fixed sy, Fixed sz, Fixed c)
{
    // The old values are copied first because each output component reads all four of them.
    const Fixed x = q[0], y = q[1], z = q[2], w = q[3];
    q[0] = wsub(wadd(wadd(fixmul(c, x), fixmul(sx, w)), fixmul(sy, z)), fixmul(sz, y));
    q[1] = wsub(wadd(wadd(fixmul(c, y), fixmul(sy, w)), fixmul(sz, x)), fixmul(sx, z));
    q[2] = wsub(wadd(wadd(fixmul(c, z), fixmul(sz, w)), fixmul(sx, y)), fixmul(sy, x));
    q[3] = wsub(wsub(wsub(fixmul(c, w), fixmul(sx, x)), fixmul(sy, y)), fixmul(sz, z));
}

// Bisects for the rounded-down root, keeping lo * lo <= x < hi * hi; for x = 10 it ends at lo = 3,
// hi = 4. The middle stays below 2^32, so its square fits in 64 bits.
uint64_t isqrt64(uint64_t x)
{
    uint64_t lo = 0, hi = uint64_t(1) << 32;
    while (hi - lo > 1) {
        uint64_t mid = (lo + hi) / 2;
        if (mid * mid <= x)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Frame index and fraction of a motion at a time, frames through a cache.
struct Sampled {
    const uint8_t* header;
    const uint8_t* a;
    const uint8_t* b;
    uint32_t frac;
};

// Fails without a header, a cache or either frame, and s may then be partly filled. Both frame
// pointers are used after the second decode, so the cache must keep the two frames side by side.
bool sample(const MotionDescriptor* desc, int32_t time, FrameCache* cache, Sampled& s)
{
    s.header = MO_lockheader(desc);
    if (!s.header || !cache)
        return false;
    MO_bindcache(cache, desc);
    int32_t n = MO_frameindex(s.header, time);
    s.frac = MO_framefrac(s.header, time);
    s.a = MO_decodeframe(cache, n);
    // A negative index is paired with frame 1; plain n + 1 would give frame 0 for n = -1.
    s.b = MO_decodeframe(cache, n < 0 ? 1 : n + 1);
    return s.a && s.b;
}

// Shared by all MO_sampleworld calls, so two of them must not run at once.
FrameCache worldcache{nullptr, -1, 0, 0, 0, 0, {}, {}, {}, {}, 0, {}};

} // namespace

// Leaves the rotations as interpolated; MO_pose adds the normalizing and the twists.
uint32_t MO_buildpose(MotionChannel* ch, Pose* pose)
{
    if (!ch)
        return 0;
    const uint8_t* h = MO_lockheader(ch->desc);
    if (!h)
        return 0;
    *pose = molib.restPose;
    // Has to come before the interpolation and frameevents, which both read the channel's frame
    // pointers.
    MO_fetchframes(ch);
    MO_interpframes(pose, h, ch->frameA, ch->frameB, ch->flags & MOF_MIRROR, poseheading(ch), ch->frac);
    MO_unlockheader(ch->desc);
    return frameevents(ch);
}

// Works on a pose that is already filled and does not reset it to the rest pose.
void MO_blendpose(MotionChannel* o, Pose* pose, int32_t twists[2], Fixed weight)
{
    const uint8_t* h = MO_lockheader(o->desc);
    if (!h)
        return;
    MO_fetchframes(o);
    MO_interpblend(pose, h, o->frameA, o->frameB, o->flags & MOF_MIRROR, poseheading(o), o->frac, weight);
    MO_unlockheader(o->desc);
    // Moves the twist part of the way: from 40 toward 80 at weight 0.25 gives 50.
    twists[0] = wadd(twists[0], fixmul(weight, wsub(o->twistA, twists[0])));
    twists[1] = wadd(twists[1], fixmul(weight, wsub(o->twistB, twists[1])));
}

uint32_t MO_pose(MotionChannel* ch, Pose* pose)
{
    // Checked before building, since otherwise the normalizing and twisting below would work on a
    // pose that was not written.
    if (!ch || !MO_lockheader(ch->desc))
        return 0;
    // Local copies, so blending leaves the channel's own twists alone.
    int32_t twists[2] = {ch->twistA, ch->twistB};
    uint32_t ev = MO_buildpose(ch, pose);
    if (molib.blendOn && ch->older) {
        // The newest channel's weight sets one share for all older ones: at 0.75 each is blended
        // in at 0.25, the oldest last.
        const Fixed w = MO_ONE - ch->weight;
        for (MotionChannel* o = ch->older; o; o = o->older)
            MO_blendpose(o, pose, twists, w);
    }
    // Interpolated rotations are short of unit length too, not only blends.
    MO_normalizequats(pose);
    if (twists[0])
        MO_applytwist(pose, twists[0]);
    if (twists[1])
        MO_applytwist2(pose, twists[1]);
    return ev;
}

void MO_normalizequats(Pose* pose)
{
    for (PoseJoint& j : pose->joint) {
        Fixed* q = j.rot;
        // Far beyond unit length (only from bad data) the direction is kept
        // and the length brought into range first.
        while (std::max({std::abs(int64_t(q[0])), std::abs(int64_t(q[1])), std::abs(int64_t(q[2])),
                         std::abs(int64_t(q[3]))}) >= (int64_t(1) << 24))
            for (int i = 0; i < 4; ++i)
                q[i] >>= 1;
        // Squared length with four bits dropped per component: a unit component 0x10000 becomes
        // 0x1000, so unit length reads 0x1000000.
        uint64_t m = 0;
        for (int i = 0; i < 4; ++i) {
            int64_t c = q[i] >> 4;
            m += uint64_t(c * c);
        }
        // A rotation too small to measure has no direction left: identity.
        if (m == 0) {
            q[0] = q[1] = q[2] = 0;
            q[3] = MO_ONE;
            continue;
        }
        // Within 1/256 of the unit squared length the rotation is left as it is, which saves the
        // root and the reciprocal.
        int64_t off = int64_t(m) - 0x1000000;
        if (off <= 0x10000 && off >= -0x10000)
            continue;
        // The shift by 4 undoes the one above. For (0, 0, 0, 0x8000), m is 0x400000, the root
        // 0x800, the length 0x8000 and the factor 2.0, which brings w to 0x10000. A sum beyond 32
        // bits needs the wide root.
        uint64_t root = m <= UINT32_MAX ? fixsqrt(uint32_t(m)) : isqrt64(m);
        Fixed r = fixrecip(Fixed(root << 4));
        for (int i = 0; i < 4; ++i)
            q[i] = fixmul(q[i], r);
    }
}

// Turns about x. A quaternion holds half its angle, so for 400 the values -100 and -200 turn joint
// 1 by half the twist and joint 3 by all of it, in the negative sense.
void MO_applytwist(Pose* pose, int32_t angle)
{
    Fixed s, c;
    fixsincos(neg(angle) >> 2, &s, &c);
    leftmul(pose->joint[1].rot, s, 0, 0, c);
    fixsincos(neg(angle) >> 1, &s, &c);
    leftmul(pose->joint[3].rot, s, 0, 0, c);
}

// Turns about z, with the same half share for both joints.
void MO_applytwist2(Pose* pose, int32_t angle)
{
    Fixed s, c;
    fixsincos(neg(angle) >> 2, &s, &c);
    leftmul(pose->joint[1].rot, 0, 0, s, c);
    leftmul(pose->joint[3].rot, 0, 0, s, c);
}

// The three x offsets are scaled from the rest pose, so repeating the call does not compound them;
// joint 0's height is scaled from the pose itself, so there it does.
void MO_setlook(Pose* pose, Fixed scale)
{
    for (int j : {1, 11, 14})
        pose->joint[j].offset[0] = fixmul(molib.restPose.joint[j].offset[0], scale);
    Fixed y = pose->joint[0].offset[1];
    // 0.6 + 0.4 * scale: a scale of 1.5 raises the height to 1.2 times, and 1.0 leaves it about
    // the same.
    pose->joint[0].offset[1] = wadd(fixmul(y, 0x999A), fixmul(y, fixmul(0x6666, scale)));
}

// Reads the parent's finished entry in out, so a parent must have a lower index than its child; a
// negative parent means the joint hangs from root.
void MO_forwardkin(JointTransform out[MO_JOINTS], const Pose* pose, const Fixed root[3])
{
    static const Fixed identity[9] = {MO_ONE, 0, 0, 0, MO_ONE, 0, 0, 0, MO_ONE};
    for (int j = 0; j < MO_JOINTS; ++j) {
        const int p = MO_parent[j];
        const Fixed* pm = p < 0 ? identity : out[p].m;
        const Fixed* pp = p < 0 ? root : out[p].pos;
        const Fixed x = pose->joint[j].rot[0], y = pose->joint[j].rot[1];
        const Fixed z = pose->joint[j].rot[2], w = pose->joint[j].rot[3];
        const Fixed xx2 = fixmul(x, wadd(x, x)), xy2 = fixmul(x, wadd(y, y)), xz2 = fixmul(x, wadd(z, z));
        const Fixed yy2 = fixmul(y, wadd(y, y)), yz2 = fixmul(y, wadd(z, z)), zz2 = fixmul(z, wadd(z, z));
        const Fixed wx2 = fixmul(w, wadd(x, x)), wy2 = fixmul(w, wadd(y, y)), wz2 = fixmul(w, wadd(z, z));
        const Fixed local[9] = {
            wsub(wsub(MO_ONE, yy2), zz2), wsub(xy2, wz2),  wadd(xz2, wy2),
            wadd(xy2, wz2),  wsub(wsub(MO_ONE, xx2), zz2), wsub(yz2, wx2),
            wsub(xz2, wy2),  wadd(yz2, wx2),  wsub(wsub(MO_ONE, xx2), yy2),
        };
        Fixed v[3];
        // The offset is turned by the parent's matrix, so a joint's own rotation moves its
        // children and not itself.
        fixvecmat3(pose->joint[j].offset, pm, v);
        fixmat3mul(local, pm, out[j].m);
        for (int i = 0; i < 3; ++i)
            out[j].pos[i] = wadd(pp[i], v[i]);
    }
}

void MO_jointtransforms(MotionChannel* ch, JointTransform out[MO_JOINTS], Pose* pose)
{
    MO_pose(ch, pose);
    Fixed root[3];
    MO_position(ch, root);
    MO_forwardkin(out, pose, root);
}

int MO_sampleframe(const MotionDescriptor* desc, int32_t time, int mirror, int32_t heading, Pose* pose,
                   FrameCache* cache)
{
    Sampled s;
    if (!sample(desc, time, cache, s))
        return 0;
    *pose = molib.restPose;
    MO_interpframes(pose, s.header, s.a, s.b, mirror != 0, heading, s.frac);
    return 1;
}

// Blends into the pose the caller has already filled; on 0 that pose is unchanged.
int MO_sampleframeex(const MotionDescriptor* desc, int32_t time, int mirror, int32_t heading, Pose* pose,
                     Fixed weight, FrameCache* cache)
{
    Sampled s;
    if (!sample(desc, time, cache, s))
        return 0;
    MO_interpblend(pose, s.header, s.a, s.b, mirror != 0, heading, s.frac, weight);
    return 1;
}

int MO_sampleworld(const MotionDescriptor* desc, const Fixed root[3], int32_t time, int mirror,
                   int32_t heading, JointTransform out[MO_JOINTS], Pose* pose)
{
    if (!MO_lockheader(desc))
        return 0;
    Fixed at[3], start[3];
    MO_rootat(desc, time, mirror, at);
    MO_rootat(desc, 0, mirror, start);
    // The travel turns with the body, so a turned motion stays whole.
    const Fixed dx = wsub(at[0], start[0]), dz = wsub(at[2], start[2]);
    Fixed s, c;
    fixsincos(neg(heading), &s, &c);
    // Height is taken from root[1] alone. With a travel of (10, 0) and heading 0, a root at x 100
    // moves to x 110.
    const Fixed moved[3] = {wadd(root[0], wsub(fixmul(dx, c), fixmul(dz, s))), root[1],
                            wadd(root[2], wadd(fixmul(dx, s), fixmul(dz, c)))};
    if (!MO_sampleframe(desc, time, mirror, heading, pose, &worldcache))
        return 0;
    MO_normalizequats(pose);
    MO_forwardkin(out, pose, moved);
    return 1;
}

FrameCache* MO_actorstate(int32_t actor, int32_t k)
{
    MotionLibrary& L = molib;
    // Out-of-range arguments are clamped: actor 30, k 5 becomes actor 22, k 1, state 45.
    actor = actor < 0 ? 0 : actor > 22 ? 22 : actor;
    k = k < 0 ? 0 : k > 1 ? 1 : k;
    const int32_t i = 2 * actor + k;
    if (!L.pool || i >= L.stateCount)
        return nullptr;
    MotionState& s = L.pool[i];
    // The caller may bind this cache to another motion, after which frames the channel had fetched
    // would no longer match.
    s.chan.valid = 0;
    s.chan.frame = -1;
    return &s.cache;
}
