// The front end's software polygon rasteriser.
#include "Frontend/ferast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Frontend/fegfx.h"

// Fills four-cornered polygons into a 32-bit pixel buffer. The setters leave mode, target, clip,
// colour and texture in the shared state R; FERAST_fill checks them and the vertices, then walk
// steps a left and a right edge down the rows and hands each row to the shaded or the textured
// span. Setting a target resets the clip, so a clip must be set after it. The pixel and texel
// pointers are kept, not copied, and must stay valid until the last fill that uses them.
uint32_t FERAST_shade[64][256];

namespace {

constexpr int32_t CLIPW = 640, CLIPH = 480;
// Beyond this a coordinate cannot be stepped in 32 bits.
constexpr float FARTHEST = 4194304.0f;

struct Raster {
    bool tableBuilt = false;
    int mode = FERAST_SHADED;
    uint32_t* target = nullptr;
    int32_t width = 0, height = 0;
    int32_t clipX0 = 0, clipY0 = 0, clipX1 = INT32_MAX, clipY1 = INT32_MAX;   // the target's clip
    uint32_t colour = 0;                // 0x00RRGGBB
    int level = 0;
    const uint32_t* texture = nullptr;
    int32_t texWidth = 0, texHeight = 0;
    // The textured span's per-texture constants.
    int shift = 0;                      // 16 - log2(width)
    uint32_t rowMask = 0;               // ~(width - 1)
    uint32_t lastTexel = 0;             // width x height - 1
};
Raster R;

// One side of the polygon at its current row. The x position is whole; acc / mod is the fraction
// still owed to it, and rows counts down to 0 at the lower vertex.
struct Edge {
    int32_t y = 0, rows = 0, x = 0, xStep = 0, inc = 0, mod = 0, acc = 0, sign = 0;
    float value[3] = {}, change[3] = {};   // 1/z, u/z, v/z (textured mode)
};

void buildTable()
{
    for (int r = 0; r < 64; ++r)
        for (int i = 0; i < 256; ++i) {
            // The index is a halved difference cut to a byte, so 206 has to be read back as -50.
            // Row 63 is all zero and gives the plain colour; row 0 takes off nearly the whole
            // difference and leaves the picture about as it was.
            const int s = i < 128 ? i : i - 256;
            FERAST_shade[r][i] = (uint32_t)(-2 * s * (63 - r) / 63) & 0xFF;
        }
    R.tableBuilt = true;
}

void setupEdge(Edge& e, const FeVertex& a, const FeVertex& b, bool textured)
{
    e.y = (int32_t)a.y;
    e.rows = (int32_t)(b.y - (float)e.y);
    if (e.rows <= 0)
        return;
    e.x = (int32_t)a.x;
    // Whole steps plus a remainder spread over the rows. From x 10 to 17 in 3 rows, xStep is 2,
    // inc 1 and mod 3, so x runs 10, 12, 14, 17; the third step brings acc to 3 and adds the extra
    // column.
    const int32_t dx = (int32_t)(b.x - (float)e.x);
    e.xStep = dx / e.rows;
    e.inc = std::abs(dx) % e.rows;
    e.mod = e.rows;
    e.acc = 0;
    e.sign = (dx > 0) - (dx < 0);
    if (!textured)
        return;
    const float from[3] = {a.z, a.u, a.v}, to[3] = {b.z, b.u, b.v};
    // The reciprocal depth and the coordinates over depth change evenly down the screen, which
    // plain u and v do not, so these can be stepped by a constant.
    for (int k = 0; k < 3; ++k) {
        e.value[k] = from[k];
        e.change[k] = (to[k] - from[k]) / (float)e.rows;
    }
}

void stepEdge(Edge& e)
{
    ++e.y;
    --e.rows;
    e.x += e.xStep;
    for (int k = 0; k < 3; ++k)
        e.value[k] += e.change[k];
    e.acc += e.inc;
    if (e.acc >= e.mod) {
        e.x += e.sign;
        e.acc -= e.mod;
    }
}

void skipEdge(Edge& e, int32_t n)
{
    // Lands where n calls of stepEdge would, without the loop. The products are taken in 64 bits
    // because both factors can run into millions. An edge that was never set up has mod 0 and
    // skips the division.
    int64_t x = e.x + (int64_t)e.xStep * n;
    int64_t acc = e.acc + (int64_t)e.inc * n;
    if (e.mod != 0 && acc / e.mod > 0) {
        const int64_t q = acc / e.mod;
        x += e.sign * q;
        acc -= e.mod * q;
    }
    e.x = (int32_t)x;
    e.acc = (int32_t)acc;
    for (int k = 0; k < 3; ++k)
        e.value[k] += e.change[k] * (float)n;
    e.y += n;
    e.rows -= n;
}

// d + (c - d) x row / 63 per channel through the table: (c - d) halved with
// its borrow indexes the row, and the sums run blue, green, red as in one
// 32-bit add, so a channel's carry reaches the next and the fourth byte.
// A channel below the picture's whose sum would pass 255 (a picture at
// 255 under a nearly clear colour) stays at 255 instead of wrapping to
// black.
void shadedSpan(const Edge& l, const Edge& r, int32_t clipw)
{
    // Column r.x itself is left out, so polygons meeting at that column do not blend it twice.
    if (r.x - l.x <= 0)
        return;
    const int32_t x0 = std::max({l.x, 0, R.clipX0}), x1 = std::min(r.x, clipw);
    const uint32_t* table = FERAST_shade[R.level >> 2];
    const int cb = (int)(R.colour & 0xFF), cg = (int)(R.colour >> 8 & 0xFF), cr = (int)(R.colour >> 16 & 0xFF);
    uint32_t* row = R.target + (size_t)l.y * (size_t)R.width;
    // One channel: its byte, and the carry it hands on.
    auto channel = [table](int c, int d, uint32_t& carry) {
        const int diff = c - d;
        // With colour 200, picture 100 and level 128 (row 32), the difference halves to 50 and the
        // entry is -49, stored as 207. The sum 407 leaves 151, about midway, and carries 1 into
        // the next channel.
        uint32_t sum = (uint32_t)c + table[(diff >> 1) & 0xFF] + carry;
        carry = sum >> 8;
        // At level 0, colour 254 over 255 adds 2 and reaches 256; it is held at 255 and its carry
        // dropped.
        if (diff < 0 && sum > 0xFF)
            sum = 0xFF, carry = 0;
        return sum & 0xFF;
    };
    for (int32_t x = x0; x < x1; ++x) {
        const uint32_t d = row[x];
        uint32_t carry = 0;
        const uint32_t b = channel(cb, (int)(d & 0xFF), carry);
        const uint32_t g = channel(cg, (int)(d >> 8 & 0xFF), carry);
        const uint32_t red = channel(cr, (int)(d >> 16 & 0xFF), carry);
        row[x] = carry << 24 | red << 16 | g << 8 | b;
    }
}

uint32_t fixed(double v)
{
    // The clamp keeps the conversion to 64 bits in range. Only the low 32 bits are kept, so a
    // negative step still works by wrapping: -32768 becomes 0xFFFF8000 and moves back half a
    // texel.
    return (uint32_t)(int64_t)std::nearbyint(std::clamp(v, -1e12, 1e12));
}

// Perspective at both ends, then 16.16 steps between them; each texel is
// added to the picture, channels capped at 255, its fourth byte kept.
void texturedSpan(const Edge& l, const Edge& r, int32_t clipw)
{
    const int32_t length = r.x - l.x;
    if (length <= 0)
        return;
    const double lu = (double)l.value[1] / l.value[0], lv = (double)l.value[2] / l.value[0];
    const double ru = (double)r.value[1] / r.value[0], rv = (double)r.value[2] / r.value[0];
    // A reciprocal depth that reached zero shows up here as a quotient that is not finite, and the
    // row is skipped.
    if (!std::isfinite(lu) || !std::isfinite(lv) || !std::isfinite(ru) || !std::isfinite(rv))
        return;
    const double factor = 65536.0 / length;
    uint32_t u = fixed(lu * 65536.0), v = fixed(lv * 65536.0);
    const uint32_t du = fixed((ru - lu) * factor), dv = fixed((rv - lv) * factor);
    int32_t x0 = l.x;
    const int32_t left = std::max(0, R.clipX0);
    // Columns left of the clip are not drawn, but their steps are still added, or the texture
    // would slide as the clip moves.
    if (x0 < left) {
        u += du * (uint32_t)(left - x0);
        v += dv * (uint32_t)(left - x0);
        x0 = left;
    }
    const int32_t x1 = std::min(r.x, clipw);
    uint32_t* row = R.target + (size_t)l.y * (size_t)R.width;
    // The per-texture constants, kept out of reach of the stores below.
    const uint32_t* const texture = R.texture;
    const int shift = R.shift;
    const uint32_t rowMask = R.rowMask, last = R.lastTexel;
    for (int32_t x = x0; x < x1; ++x, u += du, v += dv) {
        // For width 64 the shift is 10: v at row 5.5 gives 352, the mask clears the fraction to
        // 320, and column 3 makes index 323. The minimum keeps the read inside the texture when u
        // or v strays outside it, negative values included, since those wrap to large ones.
        const uint32_t index = std::min((v >> shift & rowMask) | u >> 16, last);
        const uint32_t t = texture[index], d = row[x];
        // Three byte sums at once, each capped at 255 by its carry.
        const uint32_t a = t & 0xFFFFFF, b = d & 0xFFFFFF;
        const uint32_t low = (a & 0x7F7F7F) + (b & 0x7F7F7F);
        // A byte overflows when both top bits are set, or one is and the low seven bits carry into
        // it. 200 + 100 has low part 172, so it carries and is filled to 255; 100 + 50 stays 150.
        const uint32_t carry = ((a & b) | ((a | b) & low)) & 0x808080;
        row[x] = (t & 0xFF000000) | ((low ^ ((a ^ b) & 0x808080)) | (carry >> 7) * 0xFF);
    }
}

bool drawable(const FeVertex* v, bool textured)
{
    for (int i = 0; i < 4; ++i) {
        // Written as a negated comparison so that NaN, which fails it, is refused as well.
        if (!(std::fabs(v[i].x) <= FARTHEST) || !(std::fabs(v[i].y) <= FARTHEST))
            return false;
        if (textured && (!std::isfinite(v[i].z) || v[i].z == 0.0f || !std::isfinite(v[i].u) || !std::isfinite(v[i].v)))
            return false;
    }
    return true;
}

void walk(FeVertex* v, bool textured)
{
    if (textured)
        for (int i = 0; i < 4; ++i) {
            // The depth must be inverted first, as the next two lines multiply by the result. With
            // width 64, u 0.5 and z 2, z becomes 0.5 and u 16; the span divides them back to texel
            // 32.
            v[i].z = 1.0f / v[i].z;
            v[i].u = (float)R.texWidth * v[i].u * v[i].z;
            v[i].v = (float)R.texHeight * v[i].v * v[i].z;
        }
    int top = 0, bottom = 0;
    for (int i = 1; i < 4; ++i) {
        if (v[i].y < v[top].y)
            top = i;
        if (v[i].y > v[bottom].y)
            bottom = i;
    }
    const int32_t clipw = std::min({CLIPW, R.width, R.clipX1}), cliph = std::min({CLIPH, R.height, R.clipY1});
    const int32_t clipTop = std::max(0, R.clipY0);
    // The left chain runs through decreasing indices, the right through
    // increasing ones.
    Edge l, r;
    int li = (top + 3) & 3, ri = (top + 1) & 3;
    setupEdge(l, v[top], v[li], textured);
    setupEdge(r, v[top], v[ri], textured);
    // Each later phase replaces a side whose rows have run out. For an upright rectangle starting
    // at its top left corner, the right chain's first edge is flat, so phase 0 draws nothing and
    // phase 1 draws the whole body.
    for (int phase = 0; phase < 3; ++phase) {
        if (phase > 0) {
            if (l.rows <= 0 && li != bottom) {
                const int next = (li + 3) & 3;
                setupEdge(l, v[li], v[next], textured);
                li = next;
            }
            if (r.rows <= 0 && ri != bottom) {
                const int next = (ri + 1) & 3;
                setupEdge(r, v[ri], v[next], textured);
                ri = next;
            }
        }
        int32_t count = std::min(l.rows, r.rows);
        if (count <= 0)
            continue;
        // Both edges skip the same number of rows, since the spans take their row from the left
        // edge alone.
        if (l.y < clipTop) {
            const int32_t skip = std::min(clipTop - l.y, count);
            skipEdge(l, skip);
            skipEdge(r, skip);
            count -= skip;
        }
        // At the bottom limit the edges keep their unspent rows, so later phases find no room left
        // and draw nothing.
        count = std::min(count, cliph - l.y);
        for (int32_t i = 0; i < count; ++i) {
            textured ? texturedSpan(l, r, clipw) : shadedSpan(l, r, clipw);
            stepEdge(l);
            stepEdge(r);
        }
    }
}

} // namespace

void FERAST_open()
{
    if (!R.tableBuilt)
        buildTable();
}

void FERAST_close()
{
    // The shading table lies outside R and survives the reset, so its flag is carried over to
    // avoid a rebuild.
    const bool built = R.tableBuilt;
    R = Raster{};
    R.tableBuilt = built;
}

void FERAST_selectMode(int mode)
{
    R.mode = mode == FERAST_TEXTURED ? FERAST_TEXTURED : FERAST_SHADED;
}

void FERAST_setTarget(uint32_t* pixels, int32_t width, int32_t height)
{
    R.target = pixels;
    R.width = std::max(width, 0);
    R.height = std::max(height, 0);
    R.clipX0 = R.clipY0 = 0;
    R.clipX1 = R.clipY1 = INT32_MAX;
}

void FERAST_setClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    R.clipX0 = x0, R.clipY0 = y0, R.clipX1 = x1, R.clipY1 = y1;
}

void FERAST_setColour(int r, int g, int b, int level)
{
    R.colour = (uint32_t)std::clamp(r, 0, 255) << 16 | (uint32_t)std::clamp(g, 0, 255) << 8 |
               (uint32_t)std::clamp(b, 0, 255);
    R.level = std::clamp(level, 0, 255);
}

void FERAST_setTexture(const uint32_t* pixels, int32_t width, int32_t height)
{
    R.texture = pixels;
    R.texWidth = width;
    R.texHeight = height;
    R.shift = 0;
    R.rowMask = 0;
    R.lastTexel = 0;
    // A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64 and
    // is refused. A refused texture becomes null, which FERAST_fill checks.
    if (!pixels || width <= 0 || width > 65536 || (width & (width - 1)) || height <= 0) {
        R.texture = nullptr;
        return;
    }
    int log2w = 0;
    while ((1 << log2w) < width)
        ++log2w;
    R.shift = 16 - log2w;
    R.rowMask = ~(uint32_t)(width - 1);
    R.lastTexel = (uint32_t)((int64_t)width * height - 1);
}

void FERAST_fill(FeVertex* vertices)
{
    const bool textured = R.mode == FERAST_TEXTURED;
    // The checks come before any conversion, so refused vertices are left unchanged.
    if (!R.target || !vertices || (textured && !R.texture) || !drawable(vertices, textured))
        return;
    if (!R.tableBuilt)
        buildTable();
    walk(vertices, textured);
}

void FERAST_drawShadedQuad(FeVertex* vertices, int r, int g, int b, int level)
{
    FERAST_selectMode(FERAST_SHADED);
    FERAST_setColour(r, g, b, level);
    Image32 image = FE_graphics.image;
    if (!image || image->bpp != 32)
        return;
    // Only the first row's offset is looked up; later rows are taken to follow at width x 4 bytes.
    // The mode, colour, target and clip set here stay in force for later fills.
    FERAST_setTarget(reinterpret_cast<uint32_t*>(image->base + image->rowtable[0]), image->width, image->height);
    FERAST_setClip(image->minx, image->miny, image->maxx, image->maxy);
    FERAST_fill(vertices);
}
