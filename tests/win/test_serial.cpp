// Serial ports over pseudo-terminal pairs: the rings, the line settings
// and the slot table, with the test playing the far end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cmn/capture.h"
#include "cmn/hayes.h"
#include "cmn/memstd.h"
#include "cmn/serlink.h"
#include "cmn/ticks.h"
#include "platform/clock.h"
#include "platform/serialdev.h"
#include "ptyport.h"
#include "testutil.h"
#include "win/serial.h"
#include "win/timer.h"

using linktest::eventually;
using linktest::PtyPort;

namespace {

struct SerialTest : ::testing::Test {
    bool ownmem = false;
    void SetUp() override
    {
        if (!memclasses[0].load()) {
            initmem(1 << 20);
            ownmem = true;
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < SERIAL_PORTS; ++i)
            serialclose(i);
        EXPECT_TRUE(eventually([] { return serialthreadrunning() == 0; }));
        if (ownmem)
            restoremem();
    }
};

std::string pattern(size_t n, int seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = (char)((i * 7 + (size_t)seed) & 0xFF);
    return s;
}

std::string readall(int port, int32_t n)
{
    std::string out((size_t)n, '\0');
    out.resize((size_t)serialread(port, n, out.data()));
    return out;
}

TEST_F(SerialTest, BytesTravelBothWaysAndTheThreadEndsWithTheLastPort)
{
    PtyPort far(2);
    ASSERT_TRUE(far.ok());
    ASSERT_EQ(serialopen(2), 1);
    EXPECT_EQ(serialisopen(2), 1);
    EXPECT_EQ(serialthreadrunning(), 1);
    EXPECT_EQ(serialwrite(2, 5, "hello"), 5);
    EXPECT_EQ(far.take(5), "hello");
    ASSERT_TRUE(far.send("world!"));
    ASSERT_TRUE(eventually([] { return serialrxcount(2) == 6; }));
    EXPECT_EQ(serialcarrier(2), 1);     // a pseudo-terminal has no carrier line
    serialclose(2);
    EXPECT_EQ(serialisopen(2), 0);
    EXPECT_EQ(serialportsopen(), 0);
    EXPECT_EQ(serialthreadrunning(), 0);
}

TEST_F(SerialTest, AReadAcrossTheRingsEndReturnsTheBytesInOrder)
{
    PtyPort far(0);
    ASSERT_TRUE(far.ok() && serialopen(0));
    ASSERT_TRUE(far.send(pattern(300, 1)));
    ASSERT_TRUE(eventually([] { return serialrxcount(0) == 300; }));
    EXPECT_EQ(readall(0, 300), pattern(300, 1));
    // The next 400 bytes start at 300 and wrap past 512.
    std::string wrap = pattern(400, 9);
    ASSERT_TRUE(far.send(wrap));
    ASSERT_TRUE(eventually([] { return serialrxcount(0) == 400; }));
    std::string peeked(400, '\0');
    EXPECT_EQ(serialpeek(0, 400, peeked.data()), 400);
    EXPECT_EQ(peeked, wrap);
    EXPECT_EQ(serialreadavail(0, 401, peeked.data()), 0);
    EXPECT_EQ(readall(0, 400), wrap);
    EXPECT_EQ(serialrxcount(0), 0);
}

TEST_F(SerialTest, AFullReceiveRingHoldsTheRestInTheDeviceUntilRead)
{
    PtyPort far(0);
    ASSERT_TRUE(far.ok() && serialopen(0));
    std::string all = pattern(1500, 3);
    ASSERT_TRUE(far.send(all));
    std::string got;
    ASSERT_TRUE(eventually([&] {
        std::string part(512, '\0');
        part.resize((size_t)serialread(0, 512, part.data()));
        got += part;
        return got.size() >= all.size();
    }));
    EXPECT_EQ(got, all);
}

TEST_F(SerialTest, AWriteLargerThanTheFreeSpaceWritesNothing)
{
    PtyPort far(1);
    ASSERT_TRUE(far.ok() && serialopen(1));
    // Nobody reads the far end: the device fills, then the ring.
    std::string block = pattern(100, 5);
    int32_t before = -1;
    ASSERT_TRUE(eventually(
        [&] {
            serialwrite(1, 100, block.data());
            int32_t space = serialtxspace(1);
            bool still = space < 100 && space == before;
            before = space;
            if (!still)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return still;
        },
        10000));
    int32_t space = serialtxspace(1);
    EXPECT_EQ(serialwrite(1, space + 1, block.data()), 0);
    EXPECT_EQ(serialtxspace(1), space);
    EXPECT_EQ(serialwrite(1, space, block.data()), space);
    EXPECT_EQ(serialtxspace(1), 0);
    EXPECT_EQ(serialwrite(1, 1, block.data()), 0);
}

TEST_F(SerialTest, WaitserialinWithAZeroLimitReturnsWhatIsThere)
{
    PtyPort far(3);
    ASSERT_TRUE(far.ok() && serialopen(3));
    char buf[16];
    EXPECT_EQ(waitserialin(3, 10, buf, 0), 0);
    ASSERT_TRUE(far.send("abcde"));
    ASSERT_TRUE(eventually([] { return serialrxcount(3) == 5; }));
    EXPECT_EQ(waitserialin(3, 10, buf, 0), 5);
    EXPECT_EQ(std::string(buf, 5), "abcde");
}

TEST_F(SerialTest, SpeedCodesReachTheDevice)
{
    PtyPort far(0);
    ASSERT_TRUE(far.ok() && serialopen(0));
    struct Case {
        int32_t code;
        uint32_t rate;
    };
    for (Case c : std::vector<Case>{{13, 57600}, {0, 300}, {9, 9600}, {15, 230400}, {76800, 76800}}) {
        serialset(0, c.code, 0, 0, 3);
        EXPECT_EQ(serialrate(c.code), c.rate) << c.code;
        EXPECT_EQ(serialdevicerate(0), c.rate) << c.code;
    }
}

// A pseudo-terminal has no line: the port paces what it writes at the set
// rate (19200 bit/s, 8N1: 1920 bytes a second), a few milliseconds ahead.
// Bounds are on the bytes that can have gone out in the time the test saw
// pass.
TEST_F(SerialTest, APseudoTerminalPortIsPacedAtItsSetRate)
{
    PtyPort far(2);
    ASSERT_TRUE(far.ok() && serialopen(2));
    serialset(2, 19200, 0, 0, 3);
    const int32_t room = serialtxspace(2);
    EXPECT_EQ(room, SERIAL_RING);
    std::string block = pattern((size_t)room, 3);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(serialwrite(2, room, block.data()), room);
    std::string got;
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        got += far.take((size_t)room - got.size(), 0);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LE((double)got.size(), 1920.0 * (seconds + 0.010) + 2) << "after " << seconds << " s";
    }
    got += far.take((size_t)room - got.size(), 5000);
    EXPECT_EQ(got, block) << "all of it, in order";
}

TEST_F(SerialTest, RegisterWithMinusOneTakesTheHighestFreeSlot)
{
    PtyPort top(15);
    ASSERT_TRUE(top.ok() && serialopen(15));
    int m, keep;
    std::string path;
    ASSERT_TRUE(plat::pty_openpair(&m, &path, &keep));
    int fd = plat::serialdev_open(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(serialregister(15, fd), -1);
    EXPECT_EQ(serialregister(-1, fd), 14);
    EXPECT_EQ(serialisopen(14), 1);
    serialclose(14);
    plat::serialdev_close(keep);
    plat::serialdev_close(m);
}

TEST_F(SerialTest, PurgeReceiveEmptiesTheRing)
{
    PtyPort far(0);
    ASSERT_TRUE(far.ok() && serialopen(0));
    ASSERT_TRUE(far.send("stale"));
    ASSERT_TRUE(eventually([] { return serialrxcount(0) == 5; }));
    serialpurgerx(0);
    EXPECT_EQ(serialrxcount(0), 0);
    ASSERT_TRUE(far.send("new"));
    ASSERT_TRUE(eventually([] { return serialrxcount(0) == 3; }));
    EXPECT_EQ(readall(0, 3), "new");
}

TEST_F(SerialTest, AMissingDeviceDoesNotOpen)
{
    testutil::ScopedEnv env{"KESTO_COM5", "/nonexistent/tty"};
    EXPECT_EQ(serialopen(4), 0);
    EXPECT_EQ(serialisopen(4), 0);
}

struct SerialDeathTest : SerialTest {};

TEST_F(SerialDeathTest, BadCallsStopTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(serialopen(16), testing::ExitedWithCode(3), "serialopen - INVALID PORT 16");
    EXPECT_EXIT(serialopen(-1), testing::ExitedWithCode(3), "serialopen - INVALID PORT -1");
    EXPECT_EXIT(serialset(7, 13, 0, 0, 3), testing::ExitedWithCode(3),
                "serialset - WIN95 VERSION OF SERIALSET\\(\\)\nMUST BE CALLED WITH AN OPEN PORT.");
    char buf[600];
    EXPECT_EXIT(waitserialin(0, 513, buf, 0), testing::ExitedWithCode(3),
                "waitserialin - SORRY, READING MORE THAN 512 BYTES AT ONCE IS NOT SUPPORTED");
}

} // namespace

namespace {

// Link opens that fail before any byte goes out.
struct LinkOpenTest : SerialTest {
    PKTCONN conn{};
    void SetUp() override
    {
        SerialTest::SetUp();
        conn.serial.speed = 13;
        conn.serial.databits = 3;
        conn.waithook = [](PKTCONN*) { return 1; };
    }
};

TEST_F(LinkOpenTest, AnInvalidPortFailsTheOpenWithItsTrace)
{
    pkttracelevel = 1;
    createcapture(16, 0);
    for (int port : {-1, 16}) {
        conn.serial.port = port;
        EXPECT_EQ(openserialconnection(&conn, 250, 6), 0);
        EXPECT_EQ(openhayesconnection(&conn, 250, 6), 0);
    }
    int traced = 0;
    for (int i = 0; i < capturecount(); ++i) {
        CAPTUREENTRY e;
        char line[128];
        if (captureentry(i, &e) && captureline(&e, line, sizeof line) && strstr(line, "InvalidSerialPort"))
            ++traced;
    }
    EXPECT_EQ(traced, 4);
    freecapture();
    pkttracelevel = 0;
}

TEST_F(LinkOpenTest, AModemTextWithAControlCharacterIsRefusedBeforeAnythingIsSent)
{
    PtyPort far(0);
    ASSERT_TRUE(far.ok());
    const char* bad[] = {"5551234\rATH0", "ATD\n"};
    conn.serial.port = 0;
    conn.serial.dialnumber = bad[0];
    EXPECT_EQ(openhayesconnection(&conn, 250, 6), 0);
    conn.serial.dialnumber = "5551234";
    conn.serial.dialprefix = bad[1];
    EXPECT_EQ(openhayesconnection(&conn, 250, 6), 0);
    conn.serial.dialprefix = nullptr;
    conn.serial.init[1] = "AT&F\r+++";
    EXPECT_EQ(openhayesconnection(&conn, 250, 6), 0);
    EXPECT_EQ(serialisopen(0), 0);
    EXPECT_EQ(far.take(1, 100), "");
}

} // namespace

namespace {

// A modem that echoes a command only after the command's wait for it has
// ended (a busy machine): the late echo comes before the response and is
// not read as one.  Ticks are stepped here; the far end writes only once
// the command has given up, so how fast the threads run does not matter.
TEST_F(SerialTest, ALateCommandEchoIsNotReadAsAResponse)
{
    struct Case {
        const char* late;                // what the far end sends once the wait ended
        std::vector<int32_t> responses;  // the responses read in turn
    } cases[] = {
        {"ATS0=1\r0\r", {0, -1}},         // the echo's digits are no result code
        {"ATS0=1\r2\r13\r", {2, 1}},      // ring, then the connection
        {"0\r", {0, -1}},                 // no echo at all: the response still counts
    };
    PtyPort far(0);
    ASSERT_TRUE(far.ok());
    ASSERT_EQ(serialopen(0), 1);
    std::atomic<bool> ticking{true};
    std::thread ticker([&ticking] {
        while (ticking) {
            advanceticks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.late);
        hayesnumeric = 1;
        EXPECT_EQ(modemcommand(0, HAYES_AUTOANSWER, 0), 0);
        EXPECT_EQ(far.take(7), "ATS0=1\r");
        ASSERT_TRUE(far.send(c.late));
        const int32_t n = (int32_t)std::strlen(c.late);
        ASSERT_TRUE(eventually([n] { return serialrxcount(0) == n; }, 30000));
        for (int32_t want : c.responses)
            EXPECT_EQ(modemresponse(0, 50), want);
    }
    ticking = false;
    ticker.join();
    hayesnumeric = 0;
    serialclose(0);
}

// A command's echo is waited for a fifth of a second on the timer's clock,
// stepped here by hand, while the ticks race as a timer catching up runs
// them, a millisecond apart: ticks alone never end the wait, and without
// an echo it ends once the clock has moved a fifth of a second from when
// the command went out, not before.
TEST_F(SerialTest, ACommandsEchoIsWaitedForOnTheClockNotOnRacingTicks)
{
    PtyPort far(0);
    ASSERT_TRUE(far.ok());
    ASSERT_EQ(serialopen(0), 1);
    plat::ManualClock clock(1000);
    settimerclock(&clock);
    std::atomic<bool> ticking{true};
    std::thread ticker([&ticking] {
        while (ticking) {
            advanceticks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (const char* echo : {"ATS0=1\r", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(echo ? "echoed" : "silent");
        std::atomic<int> result{-1};
        std::thread command([&result] { result = modemcommand(0, HAYES_AUTOANSWER, 0); });
        EXPECT_EQ(far.take(7), "ATS0=1\r");
        const uint64_t sent = clock.nowms();
        const uint32_t ticks = getsystemticks();
        ASSERT_TRUE(eventually([ticks] { return getsystemticks() - ticks >= 100; }, 30000));
        EXPECT_EQ(result.load(), -1) << "a hundred ticks and no time passed";
        if (echo) {
            ASSERT_TRUE(far.send(echo));
        } else {
            for (int step = 0; step < 1000 && result.load() < 0; ++step) {
                clock.advance(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        command.join();
        EXPECT_EQ(result.load(), echo ? 1 : 0);
        EXPECT_GE(clock.nowms() - sent, echo ? 0u : 200u);
    }
    ticking = false;
    ticker.join();
    settimerclock(nullptr);
    serialclose(0);
}

} // namespace
