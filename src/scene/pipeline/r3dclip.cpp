// Trivial reject and accept, the five screen-space clippers and the batched
// mesh submission.  u and v are carried multiplied by w through the passes,
// so one division per output vertex restores perspective-correct values.
#include "scene/pipeline/r3dclip.h"

#include "7limra/inithal.h"
#include "scene/pipeline/r3dview.h"

// Selects how a cut vertex gets its colour; see clipByFormat.
int32_t R3DVertexFormat = 0;
uint8_t R3D_clipMask = 255;
// The one working store of every clip: vertex slots, the polygon lists with their codes, and the
// fan's indices. Each new Clipper starts again at slot 0, so a result must be drawn or copied
// before the next clip.
R3DClipPool R3D_clipPool;

namespace {

// A fan of at most ten triangles.
constexpr int POLYMAX = R3D_FANTRIANGLES + 2;

// Indices of unclipped triangles waiting for one draw call. They refer to the caller's vertex
// array, not to the pool.
uint32_t meshBatch[R3D_MESHINDICES];
int32_t meshIndices = 0;

enum ColourMode { COPY, GREY, ARGB, ALPHA, GREYALPHA };

// cP - trunc((cP - cQ) f) on one byte, kept within a byte whatever f is.
inline uint32_t lerpByte(uint32_t p, uint32_t q, float f)
{
    // The range is limited before the conversion to int, because converting a float that does not
    // fit is undefined; a NaN counts as 0. From 200 to 101 at 0.5 the difference 49.5 is cut to
    // 49, giving 151.
    float d = (float)((int)p - (int)q) * f;
    int t = d > 255.0f ? 255 : d < -255.0f ? -255 : (d == d ? (int)d : 0);
    int c = (int)p - t;
    return (uint32_t)(c < 0 ? 0 : c > 255 ? 255 : c);
}

inline uint32_t channel(uint32_t c, int shift)
{
    return (c >> shift) & 255;
}

template <ColourMode MODE>
uint32_t newColour(uint32_t p, uint32_t q, float f)
{
    // P is the edge's first end. COPY takes its whole colour and ALPHA its red, green and blue.
    // The grey modes interpolate the lowest byte only and repeat it in all three channels; GREY
    // also forces full alpha.
    switch (MODE) {
    case COPY:
        return p;
    case GREY: {
        uint32_t g = lerpByte(channel(p, 0), channel(q, 0), f);
        return 0xFF000000u | g << 16 | g << 8 | g;
    }
    case ARGB:
        return lerpByte(channel(p, 24), channel(q, 24), f) << 24 | lerpByte(channel(p, 16), channel(q, 16), f) << 16 |
               lerpByte(channel(p, 8), channel(q, 8), f) << 8 | lerpByte(channel(p, 0), channel(q, 0), f);
    case ALPHA:
        return lerpByte(channel(p, 24), channel(q, 24), f) << 24 | (p & 0x00FFFFFFu);
    case GREYALPHA: {
        uint32_t g = lerpByte(channel(p, 0), channel(q, 0), f);
        return lerpByte(channel(p, 24), channel(q, 24), f) << 24 | g << 16 | g << 8 | g;
    }
    }
    return p;
}

inline float lerp(float p, float q, float f)
{
    return p - (p - q) * f;
}

inline uint8_t sideBits(float x, float y, const R3DViewState& v)
{
    // The comparisons are strict, so a point exactly on an edge counts as inside. A point gets at
    // most one vertical and one horizontal bit.
    uint8_t c = y < v.top ? R3D_TOP : y > v.bottom ? R3D_BOTTOM : 0;
    return c | (x < v.left ? R3D_LEFT : x > v.right ? R3D_RIGHT : 0);
}

inline uint8_t xBits(float x, const R3DViewState& v)
{
    return x < v.left ? R3D_LEFT : x > v.right ? R3D_RIGHT : 0;
}

// The working polygon: a list of slot numbers and codes in the pool.
struct Polygon {
    // A range of pool.refs and pool.codes, not of the slots themselves.
    int start, count;
};

// Cuts a convex polygon by one plane after another. Each pass reads the current list and appends a
// new one behind it; vertices stay in their slots and only their numbers are copied, while each
// cut takes a fresh slot. Lists and slots therefore only grow during a clip, and the pool's size
// limits both.
class Clipper {
public:
    // Copies the vertices into slots 0..n-1 with u and v multiplied by w.
    Clipper(const R3DVertex* const* refs, const uint8_t* codes, int n) : pool(R3D_clipPool)
    {
        for (int i = 0; i < n; ++i) {
            R3DVertex& s = pool.slots[i];
            // Works on copies, so the caller's vertices stay unchanged and can be shared with
            // other triangles.
            s = *refs[i];
            s.u *= s.w;
            s.v *= s.w;
            pool.refs[i] = i;
            pool.codes[i] = codes[i];
        }
        poly = Polygon{0, n};
        listEnd = n;
        freeSlot = n;
    }

    // The passes whose bits occur in the union; false when the polygon went.
    template <ColourMode MODE>
    bool run(uint8_t unionCodes)
    {
        // The near plane comes first because its cuts move x and y, which gives the new vertices
        // side bits that the caller's union may lack.
        if ((unionCodes & R3D_NEAR) && !pass<MODE>(R3D_NEAR))
            return false;
        // Without this second look, a side first crossed after the near cut would be missed. The
        // top pass needs no new union after the bottom pass, since a bottom cut clears the top bit
        // of its new vertex.
        unionCodes = workingUnion();
        if ((unionCodes & R3D_BOTTOM) && !pass<MODE>(R3D_BOTTOM))
            return false;
        if ((unionCodes & R3D_TOP) && !pass<MODE>(R3D_TOP))
            return false;
        // The cuts in y moved x as well, so the left and right bits are gathered again.
        unionCodes = workingUnion();
        if ((unionCodes & R3D_LEFT) && !pass<MODE>(R3D_LEFT))
            return false;
        if ((unionCodes & R3D_RIGHT) && !pass<MODE>(R3D_RIGHT))
            return false;
        return true;
    }

    int count() const { return poly.count; }
    R3DVertex& vertex(int i) { return pool.slots[pool.refs[poly.start + i]]; }
    int slot(int i) const { return pool.refs[poly.start + i]; }

private:
    R3DClipPool& pool;
    Polygon poly{};
    int listEnd = 0, freeSlot = 0;

    uint8_t workingUnion() const
    {
        uint8_t u = 0;
        for (int i = 0; i < poly.count; ++i)
            u |= pool.codes[poly.start + i];
        return u;
    }

    // One pass against the plane of 'bit': edges last -> first, 0 -> 1, ...
    template <ColourMode MODE>
    bool pass(uint8_t bit)
    {
        // Handles the polygon edge by edge: P is kept when inside, and a new vertex is added where
        // the edge crosses. With A and B inside and C outside, the edges C-A, A-B and B-C give the
        // cut on C-A, then A, then B, then the cut on B-C: a triangle becomes a quad and keeps its
        // winding.
        const R3DViewState& v = R3D_viewState;
        // Each edge gives at most two vertices: keep within the pool.
        if (listEnd + 2 * poly.count > R3D_POOLSLOTS || freeSlot + poly.count > R3D_POOLSLOTS)
            return false;
        int out = listEnd, n = poly.count;
        for (int k = 0; k < n; ++k) {
            // Adding n - 1 before the remainder makes the first edge run from the last vertex to
            // vertex 0.
            int pi = poly.start + (k + n - 1) % n, qi = poly.start + k;
            const R3DVertex& P = pool.slots[pool.refs[pi]];
            const R3DVertex& Q = pool.slots[pool.refs[qi]];
            uint8_t pc = pool.codes[pi], qc = pool.codes[qi];
            if (!(pc & bit)) {
                pool.refs[out] = pool.refs[pi];
                pool.codes[out++] = pc;
            }
            if ((pc ^ qc) & bit) {
                int s = freeSlot++;
                pool.codes[out] = intersect<MODE>(bit, P, Q, pc, pool.slots[s], v);
                pool.refs[out++] = s;
            }
        }
        poly = Polygon{listEnd, out - listEnd};
        listEnd = out;
        // Fewer than three vertices enclose no area, so the polygon is gone.
        return poly.count >= 3;
    }

    // The new vertex on P -> Q in slot I (its second colour is the slot's).
    template <ColourMode MODE>
    static uint8_t intersect(uint8_t bit, const R3DVertex& P, const R3DVertex& Q, uint8_t pc, R3DVertex& I,
                             const R3DViewState& v)
    {
        // f is the share of the way from P to Q. With P.x = -40, Q.x = 60 and the left edge at 0
        // it is -40 / -100 = 0.4. The ends differ in the tested bit, so they lie on different
        // sides and the divisor is not zero as long as the codes match the coordinates.
        float f;
        uint8_t code;
        switch (bit) {
        case R3D_NEAR:
            f = (P.w - v.nearW) / (P.w - Q.w);
            I.x = lerp(P.x, Q.x, f);
            I.y = lerp(P.y, Q.y, f);
            I.z = 0.0f;
            I.w = v.nearW;
            // Both x and y are new here, so the side bits are worked out afresh instead of being
            // taken from P.
            code = R3D_NEAR | sideBits(I.x, I.y, v);
            break;
        case R3D_BOTTOM:
        case R3D_TOP: {
            float edge = bit == R3D_BOTTOM ? v.bottom : v.top;
            uint8_t other = bit == R3D_BOTTOM ? R3D_TOP : R3D_BOTTOM;
            f = (P.y - edge) / (P.y - Q.y);
            I.x = lerp(P.x, Q.x, f);
            // Set to the edge itself, not interpolated, so rounding cannot leave the vertex just
            // outside.
            I.y = edge;
            I.z = lerp(P.z, Q.z, f);
            I.w = lerp(P.w, Q.w, f);
            // Keeps P's remaining bits, drops the opposite edge and tests the new x again for the
            // left and right passes still to come.
            code = (uint8_t)((pc & ~(other | R3D_LEFT | R3D_RIGHT)) | bit | xBits(I.x, v));
            break;
        }
        default: {   // left or right
            float edge = bit == R3D_LEFT ? v.left : v.right;
            uint8_t other = bit == R3D_LEFT ? R3D_RIGHT : R3D_LEFT;
            f = (P.x - edge) / (P.x - Q.x);
            I.x = edge;
            I.y = lerp(P.y, Q.y, f);
            I.z = lerp(P.z, Q.z, f);
            I.w = lerp(P.w, Q.w, f);
            // P's top and bottom bits may be stale here, which does no harm: those passes have
            // already run.
            code = (uint8_t)((pc & ~other) | bit);
            break;
        }
        }
        I.u = lerp(P.u, Q.u, f);
        I.v = lerp(P.v, Q.v, f);
        I.colour = newColour<MODE>(P.colour, Q.colour, f);
        return code;
    }
};

template <ColourMode MODE>
int clipAndDraw(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes, int32_t n)
{
    // Takes triangles and quads only. The result is 0 when something was drawn and -1 when the
    // count is wrong or nothing is left.
    if (n < 3 || n > 4)
        return -1;
    Clipper c(refs, codes, n);
    if (!c.run<MODE>(unionCodes) || c.count() > POLYMAX)
        return -1;
    uint32_t* fan = R3D_clipPool.fan;
    // A slot occurs once in the final list, so each vertex is divided by its w exactly once.
    for (int i = 0; i < c.count(); ++i) {
        R3DVertex& p = c.vertex(i);
        float r = 1.0f / p.w;
        p.u *= r;
        p.v *= r;
    }
    // A fan around the first vertex: five vertices give (0, 1, 2), (0, 2, 3) and (0, 3, 4). The
    // entries written are slot numbers, because the draw call indexes the whole slot array.
    for (int k = 1; k + 1 < c.count(); ++k) {
        fan[3 * (k - 1)] = (uint32_t)c.slot(0);
        fan[3 * (k - 1) + 1] = (uint32_t)c.slot(k);
        fan[3 * (k - 1) + 2] = (uint32_t)c.slot(k + 1);
    }
    GLIMRA_TABLE.drawtrimesh(c.count() - 2, R3D_clipPool.slots, fan);
    return 0;
}

// The clipper of the current format; formats 1 and 5 draw nothing.
int clipByFormat(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes, int32_t n)
{
    switch (R3DVertexFormat) {
    case 0: return R3D_clipPolygon(refs, codes, unionCodes, n);
    case 2: return R3D_clipPolygonGrey(refs, codes, unionCodes, n);
    case 3: return R3D_clipPolygonArgb(refs, codes, unionCodes, n);
    case 4: return R3D_clipPolygonAlpha(refs, codes, unionCodes, n);
    case 6: return R3D_clipPolygonGreyAlpha(refs, codes, unionCodes, n);
    default: return -1;
    }
}

void flushMesh(const R3DVertex* vertices)
{
    // An empty batch makes no draw call, so this may be called at any time.
    if (meshIndices > 0)
        GLIMRA_TABLE.drawtrimesh(meshIndices / 3, vertices, meshBatch);
    meshIndices = 0;
}

} // namespace

void R3D_setVertexFormat(int32_t format)
{
    R3DVertexFormat = format;
    // For format 5 only bit 0 counts. A triangle that merely crosses a screen edge is then drawn
    // whole, and one with bit 0 set goes to clipByFormat, which draws nothing.
    R3D_clipMask = format == 5 ? 1 : 255;
}

void R3D_clearPoolColours()
{
    // A cut does not write the second colour, so a new vertex shows whatever its slot last held;
    // this resets it to 0.
    for (R3DVertex& s : R3D_clipPool.slots)
        s.colour2 = 0;
}

void R3D_drawCodedTriangle(const R3DVertex* const* refs, const uint8_t* codes)
{
    // The caller has already rejected triangles lying wholly beyond one plane; here the union only
    // decides between drawing directly and clipping.
    uint8_t u = (uint8_t)((codes[0] | codes[1] | codes[2]) & R3D_clipMask);
    if (!u)
        GLIMRA_TABLE.drawtri(refs[0], refs[1], refs[2]);
    else
        clipByFormat(refs, codes, u, 3);
}

void R3D_drawTriangle(const R3DVertex* a, const R3DVertex* b, const R3DVertex* c)
{
    const R3DVertex* refs[3] = {a, b, c};
    uint8_t codes[3];
    for (int i = 0; i < 3; ++i)
        R3D_outcode(refs[i], &codes[i]);
    // A bit shared by all three means all lie beyond the same plane. One corner left and another
    // above share none, so such a triangle goes on even if it misses the screen.
    if (codes[0] & codes[1] & codes[2])
        return;
    R3D_drawCodedTriangle(refs, codes);
}

void R3D_drawQuad(const R3DVertex* a, const R3DVertex* b, const R3DVertex* c, const R3DVertex* d)
{
    const R3DVertex* refs[4] = {a, b, c, d};
    uint8_t codes[4];
    for (int i = 0; i < 4; ++i)
        R3D_outcode(refs[i], &codes[i]);
    if (codes[0] & codes[1] & codes[2] & codes[3])
        return;
    if (!((codes[0] | codes[1] | codes[2] | codes[3]) & R3D_clipMask)) {
        GLIMRA_TABLE.drawquad(a, b, c, d);
        return;
    }
    // Split along the diagonal a-c. Each half is tested again, so one may be drawn whole or
    // rejected while the other is clipped.
    R3D_drawTriangle(a, b, c);
    R3D_drawTriangle(a, c, d);
}

void R3D_drawMesh(int32_t count, const R3DVertex* vertices, const uint32_t* indices, const uint8_t* codes)
{
    meshIndices = 0;
    for (int32_t t = 0; t < count; ++t, indices += 3) {
        uint32_t i0 = indices[0], i1 = indices[1], i2 = indices[2];
        uint8_t c[3] = {codes[i0], codes[i1], codes[i2]};
        if (c[0] & c[1] & c[2])
            continue;
        uint8_t u = (uint8_t)((c[0] | c[1] | c[2]) & R3D_clipMask);
        if (!u) {
            meshBatch[meshIndices++] = i0;
            meshBatch[meshIndices++] = i1;
            meshBatch[meshIndices++] = i2;
            // The count moves in threes, so the flush comes at 1998 indices, or 666 triangles,
            // before another triangle is added.
            if (meshIndices > 1997)
                flushMesh(vertices);
            continue;
        }
        // A long run of unclipped triangles goes out before the clipped one.
        if (meshIndices / 3 > 200)
            flushMesh(vertices);
        // Clipped triangles are drawn from the pool and cannot join the batch. With 200 or fewer
        // triangles waiting, the clipped one is drawn ahead of them, so the mesh's order is not
        // strictly kept.
        const R3DVertex* refs[3] = {vertices + i0, vertices + i1, vertices + i2};
        clipByFormat(refs, c, u, 3);
    }
    // Sends the rest; the batch must not outlive this call, since its indices mean nothing without
    // these vertices.
    flushMesh(vertices);
}

int R3D_clipPolygon(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes, int32_t count)
{
    return clipAndDraw<COPY>(refs, codes, unionCodes, count);
}

int R3D_clipPolygonGrey(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes, int32_t count)
{
    return clipAndDraw<GREY>(refs, codes, unionCodes, count);
}

int R3D_clipPolygonArgb(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes, int32_t count)
{
    return clipAndDraw<ARGB>(refs, codes, unionCodes, count);
}

int R3D_clipPolygonAlpha(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes, int32_t count)
{
    return clipAndDraw<ALPHA>(refs, codes, unionCodes, count);
}

int R3D_clipPolygonGreyAlpha(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes,
                             int32_t count)
{
    return clipAndDraw<GREYALPHA>(refs, codes, unionCodes, count);
}

// Clips without drawing and returns the number of vertices, or -1 when nothing is left. 'out'
// needs room for POLYMAX vertices. A union of 0 gives the triangle back with three vertices.
int R3D_clipTriangle(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes, R3DVertex* out)
{
    Clipper c(refs, codes, 3);
    if (!c.run<COPY>(unionCodes) || c.count() > POLYMAX)
        return -1;
    for (int i = 0; i < c.count(); ++i) {
        const R3DVertex& p = c.vertex(i);
        // The division by w goes into the copy, undoing the multiplication made when the clipper
        // was set up.
        out[i] = R3DVertex{p.x, p.y, p.z, p.w, p.colour, 0, p.u / p.w, p.v / p.w};
    }
    return c.count();
}
