// What triangle set-up hands the span loops: the rows a triangle covers and
// its attribute planes, as plain data.  The span loops are built once for
// each SIMD level (gsspan_*.cpp), so this header holds no code.
#pragma once
#include <cstdint>

// One covered row: pixels lo..hi inclusive.
struct GsRow {
    int y, lo, hi;
};

enum GsTexMode { GSM_NOTEX = 0, GSM_565, GSM_1555, GSM_4444, GSM_8888, GSM_TEXMODES };
enum GsColMode { GSC_TEXEL = 0, GSC_FLAT, GSC_GOURAUD, GSC_MODES };   // texel: the texture alone
enum GsOpClass { GSO_REPLACE = 0, GSO_READ, GSO_CLASSES };            // read: the page is read back
enum GsDepthMode { GSD_OFF = 0, GSD_TEST, GSD_MODES };

// Colour channels of the planes and flat colours.
enum { GSCH_R, GSCH_G, GSCH_B, GSCH_A, GSCH_SR, GSCH_SG, GSCH_SB, GSCH_COUNT };

struct GsTri {
    uint16_t* pixels;
    float* depth;
    int pitch;

    const GsRow* rows;
    int nrows;

    // Planes are anchored at pixel (ax, ay), a pixel the triangle covers.
    int ax, ay;
    // Depth: z at a pixel centre = zb + zx (x - ax) + zy (y - ay).
    double zb, zx, zy;
    // Colours in 16.16: value = cb + cx (x - ax) + cy (y - ay), exactly.
    int64_t cb[GSCH_COUNT], cx[GSCH_COUNT], cy[GSCH_COUNT];
    int flat[GSCH_COUNT];   // flat colour, 0..255
    // Texture coordinates in texels: affine u = ub + ux (x - ax) + uy (y - ay);
    // with perspective those are planes of u w and v w, and w has its own.
    double ub, ux, uy, vb, vx, vy, wb, wx, wy;
    bool perspective;
    int span;        // pixels between exact points with perspective: 16, 8, 4 or 2

    const void* texels;
    uint32_t umask, vmask;
    int wshift;

    int op;          // GsOp, for GSO_READ
    int alpharef;
    bool alphatest;  // some pixel may fall below the reference
    bool depthwrite; // with the test: passing pixels write their depth
    bool specular;
    bool specplane;  // the second colour varies: its planes step too
};

typedef void GsSpanFn(const GsTri& t);

// The span loop for a combination of modes, from the baseline build, the
// AVX2 build and the AVX-512 build (null where a build is not there).
GsSpanFn* gs_spans_base(int tex, int col, int opclass, int depth);
GsSpanFn* gs_spans_avx2(int tex, int col, int opclass, int depth);
GsSpanFn* gs_spans_avx512(int tex, int col, int opclass, int depth);
