// Two network sessions in one process, each on a thread of its own (its
// game thread), joined by the in-memory test link.  The ticks (a library
// tick, every connection's processing and the tick client) are counted by
// the sessions' waits, not by the wall clock: see the clock below.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cmn/memstd.h"
#include "cmn/pktconn.h"
#include "cmn/pktlayer.h"
#include "cmn/ticks.h"
#include "netgame/comm.h"
#include "netgame/commlink.h"
#include "netgame/commstart.h"
#include "netgame/commstate.h"
#include "system/arena.h"
#include "testlink.h"
#include "win/abort.h"

namespace nettest {

using Bytes = std::vector<uint8_t>;

inline std::mutex g_steplock;
inline TestLink* g_link;
inline LinkOps g_ops;
inline thread_local int t_side;
inline std::mutex g_spylock;
inline std::vector<Bytes> g_spy[2];          // what each side wrote
inline std::mutex g_loglock;
inline std::vector<std::string> g_log;
inline std::atomic<int> g_steps{0};

// One tick: the library tick, every connection's processing and the tick
// client, as the secondary timer runs them; then what a test adds (the
// lobby's pulse).
inline void (*g_steptoo)();
inline thread_local bool t_stepping = false;
inline void step()
{
    std::lock_guard<std::mutex> l(g_steplock);
    t_stepping = true;
    testlink_tick();
    COMM_tickclient();
    if (g_steptoo)
        g_steptoo();
    t_stepping = false;
}

// The clock.  A tick moves once every side running in both() has come to
// a session wait since the last tick (or is held there, as a starved game
// thread whose timer goes on), so however slowly a thread runs on a busy
// machine it sees every tick and no time-out comes early.  The packet
// layer's own waits come to the clock the same way (pktstep), so a connect
// that fails costs its ticks, not a real pause for each; a side kept away
// for a whole second of real time no longer holds the clock, the last
// guard against a hang, never the pace.  A thread outside both() (the
// test's own) steps a tick at each of its waits itself.
struct Clock {
    std::mutex lock;
    std::condition_variable changed;
    uint64_t tick = 0;          // ticks stepped by the clock
    int sides = 0;              // the sides running in both()
    int arrived = 0;            // sides that came to a wait since the last tick
    int held = 0;               // sides held in their waits
    uint64_t helduntil[2] = {}; // the tick each side's hold ends at
    std::function<bool()> holdwhile[2];     // and what it lasts while
    bool running = false;
};
inline Clock g_clock;
inline thread_local bool t_inboth = false;

// A hold lasts while its condition and ticks last; the clock judges that
// itself, so a hold ends in time even while its thread is kept from
// running (else the other side's waits would run out meanwhile).
inline bool holding(int side)
{
    const std::function<bool()>& more = g_clock.holdwhile[side];
    return g_clock.tick < g_clock.helduntil[side] && (!more || more());
}
inline int heldsides()
{
    int mask = 0;
    for (int side = 0; side < 2; side++)
        if (g_clock.held & (1 << side) && holding(side))
            mask |= 1 << side;
    return mask;
}

inline void ticker()
{
    std::unique_lock<std::mutex> l(g_clock.lock);
    while (g_clock.running) {
        const int sides = g_clock.sides;
        const bool ready = g_clock.changed.wait_for(l, std::chrono::seconds(1), [sides] {
            return !g_clock.running || g_clock.sides != sides ||
                   (sides && (g_clock.arrived | heldsides() | ~sides) == -1);
        });
        if (!g_clock.running)
            break;
        if (ready && g_clock.sides != sides)
            continue;
        if (!ready && !g_clock.sides)
            continue;
        l.unlock();
        step();
        l.lock();
        g_clock.tick++;
        g_clock.arrived = 0;
        g_clock.changed.notify_all();
    }
}

// The clock's thread from start to stop.
inline std::thread startclock()
{
    {
        std::lock_guard<std::mutex> l(g_clock.lock);
        g_clock.running = true;
    }
    return std::thread(ticker);
}
inline void stopclock(std::thread& t)
{
    {
        std::lock_guard<std::mutex> l(g_clock.lock);
        g_clock.running = false;
        g_clock.changed.notify_all();
    }
    if (t.joinable())
        t.join();
}

// A side taking part in the clock while it lives (both() makes one a side).
struct ClockSide {
    int bit;
    explicit ClockSide(int side) : bit(1 << side)
    {
        std::lock_guard<std::mutex> l(g_clock.lock);
        t_side = side;
        g_clock.sides |= bit;
        t_inboth = true;
    }
    ~ClockSide()
    {
        std::lock_guard<std::mutex> l(g_clock.lock);
        g_clock.sides &= ~bit;
        g_clock.arrived &= ~bit;
        t_inboth = false;
        g_clock.changed.notify_all();
    }
};

// Sides counted before their threads run: a thread started late would
// else leave the other side's waits to run out alone.
inline void clocksides(int mask)
{
    std::lock_guard<std::mutex> l(g_clock.lock);
    g_clock.sides |= mask;
}

// A test may hold a side in its waits, as a starved game thread would be.
// The hold is asked before the side counts as come to its wait, so no
// tick can change what it decides on; one that holds calls holdside, and
// the clock goes on meanwhile.
inline std::function<void(int side)> g_hold;

// Holds the side for at most 'ticks' while 'more' answers true (null:
// always); the ticks move on as if the side had come to its waits.
inline void holdside(int side, uint64_t ticks, std::function<bool()> more = nullptr)
{
    std::unique_lock<std::mutex> l(g_clock.lock);
    g_clock.held |= 1 << side;
    g_clock.helduntil[side] = g_clock.tick + ticks;
    g_clock.holdwhile[side] = std::move(more);
    g_clock.changed.notify_all();
    g_clock.changed.wait(l, [side] { return !holding(side) || !g_clock.running; });
    g_clock.held &= ~(1 << side);
    g_clock.holdwhile[side] = nullptr;
    g_clock.changed.notify_all();
}

inline void waitstep()
{
    g_steps++;
    if (!t_inboth) {
        step();
        return;
    }
    if (g_hold)
        g_hold(t_side);
    const int bit = 1 << t_side;
    std::unique_lock<std::mutex> l(g_clock.lock);
    const uint64_t at = g_clock.tick;
    g_clock.arrived |= bit;
    g_clock.changed.notify_all();
    // A stopped clock (a test stepping by hand) lets the wait go on.
    g_clock.changed.wait(l, [at] { return g_clock.tick != at || !g_clock.running; });
}

// A packet layer's wait: a session wait, except inside a step (the
// processing it runs may close a connection), where the layer pauses.
inline int pktstep()
{
    if (t_stepping)
        return 0;
    const uint32_t before = getticks();
    waitstep();
    return getticks() != before;
}

inline int sideof(PKTCONN* c)
{
    return c->linkword[1] == reinterpret_cast<intptr_t>(testlink_end(g_link, 1)) ? 1 : 0;
}

inline int32_t spywrite(PKTCONN* c, const void* data, int32_t n)
{
    {
        std::lock_guard<std::mutex> l(g_spylock);
        auto* p = static_cast<const uint8_t*>(data);
        g_spy[sideof(c)].emplace_back(p, p + n);
    }
    return testlink_ops(g_link)->write(c, data, n);
}

inline int32_t openserial(PKTCONN* conn, int32_t payload, int32_t windowbits)
{
    // A reopen (the election's) starts once the peer's old connection is
    // closed too, and the port's open purges what it left in the buffer:
    // else the old connection's last packets would reach the new one.
    TestLinkEnd* me = testlink_end(g_link, t_side);
    TestLinkEnd* peer = testlink_end(g_link, 1 - t_side);
    if (testlink_counts(me).closes) {
        for (int guard = 0; testlink_counts(peer).closes < testlink_counts(me).closes && guard < 5000; guard++)
            waitstep();
        testlink_take(peer);
    }
    testlink_attach(conn, testlink_end(g_link, t_side));
    return openlinkconnection(conn, &g_ops, LINK_SERIAL, payload, windowbits);
}

inline void logline(const char* text)
{
    std::lock_guard<std::mutex> l(g_loglock);
    g_log.emplace_back(text);
}

inline int logcount(const std::string& line)
{
    std::lock_guard<std::mutex> l(g_loglock);
    int n = 0;
    for (const std::string& s : g_log)
        n += s == line;
    return n;
}

// The session payloads a side wrote: reliable data packets of 'size' bytes.
inline std::vector<Bytes> payloads(int side, int size)
{
    std::lock_guard<std::mutex> l(g_spylock);
    std::vector<Bytes> out;
    for (const Bytes& w : g_spy[side])
        if (w.size() == (size_t)size + 6 && w[0] == 0xFE && w[1] == size)
            out.emplace_back(w.begin() + 6, w.end());
    return out;
}

struct SessionFixture : ::testing::Test {
    CommSession* s[2] = {};
    std::thread timer;
    CommLinks savedlinks = commlinks;

    void SetUp() override
    {
        abortreset();
        if (!memclasses[0].load())
            initmemdefault();
        ASSERT_TRUE(ARENA_reserve(1 << 22));
        g_link = testlink_create(false);
        g_ops = *testlink_ops(g_link);
        g_ops.write = spywrite;
        for (auto& v : g_spy)
            v.clear();
        g_log.clear();
        commlinks = CommLinks{};
        commlinks.openserial = openserial;
        commloghook = logline;
        COMM_setwaitstep(waitstep);
        pktsetwaitstep(pktstep);
        for (int i = 0; i < 2; i++) {
            s[i] = COMM_newsession();
            COMM_use(s[i]);
            ASSERT_EQ(COMM_command(COMM_INIT, nullptr, 0), 1);
            COMM_command(COMM_SETLINK, nullptr, COMM_LINK_SERIAL);
        }
        COMM_use(nullptr);
        startticker();
    }
    // The ticker's thread, stopped while a test steps the ticks itself:
    // then what it sees after a step is what that step did, however
    // slowly its thread runs.
    void startticker() { timer = startclock(); }
    void stopticker() { stopclock(timer); }
    void TearDown() override
    {
        for (CommSession* x : s) {
            COMM_use(x);
            COMM_command(COMM_SHUTDOWN, nullptr, 0);
            COMM_use(nullptr);
            COMM_deletesession(x);
        }
        stopticker();
        COMM_setwaitstep(nullptr);
        pktsetwaitstep(nullptr);
        g_hold = nullptr;
        commloghook = nullptr;
        commlinks = savedlinks;
        testlink_destroy(g_link);
        ARENA_reserve(0);
        abortreset();
    }

    // Runs one function a side, each on its own thread with its session.
    void both(const std::function<void(int)>& f)
    {
        clocksides(3);
        std::thread t[2];
        for (int i = 0; i < 2; i++)
            t[i] = std::thread([this, i, &f] {
                ClockSide side(i);
                COMM_use(s[i]);
                f(i);
                COMM_use(nullptr);
            });
        for (auto& x : t)
            x.join();
    }

    // Connects the pair (side 0 host unless told); the two linked flags.
    void connect(uint32_t tick0 = 0x10005, uint32_t tick1 = 0x20003, int linked[2] = nullptr)
    {
        static uint32_t ticks[2];
        ticks[0] = tick0;
        ticks[1] = tick1;
        COMM_setelectiontick(s[0], [] { return ticks[0]; });
        COMM_setelectiontick(s[1], [] { return ticks[1]; });
        // A connect takes some 200 ticks: one that cannot be made (a
        // reopen whose peer never opens) fails within 30 s of game time,
        // not the half hour a player at the screen may take.
        int got[2] = {};
        both([&](int i) {
            s[i]->connectwait = 3000;
            got[i] = COMM_command(COMM_CONNECTHOST + i, nullptr, 0);
            s[i]->connectwait = 0;
        });
        if (linked) {
            linked[0] = got[0];
            linked[1] = got[1];
        }
    }

    int on(int side, int command, void* p = nullptr, int value = 0)
    {
        COMM_use(s[side]);
        int r = COMM_command(command, p, value);
        COMM_use(nullptr);
        return r;
    }
};

} // namespace nettest
