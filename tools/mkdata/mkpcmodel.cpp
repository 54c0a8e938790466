// Player model files: tapered tubes around the bones of the motion
// archive's rest pose, the rings at knees, elbows, hips, shoulders, neck
// and ankles shared by the two bones they join (half weight each) so the
// limbs bend without gaps.  Each point is written in its bone's own frame.
#include "mkpcmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "mkdata.h"
#include "mkmotionbuild.h"
#include "mksheet.h"

namespace mkpc {

namespace {

void put(std::vector<uint8_t>& b, uint32_t v)
{
    mkdata_put32(b, v);
}

// Signed 16.16 fixed point: 1.0 becomes 65536 and -0.5 becomes 0xFFFF8000. Values must stay within
// about 32768 either way to fit.
uint32_t fixed(double v)
{
    return (uint32_t)(int32_t)std::lround(v * 65536.0);
}

// ---- the rest skeleton ----

enum Bone {
    // The order matters. The first 16 are the posed joints and index restWorld; the three without
    // a pose come last so that a test for b < 16 tells them apart. Each limb's bones follow one
    // another, which arm and leg use to reach the next bone by adding 1 or 2.
    LOWERTORSO, UPPERTORSO, NECK, HEAD, LUPPERARM, LLOWARM, LHAND, RUPPERARM, RLOWARM, RHAND,
    LTHIGH, LLOWLEG, LFOOT, RTHIGH, RLOWLEG, RFOOT, PELVIS, LCOLLAR, RCOLLAR, BONES
};
// In the order of Bone; person writes these as the node names.
const char* const BONENAMES[BONES] = {"LowerTorso", "UpperTorso", "Neck",   "Head",        "LUpperArm",
                                      "LLowArm",    "LHand",      "RUpperArm", "RLowArm",  "RHand",
                                      "LThigh",     "LLowLeg",    "LFoot",  "RThigh",      "RLowLeg",
                                      "RFoot",      "Pelvis",     "LCollarBone", "RCollarBone"};
// Parents in the rest hierarchy of the file.
const int RESTPARENT[BONES] = {-1, 0, 1, 2, LCOLLAR, 4, 5, RCOLLAR, 7, 8, PELVIS, 10, 11, PELVIS, 13, 14, 0, 1, 1};
// The posed joints skip the pelvis and collarbones, so the thighs hang from the lower torso and
// the upper arms from the upper torso. Each parent has a lower index than its child, which
// restWorld needs.
const int POSEPARENT[16] = {-1, 0, 1, 2, 1, 4, 5, 1, 7, 8, 0, 10, 11, 0, 13, 14};

// A point goes through as a row vector, p * m + t, so the rows of m are the bone's axes seen from
// outside.
struct Xf {
    double m[9];
    double t[3];
};

// q is x, y, z, w and must have unit length, as nothing here normalises it. With row vectors the
// matrix turns the opposite way from the usual column reading: a quarter turn about z, (0, 0,
// 0.707, 0.707), takes (1, 0, 0) to (0, -1, 0).
Xf quatXf(const double q[4], const double t[3])
{
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    Xf r{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 2 * (x * y + w * z),
          1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 2 * (x * z - w * y), 2 * (y * z + w * x),
          1 - 2 * (x * x + y * y)},
         {t[0], t[1], t[2]}};
    return r;
}

// a first, then b (row vectors).
Xf concat(const Xf& a, const Xf& b)
{
    // Must start at zero, since the rotation is summed up in place.
    Xf r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r.m[3 * i + j] += a.m[3 * i + k] * b.m[3 * k + j];
        // The offset of a is turned by b's rotation and then moved by b's offset.
        r.t[i] = b.t[i];
        for (int k = 0; k < 3; ++k)
            r.t[i] += a.t[k] * b.m[3 * k + i];
    }
    return r;
}

// World transforms of the 16 posed joints in the rest pose.
const Xf* restWorld()
{
    // Worked out on the first call and kept, so the pointer stays good for the whole run.
    static Xf world[16];
    static bool done = false;
    if (!done) {
        for (int j = 0; j < 16; ++j) {
            double q[4];
            mkmo::mkmo_restrotation(j, q);
            const Xf local = quatXf(q, mkmo::mkmo_restoffsets()[j]);
            if (POSEPARENT[j] < 0) {
                world[j] = local;
            } else {
                // The local transform comes first and the parent's world transform second. The
                // parent is already done because its index is lower.
                world[j] = concat(local, world[POSEPARENT[j]]);
            }
        }
        done = true;
    }
    return world;
}

// A world point in the frame of a bone.
void toBone(int bone, const double* p, double* out)
{
    // Only the 16 posed joints have an entry here, so a pelvis or collarbone must not be passed.
    const Xf& w = restWorld()[bone];
    const double d[3] = {p[0] - w.t[0], p[1] - w.t[1], p[2] - w.t[2]};
    // Undoes p * m + t: with the origin taken off, the dot product with each row gives the
    // coordinate along that axis. This replaces a matrix inverse and holds only while m is a pure
    // rotation.
    for (int c = 0; c < 3; ++c)
        out[c] = d[0] * w.m[3 * c] + d[1] * w.m[3 * c + 1] + d[2] * w.m[3 * c + 2];
}

// ---- meshes ----

enum Code { BOOT, SLEV, SHTL, SHTR, SRTF, SRTB, LEGS, SOCK, ARMS, HAND, FACE, NUMB, GREY, CODES };
// A code is also the index of its texture: tri stores it in the face and person adds the textures
// in this order. GREY has no name because it is written as a plain colour.
const char* const CODENAMES[CODES] = {"boot", "slev", "shtl", "shtr", "srtf", "srtb", "legs",
                                      "sock", "arms", "hand", "face", "NUMB", ""};

// The weights of one vertex add up to 1; person turns them into percent.
struct Influence {
    int bone;
    double weight;
};

// p is in the world space of the rest pose. The same point is turned into each bone's frame only
// when person writes the bones' points.
struct Vertex {
    double p[3];
    std::vector<Influence> inf;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<Face> faces;

    uint32_t add(double x, double y, double z, std::vector<Influence> inf)
    {
        vertices.push_back(Vertex{{x, y, z}, std::move(inf)});
        return (uint32_t)vertices.size() - 1;
    }
    // Texture coordinates belong to the corner, not the vertex, so neighbouring faces can share a
    // vertex and still use different pictures. The corner order decides which way the face looks.
    void tri(int code, uint32_t a, double ua, double va, uint32_t b, double ub, double vb, uint32_t c, double uc,
             double vc)
    {
        faces.push_back(Face{(uint32_t)code, {{a, ua, va}, {b, ub, vb}, {c, uc, vc}}});
    }
};

// One level slice of a tube: the vertices share the height y and the influences. Centre and half
// sizes are given separately for x and z.
struct Ring {
    double y, cx, cz, rx, rz;
    std::vector<Influence> inf;
    double v;   // texture v of the ring within its band's picture
};

// The ring's vertices, the first one at the back so the front is u 0.5.
uint32_t addRing(Mesh& m, const Ring& r, int n)
{
    uint32_t first = (uint32_t)m.vertices.size();
    for (int k = 0; k < n; ++k) {
        // Starting at pi puts vertex 0 at -z, and the walk goes by -x to the front. Four sides get
        // an eighth of a turn more so that the vertices become box corners, the first at (-rx,
        // -rz).
        const double a = mkmo::PI + 2 * mkmo::PI * k / n + (n == 4 ? mkmo::PI / 4 : 0);
        double s = std::sin(a), c = std::cos(a);
        if (n == 4) {
            // A box: corners on the half sizes.
            const double k2 = std::max(std::fabs(s), std::fabs(c));
            // At the corners sine and cosine are both about 0.707; dividing by the larger makes
            // them 1, so the box reaches its full half sizes.
            s /= k2;
            c /= k2;
        }
        m.add(r.cx + r.rx * s, r.y, r.cz + r.rz * c, r.inf);
    }
    return first;
}

// Faces between two rings (a above b); the code from the face's place.
template <class CodeOf>
void band(Mesh& m, uint32_t a, const Ring& ra, uint32_t b, const Ring& rb, int n, CodeOf codeOf)
{
    for (int k = 0; k < n; ++k) {
        // The vertex index wraps at the last face but u goes on to 1, so the tube closes without a
        // second row of vertices at the seam.
        const uint32_t a0 = a + k, a1 = a + (k + 1) % n, b0 = b + k, b1 = b + (k + 1) % n;
        const double u0 = (double)k / n, u1 = (double)(k + 1) / n;
        const Vertex& va = m.vertices[a0];
        const Vertex& vb = m.vertices[a1];
        // The middle of the upper edge stands for the whole face. The references into the vertices
        // stay valid because tri adds only faces.
        const int code = codeOf((va.p[0] + vb.p[0]) / 2, (va.p[2] + vb.p[2]) / 2);
        m.tri(code, a0, u0, ra.v, b0, u0, rb.v, b1, u1, rb.v);
        m.tri(code, a0, u0, ra.v, b1, u1, rb.v, a1, u1, ra.v);
    }
}

// A fan over a ring toward its middle: up-facing on top, else down.
void cap(Mesh& m, uint32_t ring, const Ring& r, int n, int code, bool top)
{
    // The middle is a new vertex with the ring's own influences, so the cap moves with the ring.
    const uint32_t c = m.add(r.cx, r.y, r.cz, r.inf);
    for (int k = 0; k < n; ++k) {
        const uint32_t p = ring + k, q = ring + (k + 1) % n;
        const double u0 = (double)k / n, u1 = (double)(k + 1) / n;
        // The corners run in opposite order for the two cases so that both caps face out of the
        // tube. The top uses the upper quarter of the picture and the bottom the lower quarter.
        if (top)
            m.tri(code, c, 0.5, 0.0, p, u0, 0.25, q, u1, 0.25);
        else
            m.tri(code, c, 0.5, 1.0, q, u1, 0.75, p, u0, 0.75);
    }
}

// A tube of rings with its band codes (one fewer than rings) and caps.
template <class CodeOf>
void tube(Mesh& m, const std::vector<Ring>& rings, int n, CodeOf codeOf, int topCap, int bottomCap)
{
    // Rings run from top to bottom, as band expects. This keeps the index of each ring's first
    // vertex, since the mesh may already hold other parts.
    std::vector<uint32_t> first;
    for (const Ring& r : rings)
        first.push_back(addRing(m, r, n));
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        band(m, first[i], rings[i], first[i + 1], rings[i + 1], n, [&](double x, double z) { return codeOf(i, x, z); });
    // A negative code leaves that end open. With a cap there must be at least one ring.
    if (topCap >= 0)
        cap(m, first.front(), rings.front(), n, topCap, true);
    if (bottomCap >= 0)
        cap(m, first.back(), rings.back(), n, bottomCap, false);
}

std::vector<Influence> one(int b)
{
    return {{b, 1.0}};
}

std::vector<Influence> two(int a, int b)
{
    return {{a, 0.5}, {b, 0.5}};
}

// Levels 0 and 1 get boxes, 2 and 4 six sides, the rest eight.
int sides(int level)
{
    return level <= 1 ? 4 : level == 2 || level == 4 ? 6 : 8;
}

// The torso's half width at the chest, its widest.
constexpr double TORSOHALF = 9.5;

void torso(Mesh& m, int level)
{
    const int n = sides(level);
    // Only the ring at height 60 is shared by the two torso bones; it is where the body bends.
    std::vector<Ring> r = {
        {79.5, 0, 0, 4, 3.5, one(UPPERTORSO), 0},   {77.5, 0, 0, 9, 5.5, one(UPPERTORSO), 0.1},
        {70, 0, 0, 9.5, 6, one(UPPERTORSO), 0.4},   {60, 0, 0, 8.5, 5.5, two(LOWERTORSO, UPPERTORSO), 0.75},
        {52, 0, 0, 8.5, 5.5, one(LOWERTORSO), 1.0}, {44, 0, 0, 8, 5, one(LOWERTORSO), 1.0},
    };
    r[4].v = 0.0;   // the shorts' picture starts at the waist
    // The lowest level does without the chest ring. The v of the waist is set before this because
    // the erase moves its index.
    if (level == 0)
        r.erase(r.begin() + 2);
    // Taken after the erase: 4 with six rings, 3 with five. It names both the lowest band and the
    // waist ring at its top.
    const size_t shortsBand = r.size() - 2;
    // Lets the loop below touch only the faces this call adds.
    const size_t faces = m.faces.size();
    tube(
        m, r, n,
        [&](size_t band, double x, double z) {
            if (band == shortsBand)
                return x < 0 ? SHTL : SHTR;
            return z > 0 ? SRTF : SRTB;
        },
        SRTB, SHTL);
    // The shirt's front and back pictures each span their side from one
    // flank to the other and from the collar down to the waist: round the
    // tube the back's picture was split at its middle (a keeper's number
    // on it showed in pieces at a side), and the band above the waist,
    // ending on the shorts' first row, showed the picture's top upside down.
    for (size_t f = faces; f < m.faces.size(); ++f) {
        Face& face = m.faces[f];
        if (face.texture != SRTF && face.texture != SRTB)
            continue;
        for (Corner& corner : face.corners) {
            const double* p = m.vertices[corner.vertex].p;
            // From 0 at the -x flank to 1 at the +x flank, for front and back alike.
            corner.u = std::clamp(0.5 + 0.5 * p[0] / TORSOHALF, 0.0, 1.0);
            // Over the 27.5 units from collar (79.5) to waist (52): height 70 gives 9.5 / 27.5 =
            // 0.345 and height 60 gives 0.709.
            corner.v = std::clamp((r.front().y - p[1]) / (r.front().y - r[shortsBand].y), 0.0, 1.0);
        }
    }
}

// side is negative for the left arm. The arm is a tube of its own, sharing no vertices with the
// torso: its inner edge at 10.5 - 3.2 = 7.3 lies inside the shoulder's half width of 9, which
// hides the join.
void arm(Mesh& m, int level, int side, bool keeper)
{
    const int n = sides(level);
    const double s = side < 0 ? -1 : 1, cx = s * 10.5;
    // Relies on upper arm, lower arm and hand being consecutive in Bone.
    const int ua = side < 0 ? LUPPERARM : RUPPERARM, la = ua + 1, hand = ua + 2;
    // Keepers get thicker hands, for the gloves.
    const double hr = keeper ? 3.2 : 2.4;
    std::vector<Ring> r = {
        {78.5, cx, 0, 3.2, 3.2, two(UPPERTORSO, ua), 0}, {70, cx, 0, 3.0, 3.0, one(ua), 1},
        {62, cx, 0, 2.6, 2.6, two(ua, la), 0},          {49.5, cx, 0, 2.1, 2.1, two(la, hand), 1},
        {45, cx, 0, hr, hr, one(hand), 1},
    };
    r[3].v = 1;
    if (level == 0) {
        // Without the ring at height 70 the sleeve reaches down to the elbow and there is one band
        // fewer, so the band numbers need their own mapping.
        r.erase(r.begin() + 1);
        tube(m, r, n, [](size_t band, double, double) { return band == 0 ? SLEV : band == 1 ? ARMS : HAND; }, SLEV,
             HAND);
        return;
    }
    tube(
        m, r, n,
        [](size_t band, double, double) { return band == 0 ? SLEV : band == 1 || band == 2 ? ARMS : HAND; }, SLEV,
        HAND);
}

void leg(Mesh& m, int level, int side)
{
    const int n = sides(level);
    const double s = side < 0 ? -1 : 1;
    // Thigh, lower leg and foot are consecutive in Bone as well.
    const int th = side < 0 ? LTHIGH : RTHIGH, ll = th + 1, ft = th + 2;
    std::vector<Ring> r = {
        {48, s * 5, 0, 4.6, 4.8, two(LOWERTORSO, th), 0.5}, {38, s * 5.3, 0, 4.3, 4.3, one(th), 1},
        {26, s * 5.5, 0, 3.3, 3.3, two(th, ll), 0.5},     {20, s * 5.5, 0, 3.2, 3.2, one(ll), 1},
        {5, s * 5.5, 0, 2.4, 2.4, two(ll, ft), 1},        {0, s * 5.5, 3.5, 2.8, 7, one(ft), 1},
    };
    // Set while the indices still match the full list, before any ring is dropped.
    r[1].v = 0;
    r[3].v = 0;
    r[4].v = 0;
    const bool left = side < 0;
    if (level == 0) {
        // The higher index goes first; the other way round, index 3 would by then be the ankle
        // ring. Hip, knee, ankle and sole remain, so the shorts reach the knee and the sock starts
        // there.
        r.erase(r.begin() + 3);
        r.erase(r.begin() + 1);
        tube(
            m, r, n, [&](size_t band, double, double) { return band == 0 ? (left ? SHTL : SHTR) : band == 1 ? SOCK : BOOT; },
            left ? SHTL : SHTR, BOOT);
        return;
    }
    tube(
        m, r, n,
        [&](size_t band, double, double) {
            return band == 0 ? (left ? SHTL : SHTR) : band <= 2 ? LEGS : band == 3 ? SOCK : BOOT;
        },
        left ? SHTL : SHTR, BOOT);
}

// The neck and head; variants differ a little in size.
void head(Mesh& m, int level, int variant)
{
    // The finer levels get two more sides than the body, 8 or 10, for a rounder head.
    const int n = sides(level) + (level >= 2 ? 2 : 0);
    // Variants 0 to 3 give 1.0, 1.04, 1.08 and 1.09. Only the head's rings are scaled, so each
    // variant fits the same neck.
    const double k = 1.0 + 0.04 * variant - 0.03 * (variant == 3);
    const double top = 93.8, bottom = 78.5;
    // Spreads the face picture over the whole height: 0 at the crown, 1 at the foot of the neck,
    // 0.51 at height 86.
    auto v = [&](double y) { return (top - y) / (top - bottom); };
    std::vector<Ring> r = {
        {top, 0, 0.3, 3 * k, 3.2 * k, one(HEAD), v(top)},       {90.5, 0, 0.4, 5 * k, 5.4 * k, one(HEAD), v(90.5)},
        {86, 0, 0.5, 4.6 * k, 5 * k, one(HEAD), v(86)},         {84, 0, 0, 3.2, 3.2, two(NECK, HEAD), v(84)},
        {bottom, 0, 0, 3.2, 3.2, two(UPPERTORSO, NECK), v(bottom)},
    };
    // No bottom cap: the neck ends at 78.5, below the torso's top at 79.5, so the opening is
    // hidden inside the body.
    tube(m, r, n, [](size_t, double, double) { return FACE; }, FACE, -1);
}

// The shirt number on the back, a little off the shirt.
void numberDecal(Mesh& m, int level)
{
    // The back of the chest is at -6, so the number stands about 0.3 clear and doesn't flicker
    // against the shirt.
    const double z = level <= 1 ? -6.35 : -6.3;
    const uint32_t tl = m.add(3.5, 71, z, one(UPPERTORSO)), tr = m.add(-3.5, 71, z, one(UPPERTORSO));
    const uint32_t bl = m.add(3.5, 62, z, one(UPPERTORSO)), br = m.add(-3.5, 62, z, one(UPPERTORSO));
    m.tri(NUMB, tl, 0, 0, bl, 0, 1, br, 1, 1);
    m.tri(NUMB, tl, 0, 0, br, 1, 1, tr, 1, 0);
}

Node meshNode(const char* name, const Mesh& m)
{
    Node n;
    n.type = 1;
    n.name = name;
    // Only the number of vertices goes into the node. Their positions reach the file through the
    // points of the bones.
    n.declaredVertices = (uint32_t)m.vertices.size();
    n.faces = m.faces;
    return n;
}

} // namespace

// An unknown level gives an empty string, not null.
const char* fileName(int level)
{
    static const char* const names[LEVELS] = {"player_ulow.pc", "player_low.pc",   "player_med.pc",
                                              "player_high.pc", "player_med_k.pc", "player_high_k.pc"};
    return level >= 0 && level < LEVELS ? names[level] : "";
}

File person(int level)
{
    const bool keeper = level >= 4;
    // The keeper levels 4 and 5 reuse the detail of 2 and 3; apart from the texture and node set
    // they share, only the hands differ.
    const int detail = level == 4 ? 2 : level == 5 ? 3 : level;
    File f;
    f.skinned = 1;
    // Must follow the order of Code, because faces refer to textures by that number.
    for (int c = 0; c < CODES; ++c) {
        Texture t;
        if (c == GREY) {
            t.kind = 0;
            t.r = t.g = t.b = 0x80;
        } else {
            t.name = CODENAMES[c];
        }
        f.textures.push_back(t);
    }
    std::vector<std::pair<std::string, Mesh>> meshes;
    Mesh body;
    torso(body, detail);
    arm(body, detail, -1, keeper);
    arm(body, detail, 1, keeper);
    leg(body, detail, -1);
    leg(body, detail, 1);
    if (level == 0)
        head(body, 0, 0);   // the face is part of the body
    meshes.push_back({"Body", body});
    if (level > 0) {
        // Each head is a mesh of its own, built from the same rings at a different size.
        static const char* const heads[4] = {"HeadA", "HeadB", "HeadC", "HeadD"};
        for (int h = 0; h < 4; ++h) {
            Mesh hm;
            head(hm, detail, h);
            meshes.push_back({heads[h], hm});
        }
        Mesh num;
        numberDecal(num, detail);
        meshes.push_back({"Number", num});
    }
    // Meshes come before bones so that a mesh's place in this list is also its node index, which
    // the points below store.
    for (const auto& [name, mesh] : meshes)
        f.nodes.push_back(meshNode(name.c_str(), mesh));
    // 1 at level 0, which has only the body, and 6 at the others. It is added to every bone index
    // and bone parent from here on.
    const int firstBone = (int)f.nodes.size();
    for (int b = 0; b < BONES; ++b) {
        Node n;
        n.type = b < 16 ? 2 : 0;   // no points on the pelvis and collarbones
        n.name = BONENAMES[b];
        n.parent = RESTPARENT[b] >= 0 ? firstBone + RESTPARENT[b] : -1;
        f.nodes.push_back(n);
    }
    for (size_t mi = 0; mi < meshes.size(); ++mi) {
        f.nodes[mi].parent = firstBone + LOWERTORSO;
        const Mesh& mesh = meshes[mi].second;
        // A vertex gives one point for each bone that moves it. A knee vertex becomes two points,
        // one in the thigh's frame and one in the lower leg's, each with weight 50.
        for (size_t v = 0; v < mesh.vertices.size(); ++v)
            for (const Influence& in : mesh.vertices[v].inf) {
                double p[3];
                toBone(in.bone, mesh.vertices[v].p, p);
                f.nodes[(size_t)firstBone + (size_t)in.bone].points.push_back(
                    Point{p[0], p[1], p[2], (uint32_t)mi, (uint32_t)v, in.weight * 100});
            }
    }
    // A posed bone that got no points becomes a plain node, for which write puts out no point
    // list.
    for (int b = 0; b < 16; ++b)
        if (f.nodes[(size_t)firstBone + (size_t)b].points.empty())
            f.nodes[(size_t)firstBone + (size_t)b].type = 0;
    return f;
}

// The order and size of the fields are the file format, so every put and every run of zeros has to
// stay in place.
std::vector<uint8_t> write(const File& file)
{
    // Built from the magic rather than inserted into an empty vector:
    // g++ 12 sees a false overflow in the empty vector's insert.
    const char magic[28] = "Kesto player model";
    // The array is padded with zeros to the full 28 bytes.
    std::vector<uint8_t> b(magic, magic + 28);
    put(b, file.skinned);
    put(b, 0);
    put(b, (uint32_t)file.textures.size());
    for (const Texture& t : file.textures) {
        put(b, t.kind);
        // A texture takes 16 bytes whatever its kind: the kind, then 12 bytes with either three
        // colour bytes at the start or a name of up to four letters at offset 4, without a closing
        // zero.
        uint8_t rest[12] = {};
        if (t.kind == 1) {
            memcpy(rest + 4, t.name.c_str(), std::min<size_t>(4, t.name.size()));
        } else {
            rest[0] = t.r;
            rest[1] = t.g;
            rest[2] = t.b;
        }
        b.insert(b.end(), rest, rest + 12);
    }
    put(b, 0);
    put(b, (uint32_t)file.nodes.size());
    for (const Node& n : file.nodes) {
        put(b, (uint32_t)n.type);
        char name[20] = {};
        // At most 19 letters, so the field of 20 always ends in a zero.
        memcpy(name, n.name.c_str(), std::min<size_t>(19, n.name.size()));
        b.insert(b.end(), name, name + 20);
        // A root's parent of -1 is written as 0xFFFFFFFF.
        put(b, (uint32_t)n.parent);
        put(b, (uint32_t)n.second);
        put(b, (uint32_t)n.third);
        b.insert(b.end(), 40, 0);
        if (n.type == 1) {
            put(b, n.declaredVertices);
            // Zeros hold the place of the positions, 12 bytes a vertex, since the real ones are in
            // the bones' points.
            b.insert(b.end(), (size_t)n.declaredVertices * 12, 0);
            put(b, (uint32_t)n.faces.size());
            for (const Face& f : n.faces) {
                put(b, 0);
                put(b, 0);
                put(b, f.texture);
                put(b, (uint32_t)f.corners.size());
                for (const Corner& c : f.corners) {
                    put(b, c.vertex);
                    put(b, fixed(c.u));
                    put(b, fixed(c.v));
                    put(b, 0);
                }
            }
        } else if (n.type == 2) {
            // Six numbers a point. Mesh and vertex are plain indices; the position and the weight
            // in percent are fixed point, so 50 is written as 3276800.
            put(b, (uint32_t)n.points.size());
            for (const Point& p : n.points) {
                put(b, fixed(p.x));
                put(b, fixed(p.y));
                put(b, fixed(p.z));
                put(b, p.mesh);
                put(b, p.vertex);
                put(b, fixed(p.weight));
            }
        }
    }
    return b;
}

// ---- sheets ----

namespace {

// A cell of one colour; argb is left alone for callers that paint their own pixels.
SheetShape solid(const char* name, int x, int y, int w, int h, uint32_t colour)
{
    SheetShape s;
    s.name = name;
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    s.fill = colour;
    return s;
}

// A shirt: the colour with a darker collar band and side seams.
SheetShape shirt(const char* name, int x, int y, uint32_t colour, bool front)
{
    SheetShape s = solid(name, x, y, 64, 64, colour);
    s.argb.assign(64 * 64, colour);
    // Halves all three channels at once. The mask drops the bit that each channel shifts into the
    // one below, and the alpha is set again.
    const uint32_t dark = 0xFF000000u | ((colour >> 1) & 0x7F7F7F);
    // The top six rows are dark on both shirts; the front also has a small bar in rows 11 to 13,
    // columns 27 to 37.
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 64; ++c)
            if (r < 6 || (front && r > 10 && r < 14 && c > 26 && c < 38))
                s.argb[(size_t)r * 64 + (size_t)c] = dark;
    return s;
}

// A 3 x 5 digit pattern.
const uint16_t DIGITS[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

// Takes 0 to 99, as only two digits are looked up. The cell must be at least 29 pixels each way to
// hold them.
void drawNumber(SheetShape& s, int value)
{
    s.argb.assign((size_t)s.width * (size_t)s.height, 0xFFFFFFFFu);
    const int digits[2] = {value / 10, value % 10};
    const int count = value >= 10 ? 2 : 1;
    for (int d = 0; d < count; ++d) {
        // A single digit sits in the second place: 7 splits into 0 and 7 and only the 7 is drawn.
        const uint16_t bits = DIGITS[digits[count == 2 ? d : 1]];
        // Digits are 12 pixels wide. Two start at 3 and 17, one at 10, which centres them in a
        // cell of 32.
        const int x0 = count == 2 ? 3 + 14 * d : 10;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                if (bits >> (14 - (r * 3 + c)) & 1)
                    for (int yy = 0; yy < 5; ++yy)
                        for (int xx = 0; xx < 4; ++xx)
                            s.argb[(size_t)(4 + r * 5 + yy) * (size_t)s.width + (size_t)(x0 + c * 4 + xx)] =
                                0xFF101010u;
    }
}

void drawFace(SheetShape& s, int who)
{
    // Three skins and two hair colours repeat together every six faces.
    const uint32_t skin = who % 3 == 0 ? 0xFFE0B090u : who % 3 == 1 ? 0xFFC08860u : 0xFF805030u;
    const uint32_t hair = who % 2 ? 0xFF201008u : 0xFF806020u;
    s.argb.assign((size_t)s.width * (size_t)s.height, skin);
    for (int r = 0; r < s.height; ++r)
        for (int c = 0; c < s.width; ++c) {
            uint32_t& p = s.argb[(size_t)r * (size_t)s.width + (size_t)c];
            // The middle columns are the front of the head, since addRing puts the front at u 0.5.
            // Outside them the hair comes down to row 33.
            const bool front = c >= 10 && c < 22;
            if (r < 14 || (!front && r < 34))
                p = hair;
            else if ((r >= 22 && r < 25) && (c == 12 || c == 13 || c == 18 || c == 19))
                p = 0xFF101010u;   // eyes
            else if (r >= 33 && r < 35 && c >= 14 && c < 18)
                p = 0xFF902020u;   // mouth
        }
}

} // namespace

// The cells fill a strip 256 wide and 64 high without overlapping. The sleeves take the shirt's
// colour.
std::vector<uint8_t> kitSheet(uint32_t shirtColour, uint32_t shorts, uint32_t socks)
{
    std::vector<SheetShape> s = {
        shirt("srtf", 0, 0, shirtColour, true), shirt("srtb", 64, 0, shirtColour, false),
        solid("shrt", 128, 0, 64, 32, shorts),  solid("slev", 192, 0, 32, 32, shirtColour),
        solid("sock", 224, 0, 32, 32, socks),   solid("boot", 128, 32, 32, 32, 0xFF181818u),
    };
    return mksheet(s);
}

std::vector<uint8_t> skinSheet(uint32_t skin)
{
    return mksheet({solid("legs", 0, 0, 32, 32, skin), solid("arms", 32, 0, 32, 32, skin),
                    solid("hand", 64, 0, 32, 32, skin)});
}

std::vector<uint8_t> commonSheet()
{
    // 256 wide: face cells 32 x 64 (rows at 0, 64, 128), number cells
    // 32 x 32 (at 192..255 across 128..191 and the last two rows).
    std::vector<SheetShape> s;
    SheetShape numb = solid("NUMB", 0, 0, 32, 32, 0xFFFFFFFFu);
    s.push_back(numb);
    for (int i = 0; i < 22; ++i) {
        // Two rows of eight faces and one of six, which leaves the right end of the third row free
        // for four numbers.
        const int x = i < 8 ? 32 * i : i < 16 ? 32 * (i - 8) : 32 * (i - 16);
        const int y = i < 8 ? 0 : i < 16 ? 64 : 128;
        char name[16];
        snprintf(name, sizeof name, "f%03d", i);
        // The first face takes the name that the model's face texture carries; the others are f001
        // to f021.
        SheetShape f = solid(i == 0 ? "face" : name, x, y, 32, 64, 0);
        drawFace(f, i);
        s.push_back(f);
    }
    for (int i = 0; i < 20; ++i) {
        int x, y;
        // The first four numbers form a block of two by two beside the last faces; the other 16
        // fill two rows of eight. Index 5 lands at 32, 192 and index 12 at 0, 224.
        if (i < 4) {
            x = 192 + 32 * (i % 2);
            y = 128 + 32 * (i / 2);
        } else {
            x = 32 * ((i - 4) % 8);
            y = i < 12 ? 192 : 224;
        }
        char name[16];
        snprintf(name, sizeof name, "n%03d", i);
        SheetShape n = solid(name, x, y, 32, 32, 0);
        // Names count from 0 but shirts from 2, so n000 shows 2 and n019 shows 21.
        drawNumber(n, i + 2);
        s.push_back(n);
    }
    return mksheet(s);
}

} // namespace mkpc
