// The plain memory map on standard output.
#include "cmn/crc16.h"
#include "cmn/memdisp.h"
#include "cmn/memstd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The class keeps its own record and block headers inside region, so TearDown removes the class
// before it frees the memory. The size is a multiple of 64, which aligned_alloc needs for a
// 64-byte alignment.
struct MemMapTest : ::testing::Test {
    uint8_t* region = nullptr;
    void SetUp() override
    {
        region = static_cast<uint8_t*>(aligned_alloc(64, 0x10000));
        initmemadr(region, 0x10000);
    }
    void TearDown() override
    {
        removememclass(0);
        free(region);
    }
};

TEST_F(MemMapTest, ListsEveryBlockWithGuardCrcAndFreeTotal)
{
    ABORTPOS();
    char* good = static_cast<char*>(reservememadr("GOODBLOCK", 100, 0));
    ABORTPOS();
    char* bad = static_cast<char*>(reservememadr("BADBLOCK", 40, 0));
    ASSERT_TRUE(good && bad);
    memset(good, 0, 100);
    // Index 40 is the first byte past the 40 requested. The guard follows the data directly, so
    // this one byte is enough to turn the row's state to BAD.
    bad[40] = 'X';   // over the guard
    uint32_t freesize = 0;
    // The expected total is summed from the block list before anything is printed, so the last
    // line of the map is checked against a separate count.
    for (MEMBLOCK* b = memfirstblock(0); b; b = memnextblock(b))
        if (b->flags & MEMF_FREE)
            freesize += b->size;
    testing::internal::CaptureStdout();
    printmemmap(0);
    std::string out = testing::internal::GetCapturedStdout();
    std::string eq(64, '='), dash(64, '-');
    // rfind with position 0 can only match at the very start, so this is a "starts with" test: the
    // map must open with these rules and nothing before them.
    EXPECT_EQ(out.rfind("\n" + eq + "\n" + eq + "\n" + dash + "\n", 0), 0u) << out;
    char line[128];
    snprintf(line, sizeof line, "%-12s %08lx %11ld", "GOODBLOCK", (unsigned long)(uintptr_t)good, 100L);
    size_t at = out.find(line);
    ASSERT_NE(at, std::string::npos) << out;
    std::string goodline = out.substr(at, out.find('\n', at) - at);
    char crc[32];
    // The checksum covers just the 100 data bytes, not the header or the guard. The "ok" after it
    // is the state of the intact guard.
    snprintf(crc, sizeof crc, " %04x  ok ", crc16(good, 100));
    EXPECT_NE(goodline.find(crc), std::string::npos) << goodline;
    EXPECT_NE(goodline.find("test_memdisp.cpp."), std::string::npos) << goodline;
    at = out.find("BADBLOCK");
    std::string badline = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(badline.find(" BAD "), std::string::npos) << badline;
    EXPECT_NE(out.find("   SPACE "), std::string::npos);
    snprintf(line, sizeof line, "\nTOTAL FREE MEMORY: %ld ($%08lx)\n%s\n", (long)freesize, (long)freesize,
             eq.c_str());
    EXPECT_NE(out.find(line), std::string::npos) << out;
    // Comparing the tail of the output shows that nothing is printed after the total and its
    // closing rule.
    EXPECT_EQ(out.substr(out.size() - strlen(line)), line);
}

} // namespace

#include "win/file.h"
#include "win/keys.h"
#include "win/mono.h"
#include "testutil.h"

#include <filesystem>
#include <vector>

namespace {

// Keys pressed one per poll; the monochrome page as each poll saw it.
std::vector<uint32_t> g_keys;
// Entry n is the screen after the first n keys have taken effect, because a page is stored before
// its key is handed out.
std::vector<std::string> g_pages;

// Stands in for the keyboard. It saves the whole page first and then gives the next scripted key.
// Once the script is used up it answers Escape (27) on every poll, so a display loop that leaves
// on Escape ends even when a script is too short.
uint32_t scriptedkey()
{
    std::string page;
    for (int r = 0; r < MONO_ROWS; ++r) {
        char t[MONO_COLUMNS + 1];
        monorowtext(r, t);
        page += std::string(t) + "\n";
    }
    g_pages.push_back(page);
    if (g_keys.empty())
        return 27;
    uint32_t k = g_keys.front();
    g_keys.erase(g_keys.begin());
    return k;
}

// Adds a scripted keyboard, a cleared monochrome page and a temporary working directory to the
// memory class. The old directory is noted when the fixture is constructed, before SetUp changes
// it. TearDown goes back there while dir still exists, and the base class takes the memory away
// last.
struct MemDisplayTest : MemMapTest {
    std::filesystem::path here = std::filesystem::current_path();
    testutil::TempDir dir;
    void SetUp() override
    {
        MemMapTest::SetUp();
        FILE_init(0, 0, 0);
        // Reports are written under bare names into the current directory, so the change of
        // directory makes them land in dir.
        std::filesystem::current_path(dir.path);
        monoreset();
        setkeysource(scriptedkey);
        g_pages.clear();
    }
    void TearDown() override
    {
        setkeysource(nullptr);
        std::filesystem::current_path(here);
        FILE_restore();
        MemMapTest::TearDown();
    }
};

// Two runs with no reservation between them must give equal texts: the first takes number 00, and
// the second finds it in use and takes 01.
TEST_F(MemDisplayTest, ReportsTakeTheNextFreeNumber)
{
    ABORTPOS();
    char* bad = static_cast<char*>(reservememadr("BROKEN", 8, 0));
    bad[8] = 0;
    ASSERT_EQ(memmapreport(), 1);
    ASSERT_EQ(memmapreport(), 1);
    std::string first = testutil::readfile(dir.path + "/MEMMAP00.TXT");
    EXPECT_EQ(testutil::readfile(dir.path + "/MEMMAP01.TXT"), first);
    // 0xffd0 is 65488, the region's 65536 bytes less the 48 at its end that belong to the high
    // sentinel.
    EXPECT_EQ(first.rfind("Total memory = 0000ffd0\n", 0), 0u) << first;
    EXPECT_NE(first.find("\n\nIDX NAME              SIZE  ADDRESS FLAGS   FILE           LINE CRC  SNTL\n" +
                         std::string(73, '*') + "\n"),
              std::string::npos);
    size_t at = first.find("000 BROKEN      ");
    ASSERT_NE(at, std::string::npos) << first;
    std::string line = first.substr(at, first.find('\n', at) - at);
    // The guard's state is the last column, so the row of the overrun block has to end in BAD.
    EXPECT_EQ(line.substr(line.size() - 4), " BAD");
    EXPECT_NE(first.find("     SPACE      "), std::string::npos);
}

// With every number taken, "MEMMAPxx.TXT" is replaced by a new file, never
// rewritten in place: a link to the old one keeps the old report.
TEST_F(MemDisplayTest, ReportWithEveryNumberTakenReplacesTheXxFileWhole)
{
    char n[24];
    for (int i = 0; i < 100; ++i) {
        snprintf(n, sizeof n, "MEMMAP%02d.TXT", i);
        testutil::writefile(dir / n, "taken");
    }
    testutil::writefile(dir / "MEMMAPxx.TXT", "old report");
    // Both names share one file body, so writing into the existing file would show through
    // kept.txt, while putting a new file under the name leaves it alone.
    std::filesystem::create_hard_link(dir / "MEMMAPxx.TXT", dir / "kept.txt");
    ASSERT_EQ(memmapreport(), 1);
    EXPECT_EQ(testutil::readfile(dir / "kept.txt"), "old report");
    EXPECT_EQ(testutil::readfile(dir / "MEMMAPxx.TXT").rfind("Total memory = ", 0), 0u);
    EXPECT_EQ(testutil::readfile(dir / "MEMMAP99.TXT"), "taken");
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) {
        (void)e;
        ++files;
    }
    // 100 numbered files, the xx file and kept.txt make 102.
    EXPECT_EQ(files, 102u);   // no temporary file left
}

// Classes 0 and 1 share the same memory. The first C goes to the sharer, which lists the reserved
// block but no free space, and the second C comes back to RAM. P then writes a numbered report.
TEST_F(MemDisplayTest, ClassKeyAlternatesBetweenRamAndItsSharerWithoutFreeSpace)
{
    ABORTPOS();
    reservememadr("SHOWN", 32, 0);
    g_keys = {'C', 'C', 'P'};
    memsizedisplay(&memdrivermono);
    // One poll comes before the first key and one after each of the three. The fourth poll finds
    // the script empty and gets Escape.
    ASSERT_EQ(g_pages.size(), 4u);
    EXPECT_NE(g_pages[0].find("Class=RAM"), std::string::npos) << g_pages[0];
    EXPECT_NE(g_pages[0].find("000 SHOWN"), std::string::npos) << g_pages[0];
    EXPECT_NE(g_pages[0].find("     SPACE"), std::string::npos);
    EXPECT_NE(g_pages[1].find("000 SHOWN"), std::string::npos) << g_pages[1];
    EXPECT_EQ(g_pages[1].find("     SPACE"), std::string::npos) << g_pages[1];
    EXPECT_NE(g_pages[2].find("     SPACE"), std::string::npos);
    EXPECT_EQ(std::filesystem::exists(dir.path + "/MEMMAP00.TXT"), true);
}

TEST_F(MemDisplayTest, HexSwitchAndHexDumpViewer)
{
    ABORTPOS();
    char* p = static_cast<char*>(reservememadr("DUMPED", 20, 0));
    // The text has 19 characters, and its closing zero makes up the 20 bytes of the block.
    memcpy(p, "Hello, memory dump!", 20);
    // The dumped block is the second row: down once, then the menu.  The
    // display keeps its settings from one run to the next: H again at the
    // end leaves it as the other tests expect it.
    g_keys = {'H', 0x5000, 13, 0x4D00, 13, 27, 'H', 27};
    memsizedisplay(&memdrivermono);
    // 65488 is the same total that the report shows as ffd0, here in decimal after the first H.
    EXPECT_NE(g_pages[1].find("Total=00065488"), std::string::npos) << g_pages[0] << g_pages[1];
    bool dumped = false;
    // The hex bytes and the readable text must stand on the same page. Every page is searched, so
    // the test does not depend on which poll shows the dump.
    for (const std::string& page : g_pages)
        dumped |= page.find("48 65 6c 6c 6f 2c ") != std::string::npos && page.find("Hello, m") != std::string::npos;
    EXPECT_TRUE(dumped);
}

} // namespace

#include "../win/shapebank.h"

namespace {

// The keys are Down, Space, Right, Right, Left and two Escapes. With only two shapes, the second
// Right wraps from BBBB to AAAA, and Left wraps back from AAAA to BBBB. The first Escape returns
// to the list, which page 6 shows.
TEST_F(MemDisplayTest, ViewBrowsesAShapeBankBothWays)
{
    using namespace shapetest;
    std::vector<uint8_t> bank = makebank({
        {"AAAA", {0x7B, 4, 2, 1, 1, std::vector<uint8_t>(8, 5)}, {}},
        {"BBBB", {0xFB, 4, 2, 0, 0, std::vector<uint8_t>(8, 5)}, {}},
    });
    ABORTPOS();
    void* block = reservememadr("BANK", (int32_t)bank.size(), 0);
    memcpy(block, bank.data(), bank.size());
    g_keys = {0x5000, ' ', 0x4D00, 0x4D00, 0x4B00, 27, 27};
    memsizedisplay(&memdrivermono);
    ASSERT_EQ(g_pages.size(), 7u);
    auto shows = [](int page, const char* text) { return g_pages[page].find(text) != std::string::npos; };
    EXPECT_TRUE(shows(2, "'AAAA' 4x2x8 type=7b position=0,0 center=1,1")) << g_pages[2];
    // BBBB was built with type 0xFB but is shown as 7b: the top bit marks a packed shape and is
    // left out of the printed type (0xFB less 0x80 is 0x7B).
    EXPECT_TRUE(shows(3, "'BBBB' 4x2x8 type=7b")) << g_pages[3];
    EXPECT_TRUE(shows(3, "Packed Shape. Not displayed."));
    EXPECT_TRUE(shows(3, "Number of: Shapes=2 Packed=1 Not Packed=1 Non-Shapes=0")) << g_pages[3];
    EXPECT_TRUE(shows(4, "'AAAA'"));
    EXPECT_TRUE(shows(5, "'BBBB'"));
    EXPECT_TRUE(shows(6, "000 BANK"));
    // Anything else is only described.
    g_keys = {0x5000, 0x5000, ' ', 27};
    // Clearing the pages makes the indices below count from the start of the second run.
    g_pages.clear();
    memsizedisplay(&memdrivermono);
    EXPECT_TRUE(shows(3, "BLOCK: FREE SPACE  FILE: ")) << g_pages[3];
    EXPECT_TRUE(shows(3, "Block can not be viewed.  Invalid window or shape."));
}

} // namespace

namespace {

// The blocks lie in memory as 48, 16, 32, which is neither rising nor falling by size, so the
// order 48, 32, 16 can come only from the sort.
TEST_F(MemDisplayTest, SortModeOrdersByTheChosenColumnEitherWay)
{
    for (int size : {48, 16, 32}) {
        ABORTPOS();
        reservememadr(("S" + std::to_string(size)).c_str(), size, 0);
    }
    // From the address column one to the left (size), Down sorts it in
    // reverse; Right puts the kept column back before leaving.
    g_keys = {'S', 0x4B00, 0x5000, 0x4D00, 27, 27};
    memsizedisplay(&memdrivermono);
    // The last page is the one seen by the final poll, after the sort column was put back, so it
    // shows that the chosen order outlasts the sort mode.
    const std::string& page = g_pages.back();
    size_t a = page.find("000 S48"), b = page.find("000 S32"), c = page.find("000 S16");
    ASSERT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos) << page;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(page.find("     SPACE"), a);   // the free space is the largest
}

} // namespace
