// The game font and screen quads: the glyph table, the two string drawers,
// the font file's absence, the service table, and the generated font drawn
// through the real driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "../../../tools/mkdata/mkgfont.h"
#include "scene/overlay/gamefont.h"
#include "scene/overlay/screenquad.h"
#include "scene/textures/texfixture.h"
#include "system/bind/bindsvc.h"
#include "system/shellsvc.h"

namespace {

using namespace textest;

// The working folder for the length of a test, so the font's data path
// resolves under it.
struct InFolder {
    // Holds the folder to go back to; the saved path is absolute, so the return works wherever the
    // test has moved meanwhile.
    char old[PATH_MAX] = {};
    explicit InFolder(const std::string& dir)
    {
        // The old folder has to be read before the change, since the destructor has nothing else
        // to go back to.
        EXPECT_NE(getcwd(old, sizeof old), nullptr);
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    // Going back in the destructor also covers an ASSERT that leaves the enclosing function early;
    // otherwise later tests would run in the temporary folder.
    ~InFolder() { EXPECT_EQ(chdir(old), 0); }
};

// Puts a sheet where the font loader looks, relative to the working folder. The bytes are copied
// by range, so zeros inside the sheet do not cut it short.
void writeFont(const testutil::TempDir& dir, const std::vector<uint8_t>& sheet)
{
    testutil::writefile(dir / "artingame/qrmFONT15.fsh", std::string(sheet.begin(), sheet.end()));
}

// A small font: A 9 x 12 at (10, 20), code 200 and a control code.
std::vector<SheetShape> smallFont()
{
    // A shape's name is its character code in four hex digits: "0041" is 65, "00C8" is 200 and
    // "000A" is 10.
    return {solid("0041", 10, 20, 9, 12, 0xFFFFFFFF), solid("00C8", 40, 0, 5, 6, 0xFFFFFFFF),
            solid("000A", 0, 0, 4, 4, 0xFFFFFFFF)};
}

// Opens a font from a sheet made in the test and records what the drawers send to the driver.
struct FontTest : TexFixture {
    // Stays null in tests that do not call open(); TearDown hands it to GFONT_destroy all the
    // same, which therefore has to accept null.
    GameFont* font = nullptr;
    void open(const std::vector<SheetShape>& shapes)
    {
        writeFont(dir, mksheet(shapes));
        // The folder is changed after the file is written and before the font is created, because
        // creation reads the file by its relative path.
        InFolder in(dir.path);
        font = GFONT_create();
        ASSERT_NE(font, nullptr);
        DTEX_uploadAll();
        // Cleared last, so that the log and the triangles a test looks at begin with its own
        // drawing.
        recorder.log.clear();
        recorder.triangles.clear();
    }
    void TearDown() override
    {
        GFONT_destroy(font);
        TexFixture::TearDown();
    }
    // Left edge of each glyph drawn (every other triangle starts a glyph).
    std::vector<float> glyphLefts() const
    {
        // A glyph is two triangles, so triangles 0, 2, 4 and so on each begin a new one, and their
        // first vertex is the glyph's top left corner.
        std::vector<float> x;
        for (size_t i = 0; i < recorder.triangles.size(); i += 2)
            x.push_back(recorder.triangles[i].v[0].x);
        return x;
    }
};

TEST_F(FontTest, GlyphsAreTheShapesNamedByTheirCodes)
{
    open(smallFont());
    // The expected coordinates below divide by 64, so a page of another width would make them
    // meaningless.
    ASSERT_EQ(font->bank->pageWidth, 64);
    const GameFontGlyph& a = font->glyphs[(int)'A'];
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 20);
    EXPECT_EQ(a.width, 9);
    EXPECT_EQ(a.height, 12);
    // s is one texel in texture coordinates and h half of one. The edges are drawn in by h: the
    // left edge of 'A' is 10.5 / 64, its right edge 18.5 / 64, its top 20.5 / 64 and its bottom
    // 31.5 / 64. Corners run top left, top right, bottom right, bottom left.
    const float s = 1.0f / 64, h = s / 2;
    EXPECT_FLOAT_EQ(a.u[0], 10 * s + h);
    EXPECT_FLOAT_EQ(a.u[3], 10 * s + h);
    EXPECT_FLOAT_EQ(a.u[1], 19 * s - h);
    EXPECT_FLOAT_EQ(a.v[1], 20 * s + h);
    EXPECT_FLOAT_EQ(a.v[2], 32 * s - h);
    EXPECT_EQ(font->glyphs[200].width, 5);    // shape "00C8"
    EXPECT_EQ(font->glyphs[(int)'B'].width, 0);   // no shape
    EXPECT_EQ(font->glyphs[10].width, 0);     // below 32: never a glyph
}

TEST_F(FontTest, DrawTextAdvancesByTheRoundedWidthPlusOne)
{
    open(smallFont());
    font->drawText(100, 50, "AA", 1.0f, 1.0f);
    // The whole string goes out as one texture change and one mesh: two glyphs of two triangles
    // give the 4.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"settexture " + std::to_string(font->bank->current->handle),
                                                       "drawtrimesh 4"}));
    EXPECT_EQ(glyphLefts(), (std::vector<float>{100, 110}));
    const R3DVertex* v = recorder.triangles[0].v;
    // Vertex 2 is the bottom right corner: 100 + 9 across and 50 + 12 down. The one-pixel gap is
    // not part of the glyph's rectangle.
    EXPECT_EQ(v[2].x, 109.0f);
    EXPECT_EQ(v[2].y, 62.0f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[0].u, font->glyphs[(int)'A'].u[0]);
    // Scaled: 11.7 rounds to 12; a missing glyph still takes its pixel.
    recorder.triangles.clear();
    // The literal is split because "\x01A" would be read as the single code 0x1A. Lefts run 0,
    // then 12 + 1 = 13, then 14 after the missing B, 27 after the next A and 28 after the missing
    // code 1.
    font->drawText(0, 0, "ABA\x01" "A", 1.3f, 1.0f);
    EXPECT_EQ(glyphLefts(), (std::vector<float>{0, 13, 14, 27, 28}));
    EXPECT_EQ(font->builder.vertexCount, 0);   // ready for the next string
}

TEST_F(FontTest, BoxedTextIsAlignedAndCentredVertically)
{
    open(smallFont());
    // "AA" at scale 1: 20 wide with the gaps, 12 high, in a box at (100, 50).
    struct Case {
        int align;
        int boxWidth;
        // Expected left edge of the first glyph. Left is 100 + 2; right is 100 + 200 - 20 - 2 =
        // 278; centre is 100 + (200 - 20) / 2, one pixel further on, 191. An alignment that is
        // none of the three starts at the box's edge, and so does text as wide as the box or
        // wider.
        float x;
    } cases[] = {
        {GFONT_CENTRE, 200, 191}, {GFONT_LEFT, 200, 102}, {GFONT_RIGHT, 200, 278}, {7, 200, 100},
        {GFONT_CENTRE, 15, 100},  {GFONT_LEFT, 15, 100},  {GFONT_RIGHT, 15, 100},  {GFONT_CENTRE, 20, 100},
    };
    for (const Case& c : cases) {
        recorder.log.clear();
        recorder.triangles.clear();
        font->drawTextInBox(100, 50, c.boxWidth, 30, "AA", c.align, 0xFF102030, 1.0f, 1.0f);
        EXPECT_EQ(recorder.log.back(), "drawquadmesh 2");
        ASSERT_EQ(recorder.triangles.size(), 4u);
        EXPECT_EQ(recorder.triangles[0].v[0].x, c.x) << c.align << " " << c.boxWidth;
        // The 12 high text in a 30 high box leaves 9 above it; the drawer goes one pixel higher,
        // so 50 + 9 - 1 = 58.
        EXPECT_EQ(recorder.triangles[0].v[0].y, 58.0f);
        EXPECT_EQ(recorder.triangles[2].v[0].x, c.x + 10) << c.align;
        EXPECT_EQ(recorder.triangles[0].v[0].colour, 0xFF102030u);
    }
}

TEST_F(FontTest, EmptyAndOverlongStrings)
{
    open(smallFont());
    font->drawText(0, 0, "", 1, 1);
    font->drawTextInBox(0, 0, 50, 20, "", GFONT_CENTRE, 0xFFFFFFFF, 1, 1);
    // An empty string still reaches the driver, as a mesh of no primitives.
    EXPECT_EQ(recorder.calls("drawtrimesh 0"), 1);
    EXPECT_EQ(recorder.calls("drawquadmesh 0"), 1);
    // Strings are cut at the builder's room.
    std::string longText(1000, 'A');
    recorder.log.clear();
    font->drawText(0, 0, longText.c_str(), 0.1f, 1);
    font->drawTextInBox(0, 0, 50, 20, longText.c_str(), GFONT_LEFT, 0xFFFFFFFF, 0.1f, 1);
    // Both strings are cut at the same number of glyphs; one call counts triangles, two a glyph,
    // and the other counts quads.
    EXPECT_EQ(recorder.calls("drawtrimesh " + std::to_string(2 * GFONT_MAXCHARS)), 1);
    EXPECT_EQ(recorder.calls("drawquadmesh " + std::to_string(GFONT_MAXCHARS)), 1);
}

TEST_F(FontTest, AMissingFontFileEndsTheProgram)
{
    // The temporary folder has no font file in this test, so the relative path finds nothing.
    InFolder in(dir.path);
    // The statement runs in a child process, so its exit does not end the test run. The matcher
    // reads the child's standard error, hence the redirection; the dots in the pattern accept any
    // character, so either path separator matches.
    EXPECT_EXIT(
        {
            fflush(stdout);
            dup2(2, 1);   // the message goes to standard output
            GFONT_create();
        },
        ::testing::ExitedWithCode(255), "artingame.qrmFONT15.fsh");
}

TEST_F(FontTest, TheShellReachesTheFontThroughItsServiceTable)
{
    writeFont(dir, mksheet(smallFont()));
    // The table is global, so it is copied and put back at the end. Emptying it in between proves
    // that SETUP_bindservices filled the entries checked below.
    ShellServices saved = shellservices;
    shellservices = ShellServices{};
    SETUP_bindservices();
    ASSERT_NE(shellservices.GFONT_create, nullptr);
    ASSERT_NE(shellservices.GFONT_destroy, nullptr);
    {
        InFolder in(dir.path);
        GameFont* f = shellservices.GFONT_create();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->glyphs[(int)'A'].width, 9);
        shellservices.GFONT_destroy(f);
    }
    shellservices.GFONT_destroy(nullptr);
    shellservices = saved;
}

TEST_F(FontTest, AScreenQuadIsAFlatRectangleWithItsText)
{
    open(smallFont());
    ScreenQuad q;
    q.init(10, 20, 100, 30, 0x80203040);
    // Corners go clockwise from the top left, so corner 2 is (10 + 100, 20 + 30) and corner 3 is
    // back at x = 10.
    EXPECT_EQ(q.corners[2].x, 110.0f);
    EXPECT_EQ(q.corners[2].y, 50.0f);
    EXPECT_EQ(q.corners[3].x, 10.0f);
    EXPECT_EQ(q.corners[0].z, 1.0f);
    EXPECT_EQ(q.corners[0].w, 1.0f);
    EXPECT_EQ(q.corners[1].colour, 0x80203040u);
    q.drawWithText("A", font, GFONT_RIGHT);
    // The rectangle's two calls come before the text's two, so the text lands on top of it.
    ASSERT_EQ(recorder.log.size(), 4u);
    EXPECT_EQ(recorder.log[0], "settexture 0");
    EXPECT_EQ(recorder.log[1], "drawquad");
    EXPECT_EQ(recorder.log[3], "drawquadmesh 1");
    // 0.95 scale, one pixel up, right-aligned in the box.
    const R3DVertex& first = recorder.triangles[2].v[0];
    // Triangles 0 and 1 are the rectangle, so the glyph starts at 2. The boxed width is not
    // rounded: 9 * 0.95 + 1 = 9.55, which puts x at 110 - 9.55 - 2 = 98.45. The height is 11.4,
    // which puts y at 9.3 + 18 = 27.3.
    EXPECT_FLOAT_EQ(first.x, 100 + 10 - (9 * 0.95f + 1) - 2);
    EXPECT_FLOAT_EQ(first.y, (30 - 12 * 0.95f) * 0.5f + 19 - 1);
    recorder.log.clear();
    // An alignment of -1 takes the unboxed drawer, as the triangle mesh in the log shows.
    q.drawWithText("A", font, -1);
    EXPECT_EQ(recorder.log.back(), "drawtrimesh 2");
}

// ---- the generated font through the real driver ----

uint32_t crc32(const std::vector<uint16_t>& pixels)
{
    // The usual reflected CRC-32: it starts from all ones and is inverted at the end. Each pixel
    // goes in low byte first whatever the host's byte order.
    uint32_t crc = ~0u;
    for (uint16_t p : pixels)
        for (uint8_t b : {(uint8_t)p, (uint8_t)(p >> 8)}) {
            crc ^= b;
            for (int k = 0; k < 8; ++k)
                crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
    return ~crc;
}

using DriverFontTest = DriverTexFixture;

TEST_F(DriverFontTest, ALineOfTheGeneratedFontAppearsInTheShownFrame)
{
    if (!SoftwareDriver::samplesFractionalOriginsRight())
        GTEST_SKIP() << "the software driver shifts textures whose first vertex has a fractional texel "
                        "coordinate; glyphs cannot be sampled right until it does";
    writeFont(dir, mkgamefont());
    GameFont* font = nullptr;
    {
        InFolder in(dir.path);
        font = GFONT_create();
    }
    ASSERT_NE(font, nullptr);
    DTEX_uploadAll();
    GLIMRA_TABLE.window(2);
    // Every pixel of the page is compared, and the expected page starts as zeros, so the page must
    // be cleared before the text is drawn.
    GLIMRA_TABLE.clearwindow();
    const char text[] = "KICK-OFF 2:1 \xC4\xD6\xDC";   // the capitals of the names too
    const int x0 = 40, y0 = 100;
    font->drawText(x0, y0, text, 1.0f, 1.0f);
    std::vector<uint16_t> drawn = SoftwareDriver::page();
    ASSERT_EQ(drawn.size(), 640u * 480u);
    // Texels one to one: every pixel of a glyph that is not clear is white.
    std::vector<uint16_t> expect(640 * 480, 0);
    std::vector<SheetShape> shapes = mkgamefont_shapes();
    int x = x0;
    for (const char* c = text; *c; ++c) {
        char name[8];
        // Without the cast to uint8_t a signed char such as \xC4 would be widened to FFFFFFC4 and
        // match no shape name.
        snprintf(name, sizeof name, "%04X", (unsigned)(uint8_t)*c);
        for (const SheetShape& s : shapes)
            if (s.name == name) {
                for (int y = 0; y < s.height; ++y)
                    for (int k = 0; k < s.width; ++k)
                        if (s.argb[(size_t)(y * s.width + k)] >> 24)
                            expect[(size_t)(y0 + y) * 640 + (size_t)(x + k)] = 0xFFFF;
                // Moves as drawText does at scale 1. A character without a shape would leave this
                // position one pixel behind the drawer, so the text must use characters the font
                // has.
                x += s.width + 1;
            }
    }
    int differ = 0, lit = 0;
    for (size_t i = 0; i < expect.size(); ++i) {
        differ += drawn[i] != expect[i];
        lit += expect[i] != 0;
    }
    // Guards against a comparison of two blank pages, which would also show no difference.
    EXPECT_GT(lit, 500);
    EXPECT_EQ(differ, 0);
    // Shown headless: the frame's checksum (and the dumped image, with
    // KESTO_FRAME_DUMP set) is that page.
    GLIMRA_TABLE.setstate(GLS_PRESENT, 0);
    GLIMRA_TABLE.pageflip();
    EXPECT_EQ(SoftwareDriver::shownChecksum(), crc32(expect));
    // The line before compares with a page built from the same generator, so it cannot notice a
    // change in the shapes themselves; the fixed value does.
    EXPECT_EQ(SoftwareDriver::shownChecksum(), 0xB41789ECu) << std::hex << SoftwareDriver::shownChecksum();
    // This fixture keeps no font member, so the test destroys the font itself.
    GFONT_destroy(font);
}

} // namespace
