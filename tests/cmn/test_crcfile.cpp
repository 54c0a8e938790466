/*
 * Checks a 12-byte trailer at the end of file data: a marker, four free bytes and a CRC over the
 * payload before it. The trailer functions are first tried on plain buffers. Then files go through
 * loadfileadr with the check installed, which cuts off a good trailer, refuses a bad one and
 * passes a file that has none.
 */
#include "cmn/crcfile.h"

#include "cmn/crc16.h"
#include "cmn/memstd.h"
#include "cmn/syncfile.h"
#include "filefixture.h"
#include "win/file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// data + "CRCF" + four free bytes + the CRC (little-endian, 4 bytes).
std::string withtrailer(const std::string& data, uint32_t crc)
{
    std::string s = data + "CRCF" + "ab\xff\x01";
    for (int i = 0; i < 4; ++i)
        s += char(crc >> (8 * i));
    return s;
}

uint32_t crcof(const std::string& s)
{
    return crc16(s.data(), (int32_t)s.size());
}

TEST(CrcTrailer, RecognisedOnlyAtTheEndOfTwelveBytesOrMore)
{
    std::string good = withtrailer("payload", crcof("payload"));
    // Data without a trailer is expected to match, as there is no CRC to contradict it.
    struct { std::string data; int has, matches; } cases[] = {
        {good, 1, 1},
        {withtrailer("payload", crcof("payload") ^ 1), 1, 0},
        {withtrailer("payload", crcof("payload") | 0x10000), 1, 0},   // upper half must be 0
        {withtrailer("", crcof("")), 1, 1},
        {"CRCF1234567", 0, 1},                                          // 11 bytes
        {"CRCF" + std::string(20, 'x'), 0, 1},                          // elsewhere
        {"", 0, 1},
    };
    for (auto& c : cases) {
        EXPECT_EQ(hascrctrailerat(c.data.data(), (uint32_t)c.data.size()), c.has) << c.data;
        EXPECT_EQ(crcmatchesat(c.data.data(), (uint32_t)c.data.size()), c.matches) << c.data;
    }
}

struct CrcLoad : testutil::FileFixture {
    void SetUp() override
    {
        FileFixture::SetUp();
        installcrccheck();
    }
};

TEST_F(CrcLoad, AGoodTrailerIsCutOffAndAFileWithoutOneLoadsWhole)
{
    testutil::writefile(dir / "good.dat", withtrailer("0123456789", crcof("0123456789")));
    void* p = loadfileadr("Q:\\good.dat", 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(memblocksize(p), 10u);
    EXPECT_EQ(std::string(static_cast<char*>(p), 10), "0123456789");
    EXPECT_EQ(hascrctrailer(p), 0);
    purgememadr(p);

    // The marker starts at byte 12 of 23, one past byte 11, where a 12-byte trailer would have to
    // begin.
    testutil::writefile(dir / "plain.dat", "no trailer, CRCF inside");
    p = loadfileadr("Q:\\plain.dat", 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(memblocksize(p), 23u);
    purgememadr(p);
}

TEST_F(CrcLoad, ABadTrailerRefusesTheFile)
{
    testutil::writefile(dir / "bad.dat", withtrailer("0123456789", crcof("0123456789") + 1));
    abortonerror = 0;
    int32_t before = largestfreemem();
    EXPECT_EQ(loadfileadr("Q:\\bad.dat", 0), nullptr);
    // A refused load must give back the memory it took.
    EXPECT_EQ(largestfreemem(), before);
    // With abortonerror set the load ends the process, so EXPECT_EXIT runs it in a child. The 22
    // in the message is 10 data bytes plus the trailer.
    abortonerror = 1;
    EXPECT_EXIT(loadfileadr("Q:\\bad.dat", 0), testing::ExitedWithCode(3),
                "loadfile - CRC FOR FILE 'Q:\\\\bad.dat' DOES NOT MATCH CALCULATION.\nfilelen 22, crcfile");
}

} // namespace
