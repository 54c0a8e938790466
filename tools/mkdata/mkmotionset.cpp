// The motion set: locomotion cycles, kicks, headers, traps, tackles, falls,
// gestures, goalkeeping, set pieces, celebrations and the referee, each
// built from body keys and foot steps (or a cycle's own sampler).
//
// Motions face +z; one-sided motions are made for the right side (kicking
// foot, dive direction, side-step) and played mirrored for the left.
#include <algorithm>
#include <cstdio>

#include "mkmotionbuild.h"

using namespace mkmo;

namespace {

// ------------------------------------------------------------- helpers

Foot at(V3 ankle, double toe = 0, double flat = 1, double turn = 0)
{
    return Foot{ankle, toe, flat, turn};
}

// The orientation a flat foot of this yaw and pitch has (as in solve).
Frame3 footframe(int side, double yaw, double toe, double turn)
{
    // Turn is toe-out, so its sign follows the side: with yaw 0 and turn 0.2 the right foot points
    // 0.2 toward +x and the left 0.2 toward -x. The yaw passed in must be the body's yaw at that
    // tick, since Foot.turn is measured from the body's facing.
    const double fy = yaw + sgn(side) * turn;
    // Builds the leg frame of a level foot: x straight down, zax to the foot's right, and y from
    // their cross product. For fy = 0 that gives y = (0, 0, -1), pointing backward, and z = (1, 0,
    // 0), which is the limb convention of the rest pose.
    V3 x{0, -1, 0}, zax{std::cos(fy), 0, -std::sin(fy)};
    V3 y = unit(cross(zax, x));
    V3 z = cross(x, y);
    // Rodrigues' rotation of v about the axis k; k must have unit length, which z has because x
    // and y are perpendicular unit vectors. A positive toe angle about z carries -y, the way the
    // toes point, to (0, -sin toe, cos toe) at yaw 0, so the toes go down.
    auto rot = [](V3 v, V3 k, double a) {
        return v * std::cos(a) + cross(k, v) * std::sin(a) + k * (dot(k, v) * (1 - std::cos(a)));
    };
    Frame3 f;
    f.ax[0] = rot(x, z, toe);
    f.ax[1] = rot(y, z, toe);
    f.ax[2] = z;
    return f;
}

// A flat-oriented foot whose instep lies at 'point'.
Foot instepat(int side, V3 point, double yaw, double toe, double turn = 0)
{
    Frame3 f = footframe(side, yaw, toe, turn);
    // The instep lies 2 along the foot's x (down) and 5 against its y (forward) from the ankle.
    // Subtracting that turned offset gives the ankle that puts the instep on the point. With toe
    // 0.85 and yaw 0 the offset is about (0, -5.1, 1.8), so an instep wanted at (4, 7, 16) needs
    // the ankle near (4, 12.1, 14.2).
    V3 off = f.ax[0] * 2 + f.ax[1] * -5;
    return Foot{point - off, toe, 1, turn};
}

// The body's own axes (right, up, forward) for a body key.
void bodyaxes(const Body& b, V3& right, V3& up, V3& fwd)
{
    // Takes the axes from the solver, not from yaw, pitch and roll here, so the order in which the
    // angles apply stays defined in one place. The planted feet only fill the sample; of the
    // result just joint 0's frame is read, whose x is up, y forward and z right.
    Sample s;
    s.b = b;
    s.foot[L] = planted(L);
    s.foot[R] = planted(R);
    Solved sv = solve(s);
    up = sv.f[0].ax[0];
    fwd = sv.f[0].ax[1];
    right = sv.f[0].ax[2];
}

// Feet hanging from the pelvis along the body: 'down' below the hips,
// 'fwd' ahead, 'spread' apart; kept off the ground.
Foot hanging(const Body& b, int side, double down, double fwd, double spread, double toe = 0.3)
{
    V3 r, u, f;
    bodyaxes(b, r, u, f);
    // 'down' counts from the hips, hence the added HIPDOWN. Callers mostly pass 38 to 42, a little
    // less than the straight leg of THIGH + SHIN = 45, which leaves the knee slightly bent.
    V3 a = b.pelvis + u * -(HIPDOWN + down) + f * fwd + r * (sgn(side) * spread);
    // The clamp changes height alone, so a foot that would sink below 4.5 keeps its place over the
    // ground while the distance to the hip shortens or grows. Poses lying on a side choose a small
    // spread to stay clear of it.
    a.y = std::max(a.y, ANKLE + 0.5);
    return Foot{a, toe, 0, 0};
}

// Moves the pelvis so the limb lands on the target.
Body aim(Body b, const Foot& lf, const Foot& rf, Limb l, V3 target)
{
    // Each pass solves the whole body with the feet held where they are and shifts the pelvis by
    // the full remaining miss. The angles and the arm targets stay as given, so the caller's
    // pelvis is just a starting point, its height included. The feet are not moved to suit, so
    // callers pick foot positions that the legs can reach from the pelvis that results.
    for (int i = 0; i < 4; ++i) {
        Sample s;
        s.b = b;
        s.foot[L] = lf;
        s.foot[R] = rf;
        V3 p = limbpoint(solve(s), l);
        b.pelvis = b.pelvis + (target - p);
    }
    return b;
}

// Takes x before z, as kready and kfoot do, while planted() takes z before x. Mixing them up moves
// a foot sideways instead of ahead and still compiles. Only the pelvis and yaw differ from
// standing().
Body stand(double x = 0, double z = 0, double yaw = 0)
{
    Body b = standing();
    b.pelvis = {x, STANDROOT, z};
    b.yaw = yaw;
    return b;
}

// Arms out for balance.
void balance(Body& b, double out = 1.0)
{
    // Replaces both arms outright, so arm poses set earlier on the same body are lost; callers
    // that want one arm special set it afterwards. The left arm goes a little forward and the
    // right a little back. With out = 1 the arms stand 0.7 and 0.6 from the sides, and with out =
    // 0 both keep 0.2.
    b.arm[L] = armangles(L, 0.2, 0.5 * out + 0.2, 0.5);
    b.arm[R] = armangles(R, -0.2, 0.4 * out + 0.2, 0.5);
}

// Keeper's ready hands: in front of the waist, palms forward.
void readyhands(Body& b)
{
    b.arm[L] = armat(L, {-11, 0, 17});
    b.arm[R] = armat(R, {11, 0, 17});
}

// Hands together at a chest point, as when holding the ball.
void holdball(Body& b, V3 chestpoint)
{
    // The point is the middle between the wrists, which sit 8 to either side of it, 16 apart. It
    // is in chest coordinates, so the hands follow any later pitch, roll or twist of the same
    // body.
    b.arm[L] = armat(L, chestpoint + V3{-8, 0, 0});
    b.arm[R] = armat(R, chestpoint + V3{8, 0, 0});
}

Clip make(const char* name, const char* what, int ticks)
{
    Clip c;
    c.name = name;
    c.what = what;
    c.ticks = ticks;
    return c;
}

// Writes the three marks together, so a call with two arguments also sets mark C to none. Values
// are clip ticks and -1 means absent.
void marks(Clip& c, int a, int b, int cc = -1)
{
    c.markA = a;
    c.markB = b;
    c.markC = cc;
}

// --------------------------------------------------------- locomotion

struct Gait {
    double speed = 1;         // units a tick
    double dir = 0;           // travel direction from the facing: 0 ahead, PI back, PI / 2 right
    double T = 40;            // ticks a cycle (two steps)
    // The feet are half a cycle apart, so 0.5 divides walking from running. At 0.62 both feet are
    // down for 0.12 of the cycle twice over; at 0.28 the body is in the air for 0.22 of it twice
    // over.
    double duty = 0.5;        // part of the cycle a foot is down
    // Decides how far ahead a foot lands. For the walk a stance lasts 0.62 * 56 = 34.7 ticks and
    // the hip passes over the foot after 0.42 of it, 14.6 ticks; at 1 unit a tick the foot
    // therefore lands 14.6 ahead of the hip line and leaves the ground 20.1 behind it.
    double land = 0.42;       // where in its stance a foot lies under the hip
    // Mean pelvis height; bob swings it by that much to both sides, twice a cycle, with the low
    // points at the middle of each foot's stance. The walk's 47.5 and 0.8 give 46.7 to 48.3.
    double root = 47;
    double bob = 1;
    // Pitch of the body; the neck and head together take back 0.8 of it.
    double lean = 0;
    // Height of the arc added to a foot in its swing, on top of the straight line between the
    // heights at which it leaves and lands.
    double lift = 6;
    double armSwing = 0.4;
    double elbow = 0.4;
    double abduct = 0.15;
    // Distance of each foot from the middle line, along the body's own right. Side-steps widen it,
    // because the feet travel along that same line.
    double footSide = FOOTSIDE;
    // Foot pitch reached at the end of a stance. With 0 the foot stays flat until it lifts, which
    // the back-pedals and side-steps use.
    double toeOff = 0.4;
    // Roll and yaw turn the body and the line on which the feet are spread, but not the travel,
    // which follows dir alone.
    double roll = 0, yaw = 0;
    double twist = 0.06;
    double sway = 0.8;
    bool hands = false;       // keeper's ready hands instead of a swing
};

// Smoothstep for s from 0 to 1: the slope is zero at both ends, so a swinging foot starts and
// stops without a jump in ground speed. ease(0.25) is about 0.16 and ease(0.5) is 0.5.
double ease(double s)
{
    return s * s * (3 - 2 * s);
}

// Computes the pose from the time alone, with nothing carried between calls. The pelvis travels
// evenly and the feet are tied to fixed ground points numbered by cycle, so a planted foot does
// not slide and t may run past one cycle or start anywhere in it. The left foot lands at phase 0,
// the right at phase 0.5.
Sample gaitat(const Gait& g, double t)
{
    const double phi = t / g.T;
    const V3 dir{std::sin(g.dir), 0, std::cos(g.dir)};
    // The body's right and forward turn with yaw while dir stays in the motion frame. The turning
    // gaits rely on this: WALKTL has the body yawed by -0.12 and still travels along +z.
    const V3 right{std::cos(g.yaw), 0, -std::sin(g.yaw)};
    const V3 fwd{std::sin(g.yaw), 0, std::cos(g.yaw)};
    auto flat = [&](double tt) { return dir * (g.speed * tt); };
    Sample s;
    Body& b = s.b;
    // The middle of the left stance. Both pelvis waves are timed from it: the height has two
    // cycles to one of the gait and is lowest at each mid-stance, and the sway has one, putting
    // the pelvis toward the left foot at this phase and toward the right foot half a cycle later.
    const double mid = g.duty / 2;
    b.pelvis = flat(t) + V3{0, g.root - g.bob * std::cos(4 * PI * (phi - mid)), 0} +
               right * (-g.sway * std::cos(2 * PI * (phi - mid)));
    b.yaw = g.yaw;
    b.pitch = g.lean;
    b.roll = g.roll;
    b.twist = -g.twist * std::cos(2 * PI * phi);
    // Undoes 0.5 of the lean at the neck and 0.3 at the head, so a sprint's lean of 0.24 leaves
    // the head tipped by about 0.05 and the face looks ahead.
    b.neck = -g.lean * 0.5;
    b.head = -g.lean * 0.3;
    for (int side = 0; side < 2; ++side) {
        const double off = side == L ? 0 : 0.5;
        // Splits the foot's own phase into a cycle number and a part from 0 to 1. The floor
        // matters for the right foot at the start: at t = 0 its total is -0.5, giving cycle -1 and
        // part 0.5, whereas cutting toward zero would give a negative part.
        const double total = phi - off, c = std::floor(total), psi = total - c;
        auto plant = [&](double cycle) {
            // The tick at which the pelvis passes over this foothold. The foot is put where the
            // pelvis will be at that time, then out to its side, so it lands ahead of the body and
            // is left behind as the body moves on.
            double tm = (cycle + off) * g.T + g.duty * g.T * g.land;
            return flat(tm) + right * (sgn(side) * g.footSide) + V3{0, ANKLE, 0};
        };
        // The toe stays put while the heel rises at the end of a stance.
        auto stance = [&](double u, double cycle, double& toe) {
            // The heel starts to rise after 65 percent of the stance, and the square makes it
            // start gently. The full toeOff is reached exactly at u = 1, the value the swing phase
            // asks for as its starting pose.
            toe = u > 0.65 ? g.toeOff * std::pow((u - 0.65) / 0.35, 2) : 0;
            V3 a = plant(cycle);
            // Height and forward shift of an ankle that turns about the toe tip, which lies TOE
            // ahead of it and ANKLE below. At the walk's full 0.35 the ankle is at 7.2 instead of
            // 4 and has moved 2.0 forward, and the toe tip has not moved.
            a.y = ANKLE * std::cos(toe) + TOE * std::sin(toe);
            return a + fwd * (TOE - (TOE * std::cos(toe) - ANKLE * std::sin(toe)));
        };
        Foot& f = s.foot[side];
        f.flat = 1;
        if (psi < g.duty) {
            f.ankle = stance(psi / g.duty, c, f.toe);
        } else {
            // The swing runs from the last stance pose to the next cycle's foothold. At u = 0 it
            // equals the end of this stance and at u = 1 it equals the start of the next one, toe
            // flat, so the path has no jump at either change. Altering one of the formulas means
            // altering the other.
            const double u = (psi - g.duty) / (1 - g.duty);
            double toe0;
            V3 from = stance(1, c, toe0), to = plant(c + 1);
            f.ankle = from + (to - from) * ease(u);
            // Replaces the eased height: a straight line from the lift-off height to the landing
            // height plus a half sine, which is zero at both ends.
            f.ankle.y = from.y + (to.y - from.y) * u + g.lift * std::sin(PI * u);
            f.toe = toe0 * (1 - u) * (1 - u);
        }
    }
    if (g.hands) {
        readyhands(b);
    } else {
        // Timed with the left foot's landing: at phase 0 the right arm is fully forward and the
        // left fully back, opposite to the legs, and half a cycle later they have changed over.
        const double swing = g.armSwing * std::cos(2 * PI * phi);
        b.arm[L] = armangles(L, -swing, g.abduct, g.elbow);
        b.arm[R] = armangles(R, swing, g.abduct, g.elbow);
    }
    return s;
}

// One clip is exactly one gait cycle, so its last pose is its first moved on by speed * T: 56
// units for the walk, 198 for the run, 256 for the sprint. The sampler keeps its own copy of the
// gait, which lets callers go on changing theirs for the next clip. 1024 / T makes the phase
// advance 1024 over a cycle.
Clip cycle(const char* name, const char* what, const Gait& g, Limb contact = RTOE)
{
    Clip c = make(name, what, int(g.T));
    c.loop = true;
    c.custom = [g](double t) { return gaitat(g, t); };
    c.phaseRate = 1024.0 / g.T;
    c.contact = {{0.0, contact}};
    return c;
}

// The base also for the back-pedals, the side-steps and the keeper's shuffle, which overwrite some
// of its fields. A change here reaches those clips through the fields they leave alone, such as
// abduct.
Gait walk()
{
    Gait g;
    g.speed = 1.0, g.T = 56, g.duty = 0.62, g.root = 47.5, g.bob = 0.8, g.lean = 0.04, g.lift = 4;
    g.armSwing = 0.35, g.elbow = 0.3, g.toeOff = 0.35, g.sway = 0.8;
    return g;
}
// Below half duty, so there is a short flight between steps: 0.14 of the cycle, 5.6 ticks, each
// time. A cycle covers 120 units.
Gait jog()
{
    Gait g;
    g.speed = 3.0, g.T = 40, g.duty = 0.36, g.root = 46, g.bob = 1.5, g.lean = 0.1, g.lift = 9;
    g.armSwing = 0.55, g.elbow = 1.3, g.toeOff = 0.45, g.sway = 0.6;
    return g;
}
// Besides the running cycles, this gait gives the starting pose of the fall at a run and of the
// knee slide, so changing its first sample changes how those two clips begin.
Gait run()
{
    Gait g;
    g.speed = 5.5, g.T = 36, g.duty = 0.28, g.root = 45, g.bob = 2, g.lean = 0.16, g.lift = 14;
    g.armSwing = 0.7, g.elbow = 1.45, g.toeOff = 0.55, g.sway = 0.5, g.twist = 0.1;
    return g;
}
// The shortest contact of the gaits: each foot is down for 0.24 * 32 = 7.7 ticks, in which the
// body moves about 61 units.
Gait sprint()
{
    Gait g;
    g.speed = 8.0, g.T = 32, g.duty = 0.24, g.root = 44.5, g.bob = 2, g.lean = 0.24, g.lift = 18;
    g.armSwing = 0.9, g.elbow = 1.5, g.toeOff = 0.6, g.sway = 0.4, g.twist = 0.12;
    return g;
}

// The order of the push_back calls is the archive order. A coding set through v.back() belongs to
// the clip just added, so a new clip must not be put between a push and the line that follows it.
void locomotion(std::vector<Clip>& v)
{
    v.push_back(cycle("WALK1", "walk, 1 unit a tick", walk()));
    v.back().coding = Clip::DELTA;
    v.push_back(cycle("JOG1", "jog, 3 units a tick", jog()));
    v.push_back(cycle("RUN1", "run, 5.5 units a tick", run()));
    v.push_back(cycle("SPRINT1", "sprint, 8 units a tick", sprint()));
    v.push_back(cycle("LLRUNA3", "run for scene actors and the fallback of unknown scene motions", run()));

    Gait bp = walk();
    bp.dir = PI, bp.speed = 1.8, bp.T = 30, bp.duty = 0.5, bp.lean = 0.12, bp.toeOff = 0, bp.lift = 5;
    bp.root = 46.5, bp.armSwing = 0.2, bp.elbow = 0.7, bp.land = 0.5;
    v.push_back(cycle("BACKPED1", "back-pedal, 1.8 units a tick backward", bp));
    // Changes the same gait further, so BACKRUN1 keeps the direction, the lean, the flat feet and
    // the landing point of BACKPED1.
    bp.speed = 3.5, bp.T = 28, bp.duty = 0.4, bp.lift = 8, bp.armSwing = 0.35, bp.elbow = 1.1, bp.root = 45.5;
    v.push_back(cycle("BACKRUN1", "back-pedal at a run, 3.5 units a tick backward", bp));

    Gait ss = walk();
    // footSide must exceed half the distance travelled in a stance, or a foot on the ground would
    // pass under the body's middle. Here that is 1.3 * 24 * 0.6 / 2 = 9.36 against 9.5, and in the
    // fast version 2.6 * 20 * 0.45 / 2 = 11.7 against 12. Raising a speed calls for a wider stance
    // or a shorter cycle.
    ss.dir = PI / 2, ss.speed = 1.3, ss.T = 24, ss.duty = 0.6, ss.footSide = 9.5, ss.toeOff = 0, ss.lift = 4;
    ss.root = 46, ss.armSwing = 0.08, ss.abduct = 0.35, ss.elbow = 0.7, ss.sway = 0, ss.land = 0.5, ss.twist = 0;
    v.push_back(cycle("SIDESTEP1", "side-step to the right, 1.3 units a tick", ss));
    ss.speed = 2.6, ss.T = 20, ss.duty = 0.45, ss.footSide = 12, ss.lift = 7, ss.root = 45, ss.lean = 0.1;
    v.push_back(cycle("SIDERUN1", "fast side-step to the right, 2.6 units a tick", ss));

    Gait t = walk();
    // A positive roll leans left and a negative yaw turns left. Both grow from walk to run.
    t.roll = 0.06, t.yaw = -0.12;
    v.push_back(cycle("WALKTL", "walk turning left: leaning in, body turned in", t));
    t = jog();
    t.roll = 0.12, t.yaw = -0.16;
    v.push_back(cycle("JOGTL", "jog turning left", t));
    t = run();
    t.roll = 0.18, t.yaw = -0.2;
    v.push_back(cycle("RUNTL", "run turning left", t));

    // Dribbling: the right foot touches the ball on at each cycle.
    struct Drib {
        const char* name;
        const char* what;
        Gait g;
    } dribs[] = {
        {"DRIBWALK", "walk with the ball, touched on by the right foot", walk()},
        {"DRIBJOG", "jog with the ball", jog()},
        {"DRIBRUN", "run with the ball", run()},
        {"DRIBSPRNT", "sprint with the ball", sprint()},
    };
    for (Drib& d : dribs) {
        // Slower and leaning more at an unchanged cycle time, so the strides are shorter: the run
        // with the ball covers 178 units a cycle instead of 198.
        d.g.lean += 0.05;
        d.g.speed *= 0.9;
        Clip c = cycle(d.name, d.what, d.g, RTOE);
        // Counts from half the cycle, where the right foot's stance begins: cycles of 56, 40, 36
        // and 32 ticks give 30, 22, 20 and 18. Taking off the remainder keeps the mark on an even
        // tick, where frames lie, should a new cycle length make it odd.
        const int touch = int(d.g.T * 0.5) + 2;   // the right foot's swing through the ball
        marks(c, touch - touch % 2, touch - touch % 2);
        v.push_back(c);
    }

    Gait kp = walk();
    kp.dir = PI / 2, kp.speed = 1.5, kp.T = 20, kp.duty = 0.6, kp.footSide = 11, kp.toeOff = 0, kp.lift = 3;
    // The height of 43, the lean of 0.2 and the ready hands are those of kready(), so the shuffle
    // and the keeper's stance are close to each other in pose.
    kp.root = 43, kp.lean = 0.2, kp.hands = true, kp.sway = 0, kp.land = 0.5, kp.twist = 0;
    v.push_back(cycle("KSHUFFLE", "goalkeeper's crouched shuffle to the right, hands ready", kp, HANDS));

    Gait ref = run();
    ref.speed = 4.5, ref.lean = 0.12, ref.armSwing = 0.6;
    v.push_back(cycle("REFRUN", "referee's run, 4.5 units a tick", ref));
    Gait celeb = run();
    // An abduct of 1.45 is just short of a quarter turn, which brings the arms nearly level, and
    // the small armSwing moves them only slightly.
    celeb.speed = 5, celeb.hands = false, celeb.armSwing = 0.1, celeb.abduct = 1.45, celeb.elbow = 0.1;
    celeb.lean = 0.05;
    v.push_back(cycle("CELRUN", "celebration: running with both arms spread", celeb));
    v.back().coding = Clip::ADPCM;
}

// Standing idles and the one-step moves.
void standingmoves(std::vector<Clip>& v)
{
    {
        Clip c = make("STAND1", "standing, breathing", 48);
        c.loop = true;
        c.coding = Clip::DELTA;
        // Five keys 12 ticks apart, the odd ones breathed in, give two breaths in 48 ticks. The
        // last key has to equal the first for the loop to close.
        for (int i = 0; i <= 4; ++i) {
            Body b = stand();
            b.spine = i % 2 ? 0.03 : 0;
            b.pelvis.y = STANDROOT - (i % 2 ? 0.3 : 0);
            b.arm[L] = armangles(L, 0.05, 0.14 + (i % 2 ? 0.03 : 0), 0.2);
            b.arm[R] = armangles(R, 0.05, 0.14 + (i % 2 ? 0.03 : 0), 0.2);
            c.key(12.0 * i, b);
        }
        c.contact = {{0.0, BETWEENFEET}};
        v.push_back(c);
    }
    {
        Clip c = make("STANDLOOK", "standing, looking left and right", 64);
        c.loop = true;
        c.coding = Clip::ADPCM;
        // Each side is listed twice because the interpolation stays flat between equal keys. With
        // keys 12.8 ticks apart the head holds left from 12.8 to 25.6 and right from 38.4 to 51.2.
        // The torso follows with 0.3 of the turn.
        const double turns[] = {0, -0.6, -0.6, 0.6, 0.6, 0};
        for (int i = 0; i < 6; ++i) {
            Body b = stand();
            b.headTwist = turns[i];
            b.twist = turns[i] * 0.3;
            c.key(i * 64.0 / 5, b);
        }
        c.contact = {{0.0, BETWEENFEET}};
        v.push_back(c);
    }
    {
        Clip c = make("STANDBALL", "standing with the ball at the feet", 40);
        c.loop = true;
        Body b = stand();
        b.pitch = 0.08;
        b.neck = 0.2;
        c.key(0, b).key(40, b);
        c.contact = {{0.0, BETWEENFEET}};
        marks(c, 0, 0);
        v.push_back(c);
    }
    {
        Clip c = make("STARTRUN", "standing start into a run: three quick steps", 24);
        Body b = stand();
        c.key(0, b);
        // Picks up speed from key to key: 14, 26 and 32 units over 8 ticks each, that is 1.75,
        // 3.25 and 4 a tick. The footholds at 20, 46 and 78 lie 6 ahead of the pelvis at 14, 40
        // and 72, and the later steps are lifted higher.
        b = stand(0, 14);
        b.pitch = 0.25, b.pelvis.y = 47;
        balance(b, 0.3);
        c.key(8, b);
        b.pelvis = {0, 46, 40};
        b.arm[L] = armangles(L, 0.6, 0.15, 1.4), b.arm[R] = armangles(R, -0.6, 0.15, 1.4);
        c.key(16, b);
        b.pelvis = {0, 45, 72};
        b.pitch = 0.2;
        b.arm[L] = armangles(L, -0.6, 0.15, 1.4), b.arm[R] = armangles(R, 0.6, 0.15, 1.4);
        c.key(24, b);
        c.step(R, 1, 7, {FOOTSIDE, ANKLE, 20}, 6);
        c.step(L, 7, 14, {-FOOTSIDE, ANKLE, 46}, 10);
        c.step(R, 14, 21, {FOOTSIDE, ANKLE, 78}, 12);
        c.contact = {{0.0, RTOE}};
        v.push_back(c);
    }
    {
        Clip c = make("STOPRUN", "pulling up from a run to a stand", 24);
        Body b = stand(0, 0);
        // Starts low and leaning as in a run, with the right foot still in the air behind, then
        // slows down: 30 units in the first 10 ticks, 14 in the next 14. Both feet end at 44,
        // under the final stand.
        b.pelvis.y = 45, b.pitch = 0.15;
        b.arm[L] = armangles(L, 0.5, 0.2, 1.3), b.arm[R] = armangles(R, -0.5, 0.2, 1.3);
        c.key(0, b);
        b.pelvis = {0, 46, 30}, b.pitch = -0.05;
        balance(b, 0.3);
        c.key(10, b);
        c.key(24, stand(0, 44));
        c.foot(L, 0, planted(L, 8));
        c.foot(R, 0, at({FOOTSIDE, 12, -20}, 0.5));
        c.step(R, 0, 8, {FOOTSIDE, ANKLE, 36}, 4);
        c.step(L, 6, 14, {-FOOTSIDE, ANKLE, 44}, 5);
        c.step(R, 14, 20, {FOOTSIDE, ANKLE, 44}, 3);
        c.contact = {{0.0, RTOE}};
        v.push_back(c);
    }
    struct OneStep {
        const char* name;
        const char* what;
        V3 to;
    } steps[] = {
        {"STEPFWD", "one step forward", {0, 0, 24}},
        {"STEPBACK", "one step back", {0, 0, -20}},
        {"STEPSIDE", "one step to the right", {20, 0, 0}},
    };
    for (const OneStep& s : steps) {
        Clip c = make(s.name, s.what, 16);
        c.key(0, stand());
        Body b = stand(s.to.x * 0.5, s.to.z * 0.5);
        b.pelvis.y = 49;
        c.key(7, b);
        c.key(16, stand(s.to.x, s.to.z));
        // The foot on the side of the travel goes first, which keeps the legs from crossing: right
        // for ahead and rightward, left for back. The other foot lifts at 6, one tick before the
        // first lands at 7, when the pelvis is half way and 2 lower.
        const int lead = s.to.x > 0 || s.to.z > 0 ? R : L;
        c.step(lead, 0, 7, planted(lead, s.to.z, s.to.x).ankle, 4);
        c.step(1 - lead, 6, 14, planted(1 - lead, s.to.z, s.to.x).ankle, 3);
        c.contact = {{0.0, BETWEENFEET}};
        v.push_back(c);
    }
    for (int quarter : {1, 2}) {
        Clip c = make(quarter == 1 ? "TURN90" : "TURN180",
                      quarter == 1 ? "turning a quarter to the left on the spot" : "turning about on the spot",
                      quarter == 1 ? 16 : 24);
        // One body key and one foot step for each eighth of a turn: two of 8 ticks for the quarter
        // turn, four of 6 ticks for the half turn. The left foot takes the odd steps. Negative yaw
        // turns left.
        const double yaw = -PI / 2 * quarter;
        const int n = quarter * 2;
        for (int i = 0; i <= n; ++i)
            c.key(double(c.ticks) * i / n, stand(0, 0, yaw * i / n));
        for (int i = 1; i <= n; ++i) {
            const double y = yaw * i / n, t1 = double(c.ticks) * i / n;
            const int side = i % 2 ? L : R;
            // The foot's place beside the hip, turned about the origin by the yaw reached at
            // landing. For the left foot at -45 degrees that is x -3.9, z -3.9.
            V3 to{sgn(side) * FOOTSIDE * std::cos(y), ANKLE, -sgn(side) * FOOTSIDE * std::sin(y)};
            c.step(side, t1 - c.ticks / double(n), t1, to, 3);
            c.feet[side].back().f.turn = 0;
        }
        c.contact = {{0.0, BETWEENFEET}};
        v.push_back(c);
    }
    // The same steps and turns with the ball: the feet meet it part of the
    // way round, where a turn with the ball sends it.
    for (const char* name : {"STEPSIDE", "STEPBACK", "TURN90", "TURN180"})
        for (size_t i = 0, n = v.size(); i < n; ++i) {
            // The count n is taken before the loop, so copies added here are not searched. The
            // clip is copied out first because push_back may move the vector's storage, and the
            // loop ends right after it. Names have to stay within 10 characters with the added B.
            if (v[i].name != name)
                continue;
            Clip c = v[i];
            c.name += "B";
            c.what += ", the ball met between the feet";
            // Integer arithmetic: 6 for the clips of 16 ticks and 9 for the half turn of 24.
            marks(c, c.ticks * 3 / 8, c.ticks * 3 / 8);
            v.push_back(c);
            break;
        }
    {
        Clip c = make("JUMP", "jump on the spot", 30);
        c.key(0, stand());
        Body b = stand();
        b.pelvis.y = 42, b.pitch = 0.3;
        b.arm[L] = armangles(L, -0.6, 0.2, 0.3), b.arm[R] = armangles(R, -0.6, 0.2, 0.3);
        c.key(7, b);
        b = stand();
        // At the top the hips are at 70 - 3 = 67 and the ankles at 22, 45 apart, exactly THIGH +
        // SHIN: the legs are straight. Raising the pelvis here without raising the feet at tick 14
        // would ask for more than the legs have.
        b.pelvis.y = 70;
        b.arm[L] = armangles(L, 2.6, 0.3, 0.2), b.arm[R] = armangles(R, 2.6, 0.3, 0.2);
        c.key(14, b);
        b.pelvis.y = 45, b.pitch = 0.2;
        balance(b, 0.4);
        c.key(22, b);
        c.key(30, stand());
        // Keys the planted feet again at 9 so that they stay down while the body rises from its
        // crouch. They land at 19, before the pelvis reaches its low point at 22, so the knees
        // take up the landing.
        c.foot(L, 9, planted(L)).foot(R, 9, planted(R));
        c.foot(L, 14, at({-FOOTSIDE, 22, 0}, 0.6)).foot(R, 14, at({FOOTSIDE, 22, 0}, 0.6));
        c.foot(L, 19, planted(L)).foot(R, 19, planted(R));
        c.contact = {{0.0, HEAD}};
        v.push_back(c);
    }
}

// ---------------------------------------------------------------- kicks

enum KickKind { DRIVE, PASS, SIDEPASS, BACKHEEL, CHIP, VOLLEY, HALFVOLLEY, SIDEVOLLEY, CROSS };

// One row of the kick table: 'kind' picks the foot's path and the body's lean, 'steps' sets the
// timing and how far ahead the ball lies.
struct KickShape {
    const char* name;
    const char* what;
    KickKind kind;
    int steps;   // run-up steps before the plant
};

// A right-footed kick: run-up steps, the left foot planted beside the ball,
// contact with the right instep at the contact tick, follow-through and a
// step to finish standing.
Clip kick(const KickShape& k)
{
    const double stepT = 8, stepLen = k.steps ? 26 : 0;
    // The whole timetable hangs on the plant. Without a run-up the plant is at 6, contact at 10
    // and the end at 34; with three steps these are 30, 34 and 58. The first step then lifts at
    // tick 0, so shortening the 6 would move a step before the start of the clip.
    const double tPlant = 6 + k.steps * stepT;
    const double tc = tPlant + (k.kind == BACKHEEL ? 4 : 4);
    // A run-up moves the ball away from the starting point by 26 a step: z is 16 for a standing
    // kick, 42 after one step and 94 after three.
    double bx = 4, by = 7, bz = 16 + k.steps * stepLen;   // where the instep meets the ball
    double toe = 0.85, turn = 0;
    double lean = 0.15, roll = 0.15;
    // Back and through are ankle positions before and after contact, measured from the ball. They
    // are computed from bx and bz as they stand here, so a kind that changes either must do that
    // first and then set both again.
    V3 back{bx, 24, bz - 30}, through{bx, 26, bz + 24};
    switch (k.kind) {
    case DRIVE: break;
    case PASS:
        // A turn of 1.3, about 74 degrees outward, presents the inside of the foot to the ball.
        // The pass across the body uses the same foot and differs in its path, which runs from
        // right to left.
        toe = 0.1, turn = 1.3, lean = 0.1, roll = 0.05;
        back = {bx + 2, 12, bz - 20}, through = {bx - 2, 12, bz + 18};
        break;
    case SIDEPASS:
        toe = 0.1, turn = 1.3, lean = 0.08, roll = 0.1;
        back = {bx + 16, 12, bz - 6}, through = {bx - 20, 14, bz + 6};
        break;
    case BACKHEEL:
        toe = -0.2, lean = 0.1, roll = 0.05;
        // Without a run-up this puts the ball at z -4 and the standing foot at 10. The foot swings
        // from z 16 ahead to -22 behind, the reverse of the other kinds.
        bz -= 20;   // the ball behind the standing foot's line
        back = {bx, 16, bz + 20}, through = {bx, 22, bz - 18};
        break;
    case CHIP:
        // The foot meets the ball lower than in a drive, at 5, and goes on to 36 high, with the
        // body leaning back.
        toe = 0.5, lean = -0.15, roll = 0.12, by = 5;
        back = {bx, 20, bz - 24}, through = {bx, 36, bz + 12};
        break;
    case VOLLEY:
        by = 40, toe = 0.9, lean = -0.05, roll = 0.3;
        back = {bx, 44, bz - 26}, through = {bx - 2, 54, bz + 18};
        break;
    case HALFVOLLEY:
        by = 16, toe = 0.9, lean = 0.12, roll = 0.18;
        back = {bx, 30, bz - 28}, through = {bx, 34, bz + 22};
        break;
    case SIDEVOLLEY:
        by = 50, toe = 0.7, turn = 0.3, lean = -0.1, roll = 0.75;
        // Has to come before back and through are set. The ball is 18 to the right, and the
        // positive roll of 0.75 leans the body left, away from it.
        bx = 18;
        back = {bx + 14, 48, bz - 22}, through = {bx - 24, 52, bz + 8};
        break;
    case CROSS:
        toe = 0.7, turn = 0.4, lean = 0.05, roll = 0.25;
        back = {bx + 8, 22, bz - 26}, through = {bx - 14, 30, bz + 16};
        break;
    }
    const double tEnd = tc + 24;
    Clip c = make(k.name, k.what, int(tEnd));
    // The standing foot goes 14 to the left of the ball and 6 behind it. Adding 20 for the
    // back-heel gives back what its case took off, so the foot stands where it would for any other
    // kick with that run-up.
    const V3 plantL{bx - 14, ANKLE, (k.kind == BACKHEEL ? bz + 20 : bz) - 6};

    // Run-up: alternate steps arriving at the plant.
    c.key(0, stand());
    double z = 0;
    for (int i = 0; i < k.steps; ++i) {
        // Counts back from the plant, so the last run-up step falls to the right foot whatever
        // their number and the left is free to plant. With three steps: right at z 10 on tick 6,
        // left at 36 on 14, right at 62 on 22, then the left plants at 88 on 30.
        const int side = (k.steps - i) % 2 ? R : L;
        const double t1 = tPlant - (k.steps - i) * stepT;
        z = plantL.z - (k.steps - i) * stepLen;
        c.step(side, t1 - stepT + 2, t1, {sgn(side) * FOOTSIDE, ANKLE, z}, 8);
        Body b = stand(0, z - 6);
        b.pelvis.y = 47, b.pitch = 0.18;
        b.arm[L] = armangles(L, side == L ? -0.5 : 0.5, 0.2, 1.3);
        b.arm[R] = armangles(R, side == L ? 0.5 : -0.5, 0.2, 1.3);
        c.key(t1, b);
    }
    // Lifts two ticks after the previous step has landed; in a standing kick that is tick 0.
    c.step(L, tPlant - stepT + 2, tPlant, plantL, k.steps ? 8 : 4);

    // The kicking foot: back, through the ball, follow-through, down.
    const double yaw = 0;
    Foot contact = instepat(R, {bx, by, bz}, yaw, toe, turn);
    // Keys the right foot where it last stood, so it stays there until five ticks before the plant
    // and its backswing overlaps the left foot's last step. Without this key the swing would begin
    // at its previous key.
    c.foot(R, tPlant - 5, c.lastfoot(R));
    // Three ticks separate the backswing from the contact, and in a drive the ankle covers about
    // 28 units ahead in them. Here the ankle is given directly, whereas at contact it is derived
    // from the instep, the part that must meet the ball.
    c.foot(R, tc - 3, at(back, toe, 1, turn));
    c.foot(R, tc, contact);
    c.foot(R, tc + 5, at(through, toe * 0.6, 1, turn * 0.5));
    const double landZ = k.kind == BACKHEEL ? plantL.z + 6 : bz + 16;
    // The feet come down 11 apart, the right at bx - 4 and the left at bx - 15. The closing stand
    // is at bx - 9.5, midway between them, so these lines change together.
    c.foot(R, tc + 12, at({bx - 4, ANKLE, landZ}, 0, 1, 0));
    c.step(L, tc + 12, tc + 20, {bx - 4 - 2 * FOOTSIDE, ANKLE, landZ}, 5);

    Body b = stand(plantL.x + 7, plantL.z - 4);
    b.pelvis.y = 47, b.pitch = lean, b.roll = roll;
    balance(b, 1.0);
    c.key(tPlant, b);
    // The pelvis rises for a higher ball, by at most 6: a ball at 7 gives 47.9, one at 40 gives
    // 52, one at 50 stops at 53. It leans over the standing foot, which is at bx - 14.
    b.pelvis = {bx - 8, 47 + std::min(6.0, by / 8), plantL.z - 2};
    b.spine = k.kind == CHIP || k.kind == VOLLEY ? -0.05 : 0.12;
    b.neck = 0.3;   // eyes on the ball
    c.key(tc, b);
    b.pelvis = {bx - 5, 48, k.kind == BACKHEEL ? plantL.z : bz + 4};
    b.roll = roll * 0.4, b.pitch = lean * 0.5, b.spine = 0;
    b.arm[L] = armangles(L, -0.3, 0.6, 0.5), b.arm[R] = armangles(R, 0.4, 0.5, 0.5);
    c.key(tc + 6, b);
    c.key(tEnd, stand(bx - 4 - FOOTSIDE, landZ));
    marks(c, int(tc), int(tc), int(tc));
    c.contact = {{0.0, RFOOT}};
    return c;
}

void kicks(std::vector<Clip>& v)
{
    // The contact tick and the ball's distance follow from the number of steps, so two rows that
    // differ in steps alone meet the ball at different places. Rows are added to the archive in
    // this order.
    const KickShape kicks[] = {
        {"KDRIVE0", "standing drive with the right instep, ball straight ahead", DRIVE, 0},
        {"KDRIVE1", "drive after one step", DRIVE, 1},
        {"KDRIVE3", "power shot after a three-step run-up", DRIVE, 3},
        {"KPASS0", "standing side-foot pass straight ahead", PASS, 0},
        {"KPASS2", "side-foot pass after two steps", PASS, 2},
        {"KSIDE0", "standing side-foot pass across the body to the left", SIDEPASS, 0},
        {"KSIDE2", "pass across the body after two steps", SIDEPASS, 2},
        {"KBACK0", "back-heel: the ball goes behind", BACKHEEL, 0},
        {"KBACK2", "back-heel after two steps", BACKHEEL, 2},
        {"KCHIP0", "standing chip: leaning back, under the ball", CHIP, 0},
        {"KCHIP2", "chip after two steps", CHIP, 2},
        {"KVOLLEY", "volley at hip height", VOLLEY, 0},
        {"KVOLLEY1", "volley after a step", VOLLEY, 1},
        {"KHALFVOL", "half-volley just off the ground", HALFVOLLEY, 0},
        {"KSIDEVOL", "side volley, leaning away, at 50 high", SIDEVOLLEY, 0},
        {"KCROSS2", "cross from the wing after two steps", CROSS, 2},
        {"KFREEKICK", "free kick: curled drive after a three-step run-up", CROSS, 3},
        {"KGOALKICK", "goal kick: lofted drive after a three-step run-up", CHIP, 3},
        {"PENRUN", "penalty: four-step run-up and drive", DRIVE, 4},
    };
    for (const KickShape& k : kicks)
        v.push_back(kick(k));
}

// ------------------------------------------------- headers and traps

// A header off a short hop: the forehead at 116, within a header's reach of
// a ball at head height (85) and of one coming down through 142; 'turn'
// twists the body and head to glance the ball to the right.
Clip hopheader(const char* name, const char* what, double turn)
{
    Clip c = make(name, what, 26);
    c.key(0, stand());
    Body b = stand();
    // Winds up against the glance: for a turn of 0.3 the body first twists to -0.4 and the head to
    // -0.3, and both swing to +0.3 at contact. With a turn of 0 a small twist of -0.1 is left.
    b.pelvis.y = 45, b.twist = -turn - 0.1, b.pitch = 0.1, b.headTwist = -turn;
    balance(b, 0.5);
    c.key(5, b);
    b = stand(0, 4);
    b.twist = turn, b.headTwist = turn, b.pitch = 0.05, b.roll = -turn / 2;
    balance(b, 0.6);
    const Foot lf = at({-FOOTSIDE, 26, 3}, 0.5, 0), rf = at({FOOTSIDE, 26, 5}, 0.5, 0);
    // The pelvis is found from the forehead's target, with the same feet that are keyed at tick 10
    // below. Giving aim other feet than the clip shows would solve a different pose from the one
    // played.
    c.key(10, aim(b, lf, rf, HEAD, {turn > 0 ? 2.0 : 0.0, 116, 10}));
    b = stand(0, 4);
    b.pelvis.y = 46, b.pitch = 0.1;
    balance(b, 0.5);
    c.key(17, b);
    c.key(26, stand(0, 4));
    c.foot(L, 5, planted(L)).foot(R, 5, planted(R));
    c.foot(L, 10, lf).foot(R, 10, rf);
    c.foot(L, 15, planted(L, 4)).foot(R, 15, planted(R, 4));
    marks(c, 10, 10, 10);
    c.contact = {{0.0, HEAD}};
    return c;
}

void headers(std::vector<Clip>& v)
{
    // The headers the match sends to a ball coming down through 142 meet it
    // there: the forehead rises well over the standing head (88) with a
    // jump from both feet.
    {
        Clip c = make("HEADSTD", "standing header: a jump from both feet, leaning back, forehead through the ball at 124", 28);
        c.key(0, stand());
        Body b = stand();
        b.pelvis.y = 44, b.pitch = 0.2, b.spine = -0.1;
        balance(b, 0.5);
        c.key(6, b);
        b = stand(0, 4);
        b.pitch = -0.2, b.spine = -0.15, b.neck = -0.1;
        b.arm[L] = armangles(L, 1.0, 0.7, 0.6), b.arm[R] = armangles(R, 1.0, 0.7, 0.6);
        const Foot lf = at({-FOOTSIDE, 36, 4}, 0.5, 0), rf = at({FOOTSIDE, 36, 4}, 0.5, 0);
        b.pitch = 0.15, b.spine = 0.2, b.neck = 0.1;
        // The ankles are set 36 high, 32 above their standing height, to go with a forehead at
        // 124; a new target height needs feet moved by about as much. The contact tick 12 appears
        // in this key, in the feet and in the marks.
        c.key(12, aim(b, lf, rf, HEAD, {0, 124, 14}));
        b = stand(0, 6);
        b.pelvis.y = 45, b.pitch = 0.15;
        balance(b, 0.5);
        c.key(20, b);
        c.key(28, stand(0, 6));
        c.foot(L, 6, planted(L)).foot(R, 6, planted(R));
        c.foot(L, 12, lf).foot(R, 12, rf);
        c.foot(L, 18, planted(L, 6)).foot(R, 18, planted(R, 6));
        marks(c, 12, 12, 12);
        c.contact = {{0.0, HEAD}};
        v.push_back(c);
    }
    {
        Clip c = make("HEADJUMP", "jumping header: forehead at 128 at the top of the jump", 32);
        c.key(0, stand());
        Body b = stand();
        b.pelvis.y = 43, b.pitch = 0.25;
        b.arm[L] = armangles(L, -0.5, 0.3, 0.5), b.arm[R] = armangles(R, -0.5, 0.3, 0.5);
        c.key(6, b);
        b = stand(0, 6);
        b.pitch = -0.15, b.spine = -0.1;
        b.arm[L] = armangles(L, 1.2, 0.8, 0.6), b.arm[R] = armangles(R, 1.2, 0.8, 0.6);
        const Foot lf = at({-FOOTSIDE, 40, 6}, 0.6, 0), rf = at({FOOTSIDE, 40, 6}, 0.6, 0);
        b.pitch = 0.1, b.spine = 0.2;
        // Same scheme as the standing header with 4 more units at both ends: forehead 128 and
        // ankles 40, after a deeper crouch.
        c.key(14, aim(b, lf, rf, HEAD, {0, 128, 16}));
        b = stand(0, 10);
        b.pelvis.y = 45, b.pitch = 0.2;
        balance(b, 0.5);
        c.key(24, b);
        c.key(32, stand(0, 10));
        c.foot(L, 8, planted(L)).foot(R, 8, planted(R));
        c.foot(L, 14, lf).foot(R, 14, rf);
        c.foot(L, 21, planted(L, 10)).foot(R, 21, planted(R, 10));
        marks(c, 14, 14, 14);
        c.contact = {{0.0, HEAD}};
        v.push_back(c);
    }
    {
        Clip c = make("HEADDIVE", "diving header: flat out forward, forehead at 40, lands face down", 32);
        c.key(0, stand());
        Body b = stand(0, 6);
        b.pelvis.y = 44, b.pitch = 0.5;
        balance(b, 0.3);
        c.key(5, b);
        b.pelvis.y = 38, b.pitch = 1.3, b.neck = -0.7, b.head = -0.3;
        b.arm[L] = armangles(L, 0.9, 0.5, 0.5), b.arm[R] = armangles(R, 0.9, 0.5, 0.5);
        const Foot lf = at({-6, 16, 0}, 0.8, 0), rf = at({6, 22, -4}, 0.8, 0);
        // The body is nearly level at a pitch of 1.3, so the neck and head bend back by 1.0
        // together to bring the forehead to the ball. From here the pelvis sinks to 11 with the
        // body flat, and the two equal keys at 20 and 32 keep it lying.
        c.key(10, aim(b, lf, rf, HEAD, {0, 40, 50}));
        b.pelvis = {0, 11, 40}, b.pitch = PI / 2, b.neck = -0.8, b.head = -0.3;
        b.arm[L] = armat(L, {-16, 14, 20}), b.arm[R] = armat(R, {16, 14, 20});
        c.key(20, b);
        c.key(32, b);
        c.foot(L, 4, planted(L, 2)).foot(R, 4, planted(R, 0));
        c.foot(L, 10, lf).foot(R, 10, rf);
        c.foot(L, 20, at({-7, ANKLE + 1, -4}, 1.6, 0)).foot(R, 20, at({7, ANKLE + 1, -4}, 1.6, 0));
        c.foot(L, 32, at({-7, ANKLE + 1, -4}, 1.6, 0)).foot(R, 32, at({7, ANKLE + 1, -4}, 1.6, 0));
        marks(c, 10, 10, 10);
        c.contact = {{0.0, HEAD}};
        v.push_back(c);
    }
    v.push_back(hopheader("HEADSIDE", "header glanced to the right off a short hop, head turned, forehead at 116", 0.3));
    v.push_back(hopheader("HEADHOP", "header straight on off a short hop, forehead at 116", 0));
}

void traps(std::vector<Clip>& v)
{
    {
        Clip c = make("TRAPCHEST", "chest trap: the ball met at the chest, dropped to the feet", 26);
        Body b = stand();
        balance(b, 0.6);
        c.key(0, stand());
        b.pitch = -0.25, b.spine = -0.1, b.neck = 0.3;
        c.key(8, b);
        b.pitch = -0.1, b.spine = 0;
        c.key(12, b);
        Body e = stand(0, 6);
        e.pitch = 0.1, e.neck = 0.3;
        c.key(18, e);
        c.key(26, stand(0, 6));
        c.step(R, 12, 18, {FOOTSIDE, ANKLE, 10}, 3);
        // The chest meets the ball at 8 and it is at the feet at 18. The contact limb changes from
        // the chest to the right toe at 14, between the two.
        marks(c, 18, 18, 8);
        c.contact = {{0.0, CHEST}, {14.0, RTOE}};
        v.push_back(c);
    }
    {
        Clip c = make("TRAPTHIGH", "thigh trap: right knee up to meet the ball at 45", 22);
        Body b = stand();
        balance(b, 0.6);
        c.key(0, stand());
        b.pitch = 0.05, b.neck = 0.4;
        c.key(6, b);
        c.key(14, b);
        c.key(22, stand(0, 4));
        // The raised ankle lifts the knee, since the leg is solved from the pelvis to the foot.
        // The foot is highest at 6, the tick of mark C, and starts down before the contact limb
        // passes to the toe at 12.
        c.foot(R, 0, planted(R)).foot(R, 6, at({FOOTSIDE, 24, 14}, 0.6, 0)).foot(R, 10, at({FOOTSIDE, 18, 12}, 0.5, 0));
        c.foot(R, 16, planted(R, 8));
        marks(c, 14, 14, 6);
        c.contact = {{0.0, RTHIGH}, {12.0, RTOE}};
        v.push_back(c);
    }
    {
        Clip c = make("TRAPFOOT", "first touch: the ball cushioned by the right foot", 16);
        Body b = stand();
        b.neck = 0.4, b.pitch = 0.08;
        balance(b, 0.3);
        c.key(0, stand()).key(6, b).key(16, stand(0, 4));
        // The instep moves back from z 20 to 16 between ticks 4 and 6, giving way with the ball.
        c.foot(R, 0, planted(R)).foot(R, 4, instepat(R, {4, 8, 20}, 0, 0.2, 0.6));
        c.foot(R, 6, instepat(R, {4, 7, 16}, 0, 0.1, 0.6)).foot(R, 12, planted(R, 6));
        c.step(L, 8, 14, {-FOOTSIDE, ANKLE, 4}, 2);
        marks(c, 6, 6, 6);
        c.contact = {{0.0, RFOOT}};
        v.push_back(c);
    }
    {
        Clip c = make("TRAPTURN", "controlling touch and turn about with the ball", 28);
        Body b = stand();
        b.neck = 0.4;
        balance(b, 0.4);
        c.key(0, stand()).key(6, b);
        Body t = stand(0, 4, -PI / 2);
        t.pelvis.y = 47;
        balance(t, 0.5);
        c.key(14, t);
        c.key(28, stand(0, 0, -PI));
        c.foot(R, 0, planted(R)).foot(R, 6, instepat(R, {4, 8, 18}, 0, 0.2, 0.8));
        // After half a turn the body's right side is at negative x, so the right foot's last step
        // goes to -FOOTSIDE, and the left ends at positive x.
        c.step(R, 8, 14, {2, ANKLE, 6}, 4, 0);
        c.step(L, 12, 20, {4, ANKLE, -4}, 4, 0);
        c.step(R, 20, 26, {-FOOTSIDE, ANKLE, 0}, 3, 0);
        c.feet[L].back().f.turn = 0;
        marks(c, 14, 14, 6);
        c.contact = {{0.0, RFOOT}};
        v.push_back(c);
    }
    {
        Clip c = make("THROWIN", "throw-in: ball held over the head in both hands, released at 22", 36);
        Body b = stand();
        // The hands go from over the head to behind it (z -6) at 14 and to 16 in front at 22, in
        // chest coordinates, while the body bends back and then forward. The hold ends at 22, the
        // tick of marks B and C, so the three move together.
        holdball(b, {0, 24, 6});
        c.key(0, b);
        b.pitch = -0.3, b.spine = -0.2, b.neck = -0.2;
        holdball(b, {0, 26, -6});
        c.key(14, b);
        b.pitch = 0.15, b.spine = 0.25, b.neck = 0;
        holdball(b, {0, 28, 16});
        c.key(22, b);
        b.pitch = 0.2, b.spine = 0.2;
        b.arm[L] = armangles(L, 1.3, 0.3, 0.2), b.arm[R] = armangles(R, 1.3, 0.3, 0.2);
        c.key(28, b);
        c.key(36, stand());
        c.foot(R, 0, planted(R, 10)).foot(R, 36, planted(R, 10));
        c.holdL = c.holdR = {{0, 22}};
        marks(c, 0, 22, 22);
        c.contact = {{0.0, HANDS}};
        v.push_back(c);
    }
}

// -------------------------------------------------------------- tackles

// Lying poses: on the back (pitch -90 degrees) or front (+90), or on the
// right side (roll -90), at a pelvis point.
Body lying(double pitch, double roll, V3 pelvis)
{
    // Starts from stand(), so the arms hang along the body until the caller places them. The
    // pelvis is given in the motion frame, and heights of about 10 to 14 are used for a body on
    // the ground.
    Body b = stand();
    b.pitch = pitch, b.roll = roll, b.pelvis = pelvis;
    return b;
}

void lyingfeet(Clip& c, double t, const Body& b, double spread = 7, double toe = 0.9)
{
    // The ankles lie 45 from the pelvis along the body: face down with the pelvis at z 30 they
    // come to z -15, on the back with it at -34 to z 11. Only the pelvis and the body's axes are
    // read, so arms and neck may be set before or after.
    c.foot(L, t, hanging(b, L, 42, 0, spread, toe)).foot(R, t, hanging(b, R, 42, 0, spread, toe));
}

void tackles(std::vector<Clip>& v)
{
    {
        Clip c = make("TKSTAND", "block tackle: lunge and the right foot planted on the ball ahead", 26);
        Body b = stand(0, 10);
        b.pelvis.y = 44, b.pitch = 0.3;
        balance(b, 0.8);
        c.key(0, stand()).key(10, b);
        b.pelvis.z = 14;
        c.key(16, b);
        c.key(26, stand(0, 20));
        c.step(L, 0, 6, {-7, ANKLE, 14}, 4);
        // The right instep is held near the ball from 10 to 16 while the pelvis still comes
        // forward by 4, the weight going into the block.
        c.foot(R, 4, planted(R)).foot(R, 10, instepat(R, {3, 8, 40}, 0, 0.2, 1.0));
        c.foot(R, 16, instepat(R, {3, 8, 38}, 0, 0.2, 1.0));
        c.step(R, 18, 24, {FOOTSIDE, ANKLE, 20}, 3);
        c.step(L, 20, 26, {-FOOTSIDE, ANKLE, 20}, 3);
        marks(c, 10, 10, 10);
        c.contact = {{0.0, RFOOT}};
        v.push_back(c);
    }
    {
        Clip c = make("TKSIDE", "lunging tackle to the right: right leg stretched out", 28);
        Body b = stand(6, 4);
        // A negative roll leans right, over the leg stretched to x 38 to 40. The left foot stays
        // until 16 and then steps across to close up.
        b.pelvis.y = 40, b.roll = -0.35, b.pitch = 0.2;
        balance(b, 1.0);
        c.key(0, stand()).key(10, b).key(16, b);
        c.key(28, stand(10, 4));
        c.foot(R, 2, planted(R)).foot(R, 10, instepat(R, {40, 7, 16}, 0, 0.3, 1.2));
        c.foot(R, 16, instepat(R, {38, 7, 14}, 0, 0.3, 1.2));
        c.step(R, 18, 26, {10 + FOOTSIDE, ANKLE, 4}, 3);
        c.step(L, 16, 24, {10 - FOOTSIDE, ANKLE, 4}, 3);
        marks(c, 10, 10, 10);
        c.contact = {{0.0, RFOOT}};
        v.push_back(c);
    }
    {
        Clip c = make("TKSLIDE", "sliding tackle: down on the left side, right foot leading along the ground", 44);
        c.key(0, stand());
        Body b = stand(0, 20);
        b.pelvis.y = 44, b.pitch = 0.2;
        balance(b, 0.6);
        c.key(6, b);
        // Leaning back with the legs leading. The pelvis covers 34 units between 12 and 18 but 8
        // between 18 and 24, so the slide dies away, and both feet are keyed at the same ticks to
        // slide along with it. Mark 16 falls in the fast part.
        Body s = lying(-1.1, 0.35, {-2, 16, 50});
        s.spine = 0.5, s.neck = 0.5;
        s.arm[L] = armat(L, {-24, -4, -6});
        s.arm[R] = armat(R, {18, 10, 10});
        c.key(12, s);
        s.pelvis = {-2, 13, 84};
        c.key(18, s);
        s.pelvis = {-2, 13, 92};
        c.key(24, s);
        Body up = stand(-2, 96);
        up.pelvis.y = 40, up.pitch = 0.5;
        balance(up, 0.5);
        c.key(36, up);
        c.key(44, stand(-2, 100));
        c.step(L, 0, 6, {-FOOTSIDE, ANKLE, 26}, 6);
        c.foot(R, 0, planted(R)).foot(R, 12, instepat(R, {6, 7, 96}, 0, -0.2, 0.1));
        c.foot(R, 18, instepat(R, {6, 7, 126}, 0, -0.2, 0.1)).foot(R, 24, instepat(R, {6, 7, 132}, 0, -0.1, 0.1));
        c.foot(L, 12, at({-8, 6, 76}, 0.2, 0)).foot(L, 18, at({-8, 6, 104}, 0.2, 0)).foot(L, 24, at({-8, 6, 110}, 0.2, 0));
        c.step(L, 28, 34, {-2 - FOOTSIDE, ANKLE, 100}, 6);
        c.step(R, 30, 38, {-2 + FOOTSIDE, ANKLE, 100}, 6);
        marks(c, 16, 16, 16);
        c.contact = {{0.0, RFOOT}};
        v.push_back(c);
    }
    {
        Clip c = make("TKPOKE", "knock-away: a quick stab of the right foot at the ball", 20);
        Body b = stand(0, 4);
        b.pelvis.y = 46, b.pitch = 0.2;
        balance(b, 0.5);
        c.key(0, stand()).key(7, b).key(20, stand(0, 6));
        c.foot(R, 1, planted(R)).foot(R, 7, instepat(R, {8, 8, 32}, 0, 0.4, 0.8));
        // Each foot's keys are given in rising time, while the two feet do not depend on each
        // other, so the left foot's earlier step can follow here.
        c.step(R, 9, 15, {FOOTSIDE, ANKLE, 6}, 3);
        c.step(L, 0, 5, {-FOOTSIDE, ANKLE, 8}, 3);
        c.step(L, 13, 19, {-FOOTSIDE, ANKLE, 6}, 2);
        marks(c, 7, 7, 7);
        c.contact = {{0.0, RFOOT}};
        v.push_back(c);
    }
    {
        // The shoulder leans in while the right foot reaches across to the
        // ball at the opponent's feet: the contact is the foot, low enough
        // to meet a ball on the ground.
        Clip c = make("TKBARGE", "body challenge: a shoulder into the opponent on the right, the right foot across", 24);
        Body b = stand(6, 10);
        b.pelvis.y = 47, b.roll = -0.3, b.twist = 0.2;
        b.arm[L] = armangles(L, 0.3, 0.4, 0.8), b.arm[R] = armangles(R, 0.1, 0.05, 0.9);
        c.key(0, stand()).key(8, b).key(24, stand(6, 14));
        c.foot(R, 0, planted(R)).foot(R, 8, instepat(R, {16, 8, 22}, 0, 0.3, 1.0));
        c.foot(R, 11, instepat(R, {16, 8, 20}, 0, 0.3, 1.0));
        c.step(L, 6, 12, {0, ANKLE, 12}, 3);
        c.step(R, 14, 20, {6 + FOOTSIDE, ANKLE, 14}, 2);
        c.step(L, 16, 22, {6 - FOOTSIDE, ANKLE, 14}, 2);
        marks(c, 8, 8, 8);
        c.contact = {{0.0, RFOOT}};
        v.push_back(c);
    }
}

// ------------------------------------------------- falls and getting up

void falls(std::vector<Clip>& v)
{
    {
        Clip c = make("FALLFWD", "tripped: falling forward onto the hands, face down", 30);
        c.coding = Clip::DELTA;
        c.key(0, stand());
        Body b = stand(0, 14);
        b.pelvis.y = 42, b.pitch = 0.7;
        b.arm[L] = armangles(L, 1.3, 0.3, 0.3), b.arm[R] = armangles(R, 1.3, 0.3, 0.3);
        c.key(8, b);
        // Pelvis height, neck, arms and feet are those with which LIEFRONT and GETUPF begin, so
        // the three clips join up. A change to this pose belongs in all of them.
        Body l = lying(PI / 2, 0, {0, 11, 30});
        l.neck = -0.6;
        l.arm[L] = armat(L, {-18, 10, 14}), l.arm[R] = armat(R, {18, 10, 14});
        c.key(18, l).key(30, l);
        c.step(R, 0, 6, {FOOTSIDE, ANKLE, 16}, 4);
        c.foot(L, 6, planted(L)).foot(L, 12, at({-7, 14, -6}, 0.9, 0));
        lyingfeet(c, 18, l);
        lyingfeet(c, 30, l);
        c.contact = {{0.0, CHEST}};
        v.push_back(c);
    }
    {
        Clip c = make("FALLBACK", "knocked back: falling onto the back", 30);
        c.key(0, stand());
        Body b = stand(0, -6);
        b.pelvis.y = 40, b.pitch = -0.5;
        b.arm[L] = armangles(L, 0.8, 0.7, 0.4), b.arm[R] = armangles(R, 0.8, 0.7, 0.4);
        c.key(8, b);
        // Shared in the same way with LIEBACK and GETUPB; the toes take -0.4 here because the body
        // faces up.
        Body l = lying(-PI / 2, 0, {0, 10, -34});
        l.arm[L] = armat(L, {-22, 4, 0}), l.arm[R] = armat(R, {22, 4, 0});
        c.key(18, l).key(30, l);
        c.step(L, 0, 6, {-FOOTSIDE, ANKLE, -10}, 3);
        lyingfeet(c, 18, l, 7, -0.4);
        lyingfeet(c, 30, l, 7, -0.4);
        c.contact = {{0.0, CHEST}};
        v.push_back(c);
    }
    {
        Clip c = make("FALLSIDE", "knocked sideways: falling onto the right side", 30);
        c.key(0, stand());
        Body b = stand(10, 0);
        b.pelvis.y = 40, b.roll = -0.6;
        b.arm[L] = armangles(L, 0.3, 1.2, 0.5), b.arm[R] = armangles(R, 0.2, 0.9, 0.4);
        c.key(8, b);
        Body l = lying(0, -PI / 2, {34, 10, 0});
        l.arm[L] = armat(L, {-14, 2, 16}), l.arm[R] = armat(R, {14, 12, 6});
        c.key(18, l).key(30, l);
        c.step(R, 0, 6, {16, ANKLE, 0}, 3);
        // On the right side the feet spread up and down instead of sideways. With the pelvis at
        // 10, a spread of 5 puts the right ankle at 5, just above the floor of 4.5 in hanging();
        // the usual 7 would be clamped.
        lyingfeet(c, 18, l, 5, 0.4);
        lyingfeet(c, 30, l, 5, 0.4);
        c.contact = {{0.0, CHEST}};
        v.push_back(c);
    }
    {
        Clip c = make("FALLTRIP", "brought down at a run: flying forward and sliding face down", 36);
        Gait g = run();
        // Takes the run's first sample for both body and feet, so the fall starts out of the
        // running cycle with no change of pose.
        Sample s0 = gaitat(g, 0);
        c.key(0, s0.b);
        c.foot(L, 0, s0.foot[L]).foot(R, 0, s0.foot[R]);
        Body b = s0.b;
        b.pelvis = {0, 40, 36}, b.pitch = 1.0;
        b.arm[L] = armangles(L, 1.5, 0.3, 0.2), b.arm[R] = armangles(R, 1.5, 0.3, 0.2);
        c.key(8, b);
        Body l = lying(PI / 2, 0, {0, 11, 80});
        l.neck = -0.6;
        l.arm[L] = armat(L, {-18, 10, 14}), l.arm[R] = armat(R, {18, 10, 14});
        c.key(18, l);
        l.pelvis.z = 92;
        c.key(26, l).key(36, l);
        // One leg hangs 6 behind the body and the other 4 ahead, so they trail apart as in a
        // stride.
        c.foot(L, 8, hanging(b, L, 40, -6, 6, 0.8)).foot(R, 8, hanging(b, R, 40, 4, 6, 0.8));
        // The pelvis in l has already been moved on to z 92, so the feet for tick 18 are worked
        // out from a new pose at z 80. Using l here would put them 12 too far ahead.
        lyingfeet(c, 18, lying(PI / 2, 0, {0, 11, 80}));
        lyingfeet(c, 26, l);
        lyingfeet(c, 36, l);
        c.contact = {{0.0, CHEST}};
        v.push_back(c);
    }
    {
        Clip c = make("STUMBLE", "stumbling at a run and recovering", 28);
        c.key(0, stand());
        Body b = stand(0, 20);
        b.pelvis.y = 42, b.pitch = 0.55;
        b.arm[L] = armangles(L, 0.9, 0.6, 0.4), b.arm[R] = armangles(R, 0.5, 0.8, 0.4);
        c.key(8, b);
        b.pelvis = {0, 44, 40}, b.pitch = 0.3;
        c.key(16, b);
        c.key(28, stand(0, 52));
        c.step(R, 0, 6, {FOOTSIDE, ANKLE, 24}, 4);
        c.step(L, 5, 12, {-FOOTSIDE, ANKLE, 40}, 3);
        c.step(R, 12, 18, {FOOTSIDE, ANKLE, 56}, 5);
        c.step(L, 18, 26, {-FOOTSIDE, ANKLE, 52}, 4);
        c.contact = {{0.0, CHEST}};
        v.push_back(c);
    }
    for (int front : {1, 0}) {
        Clip c = make(front ? "LIEFRONT" : "LIEBACK", front ? "lying face down" : "lying on the back", 40);
        c.loop = true;
        if (!front)
            c.coding = Clip::ADPCM;
        Body l = front ? lying(PI / 2, 0, {0, 11, 0}) : lying(-PI / 2, 0, {0, 10, 0});
        if (front)
            l.neck = -0.6, l.arm[L] = armat(L, {-18, 10, 14}), l.arm[R] = armat(R, {18, 10, 14});
        else
            l.arm[L] = armat(L, {-22, 4, 0}), l.arm[R] = armat(R, {22, 4, 0});
        Body breath = l;
        breath.spine = front ? -0.03 : 0.03;
        c.key(0, l).key(20, breath).key(40, l);
        lyingfeet(c, 0, l, 7, front ? 0.9 : -0.4);
        c.contact = {{0.0, CHEST}};
        v.push_back(c);
    }
    {
        Clip c = make("GETUPF", "getting up from face down", 40);
        Body l = lying(PI / 2, 0, {0, 11, 0});
        l.neck = -0.6, l.arm[L] = armat(L, {-18, 10, 14}), l.arm[R] = armat(R, {18, 10, 14});
        c.key(0, l);
        lyingfeet(c, 0, l);
        // Gets up in stages: pushing off the hands, kneeling, crouching, standing. The pelvis
        // rises from 11 to 26, 30, 40 and 51 while it moves back 14, and the feet end at that same
        // z of -14.
        Body push = lying(1.1, 0, {0, 26, -8});
        push.arm[L] = armat(L, {-14, -10, 24}), push.arm[R] = armat(R, {14, -10, 24});
        c.key(10, push);
        Body kneel = stand(0, -10);
        kneel.pelvis.y = 30, kneel.pitch = 0.6;
        balance(kneel, 0.4);
        c.key(20, kneel);
        Body crouch = stand(0, -14);
        crouch.pelvis.y = 40, crouch.pitch = 0.4;
        balance(crouch, 0.3);
        c.key(28, crouch);
        c.key(40, stand(0, -14));
        c.foot(L, 10, at({-7, 5, -38}, 1.4, 0)).foot(R, 10, at({7, 5, -38}, 1.4, 0));
        c.foot(L, 20, planted(L, -6)).foot(R, 20, at({7, 5, -34}, 1.2, 0));
        c.step(R, 22, 30, {FOOTSIDE, ANKLE, -14}, 4);
        c.step(L, 30, 36, {-FOOTSIDE, ANKLE, -14}, 2);
        c.contact = {{0.0, CHEST}};
        v.push_back(c);
    }
    {
        Clip c = make("GETUPB", "getting up from the back", 44);
        c.coding = Clip::DELTA;
        Body l = lying(-PI / 2, 0, {0, 10, 0});
        l.arm[L] = armat(L, {-22, 4, 0}), l.arm[R] = armat(R, {22, 4, 0});
        c.key(0, l);
        lyingfeet(c, 0, l, 7, -0.4);
        // Sits up with the hands behind and the feet flat at z 30, then moves the pelvis forward
        // over them: to 18 in the crouch and 22 in the stand, where the feet are at 22 and 24.
        Body sit = lying(-0.3, 0, {0, 12, 0});
        sit.spine = 0.3;
        sit.arm[L] = armat(L, {-16, -24, -10}), sit.arm[R] = armat(R, {16, -24, -10});
        c.key(12, sit);
        c.foot(L, 12, at({-8, ANKLE, 30}, -0.2, 1)).foot(R, 12, at({8, ANKLE, 30}, -0.2, 1));
        Body crouch = stand(0, 18);
        crouch.pelvis.y = 32, crouch.pitch = 0.7;
        balance(crouch, 0.3);
        c.key(24, crouch);
        c.foot(L, 24, planted(L, 22)).foot(R, 24, planted(R, 24));
        Body rise = stand(0, 22);
        rise.pelvis.y = 44, rise.pitch = 0.3;
        balance(rise, 0.2);
        c.key(34, rise).key(44, stand(0, 22));
        c.contact = {{0.0, CHEST}};
        v.push_back(c);
    }
    {
        Clip c = make("INJURY", "down injured: lying on the back holding the right knee, rocking", 48);
        c.loop = true;
        c.coding = Clip::ADPCM;
        for (int i = 0; i <= 4; ++i) {
            // The roll goes from side to side twice in 48 ticks and ends as it began. The right
            // foot is keyed at a fixed spot just 24 ahead of the pelvis, which bends that knee up,
            // while the left hangs from the rolling body.
            Body l = lying(-PI / 2, (i % 2 ? 0.25 : -0.1), {0, 10, 0});
            l.spine = 0.35, l.neck = 0.2;
            l.arm[L] = armat(L, {-2, -16, 24}), l.arm[R] = armat(R, {6, -18, 22});
            c.key(12.0 * i, l);
            c.foot(L, 12.0 * i, hanging(l, L, 42, 0, 7, -0.4));
            c.foot(R, 12.0 * i, at({8, 16, 24}, 0.4, 0));
        }
        c.contact = {{0.0, CHEST}};
        v.push_back(c);
    }
}

// ------------------------------------------------------------- gestures

void gestures(std::vector<Clip>& v)
{
    {
        // The gestures in this group set no marks and no contact limb, so they keep Clip's default
        // of the right foot.
        Clip c = make("APPEAL", "appealing to the referee: both arms raised", 36);
        c.coding = Clip::ADPCM;
        Body b = stand();
        c.key(0, b);
        b.arm[L] = armangles(L, 1.6, 0.9, 0.3), b.arm[R] = armangles(R, 1.6, 0.9, 0.3);
        b.pitch = -0.05, b.neck = -0.1;
        c.key(10, b).key(26, b).key(36, stand());
        v.push_back(c);
    }
    {
        Clip c = make("CLAP", "clapping the crowd", 24);
        c.loop = true;
        c.coding = Clip::DELTA;
        for (int i = 0; i <= 4; ++i) {
            Body b = stand();
            // The wrists go from 20 apart to 4 and back twice in 24 ticks.
            double apart = i % 2 ? 2 : 10;
            b.arm[L] = armat(L, {-apart, 8, 20}), b.arm[R] = armat(R, {apart, 8, 20});
            c.key(6.0 * i, b);
        }
        v.push_back(c);
    }
    {
        Clip c = make("FISTPUMP", "fist pump", 30);
        Body b = stand();
        c.key(0, b);
        b.arm[R] = armangles(R, 0.4, 0.3, 2.2);
        c.key(8, b);
        b.arm[R] = armangles(R, 0.2, 0.3, 2.4), b.pitch = 0.15, b.pelvis.y = 48;
        c.key(14, b).key(20, b).key(30, stand());
        v.push_back(c);
    }
    {
        Clip c = make("HANDSHEAD", "hands on the head: a chance missed", 40);
        Body b = stand();
        c.key(0, b);
        b.arm[L] = armat(L, {-7, 34, 2}), b.arm[R] = armat(R, {7, 34, 2});
        b.pitch = -0.08, b.neck = -0.2;
        c.key(10, b).key(30, b).key(40, stand());
        v.push_back(c);
    }
    {
        Clip c = make("POINTFWD", "pointing ahead with the right arm", 30);
        Body b = stand();
        c.key(0, b);
        b.arm[R] = armangles(R, 1.5, 0.1, 0.05);
        c.key(8, b).key(22, b).key(30, stand());
        v.push_back(c);
    }
    {
        Clip c = make("WAVE", "waving the right arm", 32);
        c.coding = Clip::ADPCM;
        c.key(0, stand());
        for (int i = 1; i <= 4; ++i) {
            Body b = stand();
            // The raised arm swings between 2.7 and 2.3 from the side at ticks 6 to 24. The arm is
            // rebuilt from a fresh stand each time, so the rest of the body stays still.
            b.arm[R] = armangles(R, 0.4, 2.4 + (i % 2 ? 0.3 : -0.1), 0.5);
            c.key(6.0 * i, b);
        }
        c.key(32, stand());
        v.push_back(c);
    }
    {
        Clip c = make("ARGUE", "arguing: arms out, leaning forward", 36);
        Body b = stand();
        c.key(0, b);
        b.pitch = 0.15, b.neck = -0.1;
        b.arm[L] = armangles(L, 0.6, 0.6, 0.8), b.arm[R] = armangles(R, 0.6, 0.6, 0.8);
        c.key(10, b);
        b.arm[L] = armangles(L, 0.5, 0.9, 0.6), b.arm[R] = armangles(R, 0.5, 0.9, 0.6);
        c.key(20, b).key(36, stand());
        v.push_back(c);
    }
    {
        Clip c = make("SHRUG", "shrugging", 24);
        Body b = stand();
        c.key(0, b);
        b.arm[L] = armangles(L, 0.3, 0.5, 1.3), b.arm[R] = armangles(R, 0.3, 0.5, 1.3);
        b.neck = -0.1;
        c.key(8, b).key(14, b).key(24, stand());
        v.push_back(c);
    }
}

// ----------------------------------------------------------- goalkeeper

Body kready(double x = 0, double z = 0)
{
    // The common start and return pose of the keeper's clips. kstart() keys it, and KSTANCE begins
    // with it, so a change here keeps those starts in step with each other.
    Body b = stand(x, z);
    b.pelvis.y = 43, b.pitch = 0.2, b.neck = -0.15;
    readyhands(b);
    return b;
}

Foot kfoot(int side, double x = 0, double z = 0)
{
    // A wider stance than planted(): 10 to each side instead of 5.5, toes out by 0.2.
    return at({x + sgn(side) * 10, ANKLE, z}, 0, 1, 0.2);
}

// Body and both feet are keyed together, so that what follows starts from the wide stance and not
// from the feet of a plain stand.
void kstart(Clip& c, double t = 0)
{
    c.key(t, kready());
    c.foot(L, t, kfoot(L)).foot(R, t, kfoot(R));
}

// The order counts: the values index the name and letter tables in dive(), and h <= MID separates
// the dives that hold the ball from those that push it on.
enum DiveHeight { LOW, MID, HIGH, TOP };

// A dive to the right: hands at (reach, height) at the contact tick.
Clip dive(DiveHeight h, int reachclass)
{
    static const char* heightname[] = {"low", "at waist height", "high", "to the top corner"};
    static const char* reachname[] = {"", "near", "middle", "far"};
    static const char letter[] = {'L', 'M', 'H', 'T'};
    // Reach class, 1 to 3, sets distance and time together: 60, 110 or 195 units to the right, met
    // at tick 8, 12 or 16. The contact tick in turn sets the load, the push-off and the end, 16
    // ticks later.
    const double reach = reachclass == 1 ? 60 : reachclass == 2 ? 110 : 195;
    const double height = h == LOW ? 14 : h == MID ? 50 : h == HIGH ? 100 : 148;
    const double tc = reachclass == 1 ? 8 : reachclass == 2 ? 12 : 16;
    // How far the body leans over toward the ball at contact.
    const double tilt = h == LOW ? 1.45 : h == MID ? 1.2 : h == HIGH ? 0.8 : 0.45;
    char name[24];
    snprintf(name, sizeof name, "KDIVE%c%d", letter[h], reachclass);
    std::string what = std::string("goalkeeper's dive to the right, ") + heightname[h] + ", " +
                       reachname[reachclass] + " reach";
    const double tEnd = tc + 16;
    Clip c = make(name, "", int(tEnd));
    c.what = what;
    kstart(c);
    // Load and push off the left foot.
    Body load = kready(6, 0);
    load.pelvis.y = 39, load.roll = -0.15;
    c.key(tc * 0.4, load);
    const bool step = reachclass > 1;
    // The middle and far dives begin with a step of the right foot toward the ball, to x 29.8 or
    // 45.1. The near dive has no time for one and goes straight from the stance.
    if (step)
        c.step(R, 0, tc * 0.35, {10 + reach * 0.18, ANKLE, 2}, 3, 0.2);
    // Contact: the body stretched toward the ball, hands together on it.
    Body d = kready();
    // Negative roll is to the right. A low dive is almost flat at 1.45, about 83 degrees, and a
    // top one leans by 0.45, about 26 degrees, going up more than over.
    d.roll = -tilt, d.pitch = 0.1, d.spine = 0, d.neck = 0;
    d.spineSide = -0.15;
    // The ball is met close in against the body, near where the hips are:
    // the keeper is steered so that his root arrives at the ball.
    holdball(d, {0, h == LOW ? 6.0 : h == MID ? 8.0 : 16.0, 10});
    // A first guess from which aim starts. For the high far dive it is x 97.5 and height 70, with
    // the hands wanted at (195, 100, 10).
    d.pelvis = {reach * 0.5, height * 0.6 + 10, 4};
    // The feet hang from the pelvis and aim moves the pelvis, so each round takes the feet anew
    // from the last result. The foot keys at the contact tick are again computed from the final
    // body, with the same numbers as in the loop, and have to stay equal to them.
    for (int i = 0; i < 3; ++i) {
        Foot l2 = hanging(d, L, 40, -4, 9, 0.6), r2 = hanging(d, R, 38, 2, 5, 0.5);
        d = aim(d, l2, r2, HANDS, {reach, height, 10});
    }
    c.key(tc, d);
    // The left foot stays on its starting spot until half way to contact, as the push comes from
    // it, and then joins the body in the air.
    c.foot(L, tc * 0.5, step ? kfoot(L) : c.lastfoot(L));
    c.foot(L, tc, hanging(d, L, 40, -4, 9, 0.6));
    c.foot(R, tc, hanging(d, R, 38, 2, 5, 0.5));
    // Down on the right side, the ball held to the chest (caught) or
    // pushed on (high and top dives).
    Body land = lying(0.1, -PI / 2 + 0.1, {reach - 34, 10, 6});
    // The hold events further down use the same condition, so a ball is shown in the hands just
    // for the dives that end with it at the chest.
    if (h <= MID)
        holdball(land, {0, 14, 14});
    else
        land.arm[L] = armat(L, {-6, 30, 10}), land.arm[R] = armat(R, {6, 34, 8});
    c.key(tc + 8, land).key(tEnd, land);
    // The body lies on its right side, so the lower, right foot gets the smaller spread and the
    // left rests above it. KGETUP starts from the same pose with the ball at the chest, moved to x
    // 0.
    c.foot(L, tc + 8, hanging(land, L, 42, 0, 6, 0.5)).foot(R, tc + 8, hanging(land, R, 42, 0, 3, 0.5));
    c.foot(L, tEnd, hanging(land, L, 42, 0, 6, 0.5)).foot(R, tEnd, hanging(land, R, 42, 0, 3, 0.5));
    if (h <= MID)
        c.holdL = c.holdR = {{tc, tEnd}};
    // From the contact on a ball held is carried in the hands: no mark B.
    marks(c, int(tc), -1, int(tc));
    c.contact = {{0.0, HANDS}};
    return c;
}

void keeper(std::vector<Clip>& v)
{
    {
        Clip c = make("KSTANCE", "goalkeeper's ready stance, on the toes", 24);
        c.loop = true;
        for (int i = 0; i <= 4; ++i) {
            Body b = kready();
            b.pelvis.y = 43 - (i % 2 ? 0.8 : 0);
            c.key(6.0 * i, b);
        }
        c.foot(L, 0, kfoot(L)).foot(R, 0, kfoot(R));
        c.contact = {{0.0, HANDS}};
        v.push_back(c);
    }
    {
        Clip c = make("KHOLD", "goalkeeper standing holding the ball at the chest", 40);
        c.loop = true;
        Body b = stand();
        holdball(b, {0, 4, 14});
        c.key(0, b).key(40, b);
        c.holdL = c.holdR = {{0, 40}};
        // Mark A at 0 and no B or C: the ball is in the hands from the first tick and this clip
        // does not release it.
        marks(c, 0, -1);
        c.contact = {{0.0, HANDS}};
        v.push_back(c);
    }
    // Gives twelve dives, three reaches for each height, from KDIVEL1 to KDIVET3.
    for (int h = LOW; h <= TOP; ++h)
        for (int r = 1; r <= 3; ++r)
            v.push_back(dive(DiveHeight(h), r));
    {
        Clip c = make("KGETUP", "goalkeeper getting up from lying on the right side", 32);
        Body land = lying(0.1, -PI / 2 + 0.1, {0, 10, 0});
        holdball(land, {0, 14, 14});
        c.key(0, land);
        c.foot(L, 0, hanging(land, L, 42, 0, 6, 0.5)).foot(R, 0, hanging(land, R, 42, 0, 3, 0.5));
        Body kneel = stand(-20, 0);
        kneel.pelvis.y = 30, kneel.pitch = 0.5, kneel.roll = -0.3;
        holdball(kneel, {0, 4, 16});
        c.key(12, kneel);
        c.foot(L, 12, planted(L, 0, -24)).foot(R, 12, at({-10, 5, -14}, 1.2, 0));
        Body up = stand(-26, 0);
        holdball(up, {0, 4, 14});
        c.key(24, up).key(32, up);
        c.step(R, 16, 24, {-26 + FOOTSIDE, ANKLE, 0}, 4);
        c.holdL = c.holdR = {{0, 32}};
        // A ball held is carried in the hands all the way up.
        marks(c, 0, -1);
        c.contact = {{0.0, HANDS}};
        v.push_back(c);
    }
    struct Catch {
        const char* name;
        const char* what;
        V3 hands;      // where the hands meet the ball
        // pelvisY is where aim starts, and aim then moves the pelvis until the hands are at the
        // ball. The pitch is kept, so it decides how far the keeper bends.
        double pelvisY, pitch, jump;
    } catches[] = {
        {"KCATCHLO", "goalkeeper scoops a ground ball in front", {0, 9, 22}, 36, 0.9, 0},
        {"KCATCHMD", "goalkeeper catches at the waist", {0, 44, 20}, 44, 0.45, 0},
        {"KCATCHCH", "goalkeeper catches at the chest", {0, 72, 18}, 49, 0.1, 0},
        {"KCATCHHI", "goalkeeper catches above the head", {0, 118, 14}, 52, -0.05, 0},
        {"KCATCHJP", "goalkeeper jumps to catch at 150", {0, 150, 12}, 80, 0, 1},
    };
    for (const Catch& k : catches) {
        const double tc = k.jump ? 14 : 10, tEnd = tc + 18;
        Clip c = make(k.name, k.what, int(tEnd));
        kstart(c);
        Body b = kready();
        b.pelvis.y = k.pelvisY, b.pitch = k.pitch, b.neck = -k.pitch * 0.6;
        holdball(b, {0, 20, 18});
        Foot lf = kfoot(L, 0, 4), rf = kfoot(R, 0, 4);
        // The jump needs four more ticks, a crouch at 6 and feet held until 8. It also replaces
        // the standing feet with raised ones, before aim uses them.
        if (k.jump) {
            Body crouch = kready();
            crouch.pelvis.y = 38;
            crouch.arm[L] = armangles(L, -0.4, 0.3, 0.4), crouch.arm[R] = armangles(R, -0.4, 0.3, 0.4);
            c.key(6, crouch);
            c.foot(L, 8, kfoot(L)).foot(R, 8, kfoot(R));
            lf = at({-7, 34, 4}, 0.6, 0), rf = at({7, 30, 2}, 0.6, 0);
        }
        c.key(tc, aim(b, lf, rf, HANDS, k.hands));
        c.foot(L, tc, lf).foot(R, tc, rf);
        Body after = stand(0, 4);
        holdball(after, {0, 4, 14});
        c.key(tc + 10, after).key(tEnd, after);
        c.foot(L, tc + 8, planted(L, 4)).foot(R, tc + 8, planted(R, 4));
        c.holdL = c.holdR = {{tc, tEnd}};
        marks(c, int(tc), -1, int(tc));
        c.contact = {{0.0, HANDS}};
        v.push_back(c);
    }
    for (int hands : {2, 1}) {
        Clip c = make(hands == 2 ? "KPUNCH2" : "KPUNCH1",
                      hands == 2 ? "goalkeeper jumps and punches with both fists at 140"
                                 : "goalkeeper jumps and punches with the right fist at 135",
                      32);
        kstart(c);
        Body crouch = kready();
        crouch.pelvis.y = 38;
        crouch.arm[L] = armangles(L, 0.5, 0.2, 2.0), crouch.arm[R] = armangles(R, 0.5, 0.2, 2.0);
        c.key(6, crouch);
        c.foot(L, 8, kfoot(L)).foot(R, 8, kfoot(R));
        Body p = kready(0, 6);
        p.pitch = -0.05;
        Foot lf = at({-7, 34, 8}, 0.6, 0), rf = at({7, 28, 2}, 0.6, 0);
        p.arm[R] = armangles(R, 2.7, 0.1, 0.1);
        // For one fist the left arm stays low and bent, and the pelvis is aimed by the right hand
        // alone, which is also the contact limb.
        p.arm[L] = hands == 2 ? armangles(L, 2.7, 0.1, 0.1) : armangles(L, 0.8, 0.6, 1.0);
        c.key(14, aim(p, lf, rf, hands == 2 ? HANDS : RHAND, {0, hands == 2 ? 140.0 : 135.0, 20}));
        c.foot(L, 14, lf).foot(R, 14, rf);
        c.key(24, kready(0, 8)).key(32, kready(0, 8));
        c.foot(L, 21, kfoot(L, 0, 8)).foot(R, 21, kfoot(R, 0, 8));
        // The fists meet the ball at 14 and stay up for two ticks more.
        marks(c, 14, 16, 14);
        c.contact = {{0.0, hands == 2 ? HANDS : RHAND}};
        v.push_back(c);
    }
    {
        Clip c = make("KGATHER", "goalkeeper goes down on the left knee to gather a rolling ball", 30);
        kstart(c);
        Body b = kready(0, 6);
        b.pelvis.y = 26, b.pitch = 0.6, b.neck = -0.3;
        holdball(b, {0, -14, 22});
        c.key(10, b);
        b.pelvis.y = 30, b.pitch = 0.3;
        holdball(b, {0, 2, 14});
        c.key(18, b);
        Body up = stand(0, 6);
        holdball(up, {0, 4, 14});
        c.key(30, up);
        // The left foot goes back to z -16 with the heel up, which brings the knee down, and stays
        // there until the ball is at the chest at 18. The right foot steps ahead to carry the
        // weight.
        c.foot(L, 4, kfoot(L)).foot(L, 10, at({-8, 6, -16}, 1.2, 0)).foot(L, 18, at({-8, 6, -16}, 1.2, 0));
        c.foot(L, 26, planted(L, 6));
        c.step(R, 2, 8, {8, ANKLE, 14}, 3);
        c.step(R, 20, 26, {FOOTSIDE, ANKLE, 6}, 2);
        c.holdL = c.holdR = {{12, 30}};
        marks(c, 10, -1, 10);
        c.contact = {{0.0, HANDS}};
        v.push_back(c);
    }
    {
        Clip c = make("KSMOTHER", "goalkeeper dives forward at a forward's feet, smothering the ball", 32);
        kstart(c);
        Body b = kready(0, 10);
        b.pelvis.y = 36, b.pitch = 0.6;
        c.key(5, b);
        Body s = lying(1.3, -0.5, {-6, 14, 34});
        s.neck = -0.5;
        holdball(s, {0, 20, 22});
        // aim works on a copy, so s keeps its first pelvis. The foot keys at 12 below are
        // therefore computed from the same s and match the feet passed in here.
        c.key(12, aim(s, hanging(s, L, 42, 0, 8, 0.8), hanging(s, R, 42, 0, 8, 0.8), HANDS, {4, 9, 66}));
        Body l = lying(PI / 2 - 0.1, -0.6, {-6, 11, 38});
        l.neck = -0.5;
        holdball(l, {0, 12, 16});
        c.key(20, l).key(32, l);
        c.step(R, 0, 5, {8, ANKLE, 14}, 3);
        c.foot(L, 6, kfoot(L)).foot(L, 12, hanging(s, L, 42, 0, 8, 0.8));
        c.foot(R, 12, hanging(s, R, 42, 0, 8, 0.8));
        lyingfeet(c, 20, l, 8, 0.9);
        lyingfeet(c, 32, l, 8, 0.9);
        c.holdL = c.holdR = {{12, 32}};
        marks(c, 12, -1, 12);
        c.contact = {{0.0, HANDS}};
        v.push_back(c);
    }
    {
        Clip c = make("KBLOCK", "goalkeeper spreads wide to block: arms and legs out", 28);
        kstart(c);
        Body b = kready(0, 8);
        b.pelvis.y = 36, b.pitch = 0.1;
        b.arm[L] = armangles(L, 0.3, 1.3, 0.2), b.arm[R] = armangles(R, 0.3, 1.3, 0.2);
        c.key(8, b).key(16, b).key(28, kready(0, 8));
        c.step(L, 0, 8, {-30, ANKLE, 10}, 3, 0.5);
        c.step(R, 0, 8, {30, ANKLE, 10}, 3, 0.5);
        c.step(L, 18, 26, {-10, ANKLE, 8}, 2, 0.2);
        c.step(R, 18, 26, {10, ANKLE, 8}, 2, 0.2);
        // Spread for four ticks from the contact on.
        marks(c, 8, 12, 8);
        c.contact = {{0.0, CHEST}};
        v.push_back(c);
    }
    {
        Clip c = make("KPICKUP", "goalkeeper bends and picks the ball up", 28);
        c.key(0, stand());
        Body b = stand(0, 2);
        b.pelvis.y = 40, b.pitch = 0.9, b.neck = -0.4;
        holdball(b, {0, -18, 24});
        c.key(10, aim(b, planted(L), planted(R), HANDS, {0, 9, 20}));
        Body up = stand();
        holdball(up, {0, 4, 14});
        c.key(20, up).key(28, up);
        c.holdL = c.holdR = {{10, 28}};
        marks(c, 10, 10, 10);
        c.contact = {{0.0, HANDS}};
        v.push_back(c);
    }
    {
        // Played while he holds the ball: the hands carry it down and up
        // again and no mark B lets it go.
        Clip c = make("KBOUNCE", "goalkeeper bounces the ball once and catches it", 32);
        Body hold = stand();
        holdball(hold, {0, 4, 14});
        c.key(0, hold);
        Body drop = stand();
        drop.pitch = 0.25;
        holdball(drop, {0, -2, 20});
        c.key(8, drop).key(18, drop).key(26, hold).key(32, hold);
        c.holdL = c.holdR = {{0, 32}};
        marks(c, 0, -1);
        c.contact = {{0.0, HANDS}};
        v.push_back(c);
    }
    {
        Clip c = make("KTHROW", "goalkeeper's overarm throw: a step and the ball released at 22", 36);
        Body b = stand();
        holdball(b, {0, 4, 14});
        c.key(0, b);
        b.twist = 0.5, b.pitch = -0.1;
        b.arm[R] = armat(R, {16, 26, -16}), b.arm[L] = armangles(L, 1.2, 0.3, 0.3);
        c.key(12, b);
        b.twist = -0.4, b.pitch = 0.2, b.pelvis.z = 10;
        b.arm[R] = armangles(R, 2.2, 0.3, 0.2);
        c.key(22, b);
        b.arm[R] = armangles(R, 0.8, 0.2, 0.2);
        c.key(28, b);
        c.key(36, stand(0, 14));
        c.step(L, 6, 14, {-FOOTSIDE, ANKLE, 22}, 4);
        c.step(R, 26, 34, {FOOTSIDE, ANKLE, 14}, 4);
        // The left hand lets go at 8, before the arm goes back at 12, and the right holds on to
        // 22, the tick of marks B and C.
        c.holdL = {{0, 8}};
        c.holdR = {{0, 22}};
        marks(c, 0, 22, 22);
        c.contact = {{0.0, RHAND}};
        v.push_back(c);
    }
    {
        Clip c = make("KROLL", "goalkeeper rolls the ball out underarm, released at 18", 32);
        Body b = stand();
        holdball(b, {0, 4, 14});
        c.key(0, b);
        b.pelvis.y = 40, b.pitch = 0.6, b.pelvis.z = 12;
        b.arm[R] = armangles(R, -0.5, 0.2, 0.2), b.arm[L] = armangles(L, 0.6, 0.4, 0.4);
        c.key(10, b);
        b.arm[R] = armangles(R, 0.9, 0.1, 0.1);
        // The feet given to aim are the ones at tick 18: the left has stepped to z 26 and the
        // right does not lift until 22. The pelvis then puts the right hand 10 above the ground at
        // z 42 for the release.
        c.key(18, aim(b, planted(L, 26), planted(R, 0), RHAND, {FOOTSIDE, 10, 42}));
        c.key(32, stand(0, 20));
        c.step(L, 4, 10, {-FOOTSIDE, ANKLE, 26}, 3);
        c.step(R, 22, 30, {FOOTSIDE, ANKLE, 20}, 3);
        c.step(L, 24, 31, {-FOOTSIDE, ANKLE, 20}, 2);
        c.holdR = {{0, 18}};
        c.holdL = {{0, 6}};
        marks(c, 0, 18, 18);
        c.contact = {{0.0, RHAND}};
        v.push_back(c);
    }
    {
        Clip c = make("KPUNT", "goalkeeper's kick from the hands: ball dropped, volleyed at 24 high", 40);
        Body b = stand();
        holdball(b, {0, 4, 16});
        c.key(0, b);
        b.pelvis.z = 16;
        holdball(b, {0, 0, 22});
        c.key(10, b);
        b.pitch = -0.1, b.roll = 0.2, b.pelvis = {-6, 50, 24};
        balance(b, 0.8);
        c.key(18, b);
        b.pelvis = {-4, 50, 34};
        c.key(26, b);
        c.key(40, stand(-4, 40));
        c.step(L, 2, 10, {-FOOTSIDE - 6, ANKLE, 22}, 4);
        // Holds the right foot on the ground until 10, the tick at which the left has landed. It
        // then draws back at 15 and meets the ball at 18, while the hands have let go at 12 and
        // the contact limb passes from the hands to the foot at 13.
        c.foot(R, 10, c.lastfoot(R)).foot(R, 15, at({FOOTSIDE, 22, 0}, 0.8));
        c.foot(R, 18, instepat(R, {2, 24, 38}, 0, 0.9));
        c.foot(R, 24, at({0, 40, 56}, 0.6));
        c.foot(R, 32, planted(R, 40, -4));
        c.step(L, 30, 38, {-FOOTSIDE - 4, ANKLE, 40}, 4);
        c.holdL = c.holdR = {{0, 12}};
        marks(c, 0, 18, 18);
        c.contact = {{0.0, HANDS}, {13.0, RFOOT}};
        v.push_back(c);
    }
}

// ------------------------------------------- set pieces, celebrations

void setpieces(std::vector<Clip>& v)
{
    {
        Clip c = make("WALLSTAND", "standing in a wall, hands covering, shifting", 32);
        c.loop = true;
        for (int i = 0; i <= 2; ++i) {
            Body b = stand();
            b.arm[L] = armat(L, {-2, -20, 10}), b.arm[R] = armat(R, {2, -22, 10});
            b.roll = i == 1 ? 0.03 : -0.02;
            c.key(16.0 * i, b);
        }
        c.contact = {{0.0, HEAD}};
        v.push_back(c);
    }
    {
        Clip c = make("WALLJUMP", "jumping in a wall, hands covering, head up to the ball at 122", 30);
        Body b = stand();
        b.arm[L] = armat(L, {-2, -20, 10}), b.arm[R] = armat(R, {2, -22, 10});
        c.key(0, b);
        Body crouch = b;
        crouch.pelvis.y = 42, crouch.pitch = 0.2;
        c.key(6, crouch);
        Body up = b;
        const Foot lf = at({-FOOTSIDE, 30, 0}, 0.7, 0), rf = at({FOOTSIDE, 30, 0}, 0.7, 0);
        // The forehead decides the pelvis height; the ankles at 30 are those keyed at 13 below.
        // The hands stay low in front since the pose is copied from the covering stand.
        c.key(13, aim(up, lf, rf, HEAD, {0, 122, 6}));
        c.key(22, crouch).key(30, b);
        c.foot(L, 8, planted(L)).foot(R, 8, planted(R));
        c.foot(L, 13, lf).foot(R, 13, rf);
        c.foot(L, 19, planted(L)).foot(R, 19, planted(R));
        marks(c, 13, 13, 13);
        c.contact = {{0.0, HEAD}};
        v.push_back(c);
    }
}

void celebrations(std::vector<Clip>& v)
{
    {
        Clip c = make("CELSLIDE", "celebration: knee slide with arms spread", 48);
        Gait g = run();
        Sample s0 = gaitat(g, 0);
        c.key(0, s0.b);
        c.foot(L, 0, s0.foot[L]).foot(R, 0, s0.foot[R]);
        Body k = stand(0, 40);
        k.pelvis.y = 30, k.pitch = -0.35, k.neck = -0.3;
        k.arm[L] = armangles(L, 0.6, 1.4, 0.2), k.arm[R] = armangles(R, 0.6, 1.4, 0.2);
        c.key(10, k);
        // From 10 to 30 the pelvis and both feet move ahead by the same 56 units, so the knees
        // keep their bend and the body glides as one. After 30 it stays still.
        k.pelvis.z = 96;
        c.key(30, k).key(48, k);
        c.foot(L, 10, at({-8, 6, 10}, 1.4, 0)).foot(R, 10, at({8, 6, 12}, 1.4, 0));
        c.foot(L, 30, at({-8, 6, 66}, 1.4, 0)).foot(R, 30, at({8, 6, 68}, 1.4, 0));
        c.foot(L, 48, at({-8, 6, 66}, 1.4, 0)).foot(R, 48, at({8, 6, 68}, 1.4, 0));
        v.push_back(c);
    }
    {
        Clip c = make("CELJUMP", "celebration: jump punching the air", 32);
        c.key(0, stand());
        Body b = stand();
        b.pelvis.y = 42, b.pitch = 0.3;
        b.arm[R] = armangles(R, 0.3, 0.2, 2.2);
        c.key(7, b);
        b = stand();
        // Straight legs at the top as in JUMP: 68 - 3 - 20 = 45. The pelvis and the feet at tick
        // 14 have to be raised together.
        b.pelvis.y = 68;
        b.arm[R] = armangles(R, 2.9, 0.2, 0.05), b.arm[L] = armangles(L, 0.3, 0.6, 1.2);
        c.key(14, b);
        b.pelvis.y = 45;
        c.key(22, b).key(32, stand());
        c.foot(L, 9, planted(L)).foot(R, 9, planted(R));
        c.foot(L, 14, at({-FOOTSIDE, 20, 0}, 0.6)).foot(R, 14, at({FOOTSIDE, 20, 0}, 0.6));
        c.foot(L, 19, planted(L)).foot(R, 19, planted(R));
        v.push_back(c);
    }
    {
        Clip c = make("CELPOINT", "celebration: both hands pointing to the sky", 40);
        Body b = stand();
        c.key(0, b);
        b.arm[L] = armangles(L, 2.6, 0.4, 0.05), b.arm[R] = armangles(R, 2.6, 0.4, 0.05);
        b.pitch = -0.1, b.neck = -0.4;
        c.key(10, b).key(32, b).key(40, stand());
        v.push_back(c);
    }
    {
        Clip c = make("AXSHTB2", "lifting the trophy over the head in both hands", 48);
        c.loop = true;
        for (int i = 0; i <= 2; ++i) {
            Body b = stand();
            holdball(b, {0, i == 1 ? 44.0 : 40.0, 4});
            b.neck = -0.3;
            c.key(24.0 * i, b);
        }
        c.holdL = c.holdR = {{0, 48}};
        c.contact = {{0.0, HANDS}};
        v.push_back(c);
    }
}

void referee(std::vector<Clip>& v)
{
    {
        Clip c = make("REFWHISTL", "referee blows the whistle, right hand to the mouth", 30);
        Body b = stand();
        c.key(0, b);
        b.arm[R] = armat(R, {2, 28, 10});
        c.key(8, b).key(20, b).key(30, stand());
        // The whistle is in the hand a little longer than it is at the mouth, which is from 8 to
        // 20.
        c.holdR = {{4, 24}};
        c.contact = {{0.0, RHAND}};
        v.push_back(c);
    }
    {
        Clip c = make("REFPOINT", "referee points ahead and down to the spot", 36);
        Body b = stand();
        c.key(0, b);
        b.arm[R] = armangles(R, 1.1, 0.1, 0.05), b.pitch = 0.05;
        c.key(10, b).key(28, b).key(36, stand());
        c.contact = {{0.0, RHAND}};
        v.push_back(c);
    }
    {
        Clip c = make("REFCARD", "referee holds a card high in the right hand", 48);
        Body b = stand();
        c.key(0, b);
        b.arm[R] = armat(R, {8, 14, 12});
        c.key(8, b);
        // The hand first goes to the chest at 8, with the hold already on from 6, and is up from
        // 16 to 38; the hold ends at 42 while the arm comes down.
        b.arm[R] = armangles(R, 2.9, 0.15, 0.05), b.neck = -0.1;
        c.key(16, b).key(38, b).key(48, stand());
        c.holdR = {{6, 42}};
        c.contact = {{0.0, RHAND}};
        v.push_back(c);
    }
    {
        Clip c = make("REFADV", "referee signals advantage: both arms swept forward", 32);
        Body b = stand();
        c.key(0, b);
        b.arm[L] = armangles(L, 1.3, 0.3, 0.1), b.arm[R] = armangles(R, 1.3, 0.3, 0.1);
        c.key(10, b).key(22, b).key(32, stand());
        c.contact = {{0.0, HANDS}};
        v.push_back(c);
    }
}

void skills(std::vector<Clip>& v)
{
    {
        Clip c = make("DRAGBACK", "drag-back: sole on the ball, pulled back and turned about", 32);
        Body b = stand();
        b.neck = 0.4;
        balance(b, 0.4);
        c.key(0, stand()).key(6, b);
        Body t = stand(0, -6, -PI / 2);
        balance(t, 0.5);
        c.key(16, t).key(32, stand(0, -10, -PI));
        // The foot rests 12 high on the ball and draws it back from z 18 to 4 between ticks 6 and
        // 10, before the body has turned a quarter at 16. The steps that follow bring the feet to
        // the mirrored sides of a body facing back.
        c.foot(R, 0, planted(R)).foot(R, 6, at({FOOTSIDE, 12, 18}, -0.5)).foot(R, 10, at({FOOTSIDE, 12, 4}, -0.3));
        c.step(R, 12, 18, {-2, ANKLE, -8}, 3);
        c.step(L, 14, 22, {2, ANKLE, -12}, 3);
        c.step(R, 22, 28, {-FOOTSIDE, ANKLE, -10}, 2);
        c.feet[R].back().f.turn = 0;
        marks(c, 6, 12, 6);
        c.contact = {{0.0, RFOOT}};
        v.push_back(c);
    }
    {
        Clip c = make("STEPOVER", "step-over: the right foot circles over the ball", 24);
        Body b = stand(0, 4);
        b.roll = -0.15, b.pelvis.y = 48;
        balance(b, 0.6);
        c.key(0, stand()).key(8, b).key(24, stand(6, 8));
        // The foot goes across to x -4, round in front at z 18 to 20, and out to x 12, staying 14
        // to 16 high to clear the ball, then lands at x 13.5.
        c.foot(R, 0, planted(R)).foot(R, 5, at({-4, 16, 18}, 0.3)).foot(R, 9, at({12, 14, 20}, 0.3));
        c.foot(R, 13, planted(R, 12, 8));
        c.step(L, 14, 22, {6 - FOOTSIDE, ANKLE, 8}, 3);
        // The right foot comes down beside the ball and takes it on.
        marks(c, 13, 13);
        c.contact = {{0.0, RFOOT}};
        v.push_back(c);
    }
    {
        Clip c = make("TURNBALL", "turning about with the ball on the outside of the right foot", 28);
        Body b = stand();
        balance(b, 0.4);
        c.key(0, stand());
        for (int i = 1; i <= 3; ++i)
            c.key(7.0 * i, stand(0, 0, -PI * i / 3));
        c.key(28, stand(0, 0, -PI));
        c.foot(R, 0, planted(R)).foot(R, 5, instepat(R, {8, 8, 14}, 0, 0.2, 0.4));
        for (int i = 1; i <= 3; ++i) {
            const double y = -PI * i / 3;
            const int side = i % 2 ? L : R;
            // Three steps of 60 degrees, left first. Each lands one tick after the body reaches
            // that yaw, and the foot's place is its usual spot turned by the same angle.
            c.step(side, 7.0 * i - 5, 7.0 * i + 1,
                   {sgn(side) * FOOTSIDE * std::cos(y), ANKLE, -sgn(side) * FOOTSIDE * std::sin(y)}, 3);
            c.feet[side].back().f.turn = 0;
        }
        marks(c, 5, 5, 5);
        c.contact = {{0.0, RFOOT}};
        v.push_back(c);
    }
    {
        Clip c = make("SHIELD", "shielding the ball: low, arms out, backing in", 32);
        c.loop = true;
        for (int i = 0; i <= 2; ++i) {
            // Backs off by 2 at each key, so a loop ends 4 units behind its start, a travelling
            // cycle like the gaits.
            Body b = stand(0, -2.0 * i);
            b.pelvis.y = 45, b.pitch = 0.2;
            b.arm[L] = armangles(L, -0.2, 0.9, 0.6), b.arm[R] = armangles(R, -0.2, 0.9, 0.6);
            c.key(16.0 * i, b);
        }
        c.foot(L, 0, planted(L, 0, -3)).foot(R, 0, planted(R, 0, 3));
        c.step(L, 4, 12, {-FOOTSIDE - 3, ANKLE, -2}, 2);
        c.step(R, 18, 26, {FOOTSIDE + 3, ANKLE, -4}, 2);
        c.contact = {{0.0, BETWEENFEET}};
        v.push_back(c);
    }
}

} // namespace

// The list order is the archive order and the rest pose has to come first. A new clip shifts the
// ones after it, so adding at the end of the last group disturbs nothing before it.
std::vector<Clip> mkmotion_clips()
{
    std::vector<Clip> v;
    {
        Clip rest = make("AAAAAA", "the rest pose: standing straight, arms down", 8);
        Body b = standing();
        // With the root at 52 the hips are at 49 and the ankles at 4, 45 apart: THIGH + SHIN, legs
        // fully straight. The standing poses use 51 instead, which leaves the knees slightly bent.
        b.pelvis = {0, RESTROOT, 0};
        // The wrist hangs 28 below the shoulder, the full UPPERARM + FOREARM, so the arm is
        // straight; the second vector points the elbow backward.
        b.arm[L] = {{0, -(UPPERARM + FOREARM), 0}, {0, 0, -1}};
        b.arm[R] = {{0, -(UPPERARM + FOREARM), 0}, {0, 0, -1}};
        rest.key(0, b);
        rest.contact = {{0.0, BETWEENFEET}};
        v.push_back(rest);
    }
    standingmoves(v);
    locomotion(v);
    kicks(v);
    headers(v);
    traps(v);
    tackles(v);
    falls(v);
    gestures(v);
    keeper(v);
    setpieces(v);
    celebrations(v);
    referee(v);
    skills(v);
    return v;
}
