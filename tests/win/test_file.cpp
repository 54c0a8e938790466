#include "win/file.h"

#include "bigbuild.h"
#include "cmn/memstd.h"
#include "platform/file.h"
#include "filefixture.h"
#include "platform/clock.h"
#include "win/startup.h"
#include "win/timer.h"
#include "win/winfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using testutil::makebig;
using testutil::writefile;

std::mutex seenlock;
std::vector<std::pair<intptr_t, int32_t>> seen;   // (user, outcome) in call order

void record(uint32_t, int32_t outcome, intptr_t user)
{
    std::lock_guard<std::mutex> g(seenlock);
    seen.push_back({user, outcome});
}

struct FileSystem : testutil::FileFixture {
    void SetUp() override
    {
        slots = 16;
        ops = 64;
        FileFixture::SetUp();
        seen.clear();
    }
    intptr_t run(uint32_t id)
    {
        EXPECT_NE(id, 0u);
        EXPECT_NE(FILE_waitop(id), 0);
        return FILE_completeop(id);
    }
    int32_t open(const std::string& name, uint32_t flags = FILE_READONLY)
    {
        return (int32_t)run(FILE_queueopen(name.c_str(), flags, 100, 0));
    }
};

TEST_F(FileSystem, OpenReadSizeAndCloseThroughTheDevice)
{
    std::string data(20000, 0);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 13 + 1);
    writefile(dir / "dataingame/camera.scr", data);
    uint32_t id = FILE_queueopen("Q:\\DATAINGAME\\CAMERA.SCR", FILE_READONLY, 100, 42);
    EXPECT_EQ(FILE_deviceop(id), 'Q' - 64);
    EXPECT_EQ(FILE_userop(id), 42);
    EXPECT_EQ(FILE_waitop(id), 1);
    int32_t h = (int32_t)FILE_completeop(id);
    ASSERT_LT(h, 0);
    EXPECT_EQ(FILE_statusop(id), -3);
    EXPECT_EQ(run(FILE_queuesize(h, 99, 0)), 20000);
    std::vector<char> buf(30000);
    EXPECT_EQ(run(FILE_queueread(h, 0, buf.data(), 8192, 99, 0)), 8192);
    EXPECT_EQ(run(FILE_queueread(h, 8192, buf.data() + 8192, 30000, 99, 0)), 20000 - 8192);
    EXPECT_EQ(memcmp(buf.data(), data.data(), 20000), 0);
    EXPECT_EQ(run(FILE_queueclose(h, 99, 0)), 1);
    EXPECT_EQ(fileread(h, buf.data(), 1), 0);   // closed
    EXPECT_EQ(FILE_waitop(0), -3);
}

TEST_F(FileSystem, FailuresGiveMinusTwoWithTheErrorAndDoNotLeakIntoLaterOperations)
{
    writefile(dir / "good.bin", "good data");
    uint32_t id = FILE_queueopen("Q:\\missing.bin", FILE_READONLY, 100, 0);
    EXPECT_EQ(FILE_waitop(id), -2);
    EXPECT_EQ(FILE_errorop(id), (uint32_t)plat::FERR_FILE_NOT_FOUND);
    EXPECT_EQ(FILE_completeop(id), 0);
    // The failure above left an error behind on the device thread.
    int32_t h = open("Q:\\good.bin");
    char buf[16] = {};
    id = FILE_queueread(h, 0, buf, 4, 99, 0);
    EXPECT_EQ(FILE_waitop(id), 1);
    EXPECT_EQ(FILE_completeop(id), 4);
    // A read on a handle that is gone fails instead of staying pending.
    run(FILE_queueclose(h, 99, 0));
    id = FILE_queueread(h, 0, buf, 4, 99, 0);
    EXPECT_EQ(FILE_waitop(id), -2);
    EXPECT_EQ(FILE_completeop(id), 0);
}

TEST_F(FileSystem, CreateTruncateExistsAndDelete)
{
    writefile(dir / "old.bin", "0123456789");
    EXPECT_EQ(open("Q:\\old.bin", FILE_CREATE), 0);   // create alone: must be new
    int32_t h = open("Q:\\old.bin", FILE_CREATE | FILE_TRUNCATE);
    ASSERT_NE(h, 0);
    EXPECT_EQ(run(FILE_queuewrite(h, 0, "abc", 3, 99, 0)), 3);
    EXPECT_EQ(run(FILE_queuesetend(h, 0, 99, 0)), 1);
    run(FILE_queueclose(h, 99, 0));
    EXPECT_EQ(testutil::readfile(dir / "old.bin"), "abc");
    EXPECT_EQ(run(FILE_queueexists("q:\\OLD.BIN", 100, 0)), 1);
    EXPECT_EQ(run(FILE_queuedelete("Q:\\old.bin", 100, 0)), 1);
    EXPECT_EQ(run(FILE_queueexists("Q:\\old.bin", 100, 0)), 0);
    EXPECT_EQ(run(FILE_queuedelete("Q:\\old.bin", 100, 0)), 0);
}

struct Order {
    std::vector<std::pair<int, intptr_t>> queue;   // (priority, user)
};

intptr_t queuemarkers(int, void* arg)
{
    for (auto& m : static_cast<Order*>(arg)->queue) {
        uint32_t id = FILE_queuemarker(5, m.first, m.second);
        FILE_callbackop(id, record);
        // A pending operation moves to its new place.
        if (m.second == 7)
            FILE_setpriorityop(id, 15);
    }
    return 1;
}

TEST_F(FileSystem, PrioritiesOrderADeviceAndEqualOnesKeepTheirOrder)
{
    // At ceiling 0 nothing starts until all are queued.
    Order o{{{50, 1}, {20, 2}, {50, 3}, {10, 4}, {200, 5}, {20, 6}, {250, 7}}};
    EXPECT_EQ(FILE_atomic(queuemarkers, 5, 0, &o), 1);
    uint32_t last = FILE_queuemarker(5, 255, 0);
    run(last);
    std::lock_guard<std::mutex> g(seenlock);
    std::vector<intptr_t> order;
    for (auto& s : seen)
        order.push_back(s.first);
    EXPECT_EQ(order, (std::vector<intptr_t>{4, 7, 2, 6, 1, 3, 5}));
}

struct Ceiling {
    uint32_t high = 0, low = 0;
    int highstatus = 9, lowstatus = 9;
};

intptr_t underceiling(int priority, void* arg)
{
    auto* c = static_cast<Ceiling*>(arg);
    c->high = FILE_queuemarker(6, priority + 50, 0);
    c->low = FILE_queuemarker(6, priority - 1, 0);
    c->lowstatus = FILE_waitop(c->low);
    threadsleep(20);
    c->highstatus = FILE_statusop(c->high);
    return 7;
}

TEST_F(FileSystem, AnAtomicCallHoldsLargerPriorityNumbersBack)
{
    Ceiling c;
    EXPECT_EQ(FILE_atomic(underceiling, 6, 100, &c), 7);
    EXPECT_EQ(c.lowstatus, 1);
    EXPECT_EQ(c.highstatus, 0);
    EXPECT_EQ(FILE_waitop(c.high), 1);
    FILE_completeop(c.low);
    FILE_completeop(c.high);
}

struct Cancel {
    char buf[8] = "unread";
    int32_t handle = 0;
    uint32_t read = 0, close = 0;
    int callbacks = 0;
};

intptr_t cancelpending(int, void* arg)
{
    auto* c = static_cast<Cancel*>(arg);
    c->read = FILE_queueread(c->handle, 0, c->buf, 4, 50, 11);
    FILE_callbackop(c->read, record);
    FILE_cancelop(c->read);
    c->callbacks = (int)seen.size();
    c->close = FILE_queueclose(c->handle, 50, 0);
    FILE_cancelop(c->close);   // a close runs to its end
    return 1;
}

TEST_F(FileSystem, CancellingAPendingReadCallsBackAtOnceAndReadsNothing)
{
    writefile(dir / "f.bin", "DATA");
    Cancel c;
    c.handle = open("Q:\\f.bin");
    FILE_atomic(cancelpending, 'Q' - 64, 0, &c);
    EXPECT_EQ(c.callbacks, 1);
    EXPECT_EQ(seen[0], (std::pair<intptr_t, int32_t>{11, -1}));
    EXPECT_EQ(FILE_statusop(c.read), -1);
    EXPECT_EQ(FILE_completeop(c.read), 0);
    EXPECT_STREQ(c.buf, "unread");
    EXPECT_EQ(FILE_waitop(c.close), 1);
    EXPECT_EQ(FILE_completeop(c.close), 1);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(FileSystem, ACallbackAttachedAfterTheEndRunsAtOnceAndOnlyOnce)
{
    uint32_t id = FILE_queuemarker(0, 10, 77);
    FILE_waitop(id);
    FILE_callbackop(id, record);
    FILE_callbackop(id, record);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::pair<intptr_t, int32_t>{77, 1}));
    FILE_completeop(id);
}

TEST_F(FileSystem, BigFileEntriesOpenByArchivePathAndByNameAlone)
{
    for (int type : {1, 2}) {
        std::string name = "arc" + std::to_string(type) + ".viv";
        writefile(dir / name, makebig(type, {{"Motion.bin", "MOTION"}, {"crowd.snd", "SOUND"}}));
        std::string path = "Q:\\" + name;
        int32_t big = (int32_t)run(FILE_queueopenbig(path.c_str(), 0, 100, 0));
        EXPECT_EQ(big, -type);
        char buf[16] = {};
        int32_t h = open(path + "|MOTION.BIN");
        ASSERT_NE(h, 0) << type;
        EXPECT_EQ(FILE_handledevice(h), 'Q' - 64);
        EXPECT_EQ(run(FILE_queueread(h, 0, buf, 16, 99, 0)), 6);
        EXPECT_STREQ(buf, "MOTION");
        run(FILE_queueclose(h, 99, 0));
        // Only an archive opened under exactly that name serves the path.
        EXPECT_EQ(open("q:\\" + name + "|motion.bin"), 0);
        EXPECT_EQ(open(path + "|missing"), 0);
        // Without '|' the name is tried on disk, then in the open archives.
        h = open("crowd.snd");
        ASSERT_NE(h, 0);
        EXPECT_EQ(run(FILE_queuesize(h, 99, 0)), 5);
        run(FILE_queueclose(h, 99, 0));
        EXPECT_EQ(open("crowd.snd", 0), 0);   // not read-only: no archive search
        EXPECT_EQ(run(FILE_queueclosebig(big, 100, 0)), 1);
        EXPECT_EQ(FILE_queueclosebig(big, 100, 0), 0u);
    }
}

TEST_F(FileSystem, ACorruptArchiveIsRefused)
{
    std::string a = makebig(2, {{"a", "xyz"}});
    testutil::putbe(a, 20, 1000, 4);   // size past the end
    writefile(dir / "bad.viv", a);
    writefile(dir / "empty.viv", "");
    for (const char* name : {"Q:\\bad.viv", "Q:\\empty.viv", "Q:\\none.viv"}) {
        uint32_t id = FILE_queueopenbig(name, 0, 100, 0);
        EXPECT_EQ(FILE_waitop(id), -2) << name;
        EXPECT_EQ(FILE_completeop(id), 0);
    }
    EXPECT_EQ(open("a"), 0);
}

TEST_F(FileSystem, MisuseStops)
{
    EXPECT_EXIT(FILE_queuemarker(32, 0, 0), testing::ExitedWithCode(3), "INVALID DEVICE \\(32\\)");
    EXPECT_EXIT(FILE_queuemarker(0, 256, 0), testing::ExitedWithCode(3), "INVALID PRIORITY \\(256\\)");
    EXPECT_EXIT(FILE_completeop(12345), testing::ExitedWithCode(3), "NOT FOUND IN COMPLETED LIST");
}

TEST_F(FileSystem, WaitsFromOtherThreadsSeeEveryEnd)
{
    // Several threads waiting on one device at once: none may miss its end.
    static std::atomic<int> ok;
    ok = 0;
    std::vector<THREAD> threads(4);
    for (auto& t : threads)
        createthread([] {
            for (int i = 0; i < 50; ++i) {
                uint32_t id = FILE_queuemarker(3, 10, 0);
                if (FILE_waitop(id) == 1 && FILE_completeop(id) == 0)
                    ++ok;
            }
        }, 0, 0, &t);
    for (int i = 0; i < 2000 && ok < 200; ++i)
        threadsleep(5);
    EXPECT_EQ(ok, 200);
}

// At the process's exit the device threads are told to stop first; an
// exit function that queues an operation afterwards (the sound's shut-down
// reading a stream on, say) starts a device whose thread ends at once.  Its
// start was waited for by its running flag, already cleared again by then:
// the exit hung for ever, and a window closed under the game left it so.
TEST(FileAtExit, AnOperationQueuedAfterTheDevicesStoppedDoesNotHangTheExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(10);   // a hang fails by SIGALRM
            initmemdefault();
            // Registered before the file system, so it runs after the devices' stop.
            addexitfunc([] { FILE_queuemarker(7, 10, 0); });
            FILE_init(16, 0, 64);
            exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// Shutting down while a device thread's callback runs: the operations it
// queues next, on its own device and on one that never ran, are taken (and
// dropped with the rest), not a fatal stop for a file system that is
// already gone.
std::atomic<bool> holdcarryout, incallback;
std::atomic<uint32_t> followup, elsewhere;

std::mutex fatallock;
std::vector<std::string> fatals;

// Fatal stops reported, each cancelled.
int capturefatal(const char* message)
{
    std::lock_guard<std::mutex> g(fatallock);
    fatals.push_back(message);
    return 0;
}

std::vector<std::string> takefatals()
{
    std::lock_guard<std::mutex> g(fatallock);
    return std::move(fatals);
}

template <typename P>
bool eventually(P done)
{
    for (int i = 0; i < 5000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST_F(FileSystem, ACallbackThatQueuesWhileTheFileSystemShutsDownIsNotStopped)
{
    writefile(dir / "a.dat", "abc");
    holdcarryout = true, incallback = false, followup = 0, elsewhere = 0;
    takefatals();
    aborthook = capturefatal;
    FILE_carryouttest = [](uint32_t) { eventually([] { return !holdcarryout.load(); }); };
    const uint32_t id = FILE_queueopen("Q:\\a.dat", FILE_READONLY, 100, 0);
    ASSERT_NE(id, 0u);
    FILE_callbackop(id, [](uint32_t, int32_t, intptr_t) {
        incallback = true;
        // On until the shutdown has begun: the file system reads as idle.
        eventually([] { return FILE_idle() == 1; });
        followup = FILE_queueopen("Q:\\a.dat", FILE_READONLY, 100, 0);
        elsewhere = FILE_queuemarker(7, 100, 0);
    });
    holdcarryout = false;
    ASSERT_TRUE(eventually([] { return incallback.load(); }));
    std::thread shutdown(FILE_restore);
    shutdown.join();
    FILE_carryouttest = nullptr;
    aborthook = nullptr;
    EXPECT_NE(followup.load(), 0u);
    EXPECT_NE(elsewhere.load(), 0u);
    EXPECT_EQ(takefatals(), std::vector<std::string>{});
}

// A timer callback queues a marker on every tick, and completes those that
// are done, while the file system shuts down.  One of its allocations is
// held inside the file system while two shutdowns begin at once: the
// first frees nothing under it, and neither returns before it is done.
// Once the file system is gone its calls are refused, and none touches
// what the shutdown freed.
std::vector<uint32_t> markers;   // the timer thread's
std::atomic<bool> holdnext, held, released, heldqueued;
std::atomic<int> restoresasked, completed, refused;

// Holds the allocation until both shutdowns have been asked for, and a
// moment more for them to get under way.
bool holdallocation(uint32_t)
{
    held = true;
    eventually([] { return restoresasked == 2; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    released = true;
    return true;
}

void queuer()
{
    std::erase_if(markers, [](uint32_t id) {
        const int s = FILE_statusop(id);
        if (s != 0 && s != -3)
            completed += FILE_completeop(id) == 0;
        return s != 0;
    });
    const bool hold = holdnext.exchange(false);
    if (hold)
        FILE_allocatetest = holdallocation;
    const uint32_t id = FILE_queuemarker(5, 10, 0);
    if (hold) {
        FILE_allocatetest = nullptr;
        heldqueued = id != 0;
    }
    if (id)
        markers.push_back(id);
    else
        ++refused;
}

// The timer on a clock stepped by hand, with queuer on every tick; fatal
// stops are taken down and cancelled.
struct FileSystemTicking : FileSystem {
    plat::ManualClock clock{1000};
    void SetUp() override
    {
        FileSystem::SetUp();
        markers.clear();
        holdnext = held = released = heldqueued = false;
        restoresasked = completed = refused = 0;
        takefatals();
        aborthook = capturefatal;
        settimerclock(&clock);
        inittimer(100);
        addtimer(queuer);
    }
    void TearDown() override
    {
        removetimer(queuer);
        restoretimer();
        settimerclock(nullptr);
        aborthook = nullptr;
        FileSystem::TearDown();
    }
    template <typename P>
    bool stepuntil(P done)
    {
        for (int i = 0; i < 5000 && !done(); ++i) {
            clock.advanceto(clock.nextdeadline());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};

TEST_F(FileSystemTicking, ATimerCallbackQueuesThroughTheShutdown)
{
    ASSERT_TRUE(stepuntil([] { return completed >= 5; }));
    holdnext = true;
    ASSERT_TRUE(stepuntil([] { return held.load(); }));
    // Each shutdown ends after the allocation under way.
    static std::atomic<int> after;
    after = 0;
    auto restore = [] {
        ++restoresasked;
        FILE_restore();
        after += released.load();
    };
    std::thread first(restore), second(restore);
    first.join();
    second.join();
    EXPECT_EQ(after.load(), 2) << "a shutdown ended while an allocation was under way";
    EXPECT_TRUE(stepuntil([] { return refused > 0; }));
    EXPECT_TRUE(heldqueued) << "the allocation under way was refused";
    const std::vector<std::string> said = takefatals();
    EXPECT_FALSE(said.empty());
    for (const std::string& m : said)
        EXPECT_EQ(m, "FILE_allocateop - FILE SYSTEM NOT INITIALIZED, CALL FILE_init().\n");
}

} // namespace
