#include "cmn/async.h"

#include "cmn/memstd.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "testutil.h"
#include "win/abort.h"
#include "win/file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using testutil::writefile;

// Under the class lock: the device threads free blocks meanwhile.
int blocksnamed(const std::string& name)
{
    LOCK lock = memclasses[0].load()->lock;
    if (lock)
        enterlock(lock);
    int n = 0;
    for (MEMBLOCK* b = memfirstblock(0); b; b = memnextblock(b))
        if (!(b->flags & (MEMF_FREE | MEMF_SENTINEL)) && (b->flags & MEMF_NAME) && memblockname(b + 1) &&
            name == memblockname(b + 1))
            ++n;
    if (lock)
        leavelock(lock);
    return n;
}

std::string pattern(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i)
        s[i] = char(i * 29 + 3);
    return s;
}

std::mutex tracelock;
std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> steps;   // (step, offset, count)
std::vector<uint32_t> called;                                 // callback ids
uint32_t cancelat = 0;                                        // step that cancels its request

void trace(uint32_t id, uint32_t step, uint32_t offset, uint32_t count)
{
    {
        std::lock_guard<std::mutex> g(tracelock);
        steps.emplace_back(step, offset, count);
    }
    if (step == cancelat)
        asynccancel(id);
}

void done(uint32_t id)
{
    called.push_back(id);
}

struct Async : ::testing::Test {
    testutil::TempDir dir;
    testutil::ScopedEnv drive{"KESTO_DRIVE_Q", dir.path.c_str()};
    void SetUp() override
    {
        initmemdefault();
        FILE_init(0, 0, 0);
        steps.clear();
        called.clear();
        cancelat = 0;
        asynctrace = trace;
    }
    void TearDown() override
    {
        asynctrace = nullptr;
        restoreasync();
        FILE_restore();
        restoremem();
    }
    // Runs the system tasks, a tick at a time, until pred holds.
    template <typename P>
    bool pump(P pred)
    {
        for (int i = 0; i < 5000; i++) {
            if (pred())
                return true;
            advanceticks();
            runsystemtasks(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    int32_t waitstatus(uint32_t id)
    {
        int32_t s = 0;
        pump([&] { return (s = asyncstatus(id)) != 0; });
        return s;
    }
    std::vector<uint32_t> stepsof(uint32_t step)
    {
        std::lock_guard<std::mutex> g(tracelock);
        std::vector<uint32_t> v;
        for (auto& [s, off, n] : steps)
            if (s == step)
                v.push_back(off);
        return v;
    }
};

TEST_F(Async, AFileOfTwoPiecesTakesThreeReadsAndCompletesThroughTheSystemTask)
{
    initasync(16, 8192, 0);
    std::string data = pattern(16384);
    writefile(dir / "snd/crowd.bnk", data);
    uint32_t id = asyncloadfile("Q:\\SND\\CROWD.BNK", 0, done);
    ASSERT_GE(id, 256u);
    ASSERT_TRUE(pump([] { return !called.empty(); }));
    EXPECT_EQ(called, std::vector<uint32_t>{id});
    EXPECT_EQ(stepsof(ASYNC_READ), (std::vector<uint32_t>{0, 8192, 16384}));
    EXPECT_EQ(stepsof(ASYNC_CLOSE).size(), 1u);
    // Handed back to the free list after its callback: the id is stale.
    EXPECT_EQ(asyncstatus(id), -2);
    ASSERT_EQ(blocksnamed("ASYNCBUF"), 1);
    for (MEMBLOCK* b = memfirstblock(0); b; b = memnextblock(b))
        if ((b->flags & MEMF_NAME) && !(b->flags & (MEMF_FREE | MEMF_SENTINEL)) &&
            std::string(memblockname(b + 1)) == "ASYNCBUF") {
            EXPECT_EQ(memblocksize(b + 1), 16384u);
            EXPECT_EQ(memcmp(b + 1, data.data(), data.size()), 0);
            purgememadr(b + 1);
            break;
        }
}

TEST_F(Async, TheBufferOfAQuietLoadIsHandedOutOnceThenTheIdIsStale)
{
    initasync(1, 8192, 0);
    writefile(dir / "a.bin", pattern(9000));
    uint32_t id = asyncloadfile("Q:\\a.bin", 0, nullptr);
    ASSERT_TRUE(pump([&] { return asyncstatus(id) != 0; }));
    EXPECT_EQ(asyncstatus(id), 9000);
    void* b = asyncbuffer(id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(memcmp(b, pattern(9000).data(), 9000), 0);
    EXPECT_EQ(asyncstatus(id), -2);
    EXPECT_EQ(asyncbuffer(id), nullptr);
    purgememadr(b);
}

TEST_F(Async, AStaleIdGivesMinusTwoEvenWhenItsBlockIsInUseAgain)
{
    initasync(1, 8192, 0);
    writefile(dir / "a.bin", pattern(100));
    std::vector<char> buf(100);
    uint32_t first = asyncloadfileinto("Q:\\a.bin", buf.data(), 100);
    EXPECT_EQ(waitstatus(first), 100);   // read and freed
    EXPECT_EQ(asyncstatus(first), -2);
    uint32_t second = asyncloadfileinto("Q:\\a.bin", buf.data(), 100);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(second & 255, first & 255);
    EXPECT_NE(second, first);
    EXPECT_EQ(asyncstatus(first), -2);
    EXPECT_EQ(waitstatus(second), 100);
    EXPECT_EQ(asyncstatus(12345u << 8), -2);
    EXPECT_EQ(asyncstatus(0), -2);
}

TEST_F(Async, ACallersBufferTooSmallForTheFileIsRefusedAndNotOverrun)
{
    initasync(4, 8192, 0);
    writefile(dir / "big.bin", pattern(20000));
    struct Case {
        uint32_t capacity;
        int32_t status;
    };
    for (Case c : {Case{19999, -1}, Case{20000, 20000}, Case{30000, 20000}, Case{100, -1}}) {
        std::vector<char> buf(c.capacity + 64, 'x');
        uint32_t id = asyncloadfileinto("Q:\\big.bin", buf.data(), c.capacity);
        EXPECT_EQ(waitstatus(id), c.status) << c.capacity;
        EXPECT_EQ(std::string(buf.data() + c.capacity, 64), std::string(64, 'x')) << c.capacity;
    }
}

TEST_F(Async, EmptyAndMissingFilesAndReadsWithoutACurrentFileGiveMinusOne)
{
    initasync(4, 8192, 0);
    writefile(dir / "empty.bin", "");
    char buf[16];
    EXPECT_EQ(waitstatus(asyncloadfileinto("Q:\\empty.bin", buf, sizeof buf)), -1);
    EXPECT_EQ(waitstatus(asyncloadfileinto("Q:\\missing.bin", buf, sizeof buf)), -1);
    EXPECT_EQ(asyncsetfile(nullptr), 0);
    EXPECT_EQ(waitstatus(asyncloadsegmentinto(0, buf, sizeof buf)), -1);
    EXPECT_EQ(waitstatus(asyncreadinto(buf, sizeof buf)), -1);
}

TEST_F(Async, SegmentsAndSequentialReadsOfTheCurrentFile)
{
    initasync(8, 8192, 0);
    std::string data = pattern(30000);
    writefile(dir / "f.dat", data);
    ASSERT_EQ(asyncsetfile("Q:\\f.dat"), 1);
    std::vector<char> a(20000), b(5000), c(3000);
    uint32_t seg = asyncloadsegmentinto(1000, a.data(), 20000);
    EXPECT_EQ(waitstatus(seg), 20000);
    EXPECT_EQ(memcmp(a.data(), data.data() + 1000, 20000), 0);
    // Back to back: the second starts where the first ended.
    uint32_t r1 = asyncreadinto(b.data(), 5000);
    uint32_t r2 = asyncreadinto(c.data(), 3000);
    EXPECT_EQ(waitstatus(r1), 5000);
    EXPECT_EQ(waitstatus(r2), 3000);
    EXPECT_EQ(memcmp(b.data(), data.data() + 21000, 5000), 0);
    EXPECT_EQ(memcmp(c.data(), data.data() + 26000, 3000), 0);
    // Past the end: what is there.
    uint32_t tail = asyncloadsegmentinto(29000, a.data(), 20000);
    EXPECT_EQ(waitstatus(tail), 1000);
}

TEST_F(Async, ACancelFreesTheReservedBufferAndNeverCallsBack)
{
    initasync(4, 8192, 0);
    writefile(dir / "a.bin", pattern(20000));
    for (uint32_t at : {uint32_t(ASYNC_SIZE), uint32_t(ASYNC_READ)}) {
        cancelat = at;
        steps.clear();
        uint32_t id = asyncloadfile("Q:\\a.bin", 0, done);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(pump([&] { return !stepsof(ASYNC_CLOSE).empty(); })) << at;
        // Released after its close: back on the free list, nothing reserved.
        EXPECT_TRUE(pump([] { return blocksnamed("ASYNCBUF") == 0; })) << at;
        for (int i = 0; i < 5; i++) {
            advanceticks();
            runsystemtasks(0);
        }
        EXPECT_TRUE(called.empty()) << at;
        EXPECT_EQ(asyncstatus(id), -2) << at;
        EXPECT_EQ(blocksnamed("ASYNCBUF"), 0) << at;
    }
    // All four requests are free again.
    cancelat = 0;
    char buf[4];
    std::vector<uint32_t> ids;
    for (int i = 0; i < 4; i++)
        ids.push_back(asyncloadfileinto("Q:\\a.bin", buf, 0));
    for (uint32_t id : ids)
        EXPECT_EQ(waitstatus(id), -1);
}

TEST_F(Async, RunningOutOfRequestsIsReportedAndGivesZero)
{
    initasync(1, 8192, 0);
    writefile(dir / "a.bin", pattern(10));
    static std::string msg;
    aborthook = [](const char* m) {
        msg = m;
        return 0;
    };
    char buf[10];
    uint32_t id = asyncloadfileinto("Q:\\a.bin", buf, 10);
    EXPECT_EQ(asyncloadfileinto("Q:\\a.bin", buf, 10), 0u);
    EXPECT_NE(msg.find("asyncloadfileat - out of async request blocks"), std::string::npos);
    aborthook = nullptr;
    abortreset();
    EXPECT_EQ(waitstatus(id), 10);
}

} // namespace
