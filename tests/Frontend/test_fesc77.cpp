// The credits screen (SC77): the text's lines as they are shown (breaks,
// case lines, cut and cleanly ended texts), the scroll over the sample
// data's font (centred lines, the ring of objects, the end of the text),
// Start, and the mouse switched off while it runs.
#include <filesystem>

#include "Frontend/screens/fesc77.h"
#include "samplescreens.h"

using namespace fetest;

namespace {

namespace fs = std::filesystem;

// The shown lines of a text, slot by slot, as the screen prepares them.
std::vector<std::string> shown(const std::string& text, uint32_t* passes = nullptr)
{
    static char buffer[SC77_BUFSIZE];
    CreditsText t;
    SC77_openText(&t, (const uint8_t*)text.data(), (uint32_t)text.size(), buffer);
    std::vector<std::string> lines;
    for (const char* l : t.line)
        lines.push_back(l);
    if (passes)
        *passes = t.passes;
    return lines;
}

std::string numbered(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += "line " + std::to_string(i) + "\r\n";
    return s;
}

TEST(CreditsText, LinesAreShownAsTheirMarksSay)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> first;     // the first slots
    };
    const Case cases[] = {
        {"upper case line", "\\\\uabc\n", {"ABC"}},
        {"lower case line", "\\\\LXyZ\n", {"xyz"}},
        {"another letter only drops the mark", "\\\\xHello\n", {"Hello"}},
        {"a mark without a letter stays", "\\\\1ab\n", {"\\\\1ab"}},
        {"a single backslash stays", "\\uabc\n", {"\\uabc"}},
        {"a mark alone is an empty line", "\\\\u\nnext\n", {"", "next"}},
        {"LF lines", "one\ntwo\n", {"one", "two"}},
        {"CR takes the character after it", "one\rXtwo\r\nthree\n", {"one", "two", "three"}},
        {"an empty line", "one\n\ntwo\n", {"one", "", "two"}},
        {"no final break", "one\ntwo", {"one", "two", "one"}},
        {"a CR at the very end", "one\r", {"one", "one"}},
        {"a NUL ends the text", std::string("one\ntwo\0three\n", 14), {"one", "two", "one"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = shown(c.text);
        for (size_t i = 0; i < c.first.size(); i++)
            EXPECT_EQ(lines[i], c.first[i]) << c.name << ", slot " << i;
    }
}

TEST(CreditsText, ALongLineIsCutToItsShareOfTheBuffer)
{
    const std::string text = "\\\\u" + std::string(1000, 'a') + "\nnext\n";
    const std::vector<std::string> lines = shown(text);
    EXPECT_EQ(lines[0], std::string(SC77_LINEROOM - 1, 'A'));
    EXPECT_EQ(lines[1], "next");
}

TEST(CreditsText, TheEndIsPassedOnlyOnceTheLastLineIsAmongTheSlots)
{
    struct Case {
        int lines;
        bool passed;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{16, true}, Case{17, false}, Case{40, false}}) {
        uint32_t passes = 0;
        shown(numbered(c.lines), &passes);
        EXPECT_EQ(passes > 0, c.passed) << c.lines << " lines";
    }
    // A missing file: no text, every slot empty and the end passed.
    static char buffer[SC77_BUFSIZE];
    CreditsText t;
    SC77_openText(&t, nullptr, 0, buffer);
    EXPECT_GT(t.passes, 0u);
    EXPECT_STREQ(t.line[16], "");
}

struct Credits : SampleScreens {
    void SetUp() override
    {
        SampleScreens::SetUp();
        // The season review it leaves for: its layout only.
        // (Never through a link: the sample set stays as written.)
        fs::remove(dir / "data/artingame/fescreens/SC65.lay");
        testutil::writefile(dir / "data/artingame/fescreens/SC65.lay", "[object]\r\nobjectname = BT01\r\n");
        FE_mouseFlag = 1;
    }
    void TearDown() override
    {
        FE_mouseFlag = 0;
        SampleScreens::TearDown();
    }
    void credits(const std::string& text)
    {
        fs::remove(dir / "data/dataingame/credits.txt");
        testutil::writefile(dir / "data/dataingame/credits.txt", text);
    }
    static FeObject* slot(int n)
    {
        char name[8];
        snprintf(name, sizeof name, "TX%02d", n % SC77_LINES);
        return FEOBJ_findObject(id(name));
    }
};

// The sample credits scroll two pixels a frame, every line centred, and
// leave for SC65 once the last line is among the slots; the mouse is off
// meanwhile and on again after.
TEST_F(Credits, TheSampleCreditsScrollCentredToTheirEnd)
{
    FE_enterScreen("SC77");
    ASSERT_EQ(screen(), "SC77");
    ASSERT_NE(SC77_locals(), nullptr);
    EXPECT_EQ(FE_mouseFlag, 0) << "no mouse while the credits run";
    int ticks = 0, headings = 0;
    while (screen() == "SC77" && ticks < 5000) {
        const CreditsLocals* l = SC77_locals();
        const uint16_t before = l->scroll;
        const uint16_t ring = l->ring;
        tick();
        ticks++;
        if (screen() != "SC77")
            break;
        EXPECT_EQ((before + SC77_STEP) % 32, SC77_locals()->scroll);
        for (int i = 0; i < SC77_LINES; i++) {
            const FeObject* o = slot(l->ring + i);
            const char* text = o->literalText;
            const int32_t w = FE_measureTextStyle(text, o->f.textStyle);
            ASSERT_EQ(o->f.x, std::max(0, (640 - w) / 2)) << "'" << text << "' centred";
            const int y = o->f.y + (int16_t)o->f.textY;
            ASSERT_EQ(y, 32 * i - o->f.height - l->scroll - 1);
            ASSERT_FALSE(o->flags & FEOBJ_HIDDEN);
            headings += strcmp(text, "PROGRAMMING") == 0;
        }
        // The ring turns with each whole line.
        if (l->scroll < before) {
            EXPECT_EQ(l->ring, (ring + 1) % SC77_LINES);
        }
    }
    EXPECT_EQ(screen(), "SC65");
    EXPECT_GT(ticks, 300) << "the sample credits run some seconds";
    EXPECT_GT(headings, 0) << "a \\\\u heading upper-cased";
    EXPECT_EQ(FE_mouseFlag, 1) << "the mouse back for the next screen";
}

TEST_F(Credits, FewerThanSeventeenLinesLeaveOnTheFirstTickAndStartLeavesAtOnce)
{
    credits(numbered(5));
    FE_enterScreen("SC77");
    tick();
    EXPECT_EQ(screen(), "SC65");
    EXPECT_EQ(FE_mouseFlag, 1);

    credits(numbered(60));
    FE_changeScreen("SC77");
    tick();
    EXPECT_EQ(screen(), "SC77");
    FE_callHandler(FE_getScreen(), FEMSG_START_PUSHED, 0);
    EXPECT_EQ(screen(), "SC65");
    EXPECT_EQ(FE_mouseFlag, 1);
    EXPECT_EQ(SC77_locals(), nullptr) << "everything freed at the purge";

    fs::remove(dir / "data/dataingame/credits.txt");
    FE_changeScreen("SC77");
    tick();
    EXPECT_EQ(screen(), "SC65") << "a missing file ends at once";
}

} // namespace
