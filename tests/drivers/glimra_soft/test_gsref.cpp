// The driver against the reference renderer on a set of scenes, at every
// SIMD level the processor has: textured pixels may sample a texel one step
// away on at most 1% of the pixels; untextured flat and Gouraud pixels are
// exact; every level draws the same page, and so does drawing in bands.
#include "gsfixture.h"
#include "gsref.h"

#include "drivers/glimra_soft/gsraster.h"

#include <string>

namespace {

// Builds seeded scenes as lists of triangle batches, draws them through the driver's api and
// compares the 640 x 480 pages that come back. The scene builders fill each GsSceneBatch with
// vert, tri and quad, and cases() pairs every scene with a clip rectangle and a flag for exact
// comparison. Both tests walk that list and keep one order per scene: SetUp, clip, upload, draw,
// read the page. The first pass over a scene sets the measure: SIMD level 0 is checked against
// GsRef and its page is what the higher levels must equal, and the page drawn with bands at 0 does
// the same for the banded ones.
R3DVertex vert(float x, float y, float w, uint32_t colour, float u = 0, float v = 0, uint32_t colour2 = 0)
{
    R3DVertex r = gsscene_vertex(x, y, w, colour, u, v);
    r.colour2 = colour2;
    return r;
}

// Batches hold no indices: every three vertices in a row are one triangle, so whatever fills a
// batch has to add vertices in threes.
void tri(GsSceneBatch& b, const R3DVertex& p, const R3DVertex& q, const R3DVertex& r)
{
    b.vertices.insert(b.vertices.end(), {p, q, r});
}

// Splits along the diagonal p to r, so the corners must be given in order round the outline. Both
// halves then turn the same way and share that edge, where a pixel drawn twice or missed would
// show up in the blended scenes.
void quad(GsSceneBatch& b, const R3DVertex& p, const R3DVertex& q, const R3DVertex& r, const R3DVertex& s)
{
    tri(b, p, q, r);
    tri(b, p, r, s);
}

// Tiny triangles (under a pixel to a few) and long slivers, flat and
// Gouraud, depth tested; with a texture or without.
GsScene smallandsliver(bool textured)
{
    GsScene s;
    s.textures.push_back(gsscene_texture(GLIMRA_TEX_RGB_565, 64, 11));
    s.textures.push_back(gsscene_texture(GLIMRA_TEX_ARGB_8888, 32, 12));
    GsRandom r(5);
    // The four batches pair both textures with both mappings: k 0 and 1 are perspective with
    // textures 0 and 1, k 2 and 3 are affine with the same two.
    for (int k = 0; k < 4; ++k) {
        GsSceneBatch b;
        b.texture = textured ? k % 2 : -1;
        b.perspective = k < 2;
        for (int i = 0; i < 150; ++i) {
            float x = r.range(0, 640), y = r.range(0, 480), size = r.range(0.3f, 4.0f);
            float w = r.range(0.2f, 1.0f);
            // Two triangles in three are white. Or-ing 0x00300000 into the second vertex leaves
            // white as it is, so those stay flat, while a random colour usually changes there and
            // makes the triangle Gouraud.
            uint32_t c = i % 3 ? 0xFFFFFFFF : 0xFF000000u | r.next();
            // C++ leaves the order of the random draws inside one argument list open, so another
            // compiler may build other triangles. The comparisons don't mind, because driver and
            // reference are handed the same GsScene.
            tri(b, vert(x, y, w, c, r.range(-2, 2), r.range(-2, 2)),
                vert(x + size * r.range(-1, 1), y + size, w * 1.1f, c | 0x00300000u, r.range(-2, 2), r.range(-2, 2)),
                vert(x + size, y + size * r.range(-1, 1), w * 0.9f, c, r.range(-2, 2), r.range(-2, 2)));
        }
        for (int i = 0; i < 40; ++i) {   // slivers: long, a fraction of a pixel wide
            float x = r.range(0, 640), y = r.range(0, 480), len = r.range(20, 300), a = r.range(0, 6.28f);
            // (-dy / len, dx / len) is the unit normal of the long edge, so the third vertex sits
            // 'wide' pixels beside the far end. len starts at 20, which keeps the division away
            // from zero.
            float dx = len * std::cos(a), dy = len * std::sin(a), wide = r.range(0.05f, 0.8f);
            float w = r.range(0.2f, 1.0f);
            tri(b, vert(x, y, w, 0xFF20C040, 0, 0), vert(x + dx, y + dy, w * 0.5f, 0xFFE04020, 3.5f, 1.25f),
                vert(x + dx - dy / len * wide, y + dy + dx / len * wide, w * 0.5f, 0xFF2040E0, 3.5f, 1.5f));
        }
        s.batches.push_back(b);
    }
    return s;
}

// A perspective quad and an affine one in every texture format, modulated
// by a flat tint, by Gouraud colours and not at all.
GsScene formats()
{
    GsScene s;
    int n = 0;
    // Format 0 is skipped. Each format adds one texture that its two quads share, hence the index
    // of the last texture pushed.
    for (int f = 1; f < GLIMRA_TEX_COUNT; ++f) {
        s.textures.push_back(gsscene_texture(f, f % 2 ? 32 : 64, 20 + f));
        for (int combine : {0, 2}) {
            GsSceneBatch b;
            b.texture = (int)s.textures.size() - 1;
            b.combine = combine;
            // Spreads the mapping over formats and combine modes. Format 1 gives 1 % 3,
            // perspective, and then 3 % 3, affine; format 3 gives affine first; format 2 gives 2
            // and 4, perspective both times.
            b.perspective = (f + combine) % 3 != 0;
            // Lays the quads out in cells of 80 pixels, eight to a row, so that none overlaps
            // another: n = 9 is column 1, row 1 and starts at 83.25, 82.5. A quad is at most 74
            // wide and 72 high, which stays inside its cell, and the page has room for 48 cells.
            float x = (float)(n % 8) * 80 + 3.25f, y = (float)(n / 8) * 80 + 2.5f;
            uint32_t tint = f % 3 == 0 ? 0xFFFFFFFF : 0xC0A0E080;
            quad(b, vert(x, y, 0.3f, tint, 0.25f, 0.5f), vert(x + 70, y + 5, 0.9f, 0xFF4080FF, 1.75f, 0.5f),
                 vert(x + 74, y + 72, 0.9f, tint, 1.75f, 2.0f), vert(x + 2, y + 66, 0.3f, 0x80FF2020, 0.25f, 2.0f));
            s.batches.push_back(b);
            ++n;
        }
    }
    return s;
}

// Overlapping textured quads under every page operation, alpha reference
// and specular setting.
GsScene blending()
{
    GsScene s;
    s.textures.push_back(gsscene_texture(GLIMRA_TEX_ARGB_4444, 64, 31));
    s.textures.push_back(gsscene_texture(GLIMRA_TEX_ARGB_8888, 64, 32));
    s.textures.push_back(gsscene_texture(GLIMRA_TEX_ARGB_1555, 64, 33));
    struct Mode {
        int blend, combine, alpharef, specular, depthwrite;
    } modes[] = {{0, 0, 1, 0, 1}, {2, 0, 1, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 1, 0, 1},  {0, 3, 1, 0, 1},
                 {2, 0, 0, 1, 1}, {2, 0, 128, 0, 1}, {0, 2, 1, 1, 1}, {2, 2, 64, 0, 0}, {0, 0, 200, 1, 1}};
    GsRandom r(9);
    int n = 0;
    for (const Mode& m : modes) {
        GsSceneBatch b;
        // Cycles the three textures over the ten modes, so modes 0, 3, 6 and 9 share the first.
        // Reordering the table changes which texture a mode is tested with.
        b.texture = n % 3;
        b.blend = m.blend, b.combine = m.combine, b.alpharef = m.alpharef, b.specular = m.specular;
        b.depthwrite = m.depthwrite;
        for (int i = 0; i < 6; ++i) {
            float x = r.range(-20, 560), y = r.range(-20, 400), w = r.range(0.3f, 1.0f);
            // c0 has its top bit forced on, giving an alpha from 128 to 255, while c1 is opaque.
            // The alpha therefore varies across each quad and meets the different alpha
            // references.
            uint32_t c0 = 0x80000000u | (r.next() & 0x7FFFFFFF), c1 = 0xFF000000u | r.next();
            quad(b, vert(x, y, w, c0, 0, 0, 0x00402010), vert(x + 100, y + 10, w, c1, 1.5f, 0, 0x00104080),
                 vert(x + 90, y + 110, w * 0.7f, c0, 1.5f, 1.5f, 0x00402010), vert(x - 5, y + 95, w * 0.7f, c1, 0, 1.5f, 0));
        }
        s.batches.push_back(b);
        ++n;
    }
    return s;
}

// Triangles reaching past the page's edges (inside the guard band).
GsScene clipped(bool textured)
{
    GsScene s;
    s.textures.push_back(gsscene_texture(GLIMRA_TEX_RGB_565, 128, 41));
    GsRandom r(13);
    for (int k = 0; k < 3; ++k) {
        GsSceneBatch b;
        b.texture = textured ? 0 : -1;
        // Only the last of the three batches blends, so edges cut by the clip are tested both with
        // blend 0 and with blend 2.
        b.blend = k == 2 ? 2 : 0;
        for (int i = 0; i < 12; ++i) {
            // The first vertex may lie far outside the page, the second moderately so, and the
            // third is drawn from the page's own range. That keeps each triangle reaching towards
            // the page instead of missing it altogether.
            float x = r.range(-900, 1400), y = r.range(-700, 1100);
            tri(b, vert(x, y, r.range(0.2f, 1.0f), 0xFF000000u | r.next(), r.range(-3, 3), r.range(-3, 3)),
                vert(r.range(-300, 940), r.range(-300, 780), r.range(0.2f, 1.0f), 0xA0FFFFFF, 2.5f, 0.75f),
                vert(r.range(0, 640), r.range(0, 480), r.range(0.2f, 1.0f), 0xFF808080, -1.25f, 2.0f));
        }
        s.batches.push_back(b);
    }
    return s;
}

// Untextured flat and Gouraud triangles through every mode, overlapping
// at distinct depths.
GsScene untextured()
{
    GsScene s;
    GsRandom r(17);
    // The columns are blend, combine, alpharef, specular and depthwrite, in the order they are
    // unpacked below.
    int modes[][5] = {{0, 0, 1, 0, 1}, {2, 0, 1, 1, 0}, {1, 0, 1, 0, 1}, {0, 3, 1, 0, 1}, {0, 1, 100, 1, 1}, {2, 0, 0, 0, 1}};
    int n = 0;
    for (auto& m : modes) {
        GsSceneBatch b;
        b.blend = m[0], b.combine = m[1], b.alpharef = m[2], b.specular = m[3], b.depthwrite = m[4];
        b.depthtest = n != 3;
        // One depth for a whole batch, from 0.9 for the first down to 0.4 for the sixth, so no two
        // batches of this table tie in the depth test.
        float depth = 0.9f - 0.1f * (float)n;
        for (int i = 0; i < 25; ++i) {
            float x = r.range(-50, 640), y = r.range(-50, 480), size = i % 5 ? r.range(10, 160) : r.range(0.4f, 3);
            // Odd triangles repeat c0 at all three corners and are flat; even ones draw three
            // colours and are Gouraud. The second colour still differs from corner to corner in
            // both kinds.
            uint32_t c0 = r.next(), c1 = i % 2 ? c0 : r.next(), c2 = i % 2 ? c0 : r.next();
            tri(b, vert(x, y, depth, c0, 0, 0, r.next() & 0xFFFFFF), vert(x + size, y + size * 0.3f, depth, c1, 0, 0, 0x102030),
                vert(x + size * 0.2f, y + size, depth, c2, 0, 0, r.next() & 0xFFFFFF));
        }
        s.batches.push_back(b);
        ++n;
    }
    // The loop's hidden reference to a member of the temporary scene keeps that whole scene alive
    // until the loop ends. Its textures can be left behind because these batches were built with
    // texture -1.
    for (GsSceneBatch& b : smallandsliver(false).batches)
        s.batches.push_back(b);
    return s;
}

// 'clip' is x, y, width and height, not two corners. 'exact' asks for no differing pixel at all
// and goes with the scenes that have no textures.
struct Case {
    std::string name;
    GsScene scene;
    bool exact;
    int clip[4];
};

std::vector<Case> cases()
{
    GsScene affine = gsscene_quad(true);
    affine.batches[0].perspective = 0;
    std::vector<Case> c;
    c.push_back({"match frame", gsscene_matchframe(1), false, {0, 0, 640, 480}});
    c.push_back({"scattered triangles", gsscene_scattered(2), false, {0, 0, 640, 480}});
    c.push_back({"quad", gsscene_quad(true), false, {0, 0, 640, 480}});
    c.push_back({"affine quad", affine, false, {0, 0, 640, 480}});
    c.push_back({"small and sliver", smallandsliver(true), false, {0, 0, 640, 480}});
    c.push_back({"formats", formats(), false, {0, 0, 640, 480}});
    c.push_back({"blending", blending(), false, {0, 0, 640, 480}});
    c.push_back({"clipped", clipped(true), false, {0, 0, 640, 480}});
    c.push_back({"clipped to a rectangle", clipped(true), false, {100, 80, 400, 300}});
    c.push_back({"untextured", untextured(), true, {0, 0, 640, 480}});
    c.push_back({"untextured clipped", clipped(false), true, {37, 21, 555, 411}});
    return c;
}

TEST_F(Glimra, EveryScenesPixelsMatchTheReferenceAtEverySimdLevel)
{
    // Asking for level 16 returns the level that was really set, which the loop below takes as the
    // highest one this processor can run.
    int best = api.setstate(GS_STATE_SIMD, 16);
    std::vector<Case> all = cases();
    // One page per scene, filled at level 0 and only read at later levels, so level 0 has to run
    // first.
    std::vector<std::vector<uint16_t>> first(all.size());
    for (int level = 0; level <= best; ++level) {
        EXPECT_EQ(api.setstate(GS_STATE_SIMD, level), level);
        for (size_t i = 0; i < all.size(); ++i) {
            const Case& c = all[i];
            // Each scene begins from a fresh fixture, so nothing drawn or uploaded earlier can
            // leak into it. The SIMD level is set once outside this loop and has to outlast this
            // call.
            SetUp();
            api.clip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
            std::vector<int> handles = gsscene_upload(api, c.scene);
            gsscene_draw(api, c.scene, handles);
            std::vector<uint16_t> got = page();
            if (level == 0) {
                GsRef ref;
                // Turns x, y, width and height into the two corners the reference works with:
                // {100, 80, 400, 300} becomes 100, 80 to 500, 380.
                ref.cx0 = c.clip[0], ref.cy0 = c.clip[1], ref.cx1 = c.clip[0] + c.clip[2], ref.cy1 = c.clip[1] + c.clip[3];
                ref.draw(c.scene);
                GsRefDiff d = gsref_compare(ref, got);
                if (c.exact) {
                    EXPECT_EQ(d.differ, 0u) << c.name << ": first at " << d.firstx << "," << d.firsty;
                } else {
                    // Without a lower bound on the textured pixels, a scene that drew nothing
                    // would pass the percentage check with 0 of 0.
                    EXPECT_GT(d.texturedpixels, 1000u) << c.name;
                    // One percent in whole numbers, with no division: 25000 textured pixels allow
                    // 250 outside the tolerance.
                    EXPECT_LE(d.outside * 100, d.texturedpixels) << c.name << ": " << d.outside << " of "
                                                                  << d.texturedpixels << ", first at " << d.firstx
                                                                  << "," << d.firsty << " got " << std::hex
                                                                  << got[(size_t)d.firsty * 640 + d.firstx] << " exact "
                                                                  << ref.page[(size_t)d.firsty * 640 + d.firstx] << std::dec;
                }
                first[i] = got;
            } else {
                EXPECT_TRUE(got == first[i]) << c.name << " differs at level " << level;
            }
        }
    }
    api.setstate(GS_STATE_SIMD, 16);
}

// Triangles queued and drawn a band of rows at a time draw the very pixels
// they draw one by one: bands of one row, of an odd height, of the usual
// height and of the whole page, so triangles cross band edges anywhere.
TEST_F(Glimra, QueuedTrianglesDrawTheSamePageAsTrianglesDrawnAtOnce)
{
    std::vector<Case> all = cases();
    for (const Case& c : all) {
        std::vector<uint16_t> once;
        // The 0 must stay first, since its page fills 'once', which the other band heights are
        // compared with.
        for (int bands : {0, 1, 7, 32, 480}) {
            SetUp();
            // Set after SetUp and before any drawing, and asserted, because a height that was
            // refused would leave the test comparing the wrong thing.
            ASSERT_EQ(api.setstate(GS_STATE_BANDS, bands), bands);
            api.clip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
            std::vector<int> handles = gsscene_upload(api, c.scene);
            gsscene_draw(api, c.scene, handles);
            std::vector<uint16_t> got = page();
            if (bands == 0)
                once = got;
            else
                EXPECT_TRUE(got == once) << c.name << " differs in bands of " << bands;
        }
    }
    api.setstate(GS_STATE_BANDS, 0);
}

} // namespace
