// Font objects of the 3D driver layer, seen through a renderer that records
// the quads it is handed: layout, attributes, kerning, tabs, clipping,
// meshes, blocks, the index list, the colour ramp and font creation.
#include <gtest/gtest.h>

#include <string>

#include "fontobjfixture.h"
#include "font/fontsoft.h"

using namespace fonttest;
using shapetest::literal;

namespace {

using FontObjTest = FontObjFixture;

// Built-in glyph rectangles: glyph i at column i % 12, row i / 12.
int32_t builtinu(char c) { int col = (c - 32) % 12; return col ? 10 * col : 1; }
int32_t builtinv(char c) { return 1 + 9 * ((c - 32) / 12); }

void expectcorner(const FONTVERTEX& v, float x, float y, int32_t u, int32_t t, const char* what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_EQ(v.u, u) << what;
    EXPECT_EQ(v.v, t) << what;
}

// The quad's top-left corner, as laid out at scale 1 without slant.
void expectquad(const FONTVERTEX* q, float x, float y, char c)
{
    const int32_t u = builtinu(c), v = builtinv(c);
    const std::string s(1, c);
    expectcorner(q[0], x, y, u, v, s.c_str());
    expectcorner(q[1], x + 8, y, u + 8, v, s.c_str());
    expectcorner(q[2], x + 8, y + 8, u + 8, v + 8, s.c_str());
    expectcorner(q[3], x, y + 8, u, v + 8, s.c_str());
}

// Vertices laid out for the string (through FONTdrawtext).
const std::vector<FONTVERTEX>& drawn(FONTOBJ* f, const char* s, float x = 0, float y = 0)
{
    Capture::vertices.clear();
    FONTdrawtext(f, x, y, 0, s);
    return Capture::vertices;
}

TEST_F(FontObjTest, NewlineStartsTheNextLineAtTheLineStart)
{
    FONTOBJ* f = FONTcreate(builtinfont3d());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FONTdrawtext(f, 5.4f, 7, 0.5f, "AB\nC"), 103);
    const auto& v = Capture::vertices;
    ASSERT_EQ(v.size(), 12u);
    expectquad(&v[0], 5.4f, 7, 'A');
    expectquad(&v[4], 13.4f, 7, 'B');
    // The line start is x rounded; one line is the file's ascent, 10.
    expectquad(&v[8], 5, 17, 'C');
    uint32_t w;
    memcpy(&w, &v[0].w, 4);
    EXPECT_EQ(w, 0x3F7FFF58u);
    EXPECT_FLOAT_EQ(v[0].z, 0.5f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[0].zero, 0u);
    EXPECT_TRUE(Capture::indicesok);
    FONTfree(f);
    EXPECT_EQ(Capture::images.size(), 0u);
}

TEST_F(FontObjTest, SpacesAndControlsGiveNoQuads)
{
    FONTOBJ* f = FONTcreate(builtinfont3d());
    EXPECT_EQ(FONTdrawtext(f, 0, 0, 0, "    "), 0);
    EXPECT_EQ(Capture::draws, 0);
    // Controls move by the space advance; without a table a tab does too.
    const auto& v = drawn(f, "\x01 \tA");
    ASSERT_EQ(v.size(), 4u);
    expectquad(&v[0], 24, 0, 'A');
    EXPECT_DEATH(FONTdrawtext(f, 0, 0, 0, ""), literal("FONTdrawtext - Empty string\n"));
    FONTfree(f);
}

TEST_F(FontObjTest, MissingGlyphSkippedOrBoxed)
{
    FONTOBJ* f = FONTcreate(builtinfont3d());
    auto v = drawn(f, "A\x8F" "B");
    ASSERT_EQ(v.size(), 8u);
    expectquad(&v[4], 8, 0, 'B');
    // A box of half / 2 by half (half = line spacing 10 / 2), the whole
    // image in it; the pen moves a quarter of the line spacing.
    FONTset(f, 5, 1);
    v = drawn(f, "A\x8F" "B");
    ASSERT_EQ(v.size(), 12u);
    expectcorner(v[4], 8, 0, 0, 0, "box");
    expectcorner(v[6], 10, 5, 119, 90, "box");
    expectquad(&v[8], 10, 0, 'B');
    // Scaled, the box keeps its size and the pen moves by the scaled step.
    FONTset(f, 2, 2 << 16);
    v = drawn(f, "\x8F" "A");
    ASSERT_EQ(v.size(), 8u);
    EXPECT_FLOAT_EQ(v[1].x, 2);
    EXPECT_FLOAT_EQ(v[4].x, 4);
    FONTfree(f);
}

// A font of 'A' (4 x 6 at (2, 0), advance 5, offsets 1, 1) and '.' (2 x 2,
// offsets 3, 6), ascent 9, descent 3, pen offsets 3 and -1.
uint8_t* geometryfont()
{
    uint8_t* file = makefont({{'.', 2, 2, 0, 6, 4, 3, 6}, {'A', 4, 6, 2, 0, 5, 1, 1}}, 0x7A, 16, 8, 0xFF, 0, 9, 3);
    file[16] = 3;
    file[17] = (uint8_t)-1;
    return file;
}

TEST_F(FontObjTest, ScaleSlantOffsetsAndCornerColours)
{
    FONTOBJ* f = FONTcreate(geometryfont());
    // Metrics from 'A': ascent 1 + 6, descent 9 - 6 - 1.
    EXPECT_EQ(f->ascent, 7);
    EXPECT_EQ(f->descent, 2);
    EXPECT_EQ(f->linespacing, 12);
    FONTset(f, 1, 0x8000);
    FONTset(f, 2, 2 << 16);
    FONTset(f, 3, 3 << 16);
    const uint32_t corners[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    for (int i = 0; i < 4; ++i)
        FONTset(f, 13 + i, (int32_t)corners[i]);
    const auto& v = drawn(f, "A", 10, 20);
    ASSERT_EQ(v.size(), 4u);
    // Pen (16, 17); b = 7 * 3 - 3 = 18: the top edge moves 0.5 * 18 + 2,
    // the bottom edge -0.5 * (18 - 18) + 2.
    expectcorner(v[0], 27, 20, 2, 0, "top-left");
    expectcorner(v[1], 35, 20, 6, 0, "top-right");
    expectcorner(v[2], 26, 38, 6, 6, "bottom-right");
    expectcorner(v[3], 18, 38, 2, 6, "bottom-left");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[i].colour, corners[i]);
    // The dot sits below the baseline's top: b = 21 - 18 = 3, so the top
    // edge moves 0.5 * 3 + 6 and the bottom edge -0.5 * (6 - 3) + 6.
    const auto& d = drawn(f, ".", 10, 20);
    ASSERT_EQ(d.size(), 4u);
    expectcorner(d[0], 23.5f, 35, 0, 6, "dot top-left");
    expectcorner(d[1], 27.5f, 35, 2, 6, "dot top-right");
    expectcorner(d[2], 24.5f, 41, 2, 8, "dot bottom-right");
    expectcorner(d[3], 20.5f, 41, 0, 8, "dot bottom-left");
    FONTfree(f);
}

TEST_F(FontObjTest, TwoByteFontsReadFullWidthCodes)
{
    // 'A' is 0x8260 in a two-byte font; a high byte takes the next along.
    uint8_t* file = makefont({{0x8260, 4, 4, 0, 0, 5, 0, 0}, {0x889F, 4, 4, 4, 0, 6, 0, 0}}, 0x7A, 8, 4, 0xFF,
                             0x00020000, 4, 0);
    FONTOBJ* f = FONTcreate(file);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->reader, readcode2);
    const auto& v = drawn(f, "A\x88\x9F\nA");
    ASSERT_EQ(v.size(), 12u);
    expectcorner(v[4], 5, 0, 4, 0, "0x889F");
    expectcorner(v[8], 0, 4, 0, 0, "second line");
    FONTfree(f);
}

TEST_F(FontObjTest, AttributesSetAndGet)
{
    FONTOBJ* f = FONTcreate(builtinfont3d());
    struct Case {
        int32_t attribute, value, got;
    } cases[] = {
        {1, -0x4000, -0x4000}, {2, 0x18000, 0x18000}, {3, 0x20000, 0x20000},
        // Line spacing is kept unscaled: 20 at scale 2 is 10.
        {4, 20 << 16, 20 << 16}, {5, 1, 1}, {6, 1, 1}, {7, 1, 1}, {5, 2, 0}, {6, 0, 0},
        {8, 0x7F102030, 0x7F102030}, {11, 0x01020304, 0x01020304}, {12, 0x55667788, 0x55667788},
        {16, 0x12345678, 0x12345678},
    };
    for (const Case& c : cases) {
        FONTset(f, c.attribute, c.value);
        EXPECT_EQ(FONTget(f, c.attribute), c.got) << c.attribute;
    }
    EXPECT_EQ(f->linespacing, 10);
    EXPECT_EQ(f->options, 4u);
    EXPECT_EQ(FONTget(f, 13), 0x55667788);
    EXPECT_EQ(FONTget(f, 15), 0x55667788);
    FONTset(f, 17, 99);
    FONTset(f, -1, 99);
    FONTset(f, 0, 0);
    EXPECT_EQ(FONTget(f, 1), 0);
    EXPECT_EQ(FONTget(f, 2), 0x10000);
    EXPECT_EQ(FONTget(f, 3), 0x10000);
    // A line spacing set at scale 0 stays a whole number.
    FONTset(f, 3, 0);
    FONTset(f, 4, 5 << 16);
    FONTfree(f);
}

TEST_F(FontObjTest, KerningPairsMoveTheSecondGlyph)
{
    FONTOBJ* f = FONTcreate(builtinfont3d());
    const FONTKERN pairs[2] = {{'A', 'V', -2, {}}, {'V', 'A', 3, {}}};
    FONTsetkerning(f, pairs, 2);
    EXPECT_EQ(FONTget(f, 7), 1);
    auto v = drawn(f, "AVA");
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[4].x, 6);
    EXPECT_FLOAT_EQ(v[8].x, 17);
    // Scaled by the horizontal scale; a pair across a space does not apply.
    FONTset(f, 2, 2 << 16);
    v = drawn(f, "AV A");
    EXPECT_FLOAT_EQ(v[4].x, 12);
    EXPECT_FLOAT_EQ(v[8].x, 44);
    FONTset(f, 7, 0);
    FONTset(f, 2, 1 << 16);
    v = drawn(f, "AV");
    EXPECT_FLOAT_EQ(v[4].x, 8);
    FONTfree(f);
}

TEST_F(FontObjTest, TabsGoToTheNextStop)
{
    FONTOBJ* f = FONTcreate(builtinfont3d());
    const int32_t stops[2] = {20, 40};
    FONTsettabs(f, 2, stops);
    int32_t count;
    const int32_t* table;
    FONTgettabs(f, &count, &table);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(table, stops);
    struct Case {
        const char* s;
        float x;  // of the last quad
    } cases[] = {{"A\tB", 20}, {"\t\tA", 40}, {"AAAAAA\tB", 48}, {"\tA", 20}};
    for (const Case& c : cases) {
        const auto& v = drawn(f, c.s);
        ASSERT_GE(v.size(), 4u);
        EXPECT_FLOAT_EQ(v[v.size() - 4].x, c.x) << c.s;
    }
    FONTfree(f);
}

TEST_F(FontObjTest, ClippingDropsOrCutsQuads)
{
    FONTOBJ* f = FONTcreate(builtinfont3d());
    FONTset(f, 6, 1);
    // Against the all-zero rectangle every quad lies outside.
    EXPECT_EQ(drawn(f, "AB", 5, 5).size(), 0u);
    FONT_setclip(f, 0, 100, 0, 100);
    const auto& v = drawn(f, "A", -2, -4);
    ASSERT_EQ(v.size(), 4u);
    const int32_t u = builtinu('A'), t = builtinv('A');
    expectcorner(v[0], 0, 0, u + 2, t + 4, "top-left");
    expectcorner(v[1], 6, 0, u + 8, t + 4, "top-right");
    expectcorner(v[2], 6, 4, u + 8, t + 8, "bottom-right");
    expectcorner(v[3], 0, 4, u + 2, t + 8, "bottom-left");
    EXPECT_EQ(drawn(f, "A", 200, 200).size(), 0u);
    FONTfree(f);
}

TEST_F(FontObjTest, TextExtentAlwaysHoldsTheOrigin)
{
    FONTOBJ* f = FONTcreate(geometryfont());
    FONTset(f, 0, 0);
    float x, y, w, h;
    // Pen offsets (3, -1), the dot's offsets (3, 6): it lies at (6..8, 5..7).
    FONTtextextent(f, ".", &x, &y, &w, &h);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 0);
    EXPECT_FLOAT_EQ(w, 8);
    EXPECT_FLOAT_EQ(h, 7);
    FONTtextextent(f, "", &x, &y, &w, &h);
    EXPECT_EQ(x + y + w + h, 0.0f);
    EXPECT_EQ(Capture::draws, 0);
    FONTfree(f);
}

TEST_F(FontObjTest, MeshesAreBuiltOnceAndMoved)
{
    FONTOBJ* f = FONTcreate(builtinfont3d());
    const int before = Capture::allocations;
    FONTMESH* m = FONTallocmesh(f, 1, 2, 3, "AB");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->count, 8);
    FONT_movemesh(m, 4, 6, 5);
    expectquad(&m->vertices[0], 4, 6, 'A');
    EXPECT_FLOAT_EQ(m->vertices[7].z, 5);
    EXPECT_EQ(FONT_drawmesh(m), 102);
    ASSERT_EQ(Capture::vertices.size(), 8u);
    expectquad(&Capture::vertices[4], 12, 6, 'B');
    FONT_freemesh(m);
    // The index list stays; mesh and vertices are gone.
    EXPECT_EQ(Capture::allocations, before + 1);
    // Either allocation failing frees the other.
    for (int left : {0, 1}) {
        Capture::allocationsleft = left;
        EXPECT_EQ(FONTallocmesh(f, 0, 0, 0, "A"), nullptr);
        EXPECT_EQ(Capture::allocations, before + 1);
    }
    Capture::allocationsleft = -1;
    EXPECT_DEATH(FONTallocmesh(f, 0, 0, 0, ""), literal("FONTallocmesh - Empty string\n"));
    EXPECT_DEATH(FONT_movemesh(nullptr, 0, 0, 0), literal("FONT_movemesh - NULL mesh\n"));
    EXPECT_DEATH(FONT_drawmesh(nullptr), literal("FONT_drawmesh - NULL mesh\n"));
    EXPECT_DEATH(FONT_freemesh(nullptr), literal("FONT_freemesh - NULL mesh\n"));
    FONTfree(f);
}

TEST_F(FontObjTest, BlocksSelectAnImageOnlyWhenItChanges)
{
    FONTOBJ* f = FONTcreate(builtinfont3d());
    FONTOBJ* g = FONTcreate(geometryfont());
    FONTdrawtext(f, 0, 0, 0, "A");
    FONTdrawtext(f, 0, 0, 0, "A");
    EXPECT_EQ(Capture::selects.size(), 2u);
    Capture::selects.clear();
    FONT_beginblock();
    for (FONTOBJ* o : {f, f, g, g, f})
        FONTdrawtext(o, 0, 0, 0, "A");
    FONT_endblock();
    EXPECT_EQ(Capture::selects, (std::vector<void*>{f->imagehandle, g->imagehandle, f->imagehandle}));
    EXPECT_DEATH(FONT_endblock(), literal("FONT_endblock: No block was begun\n"));
    FONT_beginblock();
    EXPECT_DEATH(FONT_beginblock(), literal("FONT_beginblock: Already in a block\n"));
    FONT_endblock();
    FONTfree(f);
    FONTfree(g);
}

TEST_F(FontObjTest, IndexListGrowsToTheLongestString)
{
    FONT_initdefault();
    ASSERT_NE(defaultfont, nullptr);
    EXPECT_EQ(fontindexcount, 400);
    FONTOBJ* keep = defaultfont;
    FONT_initdefault();
    EXPECT_EQ(defaultfont, keep);
    struct Case {
        int chars, count;
    } cases[] = {{100, 400}, {150, 800}, {300, 1600}, {1000, 4000}};
    for (const Case& c : cases) {
        Capture::vertices.clear();
        FONTdrawtext(defaultfont, 0, 0, 0, std::string((size_t)c.chars, 'A').c_str());
        EXPECT_EQ(fontindexcount, c.count) << c.chars;
        EXPECT_EQ(Capture::vertices.size(), 4u * (size_t)c.chars);
    }
    EXPECT_TRUE(Capture::indicesok);
    FONT_restoredefault();
    EXPECT_EQ(Capture::allocations, 0);
    EXPECT_EQ(fontindices, nullptr);
}

TEST_F(FontObjTest, FormattedTextIsBounded)
{
    FONTOBJ* f = FONTcreate(builtinfont3d());
    EXPECT_EQ(FONT_drawtextf(f, 0, 0, 0, "%d-%s", 12, "AB"), 105);
    EXPECT_DEATH(FONT_drawtextf(f, 0, 0, 0, "%0600d", 1),
                 literal("FONT_drawtextf - string too long, max 511 characters\n"));
    // With the stop cancelled the text is cut at 511 characters.
    aborthook = [](const char*) { return 0; };
    Capture::vertices.clear();
    FONT_drawtextf(f, 0, 0, 0, "%0600d", 1);
    EXPECT_EQ(Capture::vertices.size(), 4u * 511);
    FONTfree(f);
}

TEST_F(FontObjTest, RampColourChangesRemakeTheImage)
{
    FONTOBJ* f = FONTcreate(builtinfont3d());
    ASSERT_EQ(Capture::images.size(), 1u);
    Capture::Image* im = Capture::images[0];
    EXPECT_EQ(im->width, 120);
    EXPECT_EQ(im->uploads, 1);
    EXPECT_EQ(f->outofdate, 0);
    FONTset(f, 8, (int32_t)0xFFFFFFFF);
    EXPECT_EQ(f->outofdate, 0);
    FONTset(f, 8, (int32_t)0xFFFF0000);
    EXPECT_EQ(f->outofdate, 1);
    FONTdrawtext(f, 0, 0, 0, "A");
    EXPECT_EQ(im->uploads, 2);
    EXPECT_EQ(f->outofdate, 0);
    EXPECT_EQ(im->ramp[15], 0xFFFF0000u);
    FONT_freeimage(f);
    EXPECT_EQ(f->imagehandle, nullptr);
    EXPECT_EQ(f->outofdate, 1);
    FONTdrawtext(f, 0, 0, 0, "A");
    EXPECT_NE(f->imagehandle, nullptr);
    FONTfree(f);
}

TEST(FontColourRamp, TwoColourThreeColourAndTwoPart)
{
    uint32_t ramp[16];
    const uint32_t plain[4] = {0xFFFFFFFF, 0x00FFFFFF, 0xFF000000, 0xFF000000};
    FONTcolourramp(plain, 8, ramp);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(ramp[i], (255 * i / 15) << 24 | 0xFFFFFF) << i;
    struct Case {
        uint32_t colours[4], flags;
        int entry;
        uint32_t want;
    } cases[] = {
        // Two-colour: an opaque C2 is the background end.
        {{0xFFFF0000, 0xFF0000FF, 0, 0}, 0, 0, 0xFF0000FF},
        {{0xFFFF0000, 0xFF0000FF, 0, 0}, 0, 5, 0xFF5500AA},
        {{0xFFFF0000, 0xFF0000FF, 0, 0}, 0, 15, 0xFFFF0000},
        // Three-colour: C2, C3, C3 to C2, C2 to C1, C1, C1 to C3, then 0.
        {{0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0}, 2, 0, 0x8000FF00},
        {{0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0}, 2, 1, 0xFF0000FF},
        {{0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0}, 2, 3, 0xBF007F7F},
        {{0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0}, 2, 5, 0x9933CC00},
        {{0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0}, 2, 9, 0xFFFF0000},
        {{0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0}, 2, 13, 0xFF3300CC},
        {{0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0}, 2, 14, 0},
        {{0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0}, 2, 15, 0},
        // A transparent C2 counts as 0.
        {{0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0}, 2, 0, 0},
        {{0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0}, 2, 5, 0x33330000},
        // Two-part: C2 (or C4 transparent) up to C4 at 8, then on to C1.
        {{0xFFFFFFFF, 0x00FFFFFF, 0, 0xFF000080}, 4, 0, 0x00000080},
        {{0xFFFFFFFF, 0x00FFFFFF, 0, 0xFF000080}, 4, 4, 0x7F000080},
        {{0xFFFFFFFF, 0x00FFFFFF, 0, 0xFF000080}, 4, 8, 0xFF000080},
        {{0xFFFFFFFF, 0x00FFFFFF, 0, 0xFF000080}, 4, 15, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        FONTcolourramp(c.colours, c.flags, ramp);
        EXPECT_EQ(ramp[c.entry], c.want) << "flags " << c.flags << " entry " << c.entry;
    }
}

TEST_F(FontObjTest, CreationChecksTheFile)
{
    FONTOBJ* f = FONTcreate(builtinfont3d());
    EXPECT_EQ(f->version, 100);
    EXPECT_EQ(f->bpp, 4);
    EXPECT_EQ(f->count, 111);
    EXPECT_EQ(f->fileheight, 10);
    EXPECT_EQ(f->corner[2], 0xFFFFFFFFu);
    EXPECT_EQ(f->colour[1], 0x00FFFFFFu);
    EXPECT_EQ(f->colour[3], 0xFF000000u);
    EXPECT_EQ(f->tabcount, 0);
    EXPECT_EQ(f->options, 0u);
    FONTfree(f);
    // Without an 'A' the file's metrics stay.
    uint8_t* file = makefont({{'B', 8, 8, 0, 0, 8, 0, 0}}, 0x7A, 8, 8, 0xFF, 0, 6, 4);
    f = FONTcreate(file);
    EXPECT_EQ(f->ascent, 6);
    EXPECT_EQ(f->descent, 4);
    FONTfree(f);
    // A damaged file gives none; the object is freed again.
    file[20] = 0xF0;
    EXPECT_EQ(FONTcreate(file), nullptr);
    EXPECT_EQ(Capture::allocations, 0);
    memcpy(file, "XYZW", 4);
    EXPECT_DEATH(FONTcreate(file),
                 literal("setfont - UNRECOGNIZED FONT SIGNATURE.\nFOUND XYZW. SIGNATURE SHOULD BE FNTx\n"));
    f = FONTcreate(builtinfont3d());
    f->version = 99;
    EXPECT_DEATH(FONTdraw(f, 65), literal("FONTdraw - font version incorrect\n"));
    f->version = 100;
    FONTfree(f);
}

TEST_F(FontObjTest, OneBitImageTypesAreExpandedToLevels)
{
    for (uint8_t type : {0x01, 0x44, 0x56, 0x60, 0x79, 0x7A, 0x7B}) {
        // 16 x 2 pixels: one byte pattern a row at 1 bit, the rest unused.
        uint8_t* file = makefont({{'A', 4, 2, 0, 0, 4, 0, 0}}, 0x79, 16, 2, 0xA5);
        const uint32_t image = 32 + 11;
        file[image] = type;
        FONTOBJ* f = FONTcreate(file);
        if (type >= 0x7A) {
            // Read as 4 bits a pixel the image needs 16 bytes; the file holds 4.
            EXPECT_EQ(f, nullptr) << (int)type;
            purgememadr(file);
            continue;
        }
        ASSERT_NE(f, nullptr) << (int)type;
        ASSERT_EQ(Capture::images.size(), 1u);
        const auto& px = Capture::images[0]->pixels;
        EXPECT_EQ(f->bpp, 1);
        ASSERT_EQ(px.size(), 16u);
        const uint8_t row[8] = {0xF0, 0xF0, 0x0F, 0x0F, 0xF0, 0xF0, 0x0F, 0x0F};
        EXPECT_EQ(memcmp(px.data(), row, 8), 0) << (int)type;
        EXPECT_EQ(memcmp(px.data() + 8, row, 8), 0) << (int)type;
        FONTfree(f);
        purgememadr(file);
    }
}

} // namespace
