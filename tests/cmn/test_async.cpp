/*
 * Loads real files from a temporary directory, seen as drive Q, through the asynchronous loader
 * and checks statuses, buffers, callbacks and the steps taken. A test sets up the requests with
 * initasync, starts a load and then pumps system tasks until the status leaves 0 or the callback
 * has run. Meanwhile the trace hook logs the steps from the file thread, so that log is shared
 * under tracelock. A status above 0 is a byte count, -1 a failed load and -2 an id no longer
 * valid. Later tests cancel loads, refuse file operations and walk the memory blocks from a second
 * thread.
 */
#include "cmn/async.h"

#include "cmn/memstd.h"
#include "cmn/shape.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "testutil.h"
#include "win/abort.h"
#include "win/file.h"
#include "win/shapebank.h"

#include <gtest/gtest.h>

#include <atomic>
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
    // Free blocks and sentinels are passed over. The header lies directly before the memory it
    // describes, so b + 1 is the address a caller holds. The null test on the name must come
    // before the comparison, since a std::string cannot be compared with a null pointer.
    for (MEMBLOCK* b = memfirstblock(0); b; b = memnextblock(b))
        if (!(b->flags & (MEMF_FREE | MEMF_SENTINEL)) && (b->flags & MEMF_NAME) && memblockname(b + 1) &&
            name == memblockname(b + 1))
            ++n;
    if (lock)
        leavelock(lock);
    return n;
}

// Starts 3, 32, 61 and so on. As 29 is odd, the bytes run through all 256 values before they
// repeat, so data shifted by a few bytes does not match.
std::string pattern(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i)
        s[i] = char(i * 29 + 3);
    return s;
}

// Guards steps, and further down the collected stop messages too.
std::mutex tracelock;
std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> steps;   // (step, offset, count)
std::vector<uint32_t> called;                                 // callback ids
std::atomic<uint32_t> cancelat{0};                             // step that cancels its request (read on the file thread)

void trace(uint32_t id, uint32_t step, uint32_t offset, uint32_t count)
{
    {
        std::lock_guard<std::mutex> g(tracelock);
        steps.emplace_back(step, offset, count);
    }
    // Done after the guard's block has ended: std::mutex is not recursive, so a trace call made
    // from within the cancel would otherwise deadlock.
    if (step == cancelat)
        asynccancel(id);
}

void done(uint32_t id)
{
    called.push_back(id);
}

struct Async : ::testing::Test {
    // Must stay ahead of drive, which is built from its path; members are constructed in the order
    // they are declared.
    testutil::TempDir dir;
    testutil::ScopedEnv drive{"KESTO_DRIVE_Q", dir.path.c_str()};
    void SetUp() override
    {
        // Memory first, then the file system, which the loader started by each test builds on.
        // TearDown undoes them in reverse, after unhooking the trace.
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
        // Each pass sleeps a real millisecond so the file thread can progress between ticks. A
        // condition that never holds gives up after 5000 passes, at least five seconds, and is
        // then tested once more.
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
        // Keeps the value from the very call that ended the wait. For a load into a caller's
        // buffer, seeing the final status also frees the request, and asking again would give -2.
        // A result of 0 means the wait gave up.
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
    // The low eight bits of an id name the request block and the bits above tell its uses apart,
    // so a valid id is never below 256.
    ASSERT_GE(id, 256u);
    ASSERT_TRUE(pump([] { return !called.empty(); }));
    EXPECT_EQ(called, std::vector<uint32_t>{id});
    // 16384 bytes are exactly two pieces of 8192. The second read comes back full, so a third at
    // 16384 is needed to meet the end of the file.
    EXPECT_EQ(stepsof(ASYNC_READ), (std::vector<uint32_t>{0, 8192, 16384}));
    EXPECT_EQ(stepsof(ASYNC_CLOSE).size(), 1u);
    // Handed back to the free list after its callback: the id is stale.
    EXPECT_EQ(asyncstatus(id), -2);
    // The buffer outlives its request: the callback has run and the id is stale, yet the block
    // stays until the test frees it.
    ASSERT_EQ(blocksnamed("ASYNCBUF"), 1);
    for (MEMBLOCK* b = memfirstblock(0); b; b = memnextblock(b))
        if ((b->flags & MEMF_NAME) && !(b->flags & (MEMF_FREE | MEMF_SENTINEL)) &&
            std::string(memblockname(b + 1)) == "ASYNCBUF") {
            EXPECT_EQ(memblocksize(b + 1), 16384u);
            EXPECT_EQ(memcmp(b + 1, data.data(), data.size()), 0);
            purgememadr(b + 1);
            // The walk has to stop here, as b has just been freed and its link can no longer be
            // followed.
            break;
        }
}

TEST_F(Async, TheBufferOfAQuietLoadIsHandedOutOnceThenTheIdIsStale)
{
    initasync(1, 8192, 0);
    writefile(dir / "a.bin", pattern(9000));
    uint32_t id = asyncloadfile("Q:\\a.bin", 0, nullptr);
    ASSERT_TRUE(pump([&] { return asyncstatus(id) != 0; }));
    // Asking for the status does not use up this kind of load. The request stays until asyncbuffer
    // hands the buffer over, and from then on the caller must free it.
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
    // With a single request the second load has to take the same block, which is what puts the old
    // id to the test.
    initasync(1, 8192, 0);
    writefile(dir / "a.bin", pattern(100));
    std::vector<char> buf(100);
    uint32_t first = asyncloadfileinto("Q:\\a.bin", buf.data(), 100);
    EXPECT_EQ(waitstatus(first), 100);   // read and freed
    EXPECT_EQ(asyncstatus(first), -2);
    uint32_t second = asyncloadfileinto("Q:\\a.bin", buf.data(), 100);
    ASSERT_NE(second, 0u);
    // Same block, so the same low eight bits; the difference lies above them, and that is how the
    // first id is still recognised as stale.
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
    // 19999 is one byte short of the file and 20000 fits exactly. With 30000 the status is the
    // file's size, not the capacity.
    for (Case c : {Case{19999, -1}, Case{20000, 20000}, Case{30000, 20000}, Case{100, -1}}) {
        // 64 bytes of 'x' behind the stated capacity show any write past it, for refused loads as
        // well as for those that succeed.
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
    // An empty file ends with -1 rather than a count of 0, which the waits here would take for a
    // load still running.
    EXPECT_EQ(waitstatus(asyncloadfileinto("Q:\\empty.bin", buf, sizeof buf)), -1);
    EXPECT_EQ(waitstatus(asyncloadfileinto("Q:\\missing.bin", buf, sizeof buf)), -1);
    // Leaves no current file. The two loads after it still get ids and report the failure through
    // their status.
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
    // The segment ended at 1000 + 20000 = 21000 and the first sequential read goes on from there.
    // The second was asked for before the first was waited on, and still starts at 21000 + 5000 =
    // 26000.
    EXPECT_EQ(memcmp(b.data(), data.data() + 21000, 5000), 0);
    EXPECT_EQ(memcmp(c.data(), data.data() + 26000, 3000), 0);
    // Past the end: what is there.
    uint32_t tail = asyncloadsegmentinto(29000, a.data(), 20000);
    // The file has 30000 bytes, so 1000 are left from 29000 although 20000 were asked for.
    EXPECT_EQ(waitstatus(tail), 1000);
}

TEST_F(Async, ACancelFreesTheReservedBufferAndNeverCallsBack)
{
    initasync(4, 8192, 0);
    writefile(dir / "a.bin", pattern(20000));
    // Two moments of the chain: at the size step, and at the read step that follows it.
    for (uint32_t at : {uint32_t(ASYNC_SIZE), uint32_t(ASYNC_READ)}) {
        // Set before the load starts, since the file thread may reach the step before
        // asyncloadfile returns.
        cancelat = at;
        steps.clear();
        uint32_t id = asyncloadfile("Q:\\a.bin", 0, done);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(pump([&] { return !stepsof(ASYNC_CLOSE).empty(); })) << at;
        // Released after its close: back on the free list, nothing reserved.
        EXPECT_TRUE(pump([] { return blocksnamed("ASYNCBUF") == 0; })) << at;
        // A few more passes, so that a callback that was merely late would show up in called.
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
    // Static because the hook is a plain function pointer: its lambda can capture nothing and
    // reaches only what has static storage.
    static std::string msg;
    aborthook = [](const char* m) {
        msg = m;
        return 0;
    };
    char buf[10];
    uint32_t id = asyncloadfileinto("Q:\\a.bin", buf, 10);
    // The first load keeps the only request until its status is read further down, so this call
    // finds none however quickly the file was read.
    EXPECT_EQ(asyncloadfileinto("Q:\\a.bin", buf, 10), 0u);
    EXPECT_NE(msg.find("asyncloadfileat - out of async request blocks"), std::string::npos);
    aborthook = nullptr;
    abortreset();
    EXPECT_EQ(waitstatus(id), 10);
}

// The file system refuses the nth allocation of one operation type, as
// when its pool is empty.
std::atomic<uint32_t> refusetype{0};
std::atomic<int> refusecount{0};
std::vector<std::string> stops;

// Returns false to refuse. Other types leave the count alone because the || stops early. With a
// count of 2 the first matching operation brings it to 1 and passes, the second reaches 0 and is
// refused, and later ones go negative and pass.
bool refusenth(uint32_t type)
{
    return type != refusetype || --refusecount != 0;
}

// Takes the lock because a stop can be reported from the file thread as well as from the test's
// own.
int collectstop(const char* m)
{
    std::lock_guard<std::mutex> g(tracelock);
    stops.push_back(m);
    return 0;
}

TEST_F(Async, AChainStepThatCannotBeQueuedNamesTheCallAndStep)
{
    struct Case {
        bool reserved;          // asyncloadfile, else asyncloadfileinto
        uint32_t size;          // of the file
        uint32_t type;          // the file operation refused
        int nth;                // which one of that type
        const char* text;
    } cases[] = {
        {true, 100, FOP_SIZE, 1, "asyncloadfile - unable to initiate file size get\n"},
        {false, 100, FOP_SIZE, 1, "asyncloadfile - unable to initiate file size get\n"},
        {true, 100, FOP_READ, 1, "asyncloadfile - unable to initiate file read\n"},
        {false, 100, FOP_READ, 1, "asyncloadfileat - unable to initiate file read\n"},
        {true, 9000, FOP_READ, 2, "asyncloadfile[at] - unable to initiate file read\n"},
        {false, 9000, FOP_READ, 2, "asyncloadfile[at] - unable to initiate file read\n"},
        {true, 100, FOP_CLOSE, 1, "asyncloadfile[at] - unable to initiate file close\n"},
        {false, 100, FOP_CLOSE, 1, "asyncloadfile[at] - unable to initiate file close\n"},
    };
    initasync(4, 8192, 0);
    for (const Case& c : cases) {
        writefile(dir / "a.bin", pattern(c.size));
        {
            std::lock_guard<std::mutex> g(tracelock);
            stops.clear();
        }
        aborthook = collectstop;
        refusetype = c.type;
        // Set again for every case, since the case before has counted it down.
        refusecount = c.nth;
        FILE_allocatetest = refusenth;
        std::vector<char> buf(c.size);
        uint32_t id = c.reserved ? asyncloadfile("Q:\\a.bin", 0, nullptr)
                                 : asyncloadfileinto("Q:\\a.bin", buf.data(), c.size);
        ASSERT_NE(id, 0u);
        // The status itself is not checked, as it depends on the step refused; the wait lets the
        // chain end before the hooks are taken away.
        waitstatus(id);
        FILE_allocatetest = nullptr;
        aborthook = nullptr;
        abortreset();
        // Frees the request (and its buffer, when one was kept).
        if (void* b = c.reserved ? asyncbuffer(id) : nullptr)
            purgememadr(b);
        std::lock_guard<std::mutex> g(tracelock);
        std::string texts;
        for (const std::string& m : stops)
            if (m.rfind("async", 0) == 0)
                texts += m;
        EXPECT_EQ(texts.substr(0, strlen(c.text)), c.text) << c.reserved << " " << c.type << " " << c.nth;
    }
}

// Shape lookups walk the memory classes' block lists while the device
// threads reserve and the game thread frees load buffers in them.
TEST_F(Async, ShapeLookupsRunWhileLoadsReserveAndFreeBlocks)
{
    initasync(4, 4096, 0);
    writefile(dir / "a.bin", pattern(10000));
    shapetest::Shape ball;
    ball.name = "BALL";
    ball.picture.width = ball.picture.height = 2;
    ball.picture.data.assign(4, 7);
    std::vector<uint8_t> bank = shapetest::makebank({ball});
    // From the high end, so every walk passes the load buffers first.
    ABORTPOS();
    auto* file = static_cast<uint8_t*>(reservememadr("pics.fsh", int32_t(bank.size()), 0 | MEMF_HIGH));
    ASSERT_NE(file, nullptr);
    memcpy(file, bank.data(), bank.size());
    std::atomic<bool> stop{false};
    std::atomic<int> found{0};
    std::thread lookups([&] {
        while (!stop) {
            // A pass counts only if all three answers are right at once. The last one expects
            // everything from file + 4 to the end of the block, which is the bank's size less 4.
            if (shapecount(file) == 1 && locateshape(file, "BALL") == findshape(file, "BALL") &&
                shapeimagerest(file + 4) == bank.size() - 4)
                ++found;
        }
    });
    for (int i = 0; i < 40; ++i) {
        uint32_t id = asyncloadfile("Q:\\a.bin", 0, nullptr);
        ASSERT_NE(id, 0u);
        ASSERT_EQ(waitstatus(id), 10000);
        void* b = asyncbuffer(id);
        ASSERT_NE(b, nullptr);
        purgememadr(b);
    }
    // The thread reads file until it has been joined, so the block may be freed only after that.
    stop = true;
    lookups.join();
    EXPECT_GT(found.load(), 0);
    purgememadr(file);
}

} // namespace
