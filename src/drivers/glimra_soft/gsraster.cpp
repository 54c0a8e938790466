// Scan conversion with exact integer edges (1/16 pixel, top-left fill
// rule), attributes interpolated from plane equations in screen space:
// z, w, colours, and u and v multiplied by w for perspective.
#include "drivers/glimra_soft/gsraster.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

inline int64_t floordiv(int64_t a, int64_t b)   // b > 0
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
inline int64_t ceildiv(int64_t a, int64_t b)
{
    return -floordiv(-a, b);
}

inline uint32_t sample(const GsTexture* tex, float u, float v)
{
    int iu = wrapidx(u, tex->width - 1);
    int iv = wrapidx(v, tex->height - 1);
    return tex->texels[(iv << tex->wshift) | iu];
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
// number of texture repeats to keep them small, times w for perspective.
Vtx makevtx(const R3DVertex& r, const GsRender& rs, bool persp, float ushift, float vshift)
{
    Vtx v;
    v.x = r.x, v.y = r.y;
    v.a[AZ] = r.z, v.a[AW] = r.w;
    float u = 0, t = 0;
    if (rs.tex) {
        u = r.u * (float)rs.tex->width - ushift;
        t = r.v * (float)rs.tex->height - vshift;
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

struct Setup {
    int64_t C[3], DX[3], K[3];
    int y0, y1, x0, x1;          // pixel bounds, inclusive
    double ox, oy;               // plane origin
    float base[NATTR], dx[NATTR], dy[NATTR];
};

template <bool TEX, bool PERSP, bool GOURAUD>
void spans(const GsTarget& t, const GsRender& states, const Setup& s)
{
    int fr = 0, fg = 0, fb = 0, fa = 0;
    int second[3] = {0, 0, 0};
    GsRender rs = states;
    if (!GOURAUD) {
        fr = clampi(s.base[AR], 0, 255), fg = clampi(s.base[AG], 0, 255);
        fb = clampi(s.base[AB], 0, 255), fa = clampi(s.base[AA], 0, 255);
        second[0] = clampi(s.base[ASR], 0, 255), second[1] = clampi(s.base[ASG], 0, 255);
        second[2] = clampi(s.base[ASB], 0, 255);
        // Texture times opaque white is the texture: skip the multiplies.
        if (TEX && (fr & fg & fb & fa) == 255)
            rs.decal = true;
    }
    for (int py = s.y0; py <= s.y1; ++py) {
        int64_t lo = s.x0, hi = s.x1;
        for (int e = 0; e < 3; ++e) {
            int64_t e0 = s.C[e] + s.DX[e] * SUB * py;
            if (s.K[e] > 0)
                lo = std::max(lo, ceildiv(-e0, s.K[e]));
            else if (s.K[e] < 0)
                hi = std::min(hi, floordiv(e0, -s.K[e]));
            else if (e0 < 0)
                hi = lo - 1;
        }
        if (lo > hi)
            continue;
        double fx = (double)lo + 0.5 - s.ox, fy = (double)py + 0.5 - s.oy;
        float at[NATTR];
        for (int i = 0; i < NATTR; ++i)
            at[i] = (float)(s.base[i] + s.dx[i] * fx + s.dy[i] * fy);
        float z = at[AZ], w = at[AW], u = at[AU], v = at[AV];
        float r = at[AR], g = at[AG], b = at[AB], a = at[AA];
        float sr = at[ASR], sg = at[ASG], sb = at[ASB];
        const float dz = s.dx[AZ], dw = s.dx[AW], du = s.dx[AU], dv = s.dx[AV];
        const float dr = s.dx[AR], dg = s.dx[AG], db = s.dx[AB], da = s.dx[AA];
        const float dsr = s.dx[ASR], dsg = s.dx[ASG], dsb = s.dx[ASB];
        uint16_t* dst = t.pixels + (size_t)py * t.pitch + lo;
        float* zb = t.depth + (size_t)py * t.pitch + lo;
        for (int64_t x = lo; x <= hi; ++x, ++dst, ++zb) {
            bool pass = !rs.depthtest || z <= *zb;
            if (pass) {
                uint32_t texel = 0;
                if (TEX) {
                    if (PERSP) {
                        float iw = 1.0f / w;
                        texel = sample(rs.tex, u * iw, v * iw);
                    } else {
                        texel = sample(rs.tex, u, v);
                    }
                }
                bool drawn;
                if (GOURAUD) {
                    second[0] = clampi(sr, 0, 255), second[1] = clampi(sg, 0, 255), second[2] = clampi(sb, 0, 255);
                    drawn = shade<TEX>(rs, clampi(r, 0, 255), clampi(g, 0, 255), clampi(b, 0, 255),
                                       clampi(a, 0, 255), second, texel, dst);
                } else {
                    drawn = shade<TEX>(rs, fr, fg, fb, fa, second, texel, dst);
                }
                if (drawn && rs.depthtest && rs.depthwrite)
                    *zb = z;
            }
            z += dz;
            if (TEX) {
                u += du, v += dv;
                if (PERSP)
                    w += dw;
            }
            if (GOURAUD) {
                r += dr, g += dg, b += db, a += da;
                sr += dsr, sg += dsg, sb += dsb;
            }
        }
    }
}

void raster(const GsTarget& t, const GsRender& rs, const Vtx* p0, const Vtx* p1, const Vtx* p2, bool persp)
{
    int64_t X[3], Y[3];
    const Vtx* p[3] = {p0, p1, p2};
    for (int i = 0; i < 3; ++i) {
        X[i] = std::llround((double)p[i]->x * SUB);
        Y[i] = std::llround((double)p[i]->y * SUB);
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0)
        return;
    if (area < 0) {
        if (rs.cull)
            return;
        std::swap(X[1], X[2]), std::swap(Y[1], Y[2]), std::swap(p[1], p[2]);
        area = -area;
    }
    Setup s;
    int64_t minx = std::min({X[0], X[1], X[2]}), maxx = std::max({X[0], X[1], X[2]});
    int64_t miny = std::min({Y[0], Y[1], Y[2]}), maxy = std::max({Y[0], Y[1], Y[2]});
    s.x0 = (int)std::max<int64_t>(t.cx0, ceildiv(minx - SUB / 2, SUB));
    s.x1 = (int)std::min<int64_t>(t.cx1 - 1, floordiv(maxx - SUB / 2, SUB));
    s.y0 = (int)std::max<int64_t>(t.cy0, ceildiv(miny - SUB / 2, SUB));
    s.y1 = (int)std::min<int64_t>(t.cy1 - 1, floordiv(maxy - SUB / 2, SUB));
    if (s.x0 > s.x1 || s.y0 > s.y1)
        return;
    for (int e = 0; e < 3; ++e) {
        int n = (e + 1) % 3;
        int64_t dx = X[n] - X[e], dy = Y[n] - Y[e];
        int64_t bias = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : -1;   // top and left edges own their pixels
        s.DX[e] = dx;
        s.K[e] = -dy * SUB;
        s.C[e] = dx * (SUB / 2 - Y[e]) - dy * (SUB / 2 - X[e]) + bias;
    }
    // Planes over the snapped positions, so attributes agree with coverage.
    double x[3], y[3];
    for (int i = 0; i < 3; ++i)
        x[i] = (double)X[i] / SUB, y[i] = (double)Y[i] / SUB;
    double fa = (double)area / (SUB * SUB);
    s.ox = x[0], s.oy = y[0];
    bool gouraud = false;
    for (int i = 0; i < NATTR; ++i) {
        double f0 = p[0]->a[i], f1 = p[1]->a[i] - f0, f2 = p[2]->a[i] - f0;
        s.base[i] = (float)f0;
        s.dx[i] = (float)((f1 * (y[2] - y[0]) - f2 * (y[1] - y[0])) / fa);
        s.dy[i] = (float)((f2 * (x[1] - x[0]) - f1 * (x[2] - x[0])) / fa);
        if (i >= AR && (f1 != 0 || f2 != 0))
            gouraud = true;
    }
    bool tex = rs.tex != nullptr;
    if (tex && persp)
        gouraud ? spans<true, true, true>(t, rs, s) : spans<true, true, false>(t, rs, s);
    else if (tex)
        gouraud ? spans<true, false, true>(t, rs, s) : spans<true, false, false>(t, rs, s);
    else
        gouraud ? spans<false, false, true>(t, rs, s) : spans<false, false, false>(t, rs, s);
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

void gs_triangle(const GsTarget& t, const GsRender& rs, const R3DVertex& a, const R3DVertex& b, const R3DVertex& c)
{
    if (!gs_finite(a) || !gs_finite(b) || !gs_finite(c))
        return;
    bool persp = useperspective(rs, {&a, &b, &c});
    float us = rs.tex ? repeats(a.u) * (float)rs.tex->width : 0.0f;
    float vs = rs.tex ? repeats(a.v) * (float)rs.tex->height : 0.0f;
    Vtx v[3] = {makevtx(a, rs, persp, us, vs), makevtx(b, rs, persp, us, vs), makevtx(c, rs, persp, us, vs)};
    float lox = -GUARD, hix = (float)t.width + GUARD, loy = -GUARD, hiy = (float)t.height + GUARD;
    bool far = false;
    for (const Vtx& p : v)
        far = far || p.x < lox || p.x > hix || p.y < loy || p.y > hiy;
    if (!far) {
        raster(t, rs, &v[0], &v[1], &v[2], persp);
        return;
    }
    // Cut to a band around the page so the fixed-point edges stay in range.
    Vtx bufa[8], bufb[8];
    int n = cutpoly(v, 3, bufa, true, -CUT, false);
    n = cutpoly(bufa, n, bufb, true, (float)t.width + CUT, true);
    n = cutpoly(bufb, n, bufa, false, -CUT, false);
    n = cutpoly(bufa, n, bufb, false, (float)t.height + CUT, true);
    for (int i = 1; i + 1 < n; ++i)
        raster(t, rs, &bufb[0], &bufb[i], &bufb[i + 1], persp);
}

void gs_line(const GsTarget& t, const GsRender& rs, const R3DVertex& a, const R3DVertex& b)
{
    if (!gs_finite(a) || !gs_finite(b))
        return;
    bool persp = useperspective(rs, {&a, &b});
    float us = rs.tex ? repeats(a.u) * (float)rs.tex->width : 0.0f;
    float vs = rs.tex ? repeats(a.v) * (float)rs.tex->height : 0.0f;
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
