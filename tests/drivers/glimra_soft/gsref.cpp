/*
 * Draws a scene slowly and plainly, one pixel at a time, as a yardstick for a page drawn
 * elsewhere. Drawing clears if asked, then sends each batch through triangle(), which keeps the
 * exact 5-6-5 page and its depths. Beside them it keeps the lowest and highest value each channel
 * could have if a texture lookup landed one texel off. These ranges carry over from triangle to
 * triangle, so batches must be drawn in scene order. The comparison then counts the pixels that
 * differ and those that leave their range.
 */
#include "gsref.h"

#include <algorithm>
#include <cmath>

namespace {

// Repeats the top bits in the gap below, so 0 stays 0 and 31 gives 248 + 7 = 255.
int e5(int c)
{
    return (c << 3) | (c >> 2);
}
int e6(int c)
{
    return (c << 2) | (c >> 4);
}
// Divides by 255 to the nearest whole number, for products from 0 to 255 * 255. For 65025: 65153
// >> 8 is 254, and (65153 + 254) >> 8 is 255.
int d255(int x)
{
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// One 8-bit channel of the page operation: source s with alpha a over the
// page's d.
int operate(int op, int s, int a, int d)
{
    switch (op) {
    case 1: return std::min(255, d + d255(s * a));   // add
    // Both products are summed before the one rounding. For s 200, a 128 and d 100, 25600 + 12700
    // = 38300 gives 150.
    case 2: return d255(s * a + d * (255 - a));       // blend
    case 3: return d255(d * s);                       // multiply
    default: return s;                                // replace
    }
}

// The 5-6-5 field of a channel (0 red, 1 green, 2 blue) and back to 8 bits.
int field(int ch, uint16_t p)
{
    return ch == 0 ? p >> 11 : ch == 1 ? (p >> 5) & 63 : p & 31;
}
int widen(int ch, int f)
{
    return ch == 1 ? e6(f) : e5(f);
}
int narrow(int ch, int c)
{
    // Cuts the low bits off without rounding. A widened field comes back unchanged, so a pixel
    // loses nothing by passing through 8 bits.
    return ch == 1 ? c >> 2 : c >> 3;
}

// One possible result for a pixel before it meets the page. It is not drawn when its alpha is
// below the batch's reference.
struct Frag {
    bool drawn;
    int c[3], a;
};

// Rounds down for negative values too, where plain division rounds towards zero: -7 by 2 gives -4,
// not -3. The divisor must be positive.
int64_t floordiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

// Expects x and y inside the texture; the caller wraps them.
uint32_t gsref_texel(const GsSceneTexture& t, int x, int y)
{
    static const int bytes[GLIMRA_TEX_COUNT] = {0, 1, 1, 2, 2, 3, 4, 2, 1, 2, 2, 2};
    const uint8_t* p = &t.texels[((size_t)y * t.width + x) * bytes[t.format]];
    // The low byte comes first. The second is read only for wider formats, so the last texel of a
    // one-byte texture does not read past the end.
    uint32_t v = p[0] | (bytes[t.format] > 1 ? p[1] << 8 : 0);
    // Without a palette the index itself is the grey level, fully opaque.
    auto pal = [&](uint32_t i) { return t.palette.empty() ? argb(255, i, i, i) : t.palette[i]; };
    switch (t.format) {
    case GLIMRA_TEX_INDEX_4: return pal(v & 15);
    case GLIMRA_TEX_INDEX_8: return pal(v & 255);
    case GLIMRA_TEX_ARGB_1555: return argb(v >> 15 ? 255 : 0, e5((v >> 10) & 31), e5((v >> 5) & 31), e5(v & 31));
    case GLIMRA_TEX_RGB_565: return argb(255, e5(v >> 11), e6((v >> 5) & 63), e5(v & 31));
    case GLIMRA_TEX_RGB_888: return argb(255, p[2], p[1], p[0]);
    case GLIMRA_TEX_ARGB_8888: return argb(p[3], p[2], p[1], p[0]);
    // Times 17 spreads four bits over eight: 15 gives 255 and 8 gives 136.
    case GLIMRA_TEX_ARGB_4444: return argb((v >> 12) * 17, ((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17);
    case GLIMRA_TEX_AI_44: return argb((v >> 4 & 15) * 17, (v & 15) * 17, (v & 15) * 17, (v & 15) * 17);
    // The low byte picks the colour from the palette, and the high byte replaces the palette's
    // alpha.
    case GLIMRA_TEX_AI_88: return (pal(v & 255) & 0xFFFFFF) | (v >> 8) << 24;
    default: return argb(255, e5((v >> 10) & 31), e5((v >> 5) & 31), e5(v & 31));   // the 5-5-5 formats
    }
}

void GsRef::clear(uint32_t colour)
{
    uint16_t c = (uint16_t)(((colour >> 16 & 255) >> 3) << 11 | ((colour >> 8 & 255) >> 2) << 5 | (colour & 255) >> 3);
    std::fill(page.begin(), page.end(), c);
    // The largest float, so the first fragment with any finite depth passes the test.
    std::fill(depth.begin(), depth.end(), 3.4028235e38f);
    // After a clear the result is certain, so both ends of the range start at the exact field.
    for (size_t i = 0; i < page.size(); ++i)
        for (int ch = 0; ch < 3; ++ch)
            lo[i * 3 + ch] = hi[i * 3 + ch] = (uint8_t)field(ch, c);
}

void GsRef::draw(const GsScene& s)
{
    if (s.clear)
        clear(s.clearcolour);
    for (const GsSceneBatch& b : s.batches) {
        const GsSceneTexture* tex = b.texture >= 0 ? &s.textures[(size_t)b.texture] : nullptr;
        // Takes vertices three at a time and leaves out one or two left over at the end.
        for (size_t i = 0; i + 2 < b.vertices.size(); i += 3)
            triangle(b, tex, b.vertices[i], b.vertices[i + 1], b.vertices[i + 2]);
    }
}

void GsRef::triangle(const GsSceneBatch& b, const GsSceneTexture* tex, const R3DVertex& va, const R3DVertex& vb,
                     const R3DVertex& vc)
{
    const R3DVertex* v[3] = {&va, &vb, &vc};
    // Rounding a value that is not finite to an integer has no defined result, so such a triangle
    // is dropped whole.
    for (const R3DVertex* p : v)
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z) || !std::isfinite(p->w) ||
            !std::isfinite(p->u) || !std::isfinite(p->v))
            return;
    // Perspective needs a positive w at all three corners, which also keeps the later division by
    // w away from zero. Otherwise the texture is mapped linearly.
    bool persp = tex && b.perspective && va.w > 0 && vb.w > 0 && vc.w > 0;
    int64_t X[3], Y[3];
    // Corners snap to sixteenths of a pixel: 10.3 becomes 164.8 and then 165. Coverage is exact
    // integer arithmetic from here on.
    for (int i = 0; i < 3; ++i)
        X[i] = std::llround((double)v[i]->x * 16), Y[i] = std::llround((double)v[i]->y * 16);
    // Twice the signed area in these units. Its sign gives the winding, and zero means there is
    // nothing to cover.
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0 || (area < 0 && b.cull))
        return;
    if (area < 0) {
        // Turns the triangle round so that inside means positive for every edge. The vertex
        // pointers are swapped as well, or colours and texture coordinates would go to the wrong
        // corners.
        std::swap(X[1], X[2]), std::swap(Y[1], Y[2]), std::swap(v[1], v[2]);
        area = -area;
    }
    // Colour planes: 16.16 gradients rounded (halves up), anchored at vertex 0.
    auto chan = [&](int i, int ch) { return (int)((ch < 4 ? v[i]->colour : v[i]->colour2) >> (ch == 3 ? 24 : 16 - 8 * (ch % 4)) & 255); };
    // Channels 0 to 2 are red, green and blue, 3 is alpha, and 4 to 6 are the second colour added
    // as specular.
    int64_t gx[7], gy[7];
    for (int ch = 0; ch < 7; ++ch) {
        int64_t d1 = chan(1, ch) - chan(0, ch), d2 = chan(2, ch) - chan(0, ch);
        int64_t nx = d1 * (Y[2] - Y[0]) - d2 * (Y[1] - Y[0]), ny = d2 * (X[1] - X[0]) - d1 * (X[2] - X[0]);
        // 2097152 is 2 * 16 * 65536: sixteenths to pixels, 16.16 fixed point, and doubled so that
        // adding the area rounds by half. A rise of 255 over 16 pixels gives 1044480, which is
        // 15.9375 * 65536.
        gx[ch] = floordiv(nx * 2097152 + area, 2 * area);
        gy[ch] = floordiv(ny * 2097152 + area, 2 * area);
    }
    int side[3];
    for (int e = 0; e < 3; ++e) {
        int n = (e + 1) % 3;
        int64_t dx = X[n] - X[e], dy = Y[n] - Y[e];
        // Two triangles sharing an edge run along it in opposite directions, so a pixel centre on
        // it belongs to just one of them.
        side[e] = dy < 0 || (dy == 0 && dx > 0);   // top and left edges own the pixels on them
    }
    // Pixels whose centres may be covered, within the clip rectangle.
    int64_t minx = std::min({X[0], X[1], X[2]}), maxx = std::max({X[0], X[1], X[2]});
    int64_t miny = std::min({Y[0], Y[1], Y[2]}), maxy = std::max({Y[0], Y[1], Y[2]});
    // The extra pixel on each side makes up for division cutting towards zero. The far clip bound
    // is exclusive, hence the final - 1.
    int x0 = (int)std::max<int64_t>({cx0, 0, minx / 16 - 1}), x1 = (int)std::min<int64_t>({cx1, W, maxx / 16 + 1}) - 1;
    int y0 = (int)std::max<int64_t>({cy0, 0, miny / 16 - 1}), y1 = (int)std::min<int64_t>({cy1, H, maxy / 16 + 1}) - 1;
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            // The pixel's centre in sixteenths: pixel 3 has it at 56.
            int64_t sx = 16 * px + 8, sy = 16 * py + 8, E[3];
            bool in = true;
            for (int e = 0; e < 3; ++e) {
                int n = (e + 1) % 3;
                E[e] = (X[n] - X[e]) * (sy - Y[e]) - (Y[n] - Y[e]) * (sx - X[e]);
                in = in && (E[e] > 0 || (E[e] == 0 && side[e]));
            }
            if (!in)
                continue;
            // Barycentric weights: edge e faces vertex e + 2.
            double l[3] = {(double)E[1] / (double)area, (double)E[2] / (double)area, (double)E[0] / (double)area};
            size_t at = (size_t)py * W + px;
            float z = (float)(l[0] * v[0]->z + l[1] * v[1]->z + l[2] * v[2]->z);
            // Equal depth passes, so a later triangle at the same depth covers an earlier one.
            if (b.depthtest && !(z <= depth[at]))
                continue;
            int col[7];
            for (int ch = 0; ch < 7; ++ch) {
                // The product gets 128 bits because a steep gradient in a thin triangle could
                // overflow 64. The shift by 4 turns sixteenths back into pixels.
                __int128 off = (__int128)gx[ch] * (sx - X[0]) + (__int128)gy[ch] * (sy - Y[0]);
                int64_t val = ((int64_t)chan(0, ch) << 16) + (int64_t)(off >> 4);
                // Rounded gradients can run slightly past the corner colours, so the value is held
                // to 0 to 255.
                col[ch] = (int)std::clamp<int64_t>(val >> 16, 0, 255);
            }
            // The fragment for a texel (or none).
            auto fragment = [&](uint32_t texel, bool hastex) {
                Frag f;
                int c[4] = {col[0], col[1], col[2], col[3]};
                if (hastex) {
                    int t[4] = {(int)(texel >> 16 & 255), (int)(texel >> 8 & 255), (int)(texel & 255), (int)(texel >> 24)};
                    for (int i = 0; i < 4; ++i)
                        c[i] = b.combine == 2 ? t[i] : d255(c[i] * t[i]);
                }
                // Specular comes after the texture, so the texel does not darken it. Alpha is left
                // alone.
                if (b.specular)
                    for (int i = 0; i < 3; ++i)
                        c[i] = std::min(255, c[i] + col[4 + i]);
                f.drawn = c[3] >= b.alpharef;
                f.c[0] = c[0], f.c[1] = c[1], f.c[2] = c[2], f.a = c[3];
                return f;
            };
            // Combine modes 1 and 3 force add and multiply whatever the blend state. Otherwise
            // blend 0 replaces, 1 adds and other values mix by alpha.
            int op = b.combine == 1 ? 1 : b.combine == 3 ? 3 : b.blend == 0 ? 0 : b.blend == 1 ? 1 : 2;
            std::vector<Frag> cand;
            if (tex) {
                double u, t;
                if (persp) {
                    double w = l[0] * v[0]->w + l[1] * v[1]->w + l[2] * v[2]->w;
                    // Weights u by w and divides by the mixed w. Halfway between u 0 at w 1 and u
                    // 1 at w 0.5 this gives 0.25 / 0.75, a third rather than a half.
                    u = (l[0] * v[0]->u * v[0]->w + l[1] * v[1]->u * v[1]->w + l[2] * v[2]->u * v[2]->w) / w;
                    t = (l[0] * v[0]->v * v[0]->w + l[1] * v[1]->v * v[1]->w + l[2] * v[2]->v * v[2]->w) / w;
                } else {
                    u = l[0] * v[0]->u + l[1] * v[1]->u + l[2] * v[2]->u;
                    t = l[0] * v[0]->v + l[1] * v[1]->v + l[2] * v[2]->v;
                }
                int64_t iu = (int64_t)std::floor(u * tex->width), iv = (int64_t)std::floor(t * tex->height);
                // The exact texel goes in first, and cand[0] is relied on below. The mask wraps
                // coordinates, -1 to the last texel, and needs sizes that are powers of two.
                cand.push_back(fragment(gsref_texel(*tex, (int)(iu & (tex->width - 1)), (int)(iv & (tex->height - 1))), true));
                // The centre texel comes up again here, which does not change the range.
                for (int dv = -1; dv <= 1; ++dv)
                    for (int du = -1; du <= 1; ++du)
                        cand.push_back(fragment(gsref_texel(*tex, (int)((iu + du) & (tex->width - 1)),
                                                            (int)((iv + dv) & (tex->height - 1))), true));
                textured[at] = 1;
            } else {
                cand.push_back(fragment(0, false));
            }
            // The exact result, and the range of every candidate's.
            uint16_t before = page[at];
            // Both ends start inside out, so the first candidate sets them.
            uint8_t nlo[3] = {255, 255, 255}, nhi[3] = {0, 0, 0};
            for (size_t i = 0; i < cand.size(); ++i) {
                const Frag& f = cand[i];
                for (int ch = 0; ch < 3; ++ch) {
                    // None of the operations gives less for a larger page value, so working on the
                    // two old ends covers everything between. A candidate that is not drawn leaves
                    // the old ends in.
                    int dl = lo[at * 3 + ch], dh = hi[at * 3 + ch];
                    int rl = f.drawn ? narrow(ch, operate(op, f.c[ch], f.a, widen(ch, dl))) : dl;
                    int rh = f.drawn ? narrow(ch, operate(op, f.c[ch], f.a, widen(ch, dh))) : dh;
                    nlo[ch] = (uint8_t)std::min<int>(nlo[ch], std::min(rl, rh));
                    nhi[ch] = (uint8_t)std::max<int>(nhi[ch], std::max(rl, rh));
                }
            }
            // Stored before the exact fragment is judged, since a neighbouring texel might pass
            // the alpha test where the exact one fails.
            for (int ch = 0; ch < 3; ++ch)
                lo[at * 3 + ch] = nlo[ch], hi[at * 3 + ch] = nhi[ch];
            const Frag& f = cand[0];
            if (!f.drawn)
                continue;
            int out[3];
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = narrow(ch, operate(op, f.c[ch], f.a, widen(ch, field(ch, before))));
            page[at] = (uint16_t)(out[0] << 11 | out[1] << 5 | out[2]);
            // Depth is stored only with the test on as well, and only for a fragment that passed
            // the alpha test.
            if (b.depthtest && b.depthwrite)
                depth[at] = z;
        }
}

GsRefDiff gsref_compare(const GsRef& ref, const std::vector<uint16_t>& page)
{
    GsRefDiff d;
    for (size_t i = 0; i < page.size() && i < ref.page.size(); ++i) {
        // Counts textured pixels whether or not they differ, so a caller can relate the
        // differences to them.
        d.texturedpixels += ref.textured[i];
        if (page[i] == ref.page[i])
            continue;
        ++d.differ;
        bool within = true;
        for (int ch = 0; ch < 3; ++ch) {
            int f = field(ch, page[i]);
            within = within && f >= ref.lo[i * 3 + ch] && f <= ref.hi[i * 3 + ch];
        }
        if (!within) {
            // The count is still 0 at the first pixel outside its range, so the position of that
            // one is kept.
            if (d.outside++ == 0)
                d.firstx = (int)(i % GsRef::W), d.firsty = (int)(i / GsRef::W);
        }
    }
    return d;
}
