/*
 * Exercises a ring of trace entries from creation, through recording and reading back, to a dump
 * into a text file or an echo on a monochrome screen. Each entry is stamped with the current tick,
 * so the expected lines depend on how often a test advances the clock. Ring, clock and echo switch
 * outlive a single test, which is why the fixture clears ring and clock beforehand and turns the
 * echo off afterwards.
 */
#include "cmn/capture.h"

#include "cmn/memstd.h"
#include "cmn/ticks.h"
#include "testutil.h"
#include "win/mono.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct CaptureTest : ::testing::Test {
    testutil::TempDir dir;
    void SetUp() override
    {
        if (!memclasses[0].load())
            initmemdefault();
        freecapture();   // no ring left from elsewhere
        resetticks();
    }
    void TearDown() override
    {
        captureecho = 0;
        freecapture();
    }
    static std::string line(int index)
    {
        CAPTUREENTRY e;
        if (!captureentry(index, &e))
            return "(none)";
        char buf[256];
        captureline(&e, buf, sizeof buf);
        return buf;
    }
};

TEST_F(CaptureTest, NothingIsRecordedWithoutARing)
{
    // Without a ring, recording returns 0 and the dump fails before it creates its file.
    EXPECT_EQ(capturerecord("sent", nullptr, "ab", 2, 0, 1), 0);
    EXPECT_EQ(capturecount(), 0);
    EXPECT_EQ(dumpcapture((dir / "none.txt").c_str()), 0);
    EXPECT_FALSE(testutil::exists(dir / "none.txt"));
    // The layers' levels start at 0: nothing reaches even a ring.
    ASSERT_EQ(createcapture(8, 0), 1);
    EXPECT_EQ(tracecapture(pkttracelevel, 1, "OpenPktConn", nullptr, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(capturecount(), 0);
}

TEST_F(CaptureTest, AFullRingOverwritesTheOldest)
{
    ASSERT_EQ(createcapture(4, 0), 1);
    // A second call reports success but leaves the ring as it is: the count below stops at 4, not
    // 99.
    EXPECT_EQ(createcapture(99, 0), 1);     // made once
    for (int i = 0; i < 6; i++) {
        std::string text = "e" + std::to_string(i);
        EXPECT_EQ(capturerecord(text.c_str(), nullptr, nullptr, 0, 0, i), 1);
        advanceticks();
    }
    ASSERT_EQ(capturecount(), 4);
    CAPTUREENTRY e;
    ASSERT_TRUE(captureentry(0, &e));
    // Codes and ticks both ran from 0 to 5; four slots keep 2 to 5, and index 0 is the oldest
    // left.
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(e.tick, 2u);
    ASSERT_TRUE(captureentry(3, &e));
    EXPECT_EQ(e.code, 5);
    EXPECT_FALSE(captureentry(4, &e));
}

TEST_F(CaptureTest, TextTakesUpTo53CharactersAndDataTheRest)
{
    ASSERT_EQ(createcapture(8, 0), 1);
    const uint8_t data[60] = {1, 2, 3, 4, 5};
    std::string sixty(60, 'x');
    capturerecord(sixty.c_str(), nullptr, data, 60, 0, 1);
    capturerecord("short", nullptr, data, 60, 0, 1);
    capturerecord(nullptr, nullptr, data, 60, 0, 1);
    CAPTUREENTRY e;
    ASSERT_TRUE(captureentry(0, &e));
    // Text is served first: 60 characters are cut to 53 without a NUL, which leaves no room for
    // data, so CAPF_DATA stays clear.
    EXPECT_EQ(e.datalength, 0);
    EXPECT_EQ(e.flags, CAPF_TEXT);
    EXPECT_EQ(std::string((const char*)e.room, 53), std::string(53, 'x'));
    ASSERT_TRUE(captureentry(1, &e));
    EXPECT_EQ(e.datalength, 53 - 6);    // "short" and its NUL
    EXPECT_EQ(e.flags, CAPF_TEXT | CAPF_DATA);
    // The data lies ahead of the text: 47 bytes, then "short" with its NUL from offset 47.
    EXPECT_STREQ((const char*)e.room + e.datalength, "short");
    ASSERT_TRUE(captureentry(2, &e));
    EXPECT_EQ(e.datalength, 53);
    EXPECT_EQ(e.flags, CAPF_DATA);
}

TEST_F(CaptureTest, DumpLinesInTheRingsFormat)
{
    ASSERT_EQ(createcapture(8, 0), 1);
    for (int i = 0; i < 0x2a; i++)
        advanceticks();
    const uint8_t header[] = {0xfe, 0x03, 0x01};
    const uint8_t label[] = {'A', 'B', 7, 'D'};
    capturerecord("sent", label, header, 3, 1, 3);
    capturerecord("OpenPktConn", nullptr, nullptr, 0, 0, 0);
    // The label bytes 41 42 07 44 print as a little-endian number and again as characters, with _
    // for the unprintable 7. Without a label its columns turn into 15 blanks.
    std::string want = "0000002a ATTN 03: 44074241 AB_D sent  fe 03 01\n"
                       "0000002a        :" + std::string(15, ' ') + "OpenPktConn \n";
    EXPECT_EQ(line(0) + line(1), want);
    std::string path = dir / "cap.txt";
    ASSERT_EQ(dumpcapture(path.c_str()), 1);
    EXPECT_EQ(testutil::readfile(path), want);
    // The ring went with the dump.
    EXPECT_EQ(capturerecord("late", nullptr, nullptr, 0, 0, 1), 0);
}

TEST_F(CaptureTest, EchoLineOnTheMonochromeScreen)
{
    monoreset();
    ASSERT_EQ(createcapture(8, 0), 1);
    advanceticks();
    captureecho = 1;
    const uint8_t label[] = {1, 0, 0, 0};
    // A null data pointer with length 9 is accepted: the echo shows the length and no bytes.
    capturerecord("conntimeout", label, nullptr, 9, 1, 2);
    std::string want = "00000001:[02] ATTN 00000001 " + std::string(9, ' ') + "conntimeout    9 bytes";
    std::string shown;
    for (int r = 0; r < MONO_ROWS; r++) {
        char row[MONO_COLUMNS + 1];
        monorowtext(r, row);
        // Blank rows are skipped, so the comparison below also fails if the echo fills a second
        // row.
        if (row[0] != ' ')
            shown += row;
    }
    EXPECT_EQ(shown, want + std::string(MONO_COLUMNS - want.size(), ' '));
    monoreset();
}

TEST_F(CaptureTest, CaptureSwitchReadsFileAndEntries)
{
    std::string path = dir / "a:b.txt";
    {
        // The file name holds a colon of its own, so the entry count has to be split off at the
        // last one.
        testutil::ScopedEnv env("KESTO_CAPTURE", (path + ":16").c_str());
        // Both levels go to 0 first, so that the 4 found afterwards must come from capturestartup.
        int oldpkt = pkttracelevel.exchange(0), oldnet = nettracelevel.exchange(0);
        ASSERT_EQ(capturestartup(), 1);
        EXPECT_EQ(pkttracelevel.load(), 4);
        for (int i = 0; i < 20; i++)
            capturerecord("x", nullptr, nullptr, 0, 0, 1);
        EXPECT_EQ(capturecount(), 16);
        pkttracelevel = oldpkt;
        nettracelevel = oldnet;
    }
    testutil::ScopedEnv off("KESTO_CAPTURE", nullptr);
    EXPECT_EQ(capturestartup(), 0);
}

} // namespace
