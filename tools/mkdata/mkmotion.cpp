// The motion archive: procedural clips solved on the skeleton, turned into
// joint rotations, coded plain, by deltas or by IMA ADPCM, and packed into
// a big-file archive.
#include "mkmotion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "mkdata.h"
#include "mkmotionbuild.h"

namespace mkmo {

// ---------------------------------------------------------------- poses

Arm armangles(int side, double flex, double abduct, double bend)
{
    // Places the elbow and wrist from joint angles, then stores them as a wrist target and an
    // elbow pole, both relative to the shoulder, because ik() in solve() takes those and not
    // angles. With flex and abduct at 0 the upper arm points straight down; flex swings it towards
    // +z.
    const double s = sgn(side);
    V3 du = unit({s * std::sin(abduct) * std::cos(flex), -std::cos(abduct) * std::cos(flex), std::sin(flex)});
    V3 fwd{0, 0, 1};
    // The forearm bends towards the part of forward that is perpendicular to the upper arm. An arm
    // raised straight forward has no such part, so up takes over; without that, unit() would get a
    // zero vector.
    V3 n = fwd - du * dot(fwd, du);
    if (length(n) < 1e-6)
        n = V3{0, 1, 0} - du * du.y;
    n = unit(n);
    V3 df = du * std::cos(bend) + n * std::sin(bend);
    Arm a;
    V3 elbow = du * UPPERARM;
    a.target = elbow + df * FOREARM;
    V3 u = unit(a.target);
    // The pole is the elbow's offset from the shoulder-wrist line, which lets ik() find the same
    // elbow again. A straight arm (bend 0) has no offset, so a default pole outwards, down and
    // behind is used.
    a.pole = elbow - u * dot(elbow, u);
    if (length(a.pole) < 1e-3)
        a.pole = V3{s * 0.3, -0.2, -1};
    return a;
}

Arm armat(int side, V3 chestpoint)
{
    // Takes a wrist position in chest axes (x sideways, y up, z forward) and moves the origin to
    // the shoulder, where solve() starts the arm. The shoulder offset subtracted here has to stay
    // the one solve() adds.
    const double s = sgn(side);
    Arm a;
    a.target = chestpoint - V3{s * SHOULDERSIDE, SHOULDERUP, 0};
    a.pole = V3{s * 0.6, -0.4, -1};
    return a;
}

Body standing()
{
    Body b;
    b.arm[L] = armangles(L, 0.05, 0.14, 0.2);
    b.arm[R] = armangles(R, 0.05, 0.14, 0.2);
    return b;
}

const char* limbname(Limb l)
{
    // Indexed directly by the enum value, so the order must follow Limb, and a new limb needs a
    // name at the same position.
    static const char* const names[] = {"right instep", "left instep", "right toe", "forehead",   "chest",
                                        "both palms",   "right palm",  "left palm", "right shoulder",
                                        "right thigh",  "ahead of the feet"};
    return names[l];
}

// ------------------------------------------------------- interpolation

std::vector<double> flatten(const Body& b)
{
    // Twelve body values, then target and pole for each arm, 24 in all. unflatten() reads by
    // position, so a field added here must be added there in the same slot.
    std::vector<double> v = {b.pelvis.x, b.pelvis.y, b.pelvis.z, b.yaw,  b.pitch, b.roll,
                             b.spine,    b.spineSide, b.twist,  b.neck, b.head,  b.headTwist};
    for (const Arm& a : b.arm)
        v.insert(v.end(), {a.target.x, a.target.y, a.target.z, a.pole.x, a.pole.y, a.pole.z});
    return v;
}

Body unflatten(const std::vector<double>& v)
{
    Body b;
    b.pelvis = {v[0], v[1], v[2]};
    b.yaw = v[3], b.pitch = v[4], b.roll = v[5];
    b.spine = v[6], b.spineSide = v[7], b.twist = v[8];
    b.neck = v[9], b.head = v[10], b.headTwist = v[11];
    for (int s = 0; s < 2; ++s) {
        const double* a = &v[size_t(12 + 6 * s)];
        b.arm[s].target = {a[0], a[1], a[2]};
        b.arm[s].pole = {a[3], a[4], a[5]};
    }
    return b;
}

std::vector<double> flatten(const Foot& f)
{
    return {f.ankle.x, f.ankle.y, f.ankle.z, f.toe, f.flat, f.turn};
}

Foot unflattenfoot(const std::vector<double>& v)
{
    return Foot{{v[0], v[1], v[2]}, v[3], v[4], v[5]};
}

// Cubic Hermite interpolation of each column of v over the key times t, with slopes limited so
// that no value overshoots its keys. t must be non-empty and strictly increasing, as the spans
// between keys are divisors. Outside the keys the first or last row holds.
std::vector<double> monotone(const std::vector<double>& t, const std::vector<std::vector<double>>& v, double x)
{
    const size_t n = t.size();
    if (n == 1 || x <= t[0])
        return v[0];
    if (x >= t[n - 1])
        return v[n - 1];
    // Finds the span holding x and stops at n - 2 at the latest, so that i + 1 is always a valid
    // key.
    size_t i = 0;
    while (i + 2 < n && x > t[i + 1])
        ++i;
    std::vector<double> out(v[0].size());
    const double h = t[i + 1] - t[i], s = (x - t[i]) / h;
    for (size_t k = 0; k < out.size(); ++k) {
        auto d = [&](size_t j) { return (v[j + 1][k] - v[j][k]) / (t[j + 1] - t[j]); };
        auto slope = [&](size_t j) {
            if (j == 0)
                return d(0);
            if (j == n - 1)
                return d(n - 2);
            // Where the value turns round or rests at a key, the slope there is 0, so the key
            // itself is the extreme and the curve doesn't pass it.
            double a = d(j - 1), b = d(j);
            if (a * b <= 0)
                return 0.0;
            // The mean of the neighbouring slopes, capped at three times the flatter one: for 1
            // and 10 the mean 5.5 is cut to 3. With only two keys both ends use the span's own
            // slope and the curve is a straight line.
            double m = (a + b) / 2;
            double lim = 3 * std::min(std::fabs(a), std::fabs(b));
            return std::fabs(m) > lim ? (m > 0 ? lim : -lim) : m;
        };
        double m0 = slope(i), m1 = slope(i + 1);
        // Two equal keys make a flat span. Zero slopes at both ends keep it constant, which is
        // what holds a planted foot still between its keys.
        double dd = d(i);
        if (dd == 0)
            m0 = m1 = 0;
        else {
            // Keep the segment monotone.
            if (m0 / dd > 3)
                m0 = 3 * dd;
            if (m1 / dd > 3)
                m1 = 3 * dd;
            if (m0 * dd < 0)
                m0 = 0;
            if (m1 * dd < 0)
                m1 = 0;
        }
        const double s2 = s * s, s3 = s2 * s;
        out[k] = (2 * s3 - 3 * s2 + 1) * v[i][k] + (s3 - 2 * s2 + s) * h * m0 + (-2 * s3 + 3 * s2) * v[i + 1][k] +
                 (s3 - s2) * h * m1;
    }
    return out;
}

Foot Clip::lastfoot(int side) const
{
    // A foot without keys counts as planted, the same default that at() uses.
    return feet[side].empty() ? planted(side) : feet[side].back().f;
}

Clip& Clip::key(double t, const Body& b)
{
    body.push_back({t, b});
    return *this;
}

Clip& Clip::foot(int side, double t, const Foot& f)
{
    feet[side].push_back({t, f});
    return *this;
}

// Adds a step as up to three keys: hold until lift, a raised midpoint, and landing flat. It starts
// from the last foot key, so steps must be added in time order, and that key must lie before the
// step's midpoint.
Clip& Clip::step(int side, double tLift, double tLand, V3 to, double height, double turn)
{
    Foot from = lastfoot(side);
    // Repeats the old pose at tLift. Without this key the foot would start to drift towards the
    // midpoint right after its previous key.
    if (feet[side].empty() || feet[side].back().t < tLift)
        foot(side, tLift, from);
    Foot mid = from;
    // Halfway between start and target, raised by height. For a lift at 10 and a landing at 30
    // this key falls at 20.
    mid.ankle = (from.ankle + to) * 0.5 + V3{0, height, 0};
    mid.toe = 0.35;
    mid.turn = (from.turn + turn) / 2;
    foot(side, (tLift + tLand) / 2, mid);
    return foot(side, tLand, Foot{to, -0.05, 1, turn});
}

Sample Clip::at(double t) const
{
    // A custom function replaces the keys altogether. Otherwise the body and each foot are
    // interpolated on key times of their own, so they need not have keys at the same moments.
    if (custom)
        return custom(t);
    Sample s;
    if (body.empty()) {
        s.b = standing();
    } else {
        std::vector<double> ts;
        std::vector<std::vector<double>> vs;
        for (const BodyKey& k : body) {
            ts.push_back(k.t);
            vs.push_back(flatten(k.b));
        }
        s.b = unflatten(monotone(ts, vs, t));
    }
    for (int side = 0; side < 2; ++side) {
        if (feet[side].empty()) {
            s.foot[side] = planted(side);
            continue;
        }
        std::vector<double> ts;
        std::vector<std::vector<double>> vs;
        for (const FootKey& k : feet[side]) {
            ts.push_back(k.t);
            vs.push_back(flatten(k.f));
        }
        s.foot[side] = unflattenfoot(monotone(ts, vs, t));
    }
    return s;
}

// ------------------------------------------------------------ skeleton

namespace {

// Rodrigues' rotation of v about k by a radians. k must have unit length, or the result is scaled
// as well as turned.
V3 rotate(V3 v, V3 k, double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return v * c + cross(k, v) * s + k * (dot(k, v) * (1 - c));
}

// Turns all three axes about an axis given in world space. Passing one of the frame's own axes, as
// solve() does for the spine and head, makes it a local rotation.
Frame3 rotframe(const Frame3& f, V3 axis, double a)
{
    Frame3 r;
    for (int i = 0; i < 3; ++i)
        r.ax[i] = rotate(f.ax[i], axis, a);
    return r;
}

// Keeps the direction of x exactly and uses z only as a guide: y is perpendicular to both, and z
// is then rebuilt from x and y. x and z must not be parallel, since y would have no direction.
Frame3 makeframe(V3 x, V3 z)
{
    Frame3 f;
    f.ax[0] = unit(x);
    f.ax[1] = unit(cross(z, f.ax[0]));
    f.ax[2] = cross(f.ax[0], f.ax[1]);
    return f;
}

struct Q {
    double x, y, z, w;
};

// The rotation whose matrix (points as row vectors) has these rows.
Q quatof(const double m[3][3])
{
    // Each branch divides by four times the component it takes first, so it selects one that is
    // well away from zero. A half turn about x has the diagonal 1, -1, -1 and trace -1; the second
    // branch then gives s = 4 and x = 1 without dividing by w = 0.
    Q q;
    double t = m[0][0] + m[1][1] + m[2][2];
    if (t > 0) {
        double s = std::sqrt(t + 1) * 2;
        q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, s / 4};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        double s = std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2;
        q = {s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
    } else if (m[1][1] > m[2][2]) {
        double s = std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2;
        q = {(m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
    } else {
        double s = std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2;
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[1][0] - m[0][1]) / s};
    }
    return q;
}

Q quatofframe(const Frame3& f)
{
    double m[3][3];
    for (int i = 0; i < 3; ++i) {
        m[i][0] = f.ax[i].x;
        m[i][1] = f.ax[i].y;
        m[i][2] = f.ax[i].z;
    }
    return quatof(m);
}

// The inverse of quatofframe(), with the axes as rows. It expects a unit quaternion, so solve()
// normalizes its blend first.
Frame3 frameofquat(Q q)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    Frame3 f;
    f.ax[0] = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)};
    f.ax[1] = {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)};
    f.ax[2] = {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)};
    return f;
}

// Joint 'child' relative to 'parent'.
Q localquat(const Frame3& child, const Frame3& parent)
{
    // Entry i, k is the child's axis i measured along the parent's axis k. Equal frames therefore
    // give the identity, with w = 1.
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            m[i][k] = dot(child.ax[i], parent.ax[k]);
    return quatof(m);
}

// Two-bone chain from s toward t: the middle joint and the end, the middle
// bent toward 'pole'.
void ik(V3 s, V3 t, double l1, double l2, V3 pole, V3& mid, V3& end)
{
    V3 d = t - s;
    double dist = length(d);
    V3 u = dist > 1e-9 ? d * (1 / dist) : V3{0, -1, 0};
    // Keeps the distance within what the two bones can span, so the triangle always exists and the
    // joint never straightens fully. A target out of reach is not an error: the end stops short of
    // it in the same direction.
    dist = std::clamp(dist, std::fabs(l1 - l2) + 0.01, (l1 + l2) * 0.9995);
    // Only the part of the pole perpendicular to the line s-t can bend the joint. If the pole lies
    // along that line, up is used, or z when the line itself is nearly vertical.
    V3 p = pole - u * dot(pole, u);
    if (length(p) < 1e-6)
        p = std::fabs(u.y) < 0.9 ? V3{0, 1, 0} - u * u.y : V3{0, 0, 1} - u * u.z;
    p = unit(p);
    // Law of cosines for the angle at s. Bones of 10 and 10 with a distance of 10 give a = 0.5, so
    // the middle joint lies 5 along the line and about 8.66 towards the pole.
    double a = std::clamp((l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist), -1.0, 1.0);
    mid = s + (u * a + p * std::sqrt(1 - a * a)) * l1;
    end = s + u * dist;
}

} // namespace

// Turns a sample into world frames and positions for 16 joints: 0 pelvis, 1 chest, 2 neck, 3 head,
// 4 to 6 and 7 to 9 the left and right arm, 10 to 12 and 13 to 15 the left and right leg. Axis 0
// of a frame runs along its bone. Parents are solved before children, because each child starts
// from its parent's frame.
Solved solve(const Sample& smp)
{
    const Body& b = smp.b;
    Solved s;
    Frame3 base;
    base.ax[0] = {0, 1, 0};
    base.ax[1] = {0, 0, 1};
    base.ax[2] = {1, 0, 0};
    // These three turns are about world axes, so their order matters. Yaw comes last and turns the
    // already pitched and rolled pelvis as a whole.
    Frame3 f0 = rotframe(base, {1, 0, 0}, b.pitch);
    f0 = rotframe(f0, {0, 0, 1}, b.roll);
    f0 = rotframe(f0, {0, 1, 0}, b.yaw);
    s.f[0] = f0;
    s.p[0] = b.pelvis;

    Frame3 f1 = rotframe(f0, f0.ax[2], b.spine);
    f1 = rotframe(f1, f1.ax[1], b.spineSide);
    f1 = rotframe(f1, f1.ax[0], b.twist);
    s.f[1] = f1;
    // A joint's position depends on its parent's frame only, so bending the spine turns the chest
    // without moving the joint at its base.
    s.p[1] = s.p[0] + f0.ax[0] * SPINE;
    Frame3 f2 = rotframe(f1, f1.ax[2], b.neck);
    s.f[2] = f2;
    s.p[2] = s.p[1] + f1.ax[0] * CHESTUP;
    Frame3 f3 = rotframe(f2, f2.ax[2], b.head);
    f3 = rotframe(f3, f3.ax[0], b.headTwist);
    s.f[3] = f3;
    s.p[3] = s.p[2] + f2.ax[0] * NECK;

    // Maps arm coordinates (x sideways, y up, z forward) onto the chest frame, whose axes are up,
    // forward, sideways. Arm targets thus follow the chest as it leans and twists.
    auto chest = [&](V3 v) { return f1.ax[2] * v.x + f1.ax[0] * v.y + f1.ax[1] * v.z; };
    for (int side = 0; side < 2; ++side) {
        const int j = side == L ? 4 : 7;
        V3 sh = s.p[1] + f1.ax[0] * SHOULDERUP + f1.ax[2] * (sgn(side) * SHOULDERSIDE);
        V3 elbow, wrist;
        ik(sh, sh + chest(b.arm[side].target), UPPERARM, FOREARM, chest(b.arm[side].pole), elbow, wrist);
        V3 xu = unit(elbow - sh), xf = unit(wrist - elbow);
        // The normal of the bend plane is shared by upper arm and forearm, so the elbow turns
        // about one axis only. A straight arm has no such plane and borrows the chest's sideways
        // axis.
        V3 z = cross(xf, xu);
        z = length(z) > 1e-6 ? unit(z) : f1.ax[2];
        s.f[j] = makeframe(xu, z);
        s.f[j + 1] = makeframe(xf, z);
        // The hand has no rotation of its own and copies the forearm.
        s.f[j + 2] = s.f[j + 1];
        s.p[j] = sh;
        s.p[j + 1] = elbow;
        s.p[j + 2] = wrist;
    }
    for (int side = 0; side < 2; ++side) {
        const int j = side == L ? 10 : 13;
        const Foot& ft = smp.foot[side];
        V3 hip = s.p[0] - f0.ax[0] * HIPDOWN + f0.ax[2] * (sgn(side) * HIPSIDE);
        V3 knee, ankle;
        // Unlike the hands, the ankle target is in world space, so a planted foot stays put while
        // the pelvis moves. The knee is drawn forwards and slightly outwards.
        ik(hip, ft.ankle, THIGH, SHIN, f0.ax[1] + f0.ax[2] * (sgn(side) * 0.12), knee, ankle);
        V3 xt = unit(knee - hip), xs = unit(ankle - knee);
        // The factors are in the opposite order to the arm's because the knee folds the other way.
        // That leaves the normal on the same side as the fallback axis, so the frame doesn't flip
        // when the leg straightens.
        V3 z = cross(xt, xs);
        z = length(z) > 1e-6 ? unit(z) : f0.ax[2];
        s.f[j] = makeframe(xt, z);
        s.f[j + 1] = makeframe(xs, z);
        // The foot: flat on the ground along the body's facing, or following
        // the shin, pitched by 'toe' either way.
        const double fy = b.yaw + sgn(side) * ft.turn;
        Frame3 flat = makeframe({0, -1, 0}, {std::cos(fy), 0, -std::sin(fy)});
        flat = rotframe(flat, flat.ax[2], ft.toe);
        Frame3 follow = rotframe(s.f[j + 1], s.f[j + 1].ax[2], ft.toe);
        // A quaternion and its negative are the same rotation. Bringing both into one hemisphere
        // makes the blend take the short way and keeps the sum from cancelling out before it is
        // normalized.
        Q a = quatofframe(flat), c = quatofframe(follow);
        if (a.x * c.x + a.y * c.y + a.z * c.z + a.w * c.w < 0)
            c = {-c.x, -c.y, -c.z, -c.w};
        const double w = std::clamp(ft.flat, 0.0, 1.0);
        Q m{a.x * w + c.x * (1 - w), a.y * w + c.y * (1 - w), a.z * w + c.z * (1 - w), a.w * w + c.w * (1 - w)};
        double n = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z + m.w * m.w);
        s.f[j + 2] = frameofquat({m.x / n, m.y / n, m.z / n, m.w / n});
        s.p[j] = hip;
        s.p[j + 1] = knee;
        s.p[j + 2] = ankle;
    }
    return s;
}

// The world position of the contact limb, as fixed offsets in the frame of the joint that carries
// it. In the leg frames axis 1 points backwards, so negative offsets go towards the toes or the
// front of the thigh.
V3 limbpoint(const Solved& s, Limb l)
{
    auto palm = [&](int j) { return s.p[j] + s.f[j].ax[0] * PALM; };
    switch (l) {
    case RFOOT: return s.p[15] + s.f[15].ax[0] * 2 + s.f[15].ax[1] * -5;
    case LFOOT: return s.p[12] + s.f[12].ax[0] * 2 + s.f[12].ax[1] * -5;
    case RTOE: return s.p[15] + s.f[15].ax[0] * ANKLE + s.f[15].ax[1] * -TOE;
    case HEAD: return s.p[3] + s.f[3].ax[0] * 6 + s.f[3].ax[1] * 3;
    case CHEST: return s.p[1] + s.f[1].ax[0] * 12 + s.f[1].ax[1] * 6;
    case HANDS: return (palm(6) + palm(9)) * 0.5;
    case RHAND: return palm(9);
    case LHAND: return palm(6);
    case RSHOULDER: return s.p[7] + s.f[1].ax[2] * 3;
    case RTHIGH: return s.p[14] - s.f[13].ax[0] * 8 - s.f[13].ax[1] * 4;
    case BETWEENFEET: {
        // A point on the ground: the middle of the ankles dropped to height 0, then 14 ahead along
        // the pelvis's forward axis flattened to the horizontal.
        V3 mid = (s.p[12] + s.p[15]) * 0.5;
        V3 fwd = unit(V3{s.f[0].ax[1].x, 0, s.f[0].ax[1].z});
        return V3{mid.x, 0, mid.z} + fwd * 14;
    }
    }
    return s.p[0];
}

V3 soleheights(const Solved& s, int side)
{
    const int j = side == L ? 12 : 15;
    V3 heel = s.p[j] + s.f[j].ax[0] * ANKLE + s.f[j].ax[1] * HEEL;
    V3 toe = s.p[j] + s.f[j].ax[0] * ANKLE + s.f[j].ax[1] * -TOE;
    // Three heights packed in a V3, not a point: heel, toe and ankle.
    return {heel.y, toe.y, s.p[j].y};
}

// ------------------------------------------------------------ encoding

namespace {

const int16_t adpcmsteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole 4-bit code. Bit 3 is only the sign, so both halves are equal: small codes
// shrink the step by one entry, large ones grow it by up to eight.
const int adpcmindexstep[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

int16_t q16(double v)
{
    // Rounds to nearest and saturates, so a value too large sticks at the limit and doesn't wrap
    // to the other sign.
    return int16_t(std::clamp(std::lround(v), -32768L, 32767L));
}

int32_t adpcmdiff(int step, int c)
{
    // Each shift truncates separately, and a decoder must do the same to reach equal values. Step
    // 16 with code 5 gives 2 + 4 + 16 = 22, and code 13 gives -22.
    int32_t d = step >> 3;
    if (c & 1)
        d += step >> 2;
    if (c & 2)
        d += step >> 1;
    if (c & 4)
        d += step;
    return c & 8 ? -d : d;
}

// The smallest two's complement width that holds d: 5 needs 4 bits, as 3 bits reach only from -4
// to 3. Zero takes 1 bit, because the range for b = 0 is empty.
int bitsfor(int32_t d)
{
    for (int b = 0; b <= 16; ++b)
        if (d >= -(1 << b >> 1) && d < (1 << b >> 1))
            return b;
    return 16;
}

void put16(std::vector<uint8_t>& b, int32_t v)
{
    mkdata_put16(b, uint32_t(v) & 0xFFFF);
}

using Words = std::vector<int16_t>;   // words 0..valueCount (0 unused)

bool inrange(const std::vector<std::pair<double, double>>& r, double t)
{
    for (auto& p : r)
        if (t >= p.first - 1e-9 && t <= p.second + 1e-9)
            return true;
    return false;
}

// The last contact whose start time has been reached. The list must be non-empty and in time
// order; before its first start time the first limb already applies.
Limb limbat(const Clip& c, double t)
{
    Limb l = c.contact.front().second;
    for (auto& p : c.contact)
        if (t >= p.first - 1e-9)
            l = p.second;
    return l;
}

// Words 1..9 and the joint values of every frame of a clip.
std::vector<Words> clipframes(const Clip& c, bool rest)
{
    // Ticks per frame. Both ends are sampled: 20 ticks at 2 per frame make 11 frames.
    const int ft = c.halfRate ? 4 : 2;
    const int n = c.ticks / ft + 1;
    std::vector<Words> frames;
    Q prev[16];
    for (int f = 0; f < n; ++f) {
        const double t = f * ft;
        Sample smp = c.at(t);
        Solved sv = solve(smp);
        Words w(1, 0);
        uint32_t ev = 0;
        for (int side = 0; side < 2; ++side) {
            // Ground speed of the ankle over one tick centred on the frame. The foot counts as
            // down only if heel or toe is below 1.0 and it slides less than 0.4 per tick, so a
            // foot swinging low is not marked.
            V3 a0 = c.at(t - 0.5).foot[side].ankle, a1 = c.at(t + 0.5).foot[side].ankle;
            double speed = std::hypot(a1.x - a0.x, a1.z - a0.z);
            V3 soles = soleheights(sv, side);
            if (std::min(soles.x, soles.y) < 1.0 && speed < 0.4)
                ev |= side == L ? 0x2 : 0x4;
        }
        if (inrange(c.holdL, t))
            ev |= 0x20;
        if (inrange(c.holdR, t))
            ev |= 0x100;
        if (inrange(c.extraEvents, t))
            ev |= 0x1;
        w.push_back(int16_t(ev));
        // A half turn is 512, so a quarter turn is stored as 256.
        w.push_back(q16(smp.b.yaw * 512 / PI));
        w.push_back(q16(c.phase0 + c.phaseRate * t));
        V3 root = sv.p[0], contact = limbpoint(sv, limbat(c, t));
        // Positions are stored in sixteenths, which limits them to just under 2048 units either
        // way before q16() saturates.
        for (double v : {root.x, root.y, root.z, contact.x, contact.y, contact.z})
            w.push_back(q16(v * 16));
        if (rest) {
            // Bone offsets of every joint in its parent's frame, and the
            // rest rotations: the root's frame into the motion frame, the
            // limbs a half turn about z so they hang down their own x.
            for (const auto& off : mkmo_restoffsets())
                for (double v : off)
                    w.push_back(q16(v * 16));
            // These joints must match the bits of rotmask in encodeclip(), in ascending order.
            for (int j : {0, 4, 7, 10, 13}) {
                double q[4];
                mkmo_restrotation(j, q);
                for (double v : q)
                    w.push_back(q16(v * 256));
            }
        } else {
            // Only the height goes into the pose vector; the full root position is already in
            // words 4 to 6.
            for (double v : {0.0, root.y, 0.0})
                w.push_back(q16(v * 16));
            Frame3 world;
            world.ax[0] = {1, 0, 0};
            world.ax[1] = {0, 1, 0};
            world.ax[2] = {0, 0, 1};
            // Both arms hang from the chest (1) and both legs from the pelvis (0). The root has no
            // parent and is measured against the world axes.
            const int parent[16] = {-1, 0, 1, 2, 1, 4, 5, 1, 7, 8, 0, 10, 11, 0, 13, 14};
            for (int j = 0; j < 16; ++j) {
                Q q = localquat(sv.f[j], parent[j] < 0 ? world : sv.f[parent[j]]);
                // Consecutive frames in one hemisphere, so values interpolate.
                if (f > 0 && q.x * prev[j].x + q.y * prev[j].y + q.z * prev[j].z + q.w * prev[j].w < 0)
                    q = {-q.x, -q.y, -q.z, -q.w};
                // The first frame has no predecessor to follow, so the sign with w not negative is
                // chosen.
                if (f == 0 && q.w < 0)
                    q = {-q.x, -q.y, -q.z, -q.w};
                prev[j] = q;
                // 1.0 becomes 256.
                for (double v : {q.x, q.y, q.z, q.w})
                    w.push_back(q16(v * 256));
            }
        }
        frames.push_back(w);
    }
    return frames;
}

// One motion entry.
std::vector<uint8_t> encodeclip(const Clip& c, bool rest)
{
    std::vector<Words> frames = clipframes(c, rest);
    const int vc = int(frames[0].size()) - 1;
    const uint32_t vecmask = rest ? 0xFFFF : 0x1;
    const uint32_t rotmask = rest ? (1u | 1u << 4 | 1u << 7 | 1u << 10 | 1u << 13) : 0xFFFF;
    const int nvec = rest ? 16 : 1;

    // Decide each frame's coding; ADPCM only where it stays close.
    enum Kind { PLAINF, DELTAF, ADPCMF };
    std::vector<Kind> kind(frames.size(), c.coding == Clip::PLAIN ? PLAINF : DELTAF);
    // The first frame has nothing to build on, so it is stored in full whatever the clip's coding.
    kind[0] = PLAINF;
    // What a decoder will hold after each frame, not the ideal values. Later frames are coded
    // against it, so ADPCM errors are corrected by the next frame and don't add up.
    std::vector<Words> decoded{frames[0]};
    std::vector<std::vector<int>> codes(frames.size());
    std::vector<int> index(size_t(vc + 1), 15);
    for (size_t f = 1; f < frames.size(); ++f) {
        Words got = frames[f];
        if (c.coding == Clip::ADPCM) {
            // The trial works on copies, so a rejected frame leaves the step indices as they were
            // after the last accepted ADPCM frame.
            std::vector<int> idx = index, cs;
            Words try_ = frames[f];
            bool close = true;
            for (int k = 10; k <= vc; ++k) {
                const int step = adpcmsteps[idx[size_t(k)]];
                int best = 0;
                int32_t besterr = INT32_MAX;
                // Tries all 16 codes with the same 16-bit wrap as the final sum and keeps the
                // closest; on a tie the lower code wins.
                for (int code = 0; code < 16; ++code) {
                    int32_t v = int16_t(uint16_t(decoded.back()[size_t(k)] + adpcmdiff(step, code)));
                    int32_t e = std::abs(v - frames[f][size_t(k)]);
                    if (e < besterr)
                        besterr = e, best = code;
                }
                try_[size_t(k)] = int16_t(uint16_t(decoded.back()[size_t(k)] + adpcmdiff(step, best)));
                idx[size_t(k)] = std::clamp(idx[size_t(k)] + adpcmindexstep[best], 0, 88);
                cs.push_back(best);
                // Vector words come first and may be off by 6 sixteenths, rotation words by 3 of
                // 256. One word beyond its limit sends the whole frame back to delta coding, which
                // reproduces it exactly.
                const bool vector = k < 10 + 3 * nvec;
                if (besterr > (vector ? 6 : 3))
                    close = false;
            }
            if (close) {
                kind[f] = ADPCMF;
                index = idx;
                codes[f] = cs;
                got = try_;
            }
        }
        decoded.push_back(got);
    }
    // One width per word for the whole clip, large enough for its biggest delta, so it can be
    // found only after every frame's coding is settled. Differences wrap to 16 bits: 30000 to
    // -30000 is -60000, stored as 5536 in 14 bits, and adding it wraps back to -30000.
    std::vector<uint8_t> widths(size_t(vc + 1), 0);
    for (size_t f = 1; f < frames.size(); ++f)
        if (kind[f] == DELTAF)
            for (int k = 10; k <= vc; ++k)
                widths[size_t(k)] = uint8_t(std::max<int>(
                    widths[size_t(k)],
                    bitsfor(int16_t(uint16_t(decoded[f][size_t(k)] - decoded[f - 1][size_t(k)])))));

    std::vector<uint8_t> e;
    put16(e, 0);
    put16(e, 0);   // firstFrame
    put16(e, 0);
    put16(e, int32_t(frames.size()));
    put16(e, c.markA);
    // A negative markB means none and is written as 0; others are shifted by 2. mkmotion_list()
    // applies the same rule, so change both together.
    put16(e, c.markB >= 0 ? c.markB + 2 : 0);
    put16(e, c.markC);
    e.push_back(c.halfRate ? 1 : 0);
    e.push_back(uint8_t((c.coding == Clip::PLAIN ? 0x80 : 0) | (c.coding == Clip::ADPCM ? 0x40 : 0)));
    put16(e, vc);
    // Zero fill up to byte 28, where the two masks begin; the widths follow them.
    e.resize(28, 0);
    mkdata_put32(e, vecmask);
    mkdata_put32(e, rotmask);
    for (int k = 1; k <= vc; ++k)
        e.push_back(widths[size_t(k)]);
    if (e.size() & 1)
        e.push_back(0);
    // Fills in the firstFrame offset left at 0 above, low byte first, now that the header and its
    // padding to an even length are complete.
    e[2] = uint8_t(e.size());
    e[3] = uint8_t(e.size() >> 8);
    for (size_t f = 0; f < frames.size(); ++f) {
        std::vector<uint8_t> body;
        Words w = frames[f];
        // Marks the frame as ADPCM in its event word, on a copy. Words 1 to 9 are stored plainly
        // in every frame, so the mark can be read before the rest is decoded.
        if (kind[f] == ADPCMF)
            w[1] = int16_t(w[1] | 0x2000);
        for (int k = 1; k <= 9; ++k)
            put16(body, w[size_t(k)]);
        if (kind[f] == PLAINF) {
            for (int k = 10; k <= vc; ++k)
                put16(body, w[size_t(k)]);
        } else if (kind[f] == ADPCMF) {
            // Four codes to a word, the first in the lowest bits, rounded up: 67 codes take 17
            // words.
            std::vector<uint16_t> cw(size_t((vc - 9 + 3) / 4), 0);
            for (size_t i = 0; i < codes[f].size(); ++i)
                cw[i / 4] = uint16_t(cw[i / 4] | codes[f][i] << (4 * (i % 4)));
            for (uint16_t x : cw)
                put16(body, x);
        } else {
            // Deltas of the widths, most significant bit first, with the two
            // words of read-ahead the decoder takes.
            std::vector<uint16_t> stream;
            uint64_t acc = 0;
            int bits = 0, total = 0;
            for (int k = 10; k <= vc; ++k) {
                const int b = widths[size_t(k)];
                total += b;
                if (!b)
                    continue;
                // Keeps the low b bits of the difference, so -3 in 4 bits becomes 13. The width
                // was taken from these same differences, so no significant bit is lost.
                uint32_t d = uint16_t(decoded[f][size_t(k)] - decoded[f - 1][size_t(k)]) & ((1u << b) - 1);
                acc = acc << b | d;
                bits += b;
                // At most 15 bits wait from before and at most 16 are added, so the accumulator
                // has ample room. Bits already written remain above and are cut off by the cast.
                while (bits >= 16) {
                    stream.push_back(uint16_t(acc >> (bits - 16)));
                    bits -= 16;
                }
            }
            // The leftover bits are moved to the top of a last word, as the stream is read from
            // the most significant bit.
            if (bits)
                stream.push_back(uint16_t(acc << (16 - bits)));
            // 40 bits of deltas fill 3 words and are padded to 4.
            while (stream.size() < size_t(2 + total / 16))
                stream.push_back(0);
            for (uint16_t x : stream)
                put16(body, x);
        }
        // The length in front of each frame counts its own two bytes.
        put16(e, int32_t(body.size() + 2));
        e.insert(e.end(), body.begin(), body.end());
    }
    return e;
}

std::vector<uint8_t> bigfile(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries)
{
    // The directory's size must be known first, because its entries hold offsets from the start of
    // the archive. Each takes 8 bytes plus the name and its terminating zero, so a 4-letter name
    // needs 13.
    uint32_t hsize = 16;
    for (auto& en : entries)
        hsize += 8 + uint32_t(en.first.size()) + 1;
    uint32_t total = hsize;
    for (auto& en : entries)
        total += uint32_t(en.second.size());
    // The archive's own numbers are written high byte first, unlike the offset inside a motion
    // entry.
    auto be32 = [](std::vector<uint8_t>& b, uint32_t v) {
        for (int i = 3; i >= 0; --i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    std::vector<uint8_t> out{'B', 'I', 'G', 'F'};
    be32(out, total);
    be32(out, uint32_t(entries.size()));
    be32(out, hsize);
    uint32_t at = hsize;
    for (auto& en : entries) {
        be32(out, at);
        be32(out, uint32_t(en.second.size()));
        out.insert(out.end(), en.first.begin(), en.first.end());
        out.push_back(0);
        at += uint32_t(en.second.size());
    }
    // The data must follow in directory order without gaps, since the offsets were summed that
    // way.
    for (auto& en : entries)
        out.insert(out.end(), en.second.begin(), en.second.end());
    return out;
}

} // namespace
} // namespace mkmo

const std::vector<MkMotionInfo>& mkmotion_list()
{
    // Built on the first call and kept, so the returned reference stays valid. Each clip needs at
    // least one contact; the last one names its limb.
    static std::vector<MkMotionInfo> list = [] {
        std::vector<MkMotionInfo> l;
        for (const mkmo::Clip& c : mkmotion_clips())
            l.push_back({c.name, c.what, c.loop, c.ticks, c.markA, c.markB >= 0 ? c.markB + 2 : 0, c.markC,
                         mkmo::limbname(c.contact.back().second)});
        return l;
    }();
    return list;
}

std::vector<uint8_t> mkmotion_archive()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
    bool first = true;
    for (const mkmo::Clip& c : mkmotion_clips()) {
        // Only the first clip is encoded as the rest entry with bone offsets and rest rotations,
        // so the order of mkmotion_clips() matters.
        entries.push_back({c.name, mkmo::encodeclip(c, first)});
        first = false;
    }
    return mkmo::bigfile(entries);
}

bool mkmotions(const std::string& dir)
{
    return mkdata_write(dir + "/dataingame/moai.viv", mkmotion_archive());
}
