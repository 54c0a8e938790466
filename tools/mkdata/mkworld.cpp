// The match world's art.  Stadium files are written in the file's own axes
// (X along the pitch, Y across it, Z up): the world fits the ground to the
// pitch plus 512 and turns everything by (270, 270, 0) degrees, which maps
// a file point (X, Y, Z) to the pitch point (Y, Z, X).  The ground written
// is exactly the default pitch plus 512, so the fit's scales are 1 there.
#include "mkworld.h"

#include <cmath>
#include <cstring>

#include "mkcanvas.h"
#include "mkdata.h"
#include "mksdf.h"
#include "mksheet.h"

namespace {

// The default pitch (size setting 2).
constexpr float PITCHW = 3648, PITCHL = 5088;
constexpr float GROUNDX = PITCHL / 2 + 256, GROUNDY = PITCHW / 2 + 256;

const char* const CLUBS[5] = {"ALDERGATE", "BRINKMOOR", "COLDHARBOUR", "DUNMERE", "EASTFOLD"};

// A small deterministic generator for patterns.
struct Lcg {
    uint32_t s;
    uint32_t next()
    {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
};

void putf(std::vector<uint8_t>& b, float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    mkdata_put32(b, u);
}

void putcode(std::vector<uint8_t>& b, const std::string& code)
{
    for (size_t k = 0; k < 4; ++k)
        b.push_back(k < code.size() ? uint8_t(code[k]) : 0);
}

SheetShape shape(const std::string& name, int x, int y, int w, int h, uint32_t fill, uint32_t flags = 0)
{
    SheetShape s;
    s.name = name;
    s.x = x, s.y = y, s.width = w, s.height = h;
    s.fill = fill;
    s.flags = flags;
    return s;
}

// A shape painted by a function of (x, y).
template <class F>
SheetShape painted(const std::string& name, int x, int y, int w, int h, F f, uint32_t flags = 0)
{
    SheetShape s = shape(name, x, y, w, h, 0, flags);
    s.argb.resize(size_t(w) * size_t(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            s.argb[size_t(j) * size_t(w) + size_t(i)] = f(i, j);
    return s;
}

// A section under construction, in pitch coordinates.
struct Section {
    SectionModel m;
    uint32_t add(float px, float py, float pz)
    {
        m.vertices.insert(m.vertices.end(), {pz, px, py});   // file axes
        return uint32_t(m.vertices.size() / 3 - 1);
    }
    // A quad a, b, c, d (pitch points) with the entry spread once across
    // and 'repeats' times along a to b (an entry as wide as its page, which
    // the driver repeats); the light map is spread once.
    void quad(const float (&p)[4][3], const std::string& code, const std::string& light, uint8_t flags = 0,
              float repeats = 1)
    {
        uint32_t v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = add(p[k][0], p[k][1], p[k][2]);
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& t : tris) {
            SectionModel::Face f;
            for (int k = 0; k < 3; ++k) {
                f.v[k] = v[t[k]];
                f.uv[2 * k] = uv[t[k]][0] * repeats, f.uv[2 * k + 1] = uv[t[k]][1];
                f.luv[2 * k] = uv[t[k]][0], f.luv[2 * k + 1] = uv[t[k]][1];
            }
            f.code = code;
            f.lightCode = light;
            f.flags = flags;
            m.faces.push_back(f);
        }
    }
    std::vector<uint8_t> bytes()
    {
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            lo[i % 3] = std::min(lo[i % 3], m.vertices[i]);
            hi[i % 3] = std::max(hi[i % 3], m.vertices[i]);
        }
        if (m.vertices.empty())
            for (int k = 0; k < 3; ++k)
                lo[k] = hi[k] = 0;
        for (int c = 0; c < 8; ++c)
            for (int k = 0; k < 3; ++k)
                m.corners[c][k] = (c >> k) & 1 ? hi[k] : lo[k];
        return mksection(m);
    }
};

// The frame of one stand: 'out' is the side's outward axis (0 x, 2 z) and
// sign, 'half' its half length along the other axis.
struct Side {
    int axis;
    float sign;
    float half;
};
const Side SIDES[4] = {{0, 1, GROUNDX}, {0, -1, GROUNDX}, {2, 1, GROUNDY}, {2, -1, GROUNDY}};

// A pitch point from (out, along, height) on a side.  'along' runs the
// same way round the pitch on every side, so a face keeps its winding seen
// from the pitch: the drawing culls faces wound the other way, and a side
// mirrored from its opposite one vanished.
void at(const Side& s, float out, float along, float height, float* p)
{
    if (s.axis == 0)
        p[0] = s.sign * out, p[2] = -s.sign * along;
    else
        p[2] = s.sign * out, p[0] = s.sign * along;
    p[1] = height;
}

// How far the apron reaches in under the ground and out under the boards,
// and how far below the ground it lies (the boards reach down to it); how
// far a stand's crowd and wall reach down behind the part in front.
constexpr float APRONLAP = 32, APRONY = -4, LAP = 8;

// Section 0: the ground (faces 0 and 1) and the apron round it.
Section baseSection()
{
    Section s;
    const float g[4][3] = {{GROUNDY, 0, -GROUNDX}, {-GROUNDY, 0, -GROUNDX}, {-GROUNDY, 0, GROUNDX}, {GROUNDY, 0, GROUNDX}};
    s.quad(g, "gras", "0###");
    for (const Side& side : SIDES) {
        // The apron runs on under the ground's edge, a little below it, and
        // under the boards: the three are drawn apart, and edges they only
        // shared let the page show through in rows of single pixels.
        const float edge = side.axis == 0 ? GROUNDY : GROUNDX, inner = edge - APRONLAP, outer = edge + 96 + APRONLAP;
        const float h = side.half + 96;
        float q[4][3];
        // Wound to face up, as the ground does.
        at(side, inner, -h, APRONY, q[0]);
        at(side, inner, h, APRONY, q[1]);
        at(side, outer, h, APRONY, q[2]);
        at(side, outer, -h, APRONY, q[3]);
        s.quad(q, "apro", "1###");
    }
    return s;
}

// How far a stand reaches out from its boards: the lower tier's 800 and
// the upper tier's 760 + 700.
constexpr float DEPTH = 1460;

// The crowd sheet's 64 seats across repeat along a stand about every 1664
// units (26 a seat, some half a yard): spread once along a whole stand, its
// texels were 70 units wide and 7 high, and the crowd read as streaks.
constexpr float SEATSPAN = 1664;

// A stand: boards, a raked crowd and a back wall; upper stands get a roof
// in the high bank.
Section standSection(const Side& side, bool upper, int stadium)
{
    Section s;
    const float inner = (side.axis == 0 ? GROUNDY : GROUNDX) + 96;
    const float rise = 480 + 40 * float(stadium % 3);
    // Every stand runs on into the corners as far as its neighbours reach
    // out, so the two cross on the corner's diagonal and the depth test
    // mitres them: in live play the page is not cleared where the view
    // looks down, and a gap between the stands (the ends once stopped at
    // the sides' boards, leaving a notch under the roofs) showed an old
    // picture.
    const float h = side.half + 96 + DEPTH;
    const float seats = std::round(2 * h / SEATSPAN);
    float q[4][3];
    if (!upper) {
        // Each part reaches a little behind the one in front of it: edges
        // only shared let the page show through in single pixels.
        at(side, inner, -h, APRONY, q[0]), at(side, inner, h, APRONY, q[1]), at(side, inner, h, 48, q[2]),
            at(side, inner, -h, 48, q[3]);
        s.quad(q, "bord", "1###");
        at(side, inner, -h, 48 - LAP, q[0]), at(side, inner, h, 48 - LAP, q[1]), at(side, inner + 800, h, rise, q[2]),
            at(side, inner + 800, -h, rise, q[3]);
        s.quad(q, "crwd", "1###", 0, seats);
        at(side, inner + 800, -h, rise - LAP, q[0]), at(side, inner + 800, h, rise - LAP, q[1]),
            at(side, inner + 800, h, rise + 40, q[2]), at(side, inner + 800, -h, rise + 40, q[3]);
        s.quad(q, "wall", "1###");
    } else {
        const float base = inner + 760, top = rise + 520;
        at(side, base, -h, rise + 40, q[0]), at(side, base, h, rise + 40, q[1]), at(side, base + 700, h, top, q[2]),
            at(side, base + 700, -h, top, q[3]);
        s.quad(q, "crwd", "1###", 0, seats);
        at(side, base + 700, -h, 0, q[0]), at(side, base + 700, h, 0, q[1]), at(side, base + 700, h, top + 160, q[2]),
            at(side, base + 700, -h, top + 160, q[3]);
        s.quad(q, "wall", "1###");
        at(side, base - 100, -h, top + 120, q[0]), at(side, base - 100, h, top + 120, q[1]),
            at(side, base + 700, h, top + 160, q[2]), at(side, base + 700, -h, top + 160, q[3]);
        s.quad(q, "roof", "1###");
    }
    return s;
}

void putlight(std::vector<uint8_t>& b, float px, float py, float pz, uint8_t light, uint8_t time, uint8_t flare)
{
    putf(b, pz), putf(b, px), putf(b, py);   // file axes
    putf(b, 2.0f), putf(b, 2.0f), putf(b, 1.9f);
    b.insert(b.end(), {light, time, 0, flare});
    mkdata_put16(b, 0), mkdata_put16(b, 0);
}

// The crowd: tiers of 8 rows (a concrete step at the back of each), one
// spectator a seat 4 texels wide, a head over a shirt, in the home side's
// colours more often than not, with empty seats among them.  The whole
// page wide, so the stands repeat it along their length.
SheetShape crowd(uint32_t seat, bool training, uint32_t seed)
{
    static const uint32_t skins[3] = {0xFFE0B090, 0xFFA06840, 0xFF603018};
    static const uint32_t shirts[6] = {0xFFF0F0F0, 0xFF202020, 0xFF3050C0, 0xFFC03030, 0xFFE0C040, 0xFF40A050};
    constexpr int W = 256, H = 128, SEAT = 4, TIER = 8;
    std::vector<uint32_t> who(size_t(W / SEAT) * (H / TIER));
    Lcg r{seed};
    for (uint32_t& p : who) {
        const uint32_t v = r.next();
        // 0: an empty seat; else a skin and a shirt (the home side's half the time).
        const bool empty = training || v % 5 == 0;
        const uint32_t shirt = (v >> 4) % 2 ? seat : shirts[(v >> 5) % 6];
        p = empty ? 0 : (uint32_t)((v >> 9) % 3) << 24 | (shirt & 0xFFFFFF);
    }
    return painted("crwd", 0, 0, W, H, [&](int i, int j) {
        const int row = j % TIER, col = i % SEAT;
        if (row >= 6)
            return row == 6 ? 0xFF585858u : 0xFF404040u;   // the step
        const uint32_t p = who[size_t(j / TIER) * (W / SEAT) + size_t(i / SEAT)];
        if (!p || col == SEAT - 1)
            return row >= 3 ? seat : (seat & 0xFF000000) | ((seat & 0xFEFEFE) >> 1);   // seat back, its shade
        if (row < 2)
            return col == 0 ? seat : skins[p >> 24];   // the head, narrower than the shoulders
        return 0xFF000000u | p;
    });
}

// The stadium's texture sheet: stands in the first cell, the roof as the
// first entry of the second (the high bank).
std::vector<uint8_t> stadiumSheet(int stadium, bool training)
{
    const uint32_t seats[5] = {0xFFB02020, 0xFF2040B0, 0xFF208040, 0xFFC0A020, 0xFF802080};
    const uint32_t seat = training ? 0xFF707070 : seats[stadium % 5];
    std::vector<SheetShape> s;
    s.push_back(crowd(seat, training, uint32_t(stadium) * 7919u + 17u));
    s.push_back(painted("bord", 0, 128, 128, 32, [&](int i, int j) {
        const bool light = (i / 32) % 2 == 0;
        if (j < 4 || j >= 28)
            return 0xFF101010u;
        return light ? 0xFFF0F0F0u : seat;
    }));
    s.push_back(shape("wall", 128, 128, 64, 64, 0xFF8C8C84));
    s.push_back(shape("apro", 192, 128, 64, 64, 0xFF2E6A2A));
    s.push_back(painted("roof", 256, 0, 64, 64, [](int i, int) { return i % 16 < 2 ? 0xFF505058u : 0xFFA0A0A8u; }, 1));
    return mksheet(s);
}

// Light maps: "0###" the ground (256 x 256, 5-6-5), brighter in the middle
// and shaded toward the stands; "1###" the stands.
std::vector<uint8_t> lightMapSheet(bool night)
{
    std::vector<SheetShape> s;
    SheetShape g = painted("0###", 0, 0, 256, 256, [&](int i, int j) {
        const int edge = std::min(std::min(i, 255 - i), std::min(j, 255 - j));
        int v = edge < 24 ? 150 + edge * 4 : 255;
        if (night)
            v = v * 3 / 4;
        const uint32_t c = uint32_t(v);
        return 0xFF000000u | c << 16 | c << 8 | c;
    });
    g.depth = 16;
    s.push_back(g);
    SheetShape st = shape("1###", 256, 0, 16, 16, night ? 0xFF909090 : 0xFFC8C8C8);
    st.depth = 16;
    s.push_back(st);
    return mksheet(s);
}

// The pitch: two stripes across the pitch on one page (the ground repeats
// the page 24 times along the pitch).
std::vector<uint8_t> pitchSheet(uint32_t dark, uint32_t light)
{
    return mksheet({painted("gras", 0, 0, 64, 64, [&](int i, int j) {
        Lcg r{uint32_t(i * 131 + j * 7 + 1)};
        const uint32_t base = i < 32 ? dark : light;
        const uint32_t n = r.next() % 3;   // a little grain
        return base - n * 0x00000100u;
    })});
}

// A vertical gradient sky.
std::vector<uint8_t> skySheet(const std::string& code, uint32_t top, uint32_t bottom, bool stars)
{
    return mksheet({painted(code, 0, 0, 128, 128, [&](int i, int j) {
        uint32_t c = 0xFF000000u;
        for (int k = 0; k < 3; ++k) {
            const int a = int((top >> (8 * k)) & 255), b = int((bottom >> (8 * k)) & 255);
            c |= uint32_t(a + (b - a) * j / 127) << (8 * k);
        }
        if (stars && ((i * 73 + j * 151) % 97) == 0)
            c = 0xFFFFFFF0u;
        return c;
    })});
}

// A player marker of kind 0 (controlled), 1 (on the ball), 2 (pass
// receiver) or 3 (off-screen arrow) for pad d, 16 x 16.
Canvas marker(int kind, int d, uint32_t pad)
{
    constexpr uint32_t CLEAR = 0x00000000, WHITE = 0xFFFFFFFF, DARK = 0xFF102030;
    Canvas c(16, 16, CLEAR);
    const std::string digit(1, char('0' + d));
    switch (kind) {
    case 0:
        c.frame(0, 0, 16, 16, pad), c.frame(1, 1, 14, 14, pad);
        c.text(digit.c_str(), 5, 4, 1, pad);
        break;
    case 1:
        c.rect(0, 0, 16, 16, (pad & 0x00FFFFFF) | 0xA0000000);
        c.frame(0, 0, 16, 16, WHITE);
        c.text(digit.c_str(), 5, 4, 1, WHITE);
        break;
    case 2:
        c.frame(0, 0, 16, 16, WHITE), c.frame(1, 1, 14, 14, WHITE);
        for (int i = 4; i < 12; ++i)
            c.set(i, 0, CLEAR), c.set(i, 15, CLEAR), c.set(0, i, CLEAR), c.set(15, i, CLEAR);
        c.text(digit.c_str(), 5, 4, 1, pad);
        break;
    default:
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int half = 8 - (x + 1) / 2;   // narrowing toward the tip at the right
                const int dy = y < 8 ? 7 - y : y - 8;
                if (dy < half)
                    c.set(x, y, dy + 1 >= half || x == 0 ? DARK : pad);
            }
        break;
    }
    return c;
}

// The misc sheet: every entry the world's objects name in its first cell,
// "mark" across the whole page width.
std::vector<uint8_t> miscSheet(bool snow)
{
    const uint32_t line = snow ? 0xFF3050C0 : 0xFFFFFFFF;
    std::vector<SheetShape> s;
    s.push_back(shape("mark", 0, 0, 256, 8, line));
    s.push_back(painted("circ", 0, 8, 16, 16, [&](int i, int j) {
        const float dx = float(i) - 7.5f, dy = float(j) - 7.5f;
        return dx * dx + dy * dy <= 56 ? line : (line & 0x00FFFFFF);
    }));
    s.push_back(painted("net1", 16, 8, 32, 32, [](int i, int j) {
        return (i % 8 == 0 || j % 8 == 0) ? 0xFFFFFFFFu : 0x00FFFFFFu;
    }));
    s.push_back(painted("sbod", 48, 8, 32, 32, [](int i, int j) {
        const float dx = float(i) - 15.5f, dy = float(j) - 15.5f;
        return dx * dx + dy * dy <= 225 ? 0x80000000u : 0x00000000u;
    }));
    // The player shadows' body, legs and arms, and the ball's shadow.
    auto blob = [](float rx, float ry) {
        return [rx, ry](int i, int j) {
            const float dx = (float(i) + 0.5f) / rx - 1.0f, dy = (float(j) + 0.5f) / ry - 1.0f;
            return dx * dx + dy * dy <= 1.0f ? 0x80000000u : 0x00000000u;
        };
    };
    s.push_back(painted("sleg", 0, 64, 16, 32, blob(8, 16)));
    s.push_back(painted("sarm", 16, 64, 16, 32, blob(8, 16)));
    s.push_back(painted("shad", 32, 64, 16, 16, blob(8, 8)));
    s.push_back(painted("flag", 80, 8, 32, 16, [](int i, int j) {
        return (i / 8 + j / 8) % 2 ? 0xFFF0D020u : 0xFFD02020u;
    }));
    s.push_back(shape("pole", 112, 8, 8, 32, 0xFFF0F0F0));
    s.push_back(painted("ball", 120, 8, 16, 16, [](int i, int j) {
        return ((i / 4) + (j / 4)) % 2 ? 0xFF202020u : 0xFFF8F8F8u;
    }));
    s.push_back(shape("fram", 136, 8, 8, 8, 0xFFF8F8F8));
    // A drop's triangle shows the picture's half below its diagonal (bottom
    // left, top right, bottom right corners): the streak runs in it from
    // the middle of the foot (the drop) to the top right corner (its tail),
    // fading toward the tail, so that a drop near the eye, whose triangle
    // is large, shows as a long thin streak.
    s.push_back(painted("rain", 48, 64, 32, 32, [](int i, int j) {
        const float x = float(i) + 0.5f - 16, y = float(j) + 0.5f - 32;   // from the foot's middle
        const float along = (x * 16 - y * 32) / 1280.0f, across = std::fabs(x * 32 + y * 16) / std::sqrt(1280.0f);
        if (along < 0 || along > 1 || across > 2.0f)
            return 0x00E0E8FFu;
        const float edge = across < 1.0f ? 1.0f : 2.0f - across;   // a solid core, soft sides
        const float alpha = edge * (255.0f - 96.0f * along);
        return uint32_t(alpha) << 24 | 0xE0E8FFu;
    }));
    const char* drops[] = {"snw1", "snw2", "snw3", "snw4", "snw5", "snw6", "spl1", "spl2", "flr1"};
    for (int k = 0; k < 9; ++k)
        s.push_back(painted(drops[k], 148 + 12 * (k % 9), 8, 12, 12, [k](int i, int j) {
            const float dx = float(i) - 5.5f, dy = float(j) - 5.5f;
            const float r = 3.0f + float(k % 3);
            const uint32_t c = k == 8 ? 0x00FFF0C0u : 0x00FFFFFFu;
            return dx * dx + dy * dy <= r * r ? (c | 0xE0000000u) : c;
        }));
    // The player markers, one of each kind for each of the four pads, in
    // the pad's colour and numbered by it: "NONd" the square under a
    // controlled player, "PISd" his when he has the ball, "PASd" the
    // team-mate a pass would go to, "OFFd" the arrow at the screen's edge
    // (pointing along +u: the markers turn it toward the edge).
    const uint32_t pads[4] = {0xFF40A0FF, 0xFFFF4040, 0xFFFFD040, 0xFF40E040};
    const char* kinds[4] = {"NON", "PIS", "PAS", "OFF"};
    for (int k = 0; k < 4; ++k)
        for (int d = 1; d <= 4; ++d)
            s.push_back(marker(k, d, pads[d - 1]).shape(std::string(kinds[k]) + char('0' + d), 16 * (4 * k + d - 1), 48));
    return mksheet(s);
}

// The sky dome: a hemisphere with its pole along +Z (the world stands it
// upright); one texture spread over it.
SdfModel skyDome()
{
    SdfModel m;
    const int rings = 6, segments = 16;
    for (int r = 0; r <= rings; ++r)
        for (int k = 0; k < segments; ++k) {
            const double e = (M_PI / 2) * r / rings, a = 2 * M_PI * k / segments;
            m.vertices.insert(m.vertices.end(), {float(cos(e) * cos(a)), float(cos(e) * sin(a)), float(sin(e))});
        }
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            const uint32_t a = uint32_t(r * segments + k), b = uint32_t(r * segments + (k + 1) % segments);
            const uint32_t c = a + uint32_t(segments), d = b + uint32_t(segments);
            const float v0 = 1.0f - float(r) / rings, v1 = 1.0f - float(r + 1) / rings;
            SdfModel::Face f1, f2;
            f1.v[0] = a, f1.v[1] = b, f1.v[2] = d;
            const float uv1[6] = {0, v0, 1, v0, 1, v1};
            memcpy(f1.uv, uv1, sizeof uv1);
            f2.v[0] = a, f2.v[1] = d, f2.v[2] = c;
            const float uv2[6] = {0, v0, 1, v1, 0, v1};
            memcpy(f2.uv, uv2, sizeof uv2);
            f1.code = f2.code = "skyb";
            m.faces.push_back(f1);
            m.faces.push_back(f2);
        }
    const float refs[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    memcpy(m.refs, refs, sizeof refs);
    return m;
}

// Appends a box (lo..hi) to a model with one code.
void addBox(SdfModel& m, const float* lo, const float* hi, const std::string& code)
{
    SdfModel b = mksdf_box(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], {code});
    const uint32_t first = uint32_t(m.vertices.size() / 3);
    for (size_t i = 0; i < b.vertices.size(); ++i)
        m.vertices.push_back(b.vertices[i] + (lo[i % 3] + hi[i % 3]) / 2);
    for (SdfModel::Face f : b.faces) {
        for (uint32_t& v : f.v)
            v += first;
        m.faces.push_back(f);
    }
}

// The goal frame: the mouth at the low X (the world turns X to the depth,
// Y across, Z up): two posts, the bar, the back and the top bars.
SdfModel goalFrame()
{
    SdfModel m;
    const float t = 0.04f, ty = 0.013f;
    const float boxes[][6] = {
        {0, -0.5f, 0, t, -0.5f + ty, 1},         {0, 0.5f - ty, 0, t, 0.5f, 1},         {0, -0.5f, 1 - t, t, 0.5f, 1},
        {1 - t, -0.5f, 0, 1, -0.5f + ty, 0.2f},  {1 - t, 0.5f - ty, 0, 1, 0.5f, 0.2f},  {0, -0.5f, 1 - t, 0.5f, -0.5f + ty, 1},
        {0, 0.5f - ty, 1 - t, 0.5f, 0.5f, 1},
    };
    for (const auto& b : boxes)
        addBox(m, b, b + 3, "fram");
    return m;
}

// The corner flag, raw units (the world turns it upright, scales it and
// lifts it): the pole along +Z, the flag at its top.
SdfModel cornerFlag()
{
    SdfModel m;
    const float lo[3] = {-4, -4, 0}, hi[3] = {4, 4, 250};
    addBox(m, lo, hi, "pole");
    const uint32_t first = uint32_t(m.vertices.size() / 3);
    m.vertices.insert(m.vertices.end(), {0, 0, 250, 0, 70, 250, 0, 70, 200, 0, 0, 200});
    SdfModel::Face f1, f2;
    f1.v[0] = first, f1.v[1] = first + 1, f1.v[2] = first + 2;
    const float uv1[6] = {0, 0, 1, 0, 1, 1};
    memcpy(f1.uv, uv1, sizeof uv1);
    f2.v[0] = first, f2.v[1] = first + 2, f2.v[2] = first + 3;
    const float uv2[6] = {0, 0, 1, 1, 0, 1};
    memcpy(f2.uv, uv2, sizeof uv2);
    f1.code = f2.code = "flag";
    m.faces.push_back(f1);
    m.faces.push_back(f2);
    return m;
}

// The ball: a sphere of diameter 1 round the origin (the world scales it),
// the "ball" entry spread round it once; wound as the box's faces are, to
// face outward.
SdfModel football()
{
    SdfModel m = mksdf_box(1, 1, 1, {"ball"});   // for its reference points
    m.vertices.clear();
    m.faces.clear();
    const int rings = 8, segments = 12;
    for (int r = 0; r <= rings; ++r)
        for (int k = 0; k <= segments; ++k) {
            const double e = M_PI * r / rings - M_PI / 2, a = 2 * M_PI * k / segments;
            m.vertices.insert(m.vertices.end(),
                              {float(0.5 * cos(e) * cos(a)), float(0.5 * cos(e) * sin(a)), float(0.5 * sin(e))});
        }
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            const uint32_t a = uint32_t(r * (segments + 1) + k), b = a + 1;
            const uint32_t c = a + uint32_t(segments + 1), d = c + 1;
            const float u0 = float(k) / segments, u1 = float(k + 1) / segments;
            const float v0 = 1.0f - float(r) / rings, v1 = 1.0f - float(r + 1) / rings;
            SdfModel::Face f1, f2;
            f1.v[0] = a, f1.v[1] = d, f1.v[2] = b;
            const float uv1[6] = {u0, v0, u1, v1, u1, v0};
            memcpy(f1.uv, uv1, sizeof uv1);
            f2.v[0] = a, f2.v[1] = c, f2.v[2] = d;
            const float uv2[6] = {u0, v0, u0, v1, u1, v1};
            memcpy(f2.uv, uv2, sizeof uv2);
            f1.code = f2.code = "ball";
            m.faces.push_back(f1);
            m.faces.push_back(f2);
        }
    return m;
}

// A trophy standing along +Y (the world's turn keeps Y up): a base, a stem
// and a cup.
SdfModel trophy()
{
    SdfModel m;
    const float parts[][6] = {{-0.5f, 0, -0.5f, 0.5f, 0.2f, 0.5f},
                              {-0.15f, 0.2f, -0.15f, 0.15f, 0.6f, 0.15f},
                              {-0.4f, 0.6f, -0.4f, 0.4f, 1.0f, 0.4f}};
    for (const auto& p : parts)
        addBox(m, p, p + 3, "cup");
    return m;
}

} // namespace

const std::vector<std::string>& mkworld_stadiums()
{
    static const std::vector<std::string> names = {CLUBS[0],   CLUBS[1],   CLUBS[2],   CLUBS[3],   CLUBS[4],   "GENERIC1",
                                                   "GENERIC2", "GENERIC3", "GENERIC4", "GENERIC5", "TRAINING"};
    return names;
}

std::vector<uint8_t> mkworld_ssf(int stadium, bool night)
{
    const bool training = mkworld_stadiums()[size_t(stadium)] == "TRAINING";
    std::vector<uint8_t> b(20, 0);
    // The ground: four points and two quads over them.
    mkdata_put32(b, 4);
    const float g[4][3] = {{-GROUNDX, -GROUNDY, 0}, {GROUNDX, -GROUNDY, 0}, {GROUNDX, GROUNDY, 0}, {-GROUNDX, GROUNDY, 0}};
    for (const auto& p : g)
        putf(b, p[0]), putf(b, p[1]), putf(b, p[2]);
    mkdata_put32(b, 2);
    const uint32_t tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const auto& t : tris) {
        for (uint32_t v : t)
            mkdata_put32(b, v);
        for (uint32_t v : t)
            putf(b, uv[v][0]), putf(b, uv[v][1]);
        for (uint32_t v : t)
            putf(b, uv[v][0]), putf(b, uv[v][1]);
        putcode(b, "gras");
        putcode(b, "0###");
    }
    std::vector<uint8_t> s = baseSection().bytes();
    b.insert(b.end(), s.begin(), s.end());
    for (int tier = 0; tier < 2; ++tier)
        for (const Side& side : SIDES) {
            // The training ground has no upper tier: its sections are empty.
            Section st = training && tier == 1 ? Section{} : standSection(side, tier == 1, stadium);
            s = st.bytes();
            b.insert(b.end(), s.begin(), s.end());
        }
    for (int i = 0; i < 9 * 4; ++i)
        mkdata_put32(b, uint32_t(i));
    // Floodlights on four masts (day and night records) and a flare on each.
    const float mast[4][2] = {{GROUNDY + 900, -GROUNDX - 600}, {-GROUNDY - 900, -GROUNDX - 600},
                              {-GROUNDY - 900, GROUNDX + 600}, {GROUNDY + 900, GROUNDX + 600}};
    mkdata_put32(b, 12);
    for (const auto& m : mast)
        putlight(b, m[0], 1900, m[1], 1, 1, 0);
    for (const auto& m : mast)
        putlight(b, m[0], 1900, m[1], 1, 0, 0);
    for (const auto& m : mast)
        putlight(b, m[0], 1850, m[1], 0, 0, 1);
    (void)night;   // day and night share the geometry; the lights' time flags choose
    return b;
}

std::vector<MkWorldFile> mkworld_files()
{
    const std::string stads = "artingame/stads/", models = "artingame/models/";
    std::vector<MkWorldFile> out;
    auto put = [&](const std::string& path, std::vector<uint8_t> bytes) {
        out.push_back({path, std::move(bytes)});
    };
    const auto& names = mkworld_stadiums();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& n = names[i];
        const bool training = n == "TRAINING";
        put(stads + n + ".fsh", stadiumSheet(int(i), training));
        put(stads + n + "D.ssf", mkworld_ssf(int(i), false));
        put(stads + n + "N.ssf", mkworld_ssf(int(i), true));
        put(stads + n + "LMD.FSH", lightMapSheet(false));
        put(stads + n + "LMN.FSH", lightMapSheet(true));
    }
    put(models + "pitch0.fsh", pitchSheet(0xFFE8ECF0, 0xFFF8FAFC));
    put(models + "pitch1.fsh", pitchSheet(0xFF1E5A1E, 0xFF286E26));
    put(models + "pitch2.fsh", pitchSheet(0xFF2E7A2A, 0xFF3C9436));
    put(models + "skyblue2.fsh", skySheet("skyb", 0xFF3070C8, 0xFFA8D0F0, false));
    put(models + "bluesky.fsh", skySheet("blue", 0xFF1858D0, 0xFF88C0F8, false));
    put(models + "rainy.fsh", skySheet("rain", 0xFF505860, 0xFF9098A0, false));
    put(models + "snowy.fsh", skySheet("snow", 0xFF9098A8, 0xFFD8DCE4, false));
    put(models + "stars.fsh", skySheet("star", 0xFF02040C, 0xFF101830, true));
    put(models + "cnight.fsh", skySheet("cnig", 0xFF101218, 0xFF282C34, false));
    put(models + "skydome.sdf", mksdf(skyDome()));
    put(models + "miscENG.fsh", miscSheet(false));
    put(models + "miscSNOWENG.fsh", miscSheet(true));
    put(models + "filet.sdf", mksdf(goalFrame()));
    put(models + "flag.sdf", mksdf(cornerFlag()));
    put(models + "mitre.sdf", mksdf(football()));
    const char* cups[] = {"velteng", "worldcup", "1cup", "eurocup", "3cup"};
    const uint32_t metals[] = {0xFFD8B040, 0xFFE0C050, 0xFFC0C0C8, 0xFFD0A838, 0xFFB08040};
    for (int k = 0; k < 5; ++k) {
        put(models + "Cups/" + cups[k] + ".fsh", mksheet({shape("cup", 0, 0, 32, 32, metals[k])}));
        put(models + "Cups/" + cups[k] + ".sdf", mksdf(trophy()));
    }
    return out;
}
