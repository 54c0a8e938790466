// The monochrome debug screen's page: control characters, scrolling with a
// fixed top, levels, adapters and the file a maintainer reads it from.
#include "testutil.h"
#include "win/abort.h"
#include "win/mono.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string row(int r)
{
    char t[MONO_COLUMNS + 1];
    monorowtext(r, t);
    std::string s = t;
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

struct MonoTest : ::testing::Test {
    testutil::ScopedEnv file{"KESTO_MONO", nullptr};
    void SetUp() override
    {
        monoreset();
        monolevel = 2;
        logmonohook = monoputs;   // the log's third mode prints here
    }
    void TearDown() override { monoreset(); }
};

TEST_F(MonoTest, StartsAtRowTwelveAndWritesAttributeAndCharacter)
{
    EXPECT_EQ(monocursor(), 0x780);
    monoputs("A");
    EXPECT_EQ(monocell(0, 12), 0x0741);
    monoputs("\x0e\x70" "B");   // 14 sets the attribute from the next character
    EXPECT_EQ(monocell(1, 12), 0x7042);
    monosetattr(7);
    monoprintfat(78, 3, "%s", "xyz");   // runs on into the next row
    EXPECT_EQ(row(3), std::string(78, ' ') + "xy");
    EXPECT_EQ(row(4), "z");
    monoprintfat(80, 0, "!");           // outside: the cursor stays
    EXPECT_EQ(row(4), "z!");
}

TEST_F(MonoTest, ControlCharacters)
{
    struct Case {
        const char* text;
        int cursor;   // byte offset after it
    } cases[] = {
        {"\x0b" "abc\t", 16},   // tab at column 3, width 8: column 8
        {"\x0b" "abcdefgh\t", 32},
        {"\x0b" "ab\b", 2},
        {"\x0b\b", 0},          // not before the start
        {"\x0b" "ab\ncd", 164},
        {"\x0b\x01\x1f" "a", 2}, // other control characters are ignored
    };
    for (const Case& c : cases) {
        monoputs(c.text);
        EXPECT_EQ(monocursor(), c.cursor) << c.text;
    }
    monoputs("\x0c");
    EXPECT_EQ(monocursor(), 0);
    EXPECT_EQ(row(0), "");
    monosettab(1);   // below 2: tabs do nothing
    monoputs("a\t");
    EXPECT_EQ(monocursor(), 2);
}

TEST_F(MonoTest, PastTheLastRowScrollsBelowTheTopAndKeepsTheCursorOnRow24)
{
    monosettop(5);
    monoputs("\x0c");   // clear, cursor to the top row's start
    monoprintfat(0, 0, "fixed");
    for (int i = 5; i < 25; ++i)
        monoprintfat(0, i, "line %d", i);
    monoprintfat(0, 24, "line 24\n");
    EXPECT_EQ(monocursor(), 24 * 160);
    EXPECT_EQ(row(0), "fixed");
    EXPECT_EQ(row(5), "line 6");
    EXPECT_EQ(row(23), "line 24");
    EXPECT_EQ(row(24), "");
    monoputs("last");
    EXPECT_EQ(row(24), "last");
    // A full last row: the next character scrolls again.
    monoprintfat(0, 24, "%80s", "");
    monoputs("q");
    EXPECT_EQ(row(24), "q");
    EXPECT_EQ(row(23), "");
    EXPECT_EQ(row(0), "fixed");
}

TEST_F(MonoTest, LevelAdapterAndTheLog)
{
    monolevel = 1;
    monoputs("hidden");
    monocls();
    monolevel = 2;
    EXPECT_EQ(row(12), "");
    monoputs("mono");
    setmonoadapter(1);
    EXPECT_EQ(row(12), "");
    setmonoadapter(7);   // no such adapter: still the colour page
    monoputs("colour");   // the cursor is the same on both pages
    EXPECT_EQ(row(12), "    colour");
    setmonoadapter(0);
    EXPECT_EQ(row(12), "mono");
    // The log's third output mode prints here.
    int old = logoutput.exchange(3);
    logprintf(nullptr, 0, "[LOG] %d\n", 5);
    logoutput = old;
    EXPECT_EQ(row(12), "mono      [LOG] 5");
    monocls();
    EXPECT_EQ(row(12), "");
}

TEST_F(MonoTest, PageIsMirroredToTheNamedFile)
{
    testutil::TempDir dir;
    std::string path = dir.path + "/mono.txt";
    testutil::ScopedEnv mirror{"KESTO_MONO", path.c_str()};
    monoprintfat(2, 1, "hello");
    std::string text = testutil::readfile(path);
    EXPECT_EQ(text.substr(0, 9), "\n  hello\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

} // namespace
