// Building blocks of the procedural motions: the skeleton, body keys and
// foot tracks interpolated over time, two-bone IK, and the clip record the
// motion set fills in.  Angles are radians; positions whole units in the
// motion frame (+z forward, y up, x right).
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mkmo {

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(V3 a) { return std::sqrt(dot(a, a)); }
inline V3 unit(V3 a)
{
    double l = length(a);
    return l > 1e-12 ? a * (1 / l) : V3{0, 1, 0};
}

constexpr double PI = 3.14159265358979323846;
inline double deg(double d) { return d * PI / 180; }

// Skeleton.
constexpr double SPINE = 8, CHESTUP = 19, NECK = 6, HEADTOP = 9;
constexpr double SHOULDERUP = 17, SHOULDERSIDE = 9, UPPERARM = 15, FOREARM = 13, PALM = 4;
constexpr double HIPDOWN = 3, HIPSIDE = 5.5, THIGH = 23, SHIN = 22, ANKLE = 4, TOE = 10, HEEL = 3;
constexpr double RESTROOT = 52;    // the rest pose: legs straight
constexpr double STANDROOT = 51;   // standing: knees just off straight
constexpr double FOOTSIDE = 5.5;   // feet under the hips


// The rest pose "AAAAAA" stores and the player models are built on: each
// joint's bone offset in its parent's frame (joint 0: the standing root)
// and its rest rotation (x, y, z, w): the root's frame (x up, y forward, z
// right) into the motion frame, the limbs a half turn about z so they hang
// down their own x.
inline const double (&mkmo_restoffsets())[16][3]
{
    static const double offsets[16][3] = {
        {0, RESTROOT, 0},
        {SPINE, 0, 0},
        {CHESTUP, 0, 0},
        {NECK, 0, 0},
        {SHOULDERUP, 0, -SHOULDERSIDE},
        {UPPERARM, 0, 0},
        {FOREARM, 0, 0},
        {SHOULDERUP, 0, SHOULDERSIDE},
        {UPPERARM, 0, 0},
        {FOREARM, 0, 0},
        {-HIPDOWN, 0, -HIPSIDE},
        {THIGH, 0, 0},
        {SHIN, 0, 0},
        {-HIPDOWN, 0, HIPSIDE},
        {THIGH, 0, 0},
        {SHIN, 0, 0},
    };
    return offsets;
}
inline void mkmo_restrotation(int joint, double q[4])
{
    const double root[4] = {-0.5, -0.5, -0.5, 0.5}, half[4] = {0, 0, 1, 0}, none[4] = {0, 0, 0, 1};
    const double* r = joint == 0 ? root : (joint == 4 || joint == 7 || joint == 10 || joint == 13) ? half : none;
    for (int k = 0; k < 4; ++k)
        q[k] = r[k];
}

enum Side { L = 0, R = 1 };
inline double sgn(int side) { return side == L ? -1.0 : 1.0; }

// An arm: wrist target and elbow direction, in chest coordinates (x right,
// y up, z forward of the upper torso) relative to the shoulder.
struct Arm {
    V3 target, pole;
};
// Wrist and elbow direction of an arm raised by 'flex' (forward), out by
// 'abduct' and bent at the elbow by 'bend'.
Arm armangles(int side, double flex, double abduct, double bend);
// The wrist at a chest point (x right, y up, z forward from the shoulder
// midpoint of the upper torso joint), elbow out and back.
Arm armat(int side, V3 chestpoint);

// Everything but the feet at one moment.
struct Body {
    V3 pelvis{0, STANDROOT, 0};
    double yaw = 0, pitch = 0, roll = 0;   // pitch + leans forward, roll + leans left
    double spine = 0, spineSide = 0, twist = 0;   // upper torso on the pelvis
    double neck = 0, head = 0, headTwist = 0;
    Arm arm[2];
};
Body standing();

// One foot: ankle position (world), toe pitch (+ down) and how far the foot
// lies flat and turned with the body (1) or follows the shin (0).
struct Foot {
    V3 ankle;
    double toe = 0;
    double flat = 1;
    double turn = 0;   // toe-out from the body's facing
};

// Waypoints interpolated by monotone cubics: plateaus stay flat, nothing
// overshoots.
struct BodyKey {
    double t;
    Body b;
};
struct FootKey {
    double t;
    Foot f;
};

std::vector<double> flatten(const Body& b);
Body unflatten(const std::vector<double>& v);
std::vector<double> flatten(const Foot& f);
Foot unflattenfoot(const std::vector<double>& v);
// Monotone cubic through (t[i], v[i][k]) at time x.
std::vector<double> monotone(const std::vector<double>& t, const std::vector<std::vector<double>>& v, double x);

enum Limb { RFOOT, LFOOT, RTOE, HEAD, CHEST, HANDS, RHAND, LHAND, RSHOULDER, RTHIGH, BETWEENFEET };
const char* limbname(Limb l);

// The full state of the body at a time.
struct Sample {
    Body b;
    Foot foot[2];
};

// A motion being built.
struct Clip {
    std::string name, what;
    int ticks = 16;          // length; frames every 2 ticks (4 at half rate)
    bool loop = false;
    bool halfRate = false;
    int markA = -1, markB = -1, markC = -1;   // ticks, -1 none (B stored + 2)
    enum Coding { PLAIN, DELTA, ADPCM } coding = PLAIN;
    std::vector<BodyKey> body;
    std::vector<FootKey> feet[2];
    std::function<Sample(double t)> custom;   // a cycle's own sampler
    std::vector<std::pair<double, Limb>> contact{{0.0, RFOOT}};   // limb from each tick on
    std::vector<std::pair<double, double>> holdL, holdR;   // ball or card in a hand, tick ranges
    std::vector<std::pair<double, double>> extraEvents;     // event 0x1, tick ranges
    double phaseRate = 1024.0 / 36;   // gait phase a tick
    double phase0 = 0;

    Sample at(double t) const;
    // Builders: the body and feet keys.
    Clip& key(double t, const Body& b);
    Clip& foot(int side, double t, const Foot& f);
    // A step: the foot stays until tLift, arcs up by 'height' and lands at
    // 'to' at tLand.
    Clip& step(int side, double tLift, double tLand, V3 to, double height, double turn = 0);
    Body lastbody() const { return body.empty() ? standing() : body.back().b; }
    Foot lastfoot(int side) const;
};

inline Foot planted(int side, double z = 0, double x = 0)
{
    return Foot{{sgn(side) * FOOTSIDE + x, ANKLE, z}, 0, 1, 0};
}

// The skeleton solved for one sample: world frames (rows: x, y, z axes) and
// positions of the 16 joints.
struct Frame3 {
    V3 ax[3];
};
struct Solved {
    Frame3 f[16];
    V3 p[16];
};
Solved solve(const Sample& s);
V3 limbpoint(const Solved& s, Limb l);
V3 soleheights(const Solved& s, int side);   // (heel y, toe y, ankle y)

} // namespace mkmo

// The motion set: every clip in archive order (defined in mkmotionset.cpp).
std::vector<mkmo::Clip> mkmotion_clips();
