// View state, camera builder, projection with outcodes and frustum tests.
// Outcodes and frustum tests compare the bit patterns of floats as signed
// 32-bit integers: the window's left and top and the near bound are never
// negative, so this orders them as the floats (and -0.0 lies left of 0.0).
#include "scene/pipeline/r3dview.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "cmn/fvec.h"
#include "scene/pipeline/r3dclip.h"
#include "system/scenesvc.h"
#include "system/settings.h"

R3DViewState R3D_viewState = [] {
    R3DViewState v{};
    v.outputStride = 32;
    return v;
}();

namespace {

constexpr int32_t OPEN_PLAY = 9;
constexpr float HIGH_PARTS = 250.0f;   // height above which stands and sky show

inline int32_t bits(float f)
{
    return std::bit_cast<int32_t>(f);
}
inline uint32_t ubits(float f)
{
    return std::bit_cast<uint32_t>(f);
}
inline float absf(float f)
{
    return std::bit_cast<float>(ubits(f) & 0x7FFFFFFFu);
}

// The clip window's bounds as integers, taken once per call.
struct Bounds {
    int32_t left, top, right, bottom, nearW;
    Bounds()
    {
        const R3DViewState& v = R3D_viewState;
        left = bits(v.left), top = bits(v.top), right = bits(v.right), bottom = bits(v.bottom);
        nearW = bits(v.nearW);
    }
    // Branch-free, so the projection loops stay straight.  The window's
    // top lies above its bottom, so each axis sets at most one bit; behind
    // the eye (sign bit of w) the bits of each axis swap.
    uint32_t code(float x, float y, float w) const
    {
        int32_t bx = bits(x), by = bits(y), bw = bits(w);
        uint32_t behind = (uint32_t)bw >> 31;
        uint32_t nearBit = (uint32_t)(bw >= nearW) | behind;
        uint32_t lowY = by < top, highY = by > bottom;
        uint32_t lowX = bx < left, highX = bx > right;
        uint32_t swapY = (lowY ^ highY) & behind, swapX = (lowX ^ highX) & behind;
        return nearBit | (lowY ^ swapY) << 2 | (highY ^ swapY) << 3 | (lowX ^ swapX) << 4 | (highX ^ swapX) << 5;
    }
};

inline void put(void* out, float x, float y, float z, float w)
{
    float* o = static_cast<float*>(out);
    o[0] = x, o[1] = y, o[2] = z, o[3] = w;
}

inline void* advance(void* out, int32_t stride)
{
    return static_cast<char*>(out) + stride;
}

// One point through viewProj: X, Y and Z before the division.
inline void transform(const R3DTransform& t, const float* p, float& X, float& Y, float& Z)
{
    const float* m = t.m;
    X = m[0] * p[0] + m[3] * p[1] + m[6] * p[2] + t.t[0];
    Y = m[1] * p[0] + m[4] * p[1] + m[7] * p[2] + t.t[1];
    Z = m[2] * p[0] + m[5] * p[1] + m[8] * p[2] + t.t[2];
}

// numerator / d, or 10000 when d's bit pattern is 0.  The division is made
// either way (1 / 0 is a plain infinity), so the loops stay straight.
inline float recipOr(float d, float numerator)
{
    uint32_t zero = 0u - (uint32_t)(ubits(d) == 0);
    return std::bit_cast<float>((ubits(numerator / d) & ~zero) | (ubits(10000.0f) & zero));
}

// Four points at a time in vector registers (the compiler's vector types:
// plain C++ arithmetic, no instruction set named), the rest one by one.
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));
typedef uint32_t U4 __attribute__((vector_size(16)));

struct Bounds4 {
    I4 left, top, right, bottom, nearW;
    explicit Bounds4(const Bounds& b)
    {
        left = I4{} + b.left, top = I4{} + b.top, right = I4{} + b.right, bottom = I4{} + b.bottom;
        nearW = I4{} + b.nearW;
    }
    // The same bits as Bounds::code, four at once (comparisons give -1).
    // Each axis's low and high sides are gathered first; behind the eye
    // the low side takes the high bits (8, 32) and the high side the low
    // ones, by choosing the bit masks rather than the comparisons.
    // Unsigned, every negative w lies above the near bound: near, added
    // into the free bit 0 by subtracting its -1.
    I4 code(F4 x, F4 y, F4 w) const
    {
        I4 bx = (I4)x, by = (I4)y, bw = (I4)w;
        I4 behind = bw >> 31;
        I4 nearMask = (I4)((U4)bw >= (U4)nearW);
        I4 low = ((by < top) & 12) | ((bx < left) & 48);
        I4 high = ((by > bottom) & 12) | ((bx > right) & 48);
        I4 lowBits = (behind & 20) + 20, highBits = lowBits ^ 60;
        return ((low & lowBits) | (high & highBits)) - nearMask;
    }
};

// Four codes (each below 64) packed into the low word by lane shuffles and
// shifts, then stored as four bytes: no per-lane extraction.
static_assert(std::endian::native == std::endian::little);
inline void putCodes(I4 words, uint8_t* __restrict codes)
{
    U4 u = (U4)words;
    u |= __builtin_shufflevector(u, u, 1, 2, 3, 3) << 8;    // lanes 0 and 2: two codes each
    u |= __builtin_shufflevector(u, u, 2, 3, 3, 3) << 16;   // lane 0: all four
    uint32_t word = u[0];
    std::memcpy(codes, &word, 4);
}

template <bool FRONT, bool CODED>
void projectLoop(int32_t count, const float* __restrict p, char* __restrict out, uint8_t* __restrict codes,
                 int32_t step)
{
    const R3DTransform t = R3D_viewState.viewProj;
    const Bounds b;
    const Bounds4 b4(b);
    const float* m = t.m;
    const I4 zeroBits = I4{} + (int32_t)ubits(10000.0f);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // Twelve floats of four points, turned into their x, y and z.
        F4 a, bb, c;
        std::memcpy(&a, p + 3 * i, 16);
        std::memcpy(&bb, p + 3 * i + 4, 16);
        std::memcpy(&c, p + 3 * i + 8, 16);
        // Each step takes two lanes from each side, which every vector
        // instruction set does in one instruction.
        F4 px = __builtin_shufflevector(a, __builtin_shufflevector(bb, c, 2, 2, 5, 5), 0, 3, 4, 6);
        F4 py = __builtin_shufflevector(__builtin_shufflevector(a, bb, 1, 1, 4, 4),
                                        __builtin_shufflevector(bb, c, 3, 3, 6, 6), 0, 2, 4, 6);
        F4 pz = __builtin_shufflevector(__builtin_shufflevector(a, bb, 2, 2, 5, 5),
                                        __builtin_shufflevector(c, c, 0, 0, 3, 3), 0, 2, 4, 6);
        F4 X = m[0] * px + m[3] * py + m[6] * pz + t.t[0];
        F4 Y = m[1] * px + m[4] * py + m[7] * pz + t.t[1];
        F4 Z = m[2] * px + m[5] * py + m[8] * pz + t.t[2];
        if (FRONT)
            Z = (F4)((I4)Z & 0x7FFFFFFF);
        F4 w = 1.0f / Z;
        I4 zero = (I4)Z == 0;
        w = (F4)(((I4)w & ~zero) | (zeroBits & zero));
        F4 x = X * w, y = Y * w, z = 1.0f - w;
        // Back to one record a point: (x, y, z, w).
        F4 t0 = __builtin_shufflevector(x, y, 0, 4, 1, 5), t1 = __builtin_shufflevector(z, w, 0, 4, 1, 5);
        F4 t2 = __builtin_shufflevector(x, y, 2, 6, 3, 7), t3 = __builtin_shufflevector(z, w, 2, 6, 3, 7);
        F4 r[4] = {__builtin_shufflevector(t0, t1, 0, 1, 4, 5), __builtin_shufflevector(t0, t1, 2, 3, 6, 7),
                   __builtin_shufflevector(t2, t3, 0, 1, 4, 5), __builtin_shufflevector(t2, t3, 2, 3, 6, 7)};
        for (int k = 0; k < 4; ++k)
            std::memcpy(out + (ptrdiff_t)(i + k) * step, &r[k], 16);
        if (CODED)
            putCodes(b4.code(x, y, w), codes + i);
    }
    for (; i < count; ++i) {
        float X, Y, Z;
        transform(t, p + 3 * i, X, Y, Z);
        if (FRONT)
            Z = absf(Z);
        float w = recipOr(Z, 1.0f);
        float x = X * w, y = Y * w;
        put(out + (ptrdiff_t)i * step, x, y, 1.0f - w, w);
        if (CODED)
            codes[i] = (uint8_t)b.code(x, y, w);
    }
}

template <bool FRONT, bool CODED>
void projectPoints(int32_t count, const float* p, void* out, uint8_t* codes)
{
    const int32_t stride = R3D_viewState.outputStride;
    char* o = static_cast<char*>(out);
    projectLoop<FRONT, CODED>(count, p, o, codes, stride);
}

// A camera-space point: w = 100 / cz.
inline void viewPoint(const float* c, float& x, float& y, float& w)
{
    const R3DViewState& v = R3D_viewState;
    w = recipOr(c[2], 100.0f);
    y = c[1] * w * v.projY + v.centreY;
    x = w * c[0] * v.projX + v.centreX;
}

template <bool CODED>
void projectViewPoints(int32_t count, const float* p, void* out, uint8_t* codes, int32_t stride, int32_t step)
{
    const Bounds b;
    for (int32_t i = 0; i < count; ++i, p += step) {
        float x, y, w;
        viewPoint(p, x, y, w);
        put(out, x, y, 1.0f - w, w);
        if (CODED)
            codes[i] = (uint8_t)b.code(x, y, w);
        out = advance(out, stride);
    }
}

inline float dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline void cross(const float* a, const float* b, float* out)
{
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}

void setSkyFlag(uint32_t sky)
{
    if (gamesettings.sideflagptr)
        *reinterpret_cast<uint8_t*>(gamesettings.sideflagptr) = (uint8_t)sky;   // its low byte
}

// The ray through a pixel of the top edge: A at depth 1, d to 100 further.
void topRay(float px, const R3DTransform* camera, float* a, float* d)
{
    float screen[3] = {px, 0.0f, 1.0f}, b[3];
    R3D_unproject(screen, a, b, camera);
    for (int i = 0; i < 3; ++i)
        d[i] = b[i] - a[i];
}

// Which sides and ends the top corners of the screen see beyond the pitch
// (live open play only).  When the left corner's ray rises the mask and the
// sky flag stay as they are.
void refineFromCorners(const R3DTransform* camera, int32_t width, int32_t length, uint32_t& mask, uint32_t& sky)
{
    float hx = (float)width / 2, hz = (float)length / 2;
    float a[3], d[3];
    topRay(0.0f, camera, a, d);
    if (d[1] >= 0.0f)
        return;
    sky = 0;
    mask = 0;
    if (a[0] - (d[0] / d[1]) * a[1] > hx) {
        mask = VIEW_SIDE_PX;
        if (a[1] + (d[1] / d[0]) * (hx - a[0]) > HIGH_PARTS)
            mask = VIEW_SIDE_PX | VIEW_HIGH;
    }
    if (a[2] + (d[2] / d[0]) * (hx + 2500.0f - a[0]) < -hz) {
        mask |= VIEW_END_NZ;
        if (a[1] + (d[1] / d[2]) * (-hz - a[2]) > HIGH_PARTS)
            mask |= VIEW_HIGH;
    }
    topRay(640.0f, camera, a, d);
    if (a[0] - (d[0] / d[1]) * a[1] > hx) {
        mask |= VIEW_SIDE_PX;
        if (a[1] + (d[1] / d[0]) * (hx - a[0]) > HIGH_PARTS)
            mask |= VIEW_HIGH;
    }
    if (a[2] + (d[2] / d[0]) * (hx + 2500.0f - a[0]) > hz) {
        mask |= VIEW_END_PZ;
        if (a[1] + (d[1] / d[2]) * (hz - a[2]) > HIGH_PARTS)
            mask |= VIEW_HIGH;
    }
}

} // namespace

void R3D_setClipWindow(float left, float top, float width, float height, float nearW, float farW)
{
    R3DViewState& v = R3D_viewState;
    v.left = left;
    v.top = top;
    v.right = left + width;
    v.bottom = top + height;
    v.nearW = nearW;
    v.farW = farW;
    R3D_clearPoolColours();
}

void R3D_setFieldOfView(float halfFov)
{
    R3DViewState& v = R3D_viewState;
    v.cot = turntan(0.25f - halfFov);
    v.cosFull = turncos(halfFov + halfFov);
    v.cotY = v.cot * v.aspect;
    v.viewHeightPerDepth = 2.0f / v.cotY;
    v.scaleX = -(v.cot * v.centreX);
    v.scaleY = -(v.cotY * v.centreY);
    v.invScaleX = 1.0f / v.scaleX;
    v.invScaleY = 1.0f / v.scaleY;
    v.projX = v.scaleX * 0.01f;
    v.projY = v.scaleY * 0.01f;
    v.projCX = 0.01f * v.centreX;
    v.projCY = 0.01f * v.centreY;
}

void R3D_setViewport(int32_t x0, int32_t y0, int32_t width, int32_t height, float farDistance, float halfFov)
{
    R3D_setClipWindow((float)x0, (float)y0, (float)width, (float)height, 1.0f, 1.0f / farDistance);
    R3DViewState& v = R3D_viewState;
    v.width = (float)width;
    v.height = (float)height;
    v.aspect = v.width / v.height;
    v.centreX = (float)(x0 + width / 2);
    v.centreY = (float)(y0 + height / 2);
    v.depthScale = 0.01f;
    R3D_setFieldOfView(halfFov);
}

void R3D_lookAt(R3DTransform* out, const float* eye, const float* target)
{
    float d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    R3D_lookAlong(out, eye, d);
}

void R3D_lookAlong(R3DTransform* out, const float* eye, float* d)
{
    R3DViewState& v = R3D_viewState;
    R3D_normalize(d, d);
    uint32_t mask = 0, sky = 0;
    if (-d[1] < 0.3f) {
        sky = 1;
        mask |= VIEW_HIGH;
    }
    static const float axes[4][3] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    static const uint32_t sides[4] = {VIEW_SIDE_PX, VIEW_SIDE_NX, VIEW_END_PZ, VIEW_END_NZ};
    for (int i = 0; i < 4; ++i)
        if (dot(d, axes[i]) < v.cosFull)
            mask |= sides[i];

    static const float up[3] = {0, 1, 0};
    float r[3], u[3];
    cross(up, d, r);
    if (R3D_normalize(r, r) == 0.0f) {
        // Straight up or down: any right vector across the view will do.
        r[0] = 1, r[1] = 0, r[2] = 0;
    }
    cross(d, r, u);
    R3D_normalize(u, u);
    float* m = out->m;
    m[0] = r[0], m[3] = r[1], m[6] = r[2];
    m[1] = u[0], m[4] = u[1], m[7] = u[2];
    m[2] = d[0], m[5] = d[1], m[8] = d[2];
    out->t[0] = -dot(eye, r);
    out->t[1] = -dot(eye, u);
    out->t[2] = -dot(eye, d);

    // Outside live open play, or looking up, high parts may always show;
    // otherwise the top corners of the screen decide.  No match reads as
    // not live.
    int32_t width = 0, length = 0;
    bool live = svc_loopstate() == 0 && svc_matchphase() == OPEN_PLAY && d[1] < 0.0f &&
                svc_pitchsize(&width, &length);
    if (live)
        refineFromCorners(out, width, length, mask, sky);
    else
        mask |= VIEW_HIGH;
    v.viewMask = mask;
    setSkyFlag(sky);
}

void R3D_setCamera(const float* m, const float* t)
{
    R3DViewState& v = R3D_viewState;
    float* o = v.viewProj.m;
    for (int r = 0; r < 3; ++r) {
        o[3 * r] = v.projX * m[3 * r] + v.projCX * m[3 * r + 2];
        o[3 * r + 1] = v.projY * m[3 * r + 1] + v.projCY * m[3 * r + 2];
        o[3 * r + 2] = 0.01f * m[3 * r + 2];
    }
    v.viewProj.t[0] = v.projX * t[0] + v.projCX * t[2];
    v.viewProj.t[1] = v.projY * t[1] + v.projCY * t[2];
    v.viewProj.t[2] = 0.01f * t[2];
}

void R3D_setOutputStride(int32_t bytes)
{
    R3D_viewState.outputStride = bytes;
}

uint8_t R3D_outcodeOf(float x, float y, float w)
{
    return (uint8_t)Bounds().code(x, y, w);
}

void R3D_outcode(const void* vertex, uint8_t* out)
{
    float f[4];
    std::memcpy(f, vertex, sizeof f);
    *out = R3D_outcodeOf(f[0], f[1], f[3]);
}

void R3D_project(int32_t count, const float* points, void* out)
{
    projectPoints<false, false>(count, points, out, nullptr);
}

void R3D_projectFront(int32_t count, const float* points, void* out)
{
    projectPoints<true, false>(count, points, out, nullptr);
}

void R3D_projectCoded(int32_t count, const float* points, void* out, uint8_t* codes)
{
    projectPoints<false, true>(count, points, out, codes);
}

void R3D_projectView(int32_t count, const float* points, void* out)
{
    projectViewPoints<false>(count, points, out, nullptr, R3D_viewState.outputStride, 3);
}

void R3D_projectViewCoded(int32_t count, const float* points, void* out, uint8_t* codes)
{
    projectViewPoints<true>(count, points, out, codes, R3D_viewState.outputStride, 3);
}

void R3D_projectInPlaceCoded(int32_t count, float* records, uint8_t* codes)
{
    projectViewPoints<true>(count, records, records, codes, 16, 4);
}

void R3D_projectInPlace(int32_t count, float* records)
{
    projectViewPoints<false>(count, records, records, nullptr, 16, 4);
}

void R3D_unproject(float* s, float* nearPoint, float* farPoint, const R3DTransform* camera)
{
    const R3DViewState& v = R3D_viewState;
    R3DTransform inverse;
    R3D_invert(camera, &inverse);
    auto at = [&](float* out) {
        float cz = s[2];
        float c[3] = {(s[0] - v.centreX) * v.invScaleX * cz, (s[1] - v.centreY) * v.invScaleY * cz, cz};
        R3D_transformPoint(c, &inverse, out);
    };
    at(nearPoint);
    s[2] += 100.0f;
    at(farPoint);
}

int R3D_classifyPoints(int32_t count, const float* points, const R3DTransform* t)
{
    const R3DViewState& v = R3D_viewState;
    uint32_t all = 0xFFFFFFFFu, any = 0;
    if (count <= 0)
        return 0;
    for (int32_t i = 0; i < count; ++i, points += 3) {
        float c[3];
        R3D_transformPoint(points, t, c);
        uint32_t z = ubits(absf(c[2]));
        uint32_t key = (z - ubits(absf(v.cot * c[0]))) | (z - ubits(absf(v.cotY * c[1]))) |
                       (ubits(c[2] - 100.0f) & 0x80000000u);
        all &= key;
        any |= key;
    }
    if (all & 0x80000000u)
        return 0;
    return (any & 0x80000000u) ? 3 : 1;
}

int R3D_classifySphere(const float* centre, float radius, const R3DTransform* t)
{
    const R3DViewState& v = R3D_viewState;
    float c[3];
    R3D_transformPoint(centre, t, c);
    uint32_t z = ubits(absf(c[2]));
    uint32_t tests[6] = {
        z - ubits(absf((c[0] - radius) * v.cot)),  z - ubits(absf((c[0] + radius) * v.cot)),
        z - ubits(absf((c[1] + radius) * v.cotY)), z - ubits(absf((c[1] - radius) * v.cotY)),
        ubits(c[2] - radius - 100.0f),             ubits(c[2] + radius - 1.0f),
    };
    int negative = 0;
    for (uint32_t k : tests)
        negative += (k >> 31) != 0;
    return negative == 6 ? 0 : negative == 0 ? 1 : 3;
}

int R3D_boxVisible(const float* corners, const R3DTransform* t)
{
    const R3DViewState& v = R3D_viewState;
    uint32_t all = 0xFF;
    for (int i = 0; i < 8; ++i, corners += 3) {
        float c[3];
        R3D_transformPoint(corners, t, c);
        float X = v.cot * c[0], Y = v.cotY * c[1];
        uint32_t code = 0;
        code |= c[2] < 100.0f ? 1 : 0;
        code |= X > c[2] ? 32 : 0;
        code |= -X > c[2] ? 16 : 0;
        code |= Y > c[2] ? 4 : 0;
        code |= -Y > c[2] ? 8 : 0;
        all &= code;
    }
    return all ? 0 : 1;
}
