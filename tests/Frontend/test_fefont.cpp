// The front end's font: the "%" codes, case tables, spacing, colours,
// measuring, and the checks a font file must pass when it opens.
#include <climits>
#include <functional>

#include "fedraw.h"

using namespace fetest;

namespace {

// The picture a drawing leaves on black.
std::vector<uint32_t> drawn(const std::function<void()>& draw)
{
    FeDraw::clear(0xFF000000);
    draw();
    return FeDraw::pixels();
}

struct FeFont : FeDraw {
    void SetUp() override
    {
        FeDraw::SetUp();
        ASSERT_EQ(FE_openFont(), 1);
        box(20, 40, 400, 0);
    }
    // Besides the box it resets the offsets, style, colour and both case flags; the pen, the bold
    // flag and the fade keep their values.
    static void box(int x, int y, int width, uint32_t align)
    {
        FE_text.boxX = x, FE_text.boxY = y, FE_text.boxWidth = width, FE_text.align = align;
        FE_text.offsetX = FE_text.offsetY = 0;
        FE_text.style = 0;
        FE_text.red = FE_text.green = FE_text.blue = 128;
        FE_text.upper = FE_text.lower = 0;
    }
    static std::vector<uint32_t> literal(const char* s)
    {
        return drawn([s] { FE_drawTextList(s, nullptr, 0); });
    }
    // Adds up bytes with no regard for "%" codes or line breaks, so it gives the measuring calls a
    // separate yardstick. The cast matters where char is signed: byte 0xE9 would otherwise arrive
    // as -23.
    static int32_t widthOf(const char* s)
    {
        int32_t w = 0;
        for (; *s; ++s)
            w += FE_charWidth((uint8_t)*s, 0);
        return w;
    }
};

// INT_MIN is among the cases because its magnitude does not fit an int32_t: a conversion that
// simply negated the value would overflow.
TEST_F(FeFont, NumbersDrawTheirDigits)
{
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"}, {-45, "-45"}, {1000000000, "1000000000"}, {INT_MIN, "-2147483648"}, {7, "7"}};
    // Two empty pictures are equal as well, so each number is also compared with this one.
    const std::vector<uint32_t> blank = literal("");
    for (const auto& [v, digits] : cases) {
        SCOPED_TRACE(digits);
        const std::vector<uint32_t> number = drawn([v = v] { FE_drawText("%d", v); });
        EXPECT_EQ(number, literal(digits));
        EXPECT_NE(number, blank);
        EXPECT_EQ(FE_measureText("%d", v), widthOf(digits));
    }
}

// A code can be missing because the string ends, a space follows, or a letter that is no code
// follows. The sign then takes its own width and what follows is still measured. In "a%tb%pxc" the
// x belongs to "%p" and adds nothing.
TEST_F(FeFont, APercentSignWithoutACodeDrawsItself)
{
    EXPECT_EQ(FE_measureText("50%"), widthOf("50") + FE_charWidth('%', 0));
    EXPECT_EQ(FE_measureText("% x"), FE_charWidth('%', 0) + widthOf(" x"));
    EXPECT_EQ(FE_measureText("%q"), FE_charWidth('%', 0) + widthOf("q"));
    EXPECT_NE(literal("50%"), literal("50"));
    // The codes that move nothing.
    EXPECT_EQ(FE_measureText("a%tb%pxc"), widthOf("abc"));
    EXPECT_EQ(literal("a%tb"), literal("ab"));
}

TEST_F(FeFont, TheCaseFlagsMapThroughTheTables)
{
    FE_text.lower = 1;
    const std::vector<uint32_t> lowered = literal("T7");
    // The flag goes down before the expected text is drawn, or that text would be mapped too.
    FE_text.lower = 0;
    EXPECT_EQ(lowered, literal("t\x17")) << "the digit 7 becomes the glyph of code 23";
    FE_text.upper = 1;
    const std::vector<uint32_t> raised = literal("\xe9\x94\x98");
    FE_text.upper = 0;
    EXPECT_EQ(raised, literal("\xc9\x99\x8a"));
    const std::pair<uint8_t, uint8_t> up[] = {{'a', 'A'}, {'z', 'Z'}, {224, 192}, {246, 214}, {247, 247}, {248, 248},
                                              {249, 217}, {252, 220}, {253, 253}, {148, 153}, {152, 138}, {'5', '5'}};
    for (const auto& [c, u] : up)
        EXPECT_EQ(FE_mapUpper(c), u) << (int)c;
    // Not the exact reverse of the upper table: digits move here, '0' from 48 to 16, though the
    // upper mapping leaves '5' as it is.
    const std::pair<uint8_t, uint8_t> down[] = {{'A', 'a'}, {'0', 16}, {'9', 25}, {138, 152}, {153, 148}, {192, 224},
                                                {214, 246}, {215, 215}, {217, 249}, {220, 252}, {221, 221}, {'a', 'a'}};
    for (const auto& [c, l] : down)
        EXPECT_EQ(FE_mapLower(c), l) << (int)c;
}

TEST_F(FeFont, CentredLinesCentreEachOnItsOwnWidth)
{
    box(100, 40, 400, 2);
    const std::vector<uint32_t> both = literal("AB\nA LONGER LINE");
    // Both lines must end up in one image, so it is cleared once here; drawn() would wipe the
    // first line.
    clear(0xFF000000);
    FE_drawTextList("AB", nullptr, 0);
    FE_text.boxY += FE_LINEHEIGHT;
    FE_drawTextList("A LONGER LINE", nullptr, 0);
    EXPECT_EQ(both, pixels());
    // A line starts at box x + (width / 2 - line / 2) + 1.
    FE_drawTextList("AB", nullptr, 0);
    // The halves round down: with w = 51 the line starts at 100 + 200 - 25 + 1 = 276 and the pen
    // ends at 327.
    const int32_t w = widthOf("AB");
    EXPECT_EQ(FE_text.penX, 100 + 200 - w / 2 + 1 + w);
}

// The glow colours: 128 is full, the tint doubled and capped.
TEST_F(FeFont, GlowColoursDrawAtTheirIntensity)
{
    struct Case {
        int r, g, b;
        uint32_t lowest, highest;   // of the brightest pixel's red
    };
    // Compares whole 24-bit colours as numbers, so red outweighs green and green outweighs blue.
    // The result is one pixel's packed colour, not a maximum per channel.
    auto brightest = [](int r, int g, int b) {
        FE_text.red = r, FE_text.green = g, FE_text.blue = b;
        clear(0xFF000000);
        FE_drawTextList("HIJ", nullptr, 0);
        uint32_t best = 0;
        for (uint32_t p : pixels())
            best = std::max(best, p & 0xFFFFFF);
        return best;
    };
    // 64 doubled is 128; 128 doubled is 256, capped at 255. The red call comes last, and the check
    // of FE_text.red below relies on that.
    const uint32_t dull = brightest(64, 64, 64), white = brightest(128, 128, 128), red = brightest(128, 0, 0);
    EXPECT_NEAR(dull >> 16 & 0xFF, 128, 2);
    EXPECT_EQ(dull >> 16 & 0xFF, dull & 0xFF);
    EXPECT_NEAR(white & 0xFF, 255, 3);
    EXPECT_NEAR(red >> 16 & 0xFF, 255, 3);
    EXPECT_EQ(red & 0xFFFF, 0u);
    EXPECT_EQ(FE_text.red, 128) << "the state keeps the colour undoubled";
    // "%P" sets the colour for what follows.
    clear(0xFF000000);
    // The state still holds pure red from the last call, so a pixel without red shows that the
    // code replaced the old colour.
    FE_drawText("%PH", 0, 128, 0);
    uint32_t best = 0;
    for (uint32_t p : pixels())
        best = std::max(best, p & 0xFFFFFF);
    EXPECT_EQ(best & 0xFF00FF, 0u);
    EXPECT_GT(best >> 8 & 0xFF, 250u);
}

TEST_F(FeFont, MeasuringKeepsThePenAndTakesTheWidestLine)
{
    FE_text.penX = 77, FE_text.penY = 88;
    EXPECT_EQ(FE_measureText("AB\nABC\nA"), widthOf("ABC"));
    EXPECT_EQ(FE_measureLine("AB\nABC"), widthOf("AB"));
    EXPECT_EQ(FE_measureHeight("one"), 32);
    EXPECT_EQ(FE_measureHeight("one\ntwo"), 64);
    EXPECT_EQ(FE_measureText("%s!", "ab"), widthOf("ab!"));
    // "%@" takes an x and a y; the 100 counts toward the width, the 5 does not.
    EXPECT_EQ(FE_measureText("%@x", 100, 5), 100 + widthOf("x"));
    // "%g" puts the given 0 in place of style 0's spacing of 4, so each of the two digits comes
    // out 4 narrower than FE_charWidth says.
    EXPECT_EQ(FE_measureText("%g%d", 0, 12), FE_charWidth('1', 0) + FE_charWidth('2', 0) - 2 * 4);
    EXPECT_EQ(FE_measureText("%bA"), widthOf("A") + 1);
    EXPECT_EQ(FE_text.penX, 77);
    EXPECT_EQ(FE_text.penY, 88);
    EXPECT_EQ(FE_text.bold, 0u);
}

TEST_F(FeFont, CharacterWidthsFollowTheSpacingStyle)
{
    // Indexed by style. The bare glyph width is not known here, so the loop subtracts the width at
    // style 4, whose spacing is 1: style 3 must differ by 3 - 1 = 2.
    const int32_t spacing[] = {4, 2, 4, 3, 1, 4, 4};
    for (uint32_t style = 0; style < 7; ++style) {
        EXPECT_EQ(FE_styleSpacing(style), spacing[style]);
        EXPECT_EQ(FE_charWidth('M', style) - FE_charWidth('M', 4), spacing[style] - 1);
    }
    EXPECT_EQ(FE_charWidth(31, 0), 0);
    EXPECT_EQ(FE_charWidth(17, 0), 0) << "below 32, even with a glyph";
    EXPECT_GT(FE_charWidth(' ', 0), 0);
    EXPECT_EQ(FE_measureTextStyle("MM", 1), 2 * FE_charWidth('M', 1));
}

TEST_F(FeFont, TextInsertedByPercentSTakesNoArguments)
{
    // Codes inside the inserted text stay plain characters; if they were run, they would ask for
    // arguments the list does not have.
    const FeArg args[] = {{0, "a%db%s"}};
    EXPECT_EQ(FE_measureTextList("%s", args, 1), widthOf("a%db%s"));
    const std::vector<uint32_t> inserted = drawn([&] { FE_drawTextList("%s", args, 1); });
    EXPECT_NE(inserted, literal(""));
    // A fixed list runs out into zeros and nothing.
    EXPECT_EQ(FE_measureTextList("%d%s%d", args, 0), widthOf("00"));
    EXPECT_EQ(literal("x%s"), literal("x")) << "no text to insert";
}

TEST_F(FeFont, CentringTakesTheNextGlyphRecordAndStopsAtTheLast)
{
    // "%c" at (300, 50): the run "AB" is centred there by its advance widths.
    drawn([] { FE_drawText("%cAB", 300, 50); });
    // Centring leaves out the spacing of 4 a glyph, but the pen then moves by the spaced widths.
    // Hence half of the narrow run is subtracted and the full width added.
    const int32_t run = FE_charWidth('A', 0) + FE_charWidth('B', 0) - 2 * 4;
    EXPECT_EQ(FE_text.penX, 300 + 1 - run / 2 + widthOf("AB"));
    EXPECT_EQ(FE_text.penY, 50);
    drawn([] { FE_drawText("%c\xff\xfe", 300, 50); });
    EXPECT_EQ(FE_text.penX, 301) << "no record at or above 254: no width";
}

// Lines drawn whole go to the image a run of glyphs at a time; each glyph
// drawn on its own at the same pen gives the same pixels, at every fade
// level: glyphs pulled together so that they overlap, a colour changed
// part way, a second line, the first glyphs off the image's left edge.
TEST_F(FeFont, ATextGivesThePixelsOfItsGlyphsDrawnOneByOne)
{
    const char* parts[] = {"Kalby United 3 - 1 Morford City, 55 shots", "WIDE MARGIN 27-11 W W D L"};
    const int colours[2][3] = {{128, 90, 20}, {30, 128, 100}};
    const int32_t spacing = -3;
    box(-12, 40, 600, 0);
    // Used up in the order of the codes: one spacing for "%g", then three colour parts for each
    // "%P", seven in all.
    const FeArg args[] = {{spacing, nullptr}, {128, nullptr}, {90, nullptr}, {20, nullptr},
                          {30, nullptr},      {128, nullptr}, {100, nullptr}};
    const std::string whole = std::string("%g%P") + parts[0] + "\n%P" + parts[1];
    // Each call places one glyph by "%@" and repeats the spacing, then penX gives the next glyph's
    // x. The colour goes through FE_text, as the short string has no "%P".
    auto oneByOne = [&] {
        int32_t x = -12, y = 40;
        for (int part = 0; part < 2; ++part) {
            FE_text.red = colours[part][0], FE_text.green = colours[part][1], FE_text.blue = colours[part][2];
            for (const char* c = parts[part]; *c; ++c) {
                const FeArg at[] = {{x, nullptr}, {y, nullptr}, {spacing, nullptr}};
                const char glyph[] = {'%', '@', '%', 'g', *c, 0};
                FE_drawTextList(glyph, at, 3);
                x = FE_text.penX;
            }
            x = -12, y += FE_LINEHEIGHT;
        }
    };
    // The rows the two lines can reach, on black.
    auto band = [](const std::function<void()>& draw) {
        for (int y = 24; y < 120; ++y)
            std::fill(row(y), row(y) + FE_WIDTH, 0xFF000000u);
        draw();
        std::vector<uint32_t> rows;
        for (int y = 24; y < 120; ++y)
            rows.insert(rows.end(), row(y), row(y) + FE_WIDTH);
        return rows;
    };
    const std::vector<uint32_t> blank = band([] {});
    for (int level = 0; level < 256; ++level) {
        IMG_fade.blend = (uint8_t)level;
        const std::vector<uint32_t> text = band([&] { FE_drawTextList(whole.c_str(), args, 7); });
        ASSERT_EQ(text, band(oneByOne)) << "level " << level;
        // At a low fade level the text may come out black on black, so only the last level must
        // show something.
        if (level == 255)
            EXPECT_NE(text, blank);
    }
    // Draws on a clean image, then blanks the compared rows. The rest must be wholly black, or the
    // comparison above missed some pixels.
    EXPECT_EQ(drawn([&] {
                  FE_drawTextList(whole.c_str(), args, 7);
                  band([] {});
              }),
              literal("")) << "nothing drawn outside the rows compared";
}

// A font file is checked before its image is prepared.
struct FontFiles : FeDraw {
    testutil::TempDir dir;
    std::string metrics;
    void SetUp() override
    {
        FeDraw::SetUp();
        copyInto(dir, {"artingame/fescreens/font/QRM12.ffn", "artingame/fescreens/font/QRM12.fsh"});
        metrics = testutil::readfile(dir / "artingame/fescreens/font/QRM12.ffn");
        ASSERT_GT(metrics.size(), 64u);
    }
    void put(const std::string& file, const std::string& bytes) { testutil::writefile(dir / file, bytes); }
    // Returns a patched copy, so metrics stays intact for the next case. The caller must keep at +
    // sizeof(T) inside the file.
    template <class T>
    std::string with(size_t at, T value)
    {
        std::string m = metrics;
        memcpy(&m[at], &value, sizeof value);
        return m;
    }
};

TEST_F(FontFiles, ADamagedFontStopsNamingTheFile)
{
    // The image's offset is stored at byte 28; one case needs it to reach the field 6 bytes into
    // the image.
    uint32_t image;
    memcpy(&image, &metrics[28], 4);
    // An empty fsh leaves the bank as it is. Nothing puts a replaced bank back within the loop, so
    // the case that damages it stands last.
    const struct {
        const char* what;
        std::string ffn, fsh;
        const char* named;
    } cases[] = {
        {"too many records", with<int16_t>(10, 30000), "", "QRM12.ffn"},
        {"negative count", with<int16_t>(10, -1), "", "QRM12.ffn"},
        {"records past the end", with<uint32_t>(20, (uint32_t)metrics.size() - 8), "", "QRM12.ffn"},
        {"image past the end", with<uint32_t>(28, (uint32_t)metrics.size()), "", "QRM12.ffn"},
        {"image larger than the file", with<int16_t>(image + 6, 30000), "", "QRM12.ffn"},
        {"header cut", metrics.substr(0, 20), "", "QRM12.ffn"},
        {"glyphs not a bank", metrics, "not a bank", "QRM12.fsh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("artingame/fescreens/font/QRM12.ffn", c.ffn);
        if (!c.fsh.empty())
            put("artingame/fescreens/font/QRM12.fsh", c.fsh);
        bangs.clear();
        EXPECT_EQ(FE_openFont(), 0);
        EXPECT_EQ(FE_fontOpen(), 0);
        ASSERT_EQ(bangs.size(), 1u);
        EXPECT_NE(bangs[0].find(c.named), std::string::npos) << bangs[0];
    }
    // Missing files.
    std::filesystem::remove(dir / "artingame/fescreens/font/QRM12.fsh");
    put("artingame/fescreens/font/QRM12.ffn", metrics);
    bangs.clear();
    EXPECT_EQ(FE_openFont(), 0);
    ASSERT_EQ(bangs.size(), 1u);
    EXPECT_NE(bangs[0].find("QRM12.fsh"), std::string::npos);
    // Now both files are gone, yet one message comes and it names the metrics: the missing bank is
    // not reported as well.
    std::filesystem::remove(dir / "artingame/fescreens/font/QRM12.ffn");
    bangs.clear();
    EXPECT_EQ(FE_openFont(), 0);
    ASSERT_EQ(bangs.size(), 1u);
    EXPECT_NE(bangs[0].find("QRM12.ffn"), std::string::npos);
}

TEST_F(FontFiles, AGlyphMissingFromTheBankStops)
{
    // Rename the shape of 'A' in the bank's directory.
    std::string bank = testutil::readfile(dir / "artingame/fescreens/font/QRM12.fsh");
    // The directory starts at byte 16 with 8 bytes an entry, the name in the first 4. 'A' is code
    // 0x41, hence "0041". A found position is at least 16, so 0 can mean not found.
    uint32_t count;
    memcpy(&count, &bank[8], 4);
    size_t at = 0;
    for (size_t i = 0; i < count && !at; ++i)
        at = bank.compare(16 + 8 * i, 4, "0041") == 0 ? 16 + 8 * i : 0;
    ASSERT_NE(at, 0u);
    // The new name has the same length, so nothing behind it in the bank shifts.
    bank.replace(at, 4, "zzzz");
    put("artingame/fescreens/font/QRM12.fsh", bank);
    EXPECT_EQ(FE_openFont(), 1) << "the stop was cancelled";
    ASSERT_EQ(bangs.size(), 1u);
    EXPECT_EQ(bangs[0], "Can't find shape 0041\n");
    // The glyph has no picture but still advances.
    EXPECT_EQ(FE_measureText("AA"), 2 * FE_charWidth('A', 0));
    EXPECT_EQ(drawn([] { FE_drawTextList("A", nullptr, 0); }), drawn([] {}));
}

} // namespace
