// The software driver's rasteriser fed arbitrary vertices, states, texture
// kinds and clip rectangles, at any SIMD level, drawn at once or queued in
// bands: primitives arrive unclipped, huge, degenerate or not finite, and
// none may write outside the page.
#include "drivers/glimra_soft/gsraster.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int W = 64, H = 48;

template <typename T>
T take(const uint8_t*& p, const uint8_t* end)
{
    T v{};
    if ((size_t)(end - p) >= sizeof v) {
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
    } else {
        p = end;
    }
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    std::vector<uint16_t> pixels(W * H);
    std::vector<float> depth(W * H, 1e30f);
    std::vector<uint32_t> texels(8 * 4 + 1, 0x80FF8040u);   // the 16-bit kinds read it as halves
    GsTexture tex{texels.data(), GSTEX_8888, 8, 4, 3, false};
    GsTarget t{pixels.data(), W, depth.data(), W, H, 0, 0, W, H};
    uint8_t clip = take<uint8_t>(p, end);
    t.cx0 = clip & 15, t.cy0 = (clip >> 4) & 15;
    t.cx1 = W - (clip & 7), t.cy1 = H - ((clip >> 3) & 7);
    uint16_t bits = take<uint16_t>(p, end);
    GsRender rs{};
    rs.tex = bits & 1 ? &tex : nullptr;
    rs.op = (GsOp)((bits >> 1) & 3);
    rs.decal = bits & 8;
    rs.cull = bits & 16;
    rs.depthtest = bits & 32;
    rs.depthwrite = bits & 64;
    rs.perspective = bits & 128;
    rs.specular = bits & 256;
    rs.alpharef = (bits >> 9) & 127;
    uint8_t extra = take<uint8_t>(p, end);
    tex.kind = extra & 3;
    gs_setsimdcap((extra >> 2) & 3);
    static const int bandrows[4] = {0, 1, 5, 16};
    GsQueue* q = bandrows[(extra >> 4) & 3] ? gs_queue_new(bandrows[(extra >> 4) & 3]) : nullptr;
    while (p < end) {
        uint8_t kind = take<uint8_t>(p, end);
        R3DVertex v[3];
        for (R3DVertex& x : v)
            x = take<R3DVertex>(p, end);
        if (q && kind % 3 != 0)   // lines and points come after the triangles before them
            gs_flush(*q);
        switch (kind % 3) {
        case 0: gs_triangle(t, rs, v[0], v[1], v[2], q); break;
        case 1: gs_line(t, rs, v[0], v[1]); break;
        default: gs_point(t, rs, v[0]); break;
        }
    }
    if (q) {
        gs_flush(*q);
        gs_queue_free(q);
    }
    return 0;
}
