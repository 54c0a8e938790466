// Scenes for the software driver's benchmark and its comparison with the
// reference renderer: textures and batches of triangles as plain data, so
// the driver, the reference and other renderers can all draw the same
// frame.  Header-only; everything is generated from a seed.
#pragma once
#include "7limra/glimradrv.h"
#include "7limra/glimrastate.h"
#include "drivers/glimra_soft/gsbind.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct GsSceneTexture {
    int width, height, format;          // GLIMRA_TEX_*
    std::vector<uint8_t> texels;        // in the format's own layout
    std::vector<uint32_t> palette;      // 256 entries for indexed formats
};

// One run of triangles with one texture and one set of states.
struct GsSceneBatch {
    int texture = -1;                   // index into the textures, -1 none
    int blend = 0, combine = 0, alpharef = 1, specular = 0;
    int depthtest = 1, depthwrite = 1, perspective = 1, cull = 0;
    std::vector<R3DVertex> vertices;    // three a triangle
};

struct GsScene {
    bool clear = true;                  // colour and depth cleared first
    uint32_t clearcolour = 0xFF203040;
    std::vector<GsSceneTexture> textures;
    std::vector<GsSceneBatch> batches;

    size_t triangles() const
    {
        size_t n = 0;
        for (const GsSceneBatch& b : batches)
            n += b.vertices.size() / 3;
        return n;
    }
};

// A small fixed generator (the same numbers on every platform).
struct GsRandom {
    uint64_t s;
    explicit GsRandom(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return (uint32_t)(s >> 33);
    }
    float unit() { return (float)(next() & 0xFFFFFF) / 16777216.0f; }   // [0, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return (int)(next() % (uint32_t)n); }
};

// Textures of each kind with busy content, so one texel off shows.
inline GsSceneTexture gsscene_texture(int format, int size, uint32_t seed)
{
    static const int bytes[GLIMRA_TEX_COUNT] = {0, 1, 1, 2, 2, 3, 4, 2, 1, 2, 2, 2};
    GsRandom r(seed);
    GsSceneTexture t{size, size, format, {}, {}};
    int tb = bytes[format];
    t.texels.resize((size_t)size * size * tb);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &t.texels[((size_t)y * size + x) * tb];
            // A gradient under noise, and a few holes for the formats with alpha.
            uint32_t n = r.next();
            uint32_t red = (uint32_t)(x * 255 / size) ^ (n & 0x3F), green = (uint32_t)(y * 255 / size) ^ ((n >> 6) & 0x3F);
            uint32_t blue = (n >> 12) & 255, alpha = (n >> 20) & 255;
            bool hole = ((n >> 28) & 7) == 0;
            uint32_t v16 = 0;
            switch (format) {
            case GLIMRA_TEX_RGB_565: v16 = (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3; break;
            case GLIMRA_TEX_ARGB_1555: v16 = (hole ? 0 : 0x8000) | (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3; break;
            case GLIMRA_TEX_XRGB_1555: v16 = 0x8000 | (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3; break;
            case GLIMRA_TEX_RGB_555: v16 = (n & 0x8000) | (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3; break;
            case GLIMRA_TEX_ARGB_4444: v16 = (alpha >> 4) << 12 | (red >> 4) << 8 | (green >> 4) << 4 | blue >> 4; break;
            case GLIMRA_TEX_AI_88: v16 = (alpha << 8) | (n & 255); break;
            case GLIMRA_TEX_ARGB_8888: p[0] = (uint8_t)blue, p[1] = (uint8_t)green, p[2] = (uint8_t)red, p[3] = (uint8_t)alpha; break;
            case GLIMRA_TEX_RGB_888: p[0] = (uint8_t)blue, p[1] = (uint8_t)green, p[2] = (uint8_t)red; break;
            case GLIMRA_TEX_INDEX_8: p[0] = (uint8_t)(n & 255); break;
            case GLIMRA_TEX_INDEX_4: p[0] = (uint8_t)(n & 15); break;
            case GLIMRA_TEX_AI_44: p[0] = (uint8_t)(n & 255); break;
            default: break;
            }
            if (tb == 2)
                p[0] = (uint8_t)v16, p[1] = (uint8_t)(v16 >> 8);
        }
    if (format == GLIMRA_TEX_INDEX_4 || format == GLIMRA_TEX_INDEX_8 || format == GLIMRA_TEX_AI_88) {
        t.palette.resize(256);
        for (uint32_t& c : t.palette)
            c = r.next() | 0xFF000000u;
    }
    return t;
}

// A vertex of a screen-space triangle at reciprocal depth w.
inline R3DVertex gsscene_vertex(float x, float y, float w, uint32_t colour, float u, float v)
{
    return R3DVertex{x, y, 1.0f - w, w, colour, 0, u, v};
}

// The full-screen perspective textured quad of the benchmark (a 256 x 256
// 5-6-5 texture repeated four times; the top of the screen is four times
// farther away), drawn without a clear.
inline GsScene gsscene_quad(bool depth)
{
    GsScene s;
    s.clear = false;
    s.textures.push_back(gsscene_texture(GLIMRA_TEX_RGB_565, 256, 7));
    GsSceneBatch b;
    b.texture = 0;
    b.depthtest = depth;
    R3DVertex v[4] = {gsscene_vertex(0, 0, 0.25f, 0xFFFFFFFF, 0, 0), gsscene_vertex(640, 0, 0.25f, 0xFFFFFFFF, 4, 0),
                      gsscene_vertex(640, 480, 1.0f, 0xFFFFFFFF, 4, 4), gsscene_vertex(0, 480, 1.0f, 0xFFFFFFFF, 0, 4)};
    b.vertices = {v[0], v[1], v[2], v[0], v[2], v[3]};
    s.batches.push_back(b);
    return s;
}

// The textures of the match-like frames.
inline void gsscene_matchtextures(GsScene& s, uint32_t seed)
{
    s.clearcolour = 0xFF3080C0;
    s.textures.push_back(gsscene_texture(GLIMRA_TEX_RGB_565, 256, seed + 1));    // pitch, stands
    s.textures.push_back(gsscene_texture(GLIMRA_TEX_RGB_565, 128, seed + 2));
    s.textures.push_back(gsscene_texture(GLIMRA_TEX_ARGB_1555, 64, seed + 3));   // cut-outs
    s.textures.push_back(gsscene_texture(GLIMRA_TEX_INDEX_8, 64, seed + 4));
    s.textures.push_back(gsscene_texture(GLIMRA_TEX_ARGB_4444, 64, seed + 5));   // translucent
}

// A match-like frame: about 3,000 textured triangles of mixed sizes
// covering the screen about 2.5 times, depth tested, the last tenth alpha
// blended without depth writes.  As a scene's meshes do, each run of 40
// triangles with one texture forms one patch: a slightly irregular grid of
// 5 x 4 quads on a plane at some slant, its texture continuous across it.
inline GsScene gsscene_matchframe(uint32_t seed = 1, int count = 3000)
{
    GsScene s;
    gsscene_matchtextures(s, seed);
    GsRandom r(seed);
    constexpr int C = 5, R = 4, PER = 2 * C * R;
    struct Patch {
        float cx, cy, cell, turn;
        float gx[R + 1][C + 1], gy[R + 1][C + 1];   // grid offsets in cells, jittered
        float w, sx, sy, u0, v0, du, dv;
        uint32_t colour[R + 1][C + 1];
    };
    std::vector<Patch> patches((size_t)(count + PER - 1) / PER);
    double area = 0;
    for (Patch& p : patches) {
        float k = r.unit();
        p.cell = k < 0.6f ? r.range(3, 10) : k < 0.92f ? r.range(10, 30) : r.range(30, 90);
        p.cx = r.unit(), p.cy = r.unit(), p.turn = r.range(0, 6.2831853f);   // placed once scaled
        for (int j = 0; j <= R; ++j)
            for (int i = 0; i <= C; ++i)
                p.gx[j][i] = (float)i - C / 2.0f + r.range(-0.3f, 0.3f), p.gy[j][i] = (float)j - R / 2.0f + r.range(-0.3f, 0.3f);
        p.w = r.range(0.15f, 1.0f);
        float slope = r.range(0.0f, 1.5f) / 320.0f, dir = r.range(0, 6.2831853f);
        p.sx = slope * std::cos(dir), p.sy = slope * std::sin(dir);
        p.u0 = r.range(-3, 3), p.v0 = r.range(-3, 3), p.du = r.range(0.5f, 1.5f), p.dv = r.range(0.5f, 1.5f);
        uint32_t kind = r.next() % 10, tint = 0xFF000000u | (r.next() & 0xFFFFFF) | 0x404040;
        for (int j = 0; j <= R; ++j)
            for (int i = 0; i <= C; ++i)
                p.colour[j][i] = kind < 7 ? 0xFFFFFFFF : kind < 9 ? tint : (0xFF000000u | (r.next() & 0xFFFFFF));
        area += (double)p.cell * p.cell * C * R;
    }
    float scale = (float)std::sqrt(2.5 * 640 * 480 / area);
    for (Patch& p : patches) {   // on the screen, as far as a patch fits
        float reach = 3.2f * p.cell * scale;
        float x0 = std::min(reach, 320.0f), y0 = std::min(reach, 240.0f);
        p.cx = x0 + (640 - 2 * x0) * p.cx, p.cy = y0 + (480 - 2 * y0) * p.cy;
    }
    int opaque = (int)patches.size() - (int)patches.size() / 10;
    for (size_t n = 0; n < patches.size(); ++n) {
        const Patch& p = patches[n];
        bool translucent = (int)n >= opaque;
        GsSceneBatch b;
        b.texture = translucent ? 4 : (int)(n % 4);
        if (translucent)
            b.blend = 2, b.depthwrite = 0;
        float side = (float)s.textures[(size_t)b.texture].width, cell = p.cell * scale;
        float cs = std::cos(p.turn) * cell, sn = std::sin(p.turn) * cell;
        auto at = [&](int i, int j) {
            float dx = p.gx[j][i] * cs - p.gy[j][i] * sn, dy = p.gx[j][i] * sn + p.gy[j][i] * cs;
            float w = std::max(0.05f, p.w * (1 + p.sx * dx + p.sy * dy));
            uint32_t c = translucent ? (p.colour[j][i] & 0x00FFFFFF) | 0xA0000000u : p.colour[j][i];
            return gsscene_vertex(p.cx + dx, p.cy + dy, w, c, p.u0 + p.gx[j][i] * cell * p.du / side,
                                  p.v0 + p.gy[j][i] * cell * p.dv / side);
        };
        for (int j = 0; j < R; ++j)
            for (int i = 0; i < C; ++i) {
                R3DVertex a = at(i, j), c = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
                b.vertices.insert(b.vertices.end(), {a, c, d, a, d, e});
            }
        if ((int)(n * PER) < count)
            s.batches.push_back(b);
    }
    return s;
}

// The same load scattered: every triangle on its own at a random place, so
// hardly two in a row share a cache line of the page.
inline GsScene gsscene_scattered(uint32_t seed = 1, int count = 3000)
{
    GsScene s;
    gsscene_matchtextures(s, seed);
    GsRandom r(seed);
    struct Tri {
        float cx, cy;
        float dx[3], dy[3];
        float w, sx, sy;                 // w at the centre, its slope a pixel
        uint32_t colour[3];
        float u0, v0, du, dv;
    };
    std::vector<Tri> tris((size_t)count);
    double area = 0;
    for (Tri& t : tris) {
        // Mostly small (players, lines, distant stands), some large (pitch).
        float k = r.unit();
        float size = k < 0.6f ? r.range(3, 10) : k < 0.92f ? r.range(10, 30) : r.range(30, 90);
        t.cx = r.range(0, 640), t.cy = r.range(0, 480);
        float turn = r.range(0, 6.2831853f);
        for (int i = 0; i < 3; ++i) {
            float a = turn + 2.0943951f * (float)i + r.range(-0.5f, 0.5f);
            float len = size * r.range(0.6f, 1.4f);
            t.dx[i] = len * std::cos(a), t.dy[i] = len * std::sin(a);
        }
        // Surfaces at any slant: w changes across a triangle as it would on
        // a plane seen with a 320-pixel focal length, up to 1.5 times as
        // steeply as a surface at 45 degrees.
        t.w = r.range(0.15f, 1.0f);
        float slope = r.range(0.0f, 1.5f) / 320.0f, dir = r.range(0, 6.2831853f);
        t.sx = slope * std::cos(dir), t.sy = slope * std::sin(dir);
        uint32_t kind = r.next() % 10;
        uint32_t tint = 0xFF000000u | (r.next() & 0xFFFFFF) | 0x404040;
        for (int i = 0; i < 3; ++i)
            t.colour[i] = kind < 7 ? 0xFFFFFFFF : kind < 9 ? tint : (0xFF000000u | (r.next() & 0xFFFFFF));
        t.u0 = r.range(-3, 3), t.v0 = r.range(-3, 3);
        t.du = r.range(0.5f, 1.5f), t.dv = r.range(0.5f, 1.5f);
        double a2 = (double)t.dx[0] * t.dy[1] - (double)t.dy[0] * t.dx[1] + (double)t.dx[1] * t.dy[2] -
                    (double)t.dy[1] * t.dx[2] + (double)t.dx[2] * t.dy[0] - (double)t.dy[2] * t.dx[0];
        area += std::fabs(a2) / 2;
    }
    // Scale every triangle about its centre to cover the screen 2.5 times.
    float scale = (float)std::sqrt(2.5 * 640 * 480 / area);
    int opaque = count - count / 10;
    for (int first = 0; first < count;) {
        bool translucent = first >= opaque;
        int last = std::min(first + 40, translucent ? count : opaque);
        GsSceneBatch b;
        b.texture = translucent ? 4 : (first / 40) % 4;
        if (translucent)
            b.blend = 2, b.depthwrite = 0;
        int side = s.textures[(size_t)b.texture].width;
        for (int i = first; i < last; ++i) {
            const Tri& t = tris[(size_t)i];
            for (int k = 0; k < 3; ++k) {
                float dx = t.dx[k] * scale, dy = t.dy[k] * scale;
                uint32_t c = translucent ? (t.colour[k] & 0x00FFFFFF) | 0xA0000000u : t.colour[k];
                float w = std::max(0.05f, t.w * (1 + t.sx * dx + t.sy * dy));
                b.vertices.push_back(gsscene_vertex(t.cx + dx, t.cy + dy, w, c, t.u0 + dx * t.du / (float)side,
                                                    t.v0 + dy * t.dv / (float)side));
            }
        }
        s.batches.push_back(b);
        first = last;
    }
    return s;
}

// Loads the scene's textures into a bound driver; their handles in order.
inline std::vector<int> gsscene_upload(const GsApi& api, const GsScene& s)
{
    std::vector<int> handles;
    for (const GsSceneTexture& t : s.textures) {
        int h = api.talloc(t.width, t.height, t.format, 0, 0);
        api.tupdate(h, t.texels.data(), t.palette.empty() ? nullptr : t.palette.data());
        handles.push_back(h);
    }
    return handles;
}

// Draws the scene into the driver's selected window, each batch as one
// indexed list (the software path of the match's batches).
inline void gsscene_draw(const GsApi& api, const GsScene& s, const std::vector<int>& handles)
{
    static std::vector<uint16_t> order;
    if (s.clear) {
        api.setstate(GLS_CLEARCOLOUR, s.clearcolour);
        api.setstate(GLS_CLEARCOLOURON, 1);
        api.clearwindow();
    }
    for (const GsSceneBatch& b : s.batches) {
        api.settexture(b.texture < 0 ? 0 : handles[(size_t)b.texture]);
        api.setstate(GLS_BLEND, b.blend);
        api.setstate(GLS_COMBINE, b.combine);
        api.setstate(GLS_ALPHAREF, b.alpharef);
        api.setstate(GLS_SPECULAR, b.specular);
        api.setstate(GLS_DEPTHTEST, b.depthtest);
        api.setstate(GLS_DEPTHWRITE, b.depthwrite);
        api.setstate(GLS_PERSPECTIVE, b.perspective);
        api.setstate(GLS_CULL, b.cull);
        while (order.size() < b.vertices.size())
            order.push_back((uint16_t)order.size());
        api.drawpointmesh((int)(b.vertices.size() / 3), b.vertices.data(), order.data());
    }
}
