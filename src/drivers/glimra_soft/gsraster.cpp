// Triangle set-up: exact integer edges (1/16 pixel, top-left fill rule)
// walked from row to row without divisions, attribute planes in screen
// space (z, w, colours, and u and v multiplied by w for perspective), and
// the choice of span loop for the primitive's states.  Lines and points are
// drawn a pixel at a time here.
#include "drivers/glimra_soft/gsraster.h"

#include "drivers/glimra_soft/gsspan.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

constexpr int SUB = 16;            // subpixel steps a pixel
constexpr float GUARD = 8192.0f;   // farther out, a triangle is cut first
constexpr float CUT = 4096.0f;     // ... at this distance around the page

// Attribute slots of a vertex, all linear in screen space.
enum { AZ, AW, AU, AV, AR, AG, AB, AA, ASR, ASG, ASB, NATTR };

struct Vtx {
    float x, y;
    float a[NATTR];
};

inline int div255(int x)
{
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// Float to int without undefined behaviour for NaN or huge values.
inline int clampi(float f, int lo, int hi)
{
    return f > (float)lo ? (f < (float)hi ? (int)f : hi) : lo;
}

inline int wrapidx(float f, int mask)
{
    f = f > -1e9f ? (f < 1e9f ? f : 1e9f) : -1e9f;
    int i = (int)f;
    if ((float)i > f)
        --i;
    return i & mask;
}

// One division and no branch: the signs of set-up's values are a coin toss.
inline int64_t floordiv(int64_t a, int64_t b)   // b > 0
{
    int64_t q = a / b;
    return q - (a - q * b < 0);
}
inline int64_t ceildiv(int64_t a, int64_t b)
{
    return -floordiv(-a, b);
}

inline uint32_t sample(const GsTexture* tex, float u, float v)
{
    return gs_texel(*tex, wrapidx(u, tex->width - 1), wrapidx(v, tex->height - 1));
}

// One pixel through combine, alpha reference and the page operation.
// Returns false when it was dropped.
template <bool TEX>
inline bool shade(const GsRender& rs, int r, int g, int b, int a, const int* addcolour, uint32_t texel, uint16_t* dst)
{
    if (TEX) {
        int tr = (texel >> 16) & 255, tg = (texel >> 8) & 255, tb = texel & 255, ta = texel >> 24;
        if (rs.decal) {
            r = tr, g = tg, b = tb, a = ta;
        } else {
            r = div255(r * tr), g = div255(g * tg), b = div255(b * tb), a = div255(a * ta);
        }
    }
    if (rs.specular) {
        r = std::min(255, r + addcolour[0]);
        g = std::min(255, g + addcolour[1]);
        b = std::min(255, b + addcolour[2]);
    }
    if (a < rs.alpharef)
        return false;
    if (rs.op == GSOP_REPLACE || (rs.op == GSOP_BLEND && a == 255)) {
        *dst = gs_pack565(r, g, b);
        return true;
    }
    uint32_t d = gs_unpack565(*dst);
    int dr = (d >> 16) & 255, dg = (d >> 8) & 255, db = d & 255;
    switch (rs.op) {
    case GSOP_BLEND:
        r = div255(r * a + dr * (255 - a));
        g = div255(g * a + dg * (255 - a));
        b = div255(b * a + db * (255 - a));
        break;
    case GSOP_ADD:
        r = std::min(255, dr + div255(r * a));
        g = std::min(255, dg + div255(g * a));
        b = std::min(255, db + div255(b * a));
        break;
    default:   // multiply
        r = div255(dr * r), g = div255(dg * g), b = div255(db * b);
        break;
    }
    *dst = gs_pack565(r, g, b);
    return true;
}

// Screen-linear form of a vertex: u and v in texels, shifted by a whole
// number of texture repeats (urep, vrep) to keep them small, times w for
// perspective.
Vtx makevtx(const R3DVertex& r, const GsRender& rs, bool persp, float urep, float vrep)
{
    Vtx v;
    v.x = r.x, v.y = r.y;
    v.a[AZ] = r.z, v.a[AW] = r.w;
    float u = 0, t = 0;
    if (rs.tex) {
        u = (r.u - urep) * (float)rs.tex->width;
        t = (r.v - vrep) * (float)rs.tex->height;
        if (persp)
            u *= r.w, t *= r.w;
    }
    v.a[AU] = u, v.a[AV] = t;
    v.a[AR] = (float)((r.colour >> 16) & 255), v.a[AG] = (float)((r.colour >> 8) & 255);
    v.a[AB] = (float)(r.colour & 255), v.a[AA] = (float)(r.colour >> 24);
    v.a[ASR] = (float)((r.colour2 >> 16) & 255), v.a[ASG] = (float)((r.colour2 >> 8) & 255);
    v.a[ASB] = (float)(r.colour2 & 255);
    return v;
}

float repeats(float f)
{
    return std::isfinite(f) && std::fabs(f) < 1e9f ? std::floor(f) : 0.0f;
}

// Same edge, same cut point, whichever triangle it belongs to.
Vtx cut(const Vtx& p, const Vtx& q, bool onx, float at)
{
    bool swap = p.x > q.x || (p.x == q.x && p.y > q.y);
    const Vtx& s = swap ? q : p;
    const Vtx& e = swap ? p : q;
    double f = onx ? (at - (double)s.x) / ((double)e.x - s.x) : (at - (double)s.y) / ((double)e.y - s.y);
    Vtx v;
    v.x = onx ? at : (float)(s.x + (e.x - (double)s.x) * f);
    v.y = onx ? (float)(s.y + (e.y - (double)s.y) * f) : at;
    for (int i = 0; i < NATTR; ++i)
        v.a[i] = (float)(s.a[i] + (e.a[i] - (double)s.a[i]) * f);
    return v;
}

// Sutherland-Hodgman against one side; 'keep' says which side stays.
int cutpoly(const Vtx* in, int n, Vtx* out, bool onx, float at, bool keepbelow)
{
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Vtx& p = in[(i + n - 1) % n];
        const Vtx& q = in[i];
        float pc = onx ? p.x : p.y, qc = onx ? q.x : q.y;
        bool pin = keepbelow ? pc <= at : pc >= at;
        bool qin = keepbelow ? qc <= at : qc >= at;
        if (pin != qin)
            out[m++] = cut(p, q, onx, at);
        if (qin)
            out[m++] = q;
    }
    return m;
}

// The rows of a triangle, walked top to bottom.  Each edge bounds a row
// through its function e = C + DXS y + K x >= 0: with M = |K|, an edge with
// K > 0 gives the first pixel, -floor(e0 / M), and one with K < 0 the last,
// floor(e0 / M) (e0 the function at x = 0); a level edge (K = 0) keeps the
// whole row or none.  Each floor is stepped exactly from row to row with the
// remainder of its division.  Rows of narrow triangles test their few
// pixels instead.
struct Walker {
    // Bounds in the order first-pixel edges, last-pixel edges, level edges.
    int64_t f[3], r[3], a[3], b[3], M[3];   // floor(e0 / M), remainder, per-row step
    int nfirst = 0, nlast = 0;
    int64_t e0[3], dxs[3], K[3];            // narrow triangles: every edge at x = 0
    int x0, x1, y, y1, ybase;
    bool narrow;
    int fs, ls;        // the slots of the edges that bound the rows now
    int other, ys;     // the one that takes over at row ys
    bool exact;        // row ys passes through the vertex: both bound it

    void start(const int64_t* C, const int64_t* DX, const int64_t* Kx, const int64_t* Y, int bx0, int bx1, int by0,
               int by1)
    {
        x0 = bx0, x1 = bx1, y = by0, y1 = by1, ybase = by0;
        narrow = bx1 - bx0 < 8;
        int order[3], n = 0;
        for (int i = 0; i < 3; ++i)
            if (Kx[i] > 0)
                order[n++] = i;
        nfirst = n;
        for (int i = 0; i < 3; ++i)
            if (Kx[i] < 0)
                order[n++] = i;
        nlast = n - nfirst;
        for (int i = 0; i < 3; ++i)
            if (Kx[i] == 0)
                order[n++] = i;
        for (int j = 0; j < 3; ++j) {
            int i = order[j];
            dxs[j] = DX[i] * SUB, e0[j] = C[i] + dxs[j] * by0, K[j] = Kx[i];
        }
        if (narrow)
            return;
        // A level edge keeps whole rows: those where its function is not
        // negative, one run of them.  The rows are cut to that run once,
        // and the walk does not step it.
        int nstep = nfirst + nlast;
        if (nstep == 2) {
            int64_t v = e0[2], d = dxs[2];
            if (d > 0)
                y = (int)std::min<int64_t>(std::max<int64_t>(y, by0 + ceildiv(-v, d)), (int64_t)y1 + 1);
            else if (d < 0)
                y1 = (int)std::max<int64_t>(std::min<int64_t>(y1, by0 + floordiv(v, -d)), (int64_t)y - 1);
            else if (v < 0)
                y1 = y - 1;
        }
        for (int j = 0; j < nstep; ++j) {
            M[j] = K[j] > 0 ? K[j] : -K[j];
            a[j] = floordiv(dxs[j], M[j]), b[j] = dxs[j] - a[j] * M[j];
        }
        // Two edges on one side meet at a vertex V: above V's row the upper
        // one alone bounds the row, below it the lower one alone (each
        // lies inside the other's half-plane there), so a row steps two
        // edges, not three.  A row whose centre passes through V takes both.
        fs = 0, ls = 1, ys = INT_MAX, exact = false;
        if (nstep == 3) {
            int p = nfirst == 2 ? 0 : 1;   // the pair's slots: p and p + 1
            int e = order[p], g = order[p + 1];
            bool eendsatv = (e + 1) % 3 == g;
            int v = eendsatv ? g : e;
            // First-pixel edges run upwards, last-pixel ones downwards: the
            // upper first-pixel edge starts at V, the upper last-pixel one
            // ends there.
            bool upperise = nfirst == 2 ? !eendsatv : eendsatv;
            int upper = upperise ? p : p + 1;
            other = upperise ? p + 1 : p;
            if (nfirst == 2)
                fs = upper, ls = 2;
            else
                fs = 0, ls = upper;
            int64_t row = ceildiv(Y[v] - SUB / 2, SUB);   // the first row whose centre is not above V
            ys = (int)std::max<int64_t>(std::min<int64_t>(row, INT_MAX), INT_MIN);
            exact = row * SUB + SUB / 2 == Y[v];
        }
        load(fs), load(ls);
    }

    // An edge's bound at the current row, from its function.
    void load(int j)
    {
        int64_t v = e0[j] + dxs[j] * (y - ybase);
        f[j] = floordiv(v, M[j]), r[j] = v - f[j] * M[j];
    }

    // Up to 'max' covered rows down to row 'ylast' into 'out'; how many.
    // The walk goes on from there at the next call.
    int fill(GsRow* out, int max, int ylast)
    {
        int yend = std::min(y1, ylast);
        if (y > yend)
            return 0;
        if (narrow)
            return fillnarrow(out, max, yend);
        int n = 0;
        if (y < ys) {
            n = fillwide(out, max, std::min(yend, ys - 1));
            if (n == max || y > yend)
                return n;
        }
        if (ys != INT_MAX && n < max) {   // y >= ys: the lower edge takes over
            int& side = nfirst == 2 ? fs : ls;
            int oldslot = side;
            side = other, other = oldslot;
            load(side);
            bool through = exact && y == ys;
            ys = INT_MAX;
            if (through) {
                int64_t lo = std::max<int64_t>({x0, -f[fs], nfirst == 2 ? -f[oldslot] : INT64_MIN});
                int64_t hi = std::min<int64_t>({x1, f[ls], nfirst == 2 ? INT64_MAX : f[oldslot]});
                step(fs), step(ls);
                if (lo <= hi)
                    out[n++] = GsRow{y, (int)lo, (int)hi};
                ++y;
            }
        }
        return n + fillwide(out + n, max - n, yend);
    }

    void step(int j)
    {
        f[j] += a[j], r[j] += b[j];
        int64_t over = r[j] >= M[j];
        r[j] -= M[j] & -over, f[j] += over;
    }

    // Rows of a triangle under eight pixels wide: the three edges at the
    // bounding box's eight columns at once (32 bits suffice once the box's
    // corners do, the functions being linear).
    typedef int32_t v8 __attribute__((vector_size(32)));

    // The lanes' sign bits, lane i at bit i.
    static unsigned signbits(const v8& v)
    {
#if defined(__SSE2__)
        __m128 lo, hi;
        std::memcpy(&lo, &v, 16);
        std::memcpy(&hi, (const char*)&v + 16, 16);
        return (unsigned)_mm_movemask_ps(lo) | (unsigned)_mm_movemask_ps(hi) << 4;
#else
        unsigned bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= (unsigned)v[i] >> 31 << i;
        return bits;
#endif
    }

    int fillnarrow(GsRow* out, int max, int yend)
    {
        int n = 0;
        int64_t big = 0;
        for (int i = 0; i < 3; ++i)
            for (int64_t cx : {(int64_t)x0, (int64_t)x0 + 7})
                for (int64_t cy : {(int64_t)y, (int64_t)y1})
                    big = std::max(big, std::abs(e0[i] + K[i] * cx + dxs[i] * (cy - y)));
        if (big >= (int64_t(1) << 30)) {
            for (; y <= yend && n < max; ++y) {
                int lo = x1 + 1, hi = x0 - 1;
                for (int x = x0; x <= x1; ++x) {
                    bool in = ((e0[0] + K[0] * x) | (e0[1] + K[1] * x) | (e0[2] + K[2] * x)) >= 0;
                    lo = in && x < lo ? x : lo;
                    hi = in ? x : hi;
                }
                for (int i = 0; i < 3; ++i)
                    e0[i] += dxs[i];
                if (lo <= hi)
                    out[n++] = GsRow{y, lo, hi};
            }
            return n;
        }
        const v8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
        v8 ev[3], step[3];
        for (int i = 0; i < 3; ++i)
            ev[i] = (v8{} + (int32_t)(e0[i] + K[i] * x0)) + lane * (int32_t)K[i], step[i] = v8{} + (int32_t)dxs[i];
        const unsigned inbox = (2u << (x1 - x0)) - 1;
        // As in fillrun: runs the room left allows, each row written and
        // kept when not empty (the extra bits only keep ctz and clz
        // defined for an empty one).
        while (n < max && y <= yend) {
            int stop = (int)std::min<int64_t>(yend, (int64_t)y + (max - n) - 1);
            GsRow* o = out + n;
            for (; y <= stop; ++y) {
                unsigned bits = ~signbits(ev[0] | ev[1] | ev[2]) & inbox;
                for (int i = 0; i < 3; ++i)
                    ev[i] += step[i];
                *o = GsRow{y, x0 + __builtin_ctz(bits | 0x100u), x0 + 31 - __builtin_clz(bits | 1u)};
                o += bits != 0;
            }
            n = (int)(o - out);
        }
        for (int i = 0; i < 3; ++i)
            e0[i] = (int64_t)ev[i][0] - K[i] * x0;
        return n;
    }

    // The first-pixel edge in slot fs and the last-pixel edge in slot ls.
    int fillwide(GsRow* out, int max, int yend)
    {
        int n = 0;
        while (n < max && y <= yend)
            n += fillrun(out + n, (int)std::min<int64_t>(yend, (int64_t)y + (max - n) - 1));
        return n;
    }

    // Rows y..stop, at most as many as 'out' has room for: each is written
    // and kept if it is not empty, so the loop takes no branch but its
    // own, and its bounds live in registers meanwhile.
    int fillrun(GsRow* out, int stop)
    {
        int64_t f0 = f[fs], r0 = r[fs], a0 = a[fs], b0 = b[fs], m0 = M[fs];
        int64_t f1 = f[ls], r1 = r[ls], a1 = a[ls], b1 = b[ls], m1 = M[ls];
        const int64_t lx = x0, hx = x1;
        GsRow* o = out;
        int yy = y;
        for (; yy <= stop; ++yy) {
            int64_t lo = -f0 > lx ? -f0 : lx, hi = f1 < hx ? f1 : hx;
            f0 += a0, r0 += b0;
            int64_t over0 = r0 >= m0;
            r0 -= m0 & -over0, f0 += over0;
            f1 += a1, r1 += b1;
            int64_t over1 = r1 >= m1;
            r1 -= m1 & -over1, f1 += over1;
            *o = GsRow{yy, (int)lo, (int)hi};
            o += lo <= hi;
        }
        y = yy;
        f[fs] = f0, r[fs] = r0, f[ls] = f1, r[ls] = r1;
        return (int)(o - out);
    }
};

std::atomic<int> g_simdcap{2};

int simdhave()
{
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    static const int have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                    __builtin_cpu_supports("avx512vl")
                                ? 2
                            : __builtin_cpu_supports("avx2") ? 1
                                                             : 0;
    return have;
#else
    return 0;
#endif
}

GsSpanFn* pickspans(int tex, int col, int opclass, int depth)
{
    int level = gs_simdlevel();
    GsSpanFn* fn = level >= 2 ? gs_spans_avx512(tex, col, opclass, depth) : nullptr;
    fn = fn ? fn : level >= 1 ? gs_spans_avx2(tex, col, opclass, depth) : nullptr;
    return fn ? fn : gs_spans_base(tex, col, opclass, depth);
}

// The colour channels of a vertex, 0..255; corners made by a cut are
// rounded.  Without branches, so the channels convert side by side.
void channels(const Vtx& v, int* c)
{
    static_assert(AG == AR + 1 && AB == AR + 2 && AA == AR + 3 && ASR == AR + 4 && ASG == AR + 5 && ASB == AR + 6);
    for (int ch = 0; ch < GSCH_COUNT; ++ch) {
        float f = std::min(std::max(0.0f, v.a[AR + ch]), 255.0f);
        c[ch] = (int)(f + 0.5f);
    }
}

// A colour plane in 16.16: gradients rounded once, anchored at the first
// vertex; its value at the anchor pixel (ax, ay) and its gradients.
void colourplane(const int64_t* X, const int64_t* Y, int64_t area, int c0, int c1, int c2, int ax, int ay,
                 int64_t& base, int64_t& gx, int64_t& gy)
{
    int64_t d1 = c1 - c0, d2 = c2 - c0;
    int64_t nx = d1 * (Y[2] - Y[0]) - d2 * (Y[1] - Y[0]);
    int64_t ny = d2 * (X[1] - X[0]) - d1 * (X[2] - X[0]);
    // round(2^16 * 16 * n / area), halves up
    gx = floordiv(nx * (int64_t(1) << 21) + area, 2 * area);
    gy = floordiv(ny * (int64_t(1) << 21) + area, 2 * area);
    __int128 off = (__int128)gx * (SUB * ax + SUB / 2 - X[0]) + (__int128)gy * (SUB * ay + SUB / 2 - Y[0]);
    base = ((int64_t)c0 << 16) + (int64_t)(off >> 4);
}

// A coordinate in 1/16 pixels, rounded half away from zero (as llround);
// the guard band keeps it far inside 64 bits, and v + 0.5 is exact there.
inline int64_t snap(float f)
{
    double v = (double)f * SUB;
    return (int64_t)(v >= 0 ? v + 0.5 : v - 0.5);
}

// A triangle set up: its planes, its span loop, and where the walk down its
// rows stands.  Set-up walks the first rows (at least the first covered
// one, the planes' anchor); they are drawn first.
struct Prim {
    GsTri tri;
    Walker walk;
    GsSpanFn* spans;
    int ndue;
    bool more;       // the walk may hold rows past the due ones
    GsRow first;     // a queued triangle's one due row
};

uint64_t* g_pixelcount = nullptr;

// Draws the triangle's rows down to 'ylast'; 'rows' (room for 64) holds
// the due rows.
void run(Prim& pr, int ylast, GsRow* rows)
{
    int n = 0;
    if (pr.ndue > 0) {
        if (rows[0].y > ylast)
            return;
        n = pr.ndue;
        pr.ndue = 0;
    }
    if (pr.more)
        n += pr.walk.fill(rows + n, 64 - n, ylast);
    // A fill short of the room it had reached the triangle's end or 'ylast'.
    while (n > 0) {
        if (g_pixelcount) {
            int64_t covered = 0;
            for (int i = 0; i < n; ++i)
                covered += rows[i].hi - rows[i].lo + 1;
            *g_pixelcount += (uint64_t)covered;
        }
        pr.tri.rows = rows, pr.tri.nrows = n;
        pr.spans(pr.tri);
        if (n < 64)
            return;
        n = pr.walk.fill(rows, 64, ylast);
    }
}

// False when the triangle covers no pixel.  The first rows go to 'due'
// (up to 'maxdue' of them).
bool setup(const GsTarget& t, const GsRender& rs, const Vtx* p0, const Vtx* p1, const Vtx* p2, bool persp, Prim& pr,
           GsRow* due, int maxdue)
{
    int64_t X[3], Y[3];
    const Vtx* p[3] = {p0, p1, p2};
    for (int i = 0; i < 3; ++i)
        X[i] = snap(p[i]->x), Y[i] = snap(p[i]->y);
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0)
        return false;
    if (area < 0) {
        if (rs.cull)
            return false;
        std::swap(X[1], X[2]), std::swap(Y[1], Y[2]), std::swap(p[1], p[2]);
        area = -area;
    }
    int64_t minx = std::min({X[0], X[1], X[2]}), maxx = std::max({X[0], X[1], X[2]});
    int64_t miny = std::min({Y[0], Y[1], Y[2]}), maxy = std::max({Y[0], Y[1], Y[2]});
    int x0 = (int)std::max<int64_t>(t.cx0, ceildiv(minx - SUB / 2, SUB));
    int x1 = (int)std::min<int64_t>(t.cx1 - 1, floordiv(maxx - SUB / 2, SUB));
    int y0 = (int)std::max<int64_t>(t.cy0, ceildiv(miny - SUB / 2, SUB));
    int y1 = (int)std::min<int64_t>(t.cy1 - 1, floordiv(maxy - SUB / 2, SUB));
    if (x0 > x1 || y0 > y1)
        return false;
    int64_t C[3], DX[3], K[3];
    for (int e = 0; e < 3; ++e) {
        int n = (e + 1) % 3;
        int64_t dx = X[n] - X[e], dy = Y[n] - Y[e];
        int64_t bias = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : -1;   // top and left edges own their pixels
        DX[e] = dx;
        K[e] = -dy * SUB;
        C[e] = dx * (SUB / 2 - Y[e]) - dy * (SUB / 2 - X[e]) + bias;
    }
    Walker& walk = pr.walk;
    walk.start(C, DX, K, Y, x0, x1, y0, y1);
    pr.ndue = walk.fill(due, maxdue, y1);
    pr.more = pr.ndue == maxdue;
    if (pr.ndue == 0)
        return false;

    GsTri& tri = pr.tri;
    tri.pixels = t.pixels, tri.depth = t.depth, tri.pitch = t.pitch;
    tri.ax = due[0].lo, tri.ay = due[0].y;
    // Planes of z, u, v and w over the snapped positions, so attributes agree
    // with coverage.
    double x[3], y[3];
    for (int i = 0; i < 3; ++i)
        x[i] = (double)X[i] / SUB, y[i] = (double)Y[i] / SUB;
    double ifa = (double)(SUB * SUB) / (double)area;
    double cx = tri.ax + 0.5 - x[0], cy = tri.ay + 0.5 - y[0];
    auto planeof = [&](double f0, double f1, double f2, double& base, double& gx, double& gy) {
        f1 -= f0, f2 -= f0;
        gx = (f1 * (y[2] - y[0]) - f2 * (y[1] - y[0])) * ifa;
        gy = (f2 * (x[1] - x[0]) - f1 * (x[2] - x[0])) * ifa;
        base = f0 + gx * cx + gy * cy;
    };
    auto plane = [&](int i, double& base, double& gx, double& gy) {
        planeof(p[0]->a[i], p[1]->a[i], p[2]->a[i], base, gx, gy);
    };
    plane(AZ, tri.zb, tri.zx, tri.zy);
    bool tex = rs.tex != nullptr;
    tri.perspective = tex && persp;
    tri.span = 16;
    tri.ub = tri.ux = tri.uy = tri.vb = tri.vx = tri.vy = tri.wb = tri.wx = tri.wy = 0;
    if (tex) {
        plane(AU, tri.ub, tri.ux, tri.uy);
        plane(AV, tri.vb, tri.vx, tri.vy);
    }
    if (tri.perspective) {
        plane(AW, tri.wb, tri.wx, tri.wy);
        // Screen-linear steps between exact points L pixels apart stray by
        // about L^2 |w'| |u'| / 4w texels, u' the texel rate (u w)' / w - u w' / w.
        // Bounds over the triangle: the rate's numerator is linear, so its
        // largest size is at a corner; w is least at a corner.
        double wmin = std::min({p[0]->a[AW], p[1]->a[AW], p[2]->a[AW]}), rx = 0, rxy = 0;
        for (int i = 0; i < 3; ++i) {
            double w = p[i]->a[AW], U = p[i]->a[AU], V = p[i]->a[AV];
            double ax = std::fabs(tri.ux * w - U * tri.wx) + std::fabs(tri.vx * w - V * tri.wx);
            double ay = std::fabs(tri.uy * w - U * tri.wy) + std::fabs(tri.vy * w - V * tri.wy);
            rx = std::max(rx, ax), rxy = std::max(rxy, ax + ay);
        }
        double w2 = wmin * wmin * wmin;
        double bendx = rx * std::fabs(tri.wx), bend = rxy * (std::fabs(tri.wx) + std::fabs(tri.wy));
        double ext = (double)std::max(maxx - minx, maxy - miny) / SUB + 1;
        if (ext * ext * bend <= 2 * w2) {
            // Small or nearly flat: the whole triangle is within half a texel
            // of affine between its exact corners.
            tri.perspective = false;
            double u[3], v[3];
            for (int i = 0; i < 3; ++i)
                u[i] = p[i]->a[AU] / p[i]->a[AW], v[i] = p[i]->a[AV] / p[i]->a[AW];
            planeof(u[0], u[1], u[2], tri.ub, tri.ux, tri.uy);
            planeof(v[0], v[1], v[2], tri.vb, tri.vx, tri.vy);
        } else {
            tri.span = bendx * 256 <= 2 * w2 ? 16 : bendx * 64 <= 2 * w2 ? 8 : bendx * 16 <= 2 * w2 ? 4 : 2;
        }
    }
    int texmode = GSM_NOTEX;
    int texalpha = 255;   // the least alpha a texel can have
    if (tex) {
        tri.texels = rs.tex->texels;
        tri.umask = (uint32_t)rs.tex->width - 1, tri.vmask = (uint32_t)rs.tex->height - 1;
        tri.wshift = rs.tex->wshift;
        static const int modes[] = {GSM_565, GSM_1555, GSM_4444, GSM_8888};
        texmode = modes[rs.tex->kind & 3];
        texalpha = rs.tex->opaque ? 255 : 0;
    } else {
        tri.texels = nullptr, tri.umask = tri.vmask = 0, tri.wshift = 0;
    }

    // Colours: flat when every vertex agrees, else planes.
    int c[3][GSCH_COUNT];
    for (int i = 0; i < 3; ++i)
        channels(*p[i], c[i]);
    auto varies = [&](int from, int to) {
        for (int ch = from; ch < to; ++ch)
            if (c[0][ch] != c[1][ch] || c[0][ch] != c[2][ch])
                return true;
        return false;
    };
    bool gouraud = !(tex && rs.decal) && varies(GSCH_R, GSCH_A + 1);
    tri.specular = rs.specular;
    tri.specplane = rs.specular && varies(GSCH_SR, GSCH_COUNT);
    // The span loops read the planes of the channels that vary and nothing
    // else, so the others are left unset.
    for (int ch = 0; ch < GSCH_COUNT; ++ch) {
        tri.flat[ch] = c[0][ch];
        bool planar = ch <= GSCH_A ? gouraud : tri.specplane;
        if (planar)
            colourplane(X, Y, area, c[0][ch], c[1][ch], c[2][ch], tri.ax, tri.ay, tri.cb[ch], tri.cx[ch], tri.cy[ch]);
    }
    int col, colalpha;
    if (tex && (rs.decal || (!gouraud && (c[0][GSCH_R] & c[0][GSCH_G] & c[0][GSCH_B] & c[0][GSCH_A]) == 255)))
        col = GSC_TEXEL, colalpha = 255;   // texture times opaque white is the texture
    else if (gouraud)
        col = GSC_GOURAUD, colalpha = std::max(0, std::min({c[0][GSCH_A], c[1][GSCH_A], c[2][GSCH_A]}) - 1);
    else
        col = GSC_FLAT, colalpha = c[0][GSCH_A];
    int minalpha = tex ? (col == GSC_TEXEL ? texalpha : texalpha == 255 ? colalpha : 0) : colalpha;
    tri.alpharef = rs.alpharef;
    tri.alphatest = rs.alpharef > minalpha;
    tri.op = rs.op;
    int opclass = rs.op == GSOP_REPLACE ? GSO_REPLACE : GSO_READ;
    int depth = rs.depthtest ? GSD_TEST : GSD_OFF;
    tri.depthwrite = rs.depthtest && rs.depthwrite;
    pr.spans = pickspans(texmode, col, opclass, depth);
    return true;
}

} // namespace

// Triangles set up in the order they came, waiting for the pass over the
// bands of rows; for each band, the triangles that reach into it, in order.
struct GsQueue {
    std::vector<Prim> prims;
    std::vector<std::vector<uint32_t>> bands;
    int bandrows;
};

namespace {

// Past this many, a queue is drawn at once (its memory stays bounded).
constexpr size_t QUEUEMAX = 8192;

// Sets the triangle up in the queue's next place and files it under the
// bands it reaches.
void queue(GsQueue& q, const GsTarget& t, const GsRender& rs, const Vtx* p0, const Vtx* p1, const Vtx* p2, bool persp)
{
    q.prims.emplace_back();
    Prim& pr = q.prims.back();
    if (!setup(t, rs, p0, p1, p2, persp, pr, &pr.first, 1)) {
        q.prims.pop_back();
        return;
    }
    size_t b0 = (size_t)pr.first.y / (size_t)q.bandrows, b1 = (size_t)pr.walk.y1 / (size_t)q.bandrows;
    if (q.bands.size() <= b1)
        q.bands.resize(b1 + 1);
    uint32_t at = (uint32_t)q.prims.size() - 1;
    for (size_t b = b0; b <= b1; ++b)
        q.bands[b].push_back(at);
    if (q.prims.size() >= QUEUEMAX)
        gs_flush(q);
}

// Draws the triangle now, or queues it for the band-by-band pass.
void raster(const GsTarget& t, const GsRender& rs, const Vtx* p0, const Vtx* p1, const Vtx* p2, bool persp,
            GsQueue* q)
{
    if (q) {
        queue(*q, t, rs, p0, p1, p2, persp);
        return;
    }
    Prim pr;
    GsRow rows[64];
    if (setup(t, rs, p0, p1, p2, persp, pr, rows, 64))
        run(pr, pr.walk.y1, rows);
}

// Perspective needs a positive w at every vertex; otherwise affine.
bool useperspective(const GsRender& rs, std::initializer_list<const R3DVertex*> vs)
{
    if (!rs.tex || !rs.perspective)
        return false;
    for (const R3DVertex* v : vs)
        if (!(v->w > 0.0f))
            return false;
    return true;
}

void plot(const GsTarget& t, const GsRender& rs, int px, int py, const Vtx& v, bool persp)
{
    if (px < t.cx0 || px >= t.cx1 || py < t.cy0 || py >= t.cy1)
        return;
    size_t at = (size_t)py * t.pitch + px;
    float z = v.a[AZ];
    if (rs.depthtest && !(z <= t.depth[at]))
        return;
    int second[3] = {clampi(v.a[ASR], 0, 255), clampi(v.a[ASG], 0, 255), clampi(v.a[ASB], 0, 255)};
    int r = clampi(v.a[AR], 0, 255), g = clampi(v.a[AG], 0, 255), b = clampi(v.a[AB], 0, 255);
    int a = clampi(v.a[AA], 0, 255);
    bool drawn;
    if (rs.tex) {
        float iw = persp ? 1.0f / v.a[AW] : 1.0f;
        drawn = shade<true>(rs, r, g, b, a, second, sample(rs.tex, v.a[AU] * iw, v.a[AV] * iw), t.pixels + at);
    } else {
        drawn = shade<false>(rs, r, g, b, a, second, 0, t.pixels + at);
    }
    if (drawn && rs.depthtest && rs.depthwrite)
        t.depth[at] = z;
}

Vtx lerp(const Vtx& p, const Vtx& q, double f)
{
    Vtx v;
    v.x = (float)(p.x + (q.x - (double)p.x) * f);
    v.y = (float)(p.y + (q.y - (double)p.y) * f);
    for (int i = 0; i < NATTR; ++i)
        v.a[i] = (float)(p.a[i] + (q.a[i] - (double)p.a[i]) * f);
    return v;
}

} // namespace

bool gs_finite(const R3DVertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w) &&
           std::isfinite(v.u) && std::isfinite(v.v);
}

void gs_triangle(const GsTarget& t, const GsRender& rs, const R3DVertex& a, const R3DVertex& b, const R3DVertex& c,
                 GsQueue* q)
{
    if (!gs_finite(a) || !gs_finite(b) || !gs_finite(c))
        return;
    bool persp = useperspective(rs, {&a, &b, &c});
    float us = repeats(a.u), vs = repeats(a.v);
    Vtx v[3] = {makevtx(a, rs, persp, us, vs), makevtx(b, rs, persp, us, vs), makevtx(c, rs, persp, us, vs)};
    float lox = -GUARD, hix = (float)t.width + GUARD, loy = -GUARD, hiy = (float)t.height + GUARD;
    bool far = false;
    for (const Vtx& p : v)
        far = far || p.x < lox || p.x > hix || p.y < loy || p.y > hiy;
    if (!far) {
        raster(t, rs, &v[0], &v[1], &v[2], persp, q);
        return;
    }
    // Cut to a band around the page so the fixed-point edges stay in range.
    Vtx bufa[8], bufb[8];
    int n = cutpoly(v, 3, bufa, true, -CUT, false);
    n = cutpoly(bufa, n, bufb, true, (float)t.width + CUT, true);
    n = cutpoly(bufb, n, bufa, false, -CUT, false);
    n = cutpoly(bufa, n, bufb, false, (float)t.height + CUT, true);
    for (int i = 1; i + 1 < n; ++i)
        raster(t, rs, &bufb[0], &bufb[i], &bufb[i + 1], persp, q);
}

void gs_line(const GsTarget& t, const GsRender& rs, const R3DVertex& a, const R3DVertex& b)
{
    if (!gs_finite(a) || !gs_finite(b))
        return;
    bool persp = useperspective(rs, {&a, &b});
    float us = repeats(a.u), vs = repeats(a.v);
    Vtx p = makevtx(a, rs, persp, us, vs), q = makevtx(b, rs, persp, us, vs);
    double dx = (double)q.x - p.x, dy = (double)q.y - p.y;
    // Clip the segment to the clip rectangle first (Liang-Barsky).
    double t0 = 0, t1 = 1;
    auto edge = [&](double den, double num) {
        if (den == 0)
            return num >= 0;
        double r = num / den;
        if (den > 0)
            t1 = std::min(t1, r);
        else
            t0 = std::max(t0, r);
        return t0 <= t1;
    };
    if (!edge(-dx, p.x - t.cx0) || !edge(dx, t.cx1 - (double)p.x) || !edge(-dy, p.y - t.cy0) ||
        !edge(dy, t.cy1 - (double)p.y))
        return;
    Vtx s = lerp(p, q, t0), e = lerp(p, q, t1);
    double len = std::max(std::fabs(dx), std::fabs(dy)) * (t1 - t0);
    int steps = (int)std::ceil(len);
    for (int i = 0; i < steps; ++i) {
        Vtx at = lerp(s, e, (double)i / steps);
        plot(t, rs, (int)std::floor(at.x), (int)std::floor(at.y), at, persp);
    }
}

void gs_point(const GsTarget& t, const GsRender& rs, const R3DVertex& a)
{
    if (!gs_finite(a))
        return;
    bool persp = useperspective(rs, {&a});
    Vtx v = makevtx(a, rs, persp, 0.0f, 0.0f);
    if (v.x < -1.0f || v.y < -1.0f || v.x > (float)t.width + 1 || v.y > (float)t.height + 1)
        return;
    plot(t, rs, (int)std::floor(v.x), (int)std::floor(v.y), v, persp);
}

uint32_t gs_texel(const GsTexture& tex, int iu, int iv)
{
    size_t at = ((size_t)iv << tex.wshift) | (size_t)iu;
    auto e5 = [](uint32_t c) { return (c << 3) | (c >> 2); };
    if (tex.kind == GSTEX_8888)
        return static_cast<const uint32_t*>(tex.texels)[at];
    uint32_t v = static_cast<const uint16_t*>(tex.texels)[at];
    switch (tex.kind) {
    case GSTEX_565:
        return 0xFF000000u | e5(v >> 11) << 16 | (((v >> 5) & 63) << 2 | ((v >> 5) & 63) >> 4) << 8 | e5(v & 31);
    case GSTEX_1555:
        return (v & 0x8000 ? 0xFF000000u : 0) | e5((v >> 10) & 31) << 16 | e5((v >> 5) & 31) << 8 | e5(v & 31);
    default:   // 4-4-4-4
        return (v >> 12) * 17u << 24 | ((v >> 8) & 15) * 17u << 16 | ((v >> 4) & 15) * 17u << 8 | (v & 15) * 17u;
    }
}

GsQueue* gs_queue_new(int bandrows)
{
    GsQueue* q = new GsQueue;
    q->prims.reserve(1024);
    q->bandrows = std::max(bandrows, 1);
    return q;
}

void gs_queue_free(GsQueue* q)
{
    delete q;
}

void gs_flush(GsQueue& q)
{
    for (size_t b = 0; b < q.bands.size(); ++b) {
        int64_t ylast = (int64_t)(b + 1) * q.bandrows - 1;
        for (uint32_t i : q.bands[b]) {
            Prim& pr = q.prims[i];
            GsRow rows[64];
            rows[0] = pr.first;
            run(pr, (int)std::min<int64_t>(ylast, INT_MAX), rows);
        }
        q.bands[b].clear();
    }
    q.prims.clear();
}

int gs_bandrows(const GsQueue& q)
{
    return q.bandrows;
}

void gs_setbandrows(GsQueue& q, int rows)
{
    gs_flush(q);
    q.bandrows = std::max(rows, 1);
    q.bands.clear();
}

void gs_countpixels(uint64_t* into)
{
    g_pixelcount = into;
}

int gs_simdlevel()
{
    return std::min(g_simdcap.load(std::memory_order_relaxed), simdhave());
}

int gs_setsimdcap(int cap)
{
    g_simdcap.store(std::max(cap, 0), std::memory_order_relaxed);
    return gs_simdlevel();
}
