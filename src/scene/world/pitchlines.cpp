// Pitch line markings: the fixed points, the circle and arcs built from the
// pitch geometry, one winding for every triangle, and the frame's
// projection with every strip kept at least two pixels wide.
#include "scene/world/pitchlines.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "match/pitch.h"
#include "scene/meshes/idxclip.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"

uint16_t PitchLineIndices[PITCHLINES_TRIANGLES * 3] = {
    // outline
    0, 1, 2, 2, 1, 3, 3, 4, 2, 4, 3, 5, 4, 5, 6, 6, 5, 7, 6, 7, 0, 0, 7, 1,
    // halfway line
    8, 9, 10, 10, 9, 11,
    // boxes and goal areas
    12, 13, 14, 14, 13, 15, 15, 16, 14, 16, 15, 17, 16, 17, 18, 18, 17, 19,
    20, 21, 22, 22, 21, 23, 23, 24, 22, 24, 23, 25, 24, 25, 26, 26, 25, 27,
    28, 29, 30, 30, 29, 31, 31, 32, 30, 32, 31, 33, 32, 33, 34, 34, 33, 35,
    36, 37, 38, 38, 37, 39, 39, 40, 38, 40, 39, 41, 40, 41, 42, 42, 41, 43,
    // spots
    44, 45, 46, 46, 45, 47, 48, 49, 50, 50, 49, 51, 52, 53, 54, 54, 53, 55,
};

PitchLineSizes PITCHLINES_sizes()
{
    const PitchGeometry& g = pitchgeom;
    return PitchLineSizes{(float)g.width,         (float)g.length,        (float)g.boxWidth,
                          (float)g.boxDepth,      (float)g.goalAreaWidth, (float)g.goalAreaDepth,
                          (float)g.spotDistance,  (float)g.centreRadius};
}

PitchLines::PitchLines(TextureBankList* banks) : size(PITCHLINES_sizes())
{
    build(banks);
}

PitchLines::PitchLines(TextureBankList* banks, const PitchLineSizes& sizes) : size(sizes)
{
    build(banks);
}

void PitchLines::build(TextureBankList* banks)
{
    bank = banks ? banks->findByName("mark") : nullptr;
    // Without "mark" (or "circ") the coordinates stay 0.
    if (bank) {
        float u;
        bank->getUVTopLeft("mark", &u, &markTop);
        bank->getUVBottomLeft("mark", &u, &markBottom);
        bank->getUVTopLeft("circ", &spot[0][0], &spot[0][1]);
        bank->getUVBottomLeft("circ", &spot[1][0], &spot[1][1]);
        bank->getUVTopRight("circ", &spot[2][0], &spot[2][1]);
        bank->getUVBottomRight("circ", &spot[3][0], &spot[3][1]);
    }
    for (R3DVertex& v : vertices)
        v = R3DVertex{0, 0, 0, 0, 0xFFFFFFFFu, 0xFF000000u, 0, 0};
    setTouchLines(25);
    setHalfwayLine(20);
    setBoxNear(15);
    setBoxFar(15);
    setGoalAreaNear(5);
    setGoalAreaFar(5);
    setPenaltySpots();
    setCentreSpot();
    setCentreCircle(1.0f);
    setArcs(1.0f);
    setCorners();
    orient();
}

void PitchLines::set(int32_t i, float x, float z, float u, float v)
{
    points[i][0] = x;
    points[i][1] = 0;
    points[i][2] = z;
    vertices[i].u = u;
    vertices[i].v = v;
}

void PitchLines::setTouchLines(float r)
{
    const float w = size.width / 2, l = size.length / 2, vT = markTop, vB = markBottom;
    set(0, w + 6, -l - 6, 0, vT);
    set(1, w - 6, -l + 6, 0, vB);
    set(2, w + 6, l + 6, r, vT);
    set(3, w - 6, l - 6, r, vB);
    set(4, -w - 6, l + 6, 0, vT);
    set(5, -w + 6, l - 6, 0, vB);
    set(6, -w - 6, -l - 6, r, vT);
    set(7, -w + 6, -l + 6, r, vB);
}

void PitchLines::setHalfwayLine(float r)
{
    const float w = size.width / 2;
    set(8, w, -6, r, markTop);
    set(9, -w, -6, 0, markTop);
    set(10, w, 6, r, markBottom);
    set(11, -w, 6, 0, markBottom);
}

void PitchLines::setBoxNear(float r)
{
    const float b = size.boxWidth / 2, l = size.length / 2, d = size.boxDepth, vT = markTop, vB = markBottom;
    set(12, b + 6, -l, 0, vB);
    set(13, b - 6, -l, 0, vT);
    set(14, b + 6, -l + d + 6, r, vB);
    set(15, b - 6, -l + d - 6, r, vT);
    set(16, -b - 6, -l + d + 6, 0, vB);
    set(17, -b + 6, -l + d - 6, 0, vT);
    set(18, -b - 6, -l, r, vB);
    set(19, -b + 6, -l, r, vT);
}

void PitchLines::setBoxFar(float r)
{
    const float b = size.boxWidth / 2, l = size.length / 2, d = size.boxDepth, vT = markTop, vB = markBottom;
    set(20, b + 6, l, 0, vB);
    set(21, b - 6, l, 0, vT);
    set(22, b + 6, l - d - 6, r, vB);
    set(23, b - 6, l - d + 6, r, vT);
    set(24, -b - 6, l - d - 6, 0, vB);
    set(25, -b + 6, l - d + 6, 0, vT);
    set(26, -b - 6, l, r, vB);
    set(27, -b + 6, l, r, vT);
}

void PitchLines::setGoalAreaNear(float r)
{
    const float g = size.areaWidth / 2, l = size.length / 2, a = size.areaDepth, vT = markTop, vB = markBottom;
    set(28, g + 6, -l + 6, 0, vT);
    set(29, g - 6, -l + 6, 0, vB);
    set(30, g + 6, -l + a + 6, r, vT);
    set(31, g - 6, -l + a - 6, r, vB);
    set(32, -g - 6, -l + a + 6, 0, vT);
    set(33, -g + 6, -l + a - 6, 0, vB);
    set(34, -g - 6, -l + 6, r, vT);
    set(35, -g + 6, -l + 6, r, vB);
}

void PitchLines::setGoalAreaFar(float r)
{
    const float g = size.areaWidth / 2, l = size.length / 2, a = size.areaDepth, vT = markTop, vB = markBottom;
    set(36, g + 6, l - 6, 0, vT);
    set(37, g - 6, l - 6, 0, vB);
    set(38, g + 6, l - a - 6, r, vT);
    set(39, g - 6, l - a + 6, r, vB);
    set(40, -g - 6, l - a - 6, 0, vT);
    set(41, -g + 6, l - a + 6, 0, vB);
    set(42, -g - 6, l - 6, r, vT);
    set(43, -g + 6, l - 6, r, vB);
}

void PitchLines::setPenaltySpots()
{
    const float l = size.length / 2, s = size.spotDistance;
    const float(*c)[2] = spot;   // 0 top left, 1 bottom left, 2 top right, 3 bottom right
    set(44, -6, s - l - 6, c[0][0], c[0][1]);
    set(45, -6, s - l + 6, c[2][0], c[2][1]);
    set(46, 6, s - l - 6, c[1][0], c[1][1]);
    set(47, 6, s - l + 6, c[3][0], c[3][1]);
    set(48, -6, l - s + 6, c[0][0], c[0][1]);
    set(49, -6, l - s - 6, c[2][0], c[2][1]);
    set(50, 6, l - s + 6, c[1][0], c[1][1]);
    set(51, 6, l - s - 6, c[3][0], c[3][1]);
}

void PitchLines::setCentreSpot()
{
    set(52, -12, -12, spot[0][0], spot[0][1]);
    set(53, -12, 12, spot[2][0], spot[2][1]);
    set(54, 12, -12, spot[1][0], spot[1][1]);
    set(55, 12, 12, spot[3][0], spot[3][1]);
}

void PitchLines::setCentreCircle(float r)
{
    const float rad = size.radius;
    for (int i = 0; i < 32; ++i) {
        const double a = i * 0.19634954084375;
        const float u = (i & 1) ? r : 0.0f;
        set(56 + 2 * i, (float)(rad * sin(a)), (float)(rad * cos(a)), u, markTop);
        set(57 + 2 * i, (float)((rad - 12) * sin(a)), (float)((rad - 12) * cos(a)), u, markBottom);
    }
    uint16_t* t = PitchLineIndices + 40 * 3;
    for (int k = 0; k < 62; ++k, t += 3)
        t[0] = (uint16_t)(56 + k), t[1] = (uint16_t)(57 + k), t[2] = (uint16_t)(58 + k);
    t[0] = 118, t[1] = 119, t[2] = 56;
    t[3] = 119, t[4] = 56, t[5] = 57;
}

void PitchLines::setArcs(float r)
{
    const float rad = size.radius, l = size.length / 2;
    for (int i = 0; i < 16; ++i) {
        const double a = 2.237512100992778 + i * 0.12064588454065975;
        const float u = (i & 1) ? r : 0.0f;
        const float xo = (float)(rad * sin(a)), zo = (float)(l - 624 - 10 + rad * cos(a));
        const float xi = (float)((rad - 24) * sin(a)), zi = (float)(l - 624 - 25 + (rad - 24) * cos(a));
        set(120 + 2 * i, xo, zo, u, markTop);
        set(121 + 2 * i, xi, zi, u, markBottom);
        set(152 + 2 * i, xo, -zo, u, markTop);
        set(153 + 2 * i, xi, -zi, u, markBottom);
    }
    uint16_t* t = PitchLineIndices + 104 * 3;
    for (int base : {120, 152})
        for (int k = 0; k < 30; ++k, t += 3)
            t[0] = (uint16_t)(base + k), t[1] = (uint16_t)(base + k + 1), t[2] = (uint16_t)(base + k + 2);
}

void PitchLines::setCorners()
{
    const float w = size.width / 2, l = size.length / 2;
    struct Corner {
        int base;
        double offset;
        float xo, zo, xi, zi;
    };
    const Corner corners[4] = {
        {184, 0.0, -w + 6, -l - 9, -w + 6, -l - 6},
        {194, 4.71238899230957, w + 9, -l + 6, w + 6, -l + 6},
        {204, 1.5707963705062866, -w - 9, l - 6, -w - 5, l - 5},
        {214, 3.1415926535, w - 3, l + 9, w - 6, l + 6},
    };
    uint16_t* t = PitchLineIndices + 164 * 3;
    for (const Corner& c : corners) {
        for (int i = 0; i < 5; ++i) {
            const double a = c.offset + i * 0.31415927;
            const float u = 0.2f * (float)i;
            set(c.base + 2 * i, (float)(c.xo + 60 * sin(a)), (float)(c.zo + 60 * cos(a)), u, markTop);
            set(c.base + 2 * i + 1, (float)(c.xi + 48 * sin(a)), (float)(c.zi + 48 * cos(a)), u, markBottom);
        }
        for (int j = 0; j < 8; ++j, t += 3)
            t[0] = (uint16_t)(c.base + j), t[1] = (uint16_t)(c.base + j + 1), t[2] = (uint16_t)(c.base + j + 2);
    }
}

void PitchLines::orient()
{
    for (int i = 0; i < PITCHLINES_TRIANGLES; ++i) {
        uint16_t* t = PitchLineIndices + 3 * i;
        const float* p0 = points[t[0]];
        const float* p1 = points[t[1]];
        const float* p2 = points[t[2]];
        const float c = (p2[0] - p0[0]) * (p1[2] - p0[2]) - (p2[2] - p0[2]) * (p1[0] - p0[0]);
        if (c > 0) {
            uint16_t s = t[0];
            t[0] = t[2];
            t[2] = s;
        }
    }
}

void PitchLines::widenPair(int32_t a, int32_t b)
{
    R3DVertex& first = vertices[a];
    R3DVertex& second = vertices[b];
    const float dx = first.x - second.x, dy = first.y - second.y;
    if (fabsf(dx) < 2 && fabsf(dy) < 2) {
        second.x = dx < 0 ? first.x + 2 : first.x - 2;
        second.y = dy < 0 ? first.y + 2 : first.y - 2;
    }
    R3D_outcode(&second, &outcodes[b]);
}

namespace {

// The line strips as runs of edge pairs (first point, pair count): pair k
// is the points first + 2k and first + 2k + 1, its neighbour along the
// strip the next pair (the previous one for an open strip's last).
struct Strip {
    int16_t first, pairs;
    bool closed;
};
constexpr Strip STRIPS[] = {
    {0, 4, true},                                          // outline
    {12, 4, false}, {20, 4, false}, {28, 4, false}, {36, 4, false},   // boxes, goal areas
    {56, 32, true},                                        // centre circle
    {120, 16, false}, {152, 16, false},                    // penalty arcs
    {184, 5, false}, {194, 5, false}, {204, 5, false}, {214, 5, false},   // corner arcs
};
// Pixels a strip keeps across its run: a strip at least one pixel across
// covers a pixel centre in every column (or row) it crosses.
constexpr float THICK = 1.5f;

} // namespace

void PitchLines::thicken(int32_t a, int32_t b, int32_t c, int32_t d)
{
    for (int32_t i : {a, b, c, d})
        if (outcodes[i] & R3D_NEAR)
            return;   // behind or at the eye: no screen direction to keep
    R3DVertex& second = vertices[b];
    const float tx = (vertices[c].x + vertices[d].x - vertices[a].x - second.x) * 0.5f;
    const float ty = (vertices[c].y + vertices[d].y - vertices[a].y - second.y) * 0.5f;
    const float run = std::sqrt(tx * tx + ty * ty);
    if (run < 1.0f)
        return;
    // The pair's distance across the run, on the side the second point lies.
    const float nx = -ty / run, ny = tx / run;
    const float across = (second.x - vertices[a].x) * nx + (second.y - vertices[a].y) * ny;
    if (std::fabs(across) >= THICK)
        return;
    const float push = (across < 0 ? -THICK : THICK) - across;
    second.x += nx * push;
    second.y += ny * push;
    R3D_outcode(&second, &outcodes[b]);
}

void PitchLines::widenStrips()
{
    // Every pair as the outline's far corners first (a strip far off is
    // under two pixels either way); then every pair kept a pixel and a half
    // across the strip's run on screen.  Far off a line 12 units wide
    // projects under a pixel high, and the rasteriser, which fills only the
    // pixels whose centres a triangle covers, broke the far half of the
    // circle and the halfway line into dashes.
    for (const Strip& s : STRIPS)
        for (int32_t k = 0; k < s.pairs; ++k)
            widenPair(s.first + 2 * k, s.first + 2 * k + 1);
    widenPair(8, 10);   // the halfway line's pairs lie across it
    widenPair(9, 11);
    for (const Strip& s : STRIPS)
        for (int32_t k = 0; k < s.pairs; ++k) {
            const int32_t next = k + 1 < s.pairs ? k + 1 : s.closed ? 0 : k - 1;
            const int32_t p = s.first + 2 * k, q = s.first + 2 * next;
            thicken(p, p + 1, q, q + 1);
        }
    thicken(8, 10, 9, 11);
    thicken(9, 11, 8, 10);
}

void PitchLines::draw()
{
    if (bank)
        DTEX_select(bank->current);
    R3D_setOutputStride(32);
    R3D_projectCoded(PITCHLINES_POINTS, &points[0][0], vertices, outcodes);
    widenStrips();
    drawIndexedClipped(vertices, PITCHLINES_POINTS, PitchLineIndices, PITCHLINES_TRIANGLES * 3, outcodes);
}
