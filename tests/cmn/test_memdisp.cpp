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
    bad[40] = 'X';   // over the guard
    uint32_t freesize = 0;
    for (MEMBLOCK* b = memfirstblock(0); b; b = memnextblock(b))
        if (b->flags & MEMF_FREE)
            freesize += b->size;
    testing::internal::CaptureStdout();
    printmemmap(0);
    std::string out = testing::internal::GetCapturedStdout();
    std::string eq(64, '='), dash(64, '-');
    EXPECT_EQ(out.rfind("\n" + eq + "\n" + eq + "\n" + dash + "\n", 0), 0u) << out;
    char line[128];
    snprintf(line, sizeof line, "%-12s %08lx %11ld", "GOODBLOCK", (unsigned long)(uintptr_t)good, 100L);
    size_t at = out.find(line);
    ASSERT_NE(at, std::string::npos) << out;
    std::string goodline = out.substr(at, out.find('\n', at) - at);
    char crc[32];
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
    EXPECT_EQ(out.substr(out.size() - strlen(line)), line);
}

} // namespace
