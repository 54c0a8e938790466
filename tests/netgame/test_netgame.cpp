// The game network session over the in-memory cable and datagrams: the
// host election, sync points and closing, lockstep input and its desync
// check, blocks, the network path through the host, the match start
// exchange, lost machines, and what the session makes of bad packets.
#include "netfixture.h"
#include "netstandin.h"

#include <atomic>
#include <cstdio>
#include <functional>

#include "cmn/crc16.h"
#include "cmn/memcopy.h"
#include "cmn/netstats.h"
#include "platform/clock.h"
#include "system/gameoptions.h"
#include "win/keys.h"

namespace {

using namespace nettest;

// What machine m sends at input frame f.
void inputof(int machine, int frame, uint8_t* record)
{
    for (int i = 0; i < COMM_INPUTRECORD; i++)
        record[i] = (uint8_t)(machine * 71 + frame * 13 + i * 5 + 1);
}

struct SessionTest : SessionFixture {};

TEST_F(SessionTest, ElectionByTheLowSixteenBitsOfTheTicks)
{
    struct Case {
        uint32_t tick0, tick1;
        int host;       // side that hosts; -1: the connect fails
    } cases[] = {
        {0x10005, 0x20003, 0},      // low bits decide, not the high ones
        {0x00002, 0xF0009, 1},
        {0x30007, 0x40007, -1},     // equal: both guests, "Connection Failed"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        g_log.clear();
        int linked[2];
        connect(c.tick0, c.tick1, linked);
        if (c.host < 0) {
            EXPECT_EQ(linked[0] | linked[1], 0);
            EXPECT_EQ(logcount("Connection Failed\n"), 2);
            EXPECT_EQ(on(0, COMM_MACHINENUMBER), 0) << "a failed connect renumbers";
            continue;
        }
        EXPECT_EQ(linked[0] & linked[1], 1);
        EXPECT_EQ(logcount("Connected successfully\n"), 2);
        EXPECT_EQ(on(c.host, COMM_ISHOST), 1);
        EXPECT_EQ(on(1 - c.host, COMM_ISHOST), 0);
        EXPECT_EQ(on(1 - c.host, COMM_MACHINENUMBER), 1) << "the guest is machine 1";
        EXPECT_EQ(on(c.host, COMM_COUNT), 2);
        EXPECT_EQ(on(0, COMM_OPEN), 1) << "opening while linked succeeds";
        both([](int) { COMM_command(COMM_CLOSE, nullptr, 0); });
        EXPECT_EQ(on(1 - c.host, COMM_MACHINENUMBER), 0) << "closing makes the local machine 0 again";
        EXPECT_EQ(on(0, COMM_LINKED), 0);
    }
}

// A machine held (a starved thread) from the moment the peer's election
// value arrives until the peer has closed the link to reopen it still
// reopens, so both connect; it used to give up and leave the peer waiting
// in its reopen for ever.
TEST_F(SessionTest, AMachineHeldThroughThePeersReopenStillConnects)
{
    std::atomic<int> held{0};
    g_hold = [this, &held](int side) {
        CommSession* me = s[side];
        if (side == 1) {
            // Machine 1 sends its value only once machine 0 waits for it.
            auto early = [me, this] { return me->linked && !me->owntick && !s[0]->owntick; };
            if (early())
                holdside(side, 300, early);
            return;
        }
        if (held || !me->owntick || me->gotpeertick)
            return;
        // Machine 0 waits for the value: let it arrive and the peer close.
        held = 1;
        holdside(side, 300, [me] { return !me->gotpeertick || me->connectedmask; });
        held = me->connectedmask ? 3 : 2;
    };
    // Escape after a while, so a machine left waiting fails the test
    // instead of hanging it.
    std::atomic<int> done{0};
    std::thread watchdog([&done] {
        for (int i = 0; i < 1500 && !done; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done)
            keydowntable[1] = 1;     // Escape
    });
    int linked[2];
    connect(0x10005, 0x20003, linked);
    done = 1;
    watchdog.join();
    keydowntable[1] = 0;
    EXPECT_EQ(held.load(), 2) << "the peer's close reached the held machine";
    EXPECT_EQ(linked[0] & linked[1], 1);
    EXPECT_EQ(logcount("Connected successfully\n"), 2);
    EXPECT_EQ(on(0, COMM_ISHOST), 1);
}

// A machine starved while its connection opens: the peer's open ended
// first and its election value came before this machine's open returned.
// The value counts, and both connect; it used to be dropped, and the
// election failed.
TEST_F(SessionTest, AValueThatComesBeforeTheOpenReturnsCounts)
{
    std::atomic<int> held{0};
    g_hold = [this, &held](int side) {
        CommSession* me = s[side];
        // Its first wait is in the open; the connection goes on without it.
        if (side != 1 || held || me->linked)
            return;
        // Machine 0 opens in some 10 ticks and sends its value 50 later.
        holdside(side, 150);
        held = 1;
    };
    int linked[2];
    connect(0x10005, 0x20003, linked);
    EXPECT_EQ(held.load(), 1);
    EXPECT_EQ(on(0, COMM_ISHOST), 1);
    EXPECT_EQ(linked[0] & linked[1], 1);
    EXPECT_EQ(logcount("Connected successfully\n"), 2);
    EXPECT_EQ(logcount("TIME_OUT!!!\n"), 0);
}

TEST_F(SessionTest, SyncWithNoMachineAnswersAtOnce)
{
    const int before = g_steps;
    EXPECT_EQ(on(0, COMM_SYNC), 0);
    EXPECT_EQ(g_steps - before, 0);
}

// The sync and ready messages a side has sent since 'from' (its first
// writes skipped): each once, however often the reliable layer resent it.
int syncsent(int side, size_t from)
{
    std::lock_guard<std::mutex> l(g_spylock);
    int n = 0, lastseq = -1;
    for (size_t i = from; i < g_spy[side].size(); i++) {
        const Bytes& w = g_spy[side][i];
        if (w.size() != 6 + COMM_SERIALPACKET || w[0] != 0xFE || w[1] != COMM_SERIALPACKET)
            continue;
        const uint8_t* p = w.data() + 6;
        if (packetkind(p) == KIND_CONTROL && (p[4] == CTL_SYNC || p[4] == CTL_READY) && w[2] != lastseq) {
            n++;
            lastseq = w[2];
        }
    }
    return n;
}

// A machine whose game stops in a sync point while its link lives on (it
// acknowledges and keeps the link alive): the other's wait at each step of
// the sync point (the sync messages, each ready of the barrier) ends at the
// link's time-out, and it goes on as for a lost link (the leave hook, error
// bits 8, not linked).  It used to wait for ever.
TEST_F(SessionTest, AMachineThatStopsInASyncPointIsLostAtTheLinksTimeOut)
{
    // The stopped side and how many of its sync and ready messages it sent
    // first (the host sends three in a sync point, the guest four).
    struct Case {
        int stopped, sent;
    } cases[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.stopped) + " after " + std::to_string(c.sent));
        int linked[2];
        connect(0x10005, 0x20003, linked);
        ASSERT_EQ(linked[0] & linked[1], 1);
        const int other = 1 - c.stopped;
        static std::atomic<int> left{-1};
        left = -1;
        COMM_use(s[other]);
        COMM_setleavehook([](int machine) {
            left = machine;
            return 1;
        });
        COMM_use(nullptr);
        size_t from[2];
        {
            std::lock_guard<std::mutex> l(g_spylock);
            from[0] = g_spy[0].size();
            from[1] = g_spy[1].size();
        }
        std::atomic<int> done{0};
        g_hold = [&](int side) {
            if (side == c.stopped && !done && syncsent(side, from[side]) >= c.sent)
                holdside(side, 100000, [&done] { return !done; });
        };
        int met = -1;
        uint64_t ticks = 0;
        both([&](int side) {
            if (side != other) {
                if (!c.sent)
                    waitstep();     // held before its sync point
                COMM_command(COMM_SYNC, nullptr, 0);
                return;
            }
            const uint64_t start = g_clock.tick;
            met = COMM_command(COMM_SYNC, nullptr, 0);
            ticks = g_clock.tick - start;
            done = 1;
        });
        g_hold = nullptr;
        EXPECT_EQ(met, 0);
        EXPECT_GE(ticks, (uint64_t)packetlayertimeout());
        EXPECT_LT(ticks, (uint64_t)packetlayertimeout() + 300) << "one time-out, not one for each wait";
        EXPECT_EQ(left.load(), on(c.stopped, COMM_MACHINENUMBER));
        EXPECT_EQ(on(other, COMM_LINKED), 0);
        EXPECT_EQ(on(other, COMM_ERRORS), (int)COMM_ERR_LOST);
        EXPECT_EQ(logcount("COMM_command - MACHINE " + std::to_string(on(c.stopped, COMM_MACHINENUMBER)) +
                           " DID NOT ANSWER IN TIME\n"),
                  1);
        COMM_use(s[other]);
        COMM_setleavehook(nullptr);
        COMM_use(nullptr);
        both([](int) { COMM_command(COMM_CLOSE, nullptr, 0); });
        g_log.clear();
    }
}

// Both machines play 'frames' input frames in lockstep: own input unless
// command 15 answers, combined input checked against every machine's f.
TEST_F(SessionTest, LockstepInputOverTheCable)
{
    int linked[2];
    connect(0x10005, 0x20003, linked);
    ASSERT_EQ(linked[0] & linked[1], 1);
    constexpr int FRAMES = 120;
    int bad[2] = {}, taken[2] = {}, maxinflight[2] = {};
    both([&](int side) {
        COMM_command(COMM_STARTPLAY, nullptr, 1);
        const int me = COMM_machine();
        int sent = 0;
        for (int guard = 0; taken[side] < FRAMES && guard < 20000; guard++) {
            if (sent < FRAMES && !COMM_command(COMM_INPUTWAIT, nullptr, 0)) {
                uint8_t r[COMM_INPUTRECORD];
                inputof(me, sent++, r);
                ASSERT_TRUE(COMM_command(COMM_SENDINPUT, r, 0));
            }
            uint8_t packet[COMM_COMBINEDSIZE];
            while (COMM_command(COMM_TAKEINPUT, packet, 0) == 3) {
                for (int m = 0; m < 2; m++) {
                    uint8_t want[COMM_INPUTRECORD];
                    inputof(m, taken[side], want);
                    bad[side] += memcmp(packet + COMM_SLOTAT + COMM_SLOTSIZE * m, want, sizeof want) != 0;
                }
                taken[side]++;
            }
            maxinflight[side] = std::max(maxinflight[side], sent - taken[side]);
            waitstep();
        }
    });
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(taken[i], FRAMES);
        EXPECT_EQ(bad[i], 0);
        EXPECT_LE(maxinflight[i], 6) << "command 15 holds own input back";
        EXPECT_EQ(on(i, COMM_ERRORS), 0);
    }
}

// The timer thread exchanges inputs at its own pace while a busy machine's
// game takes them slower: the machine's own input waits once too many
// combined inputs wait to be taken, so the other machine waits for it.
// Else the faster one ran ahead until the desync check, which tells counts
// by their low byte, compared digests 256 inputs apart (Game states differ
// where none did), and on until the slower one's elements ran out and it
// dropped the other's inputs.
TEST_F(SessionTest, AMachineThatTakesSlowlyHoldsTheOtherBack)
{
    int linked[2];
    connect(0x10005, 0x20003, linked);
    ASSERT_EQ(linked[0] & linked[1], 1);
    constexpr int FRAMES = COMM_ELEMENTS + 300, SLOWEVERY = 3;
    // Side 0 reads the other side's count while that side's thread moves it.
    int bad[2] = {}, ahead = 0;
    std::atomic<int> taken[2] = {0, 0};
    both([&](int side) {
        COMM_command(COMM_STARTPLAY, nullptr, 1);
        const int me = COMM_machine();
        int sent = 0;
        for (int tick = 0; taken[side] < FRAMES && tick < 40 * FRAMES; tick++) {
            if (sent < FRAMES && !COMM_command(COMM_INPUTWAIT, nullptr, 0)) {
                uint8_t r[COMM_INPUTRECORD];
                inputof(me, sent++, r);
                COMM_command(COMM_SENDINPUT, r, 0);
            }
            uint8_t packet[COMM_COMBINEDSIZE];
            const bool slow = side == 1;
            while ((!slow || tick % SLOWEVERY == 0) && COMM_command(COMM_TAKEINPUT, packet, 0) == 3) {
                for (int m = 0; m < 2; m++) {
                    uint8_t want[COMM_INPUTRECORD];
                    inputof(m, taken[side], want);
                    bad[side] += memcmp(packet + COMM_SLOTAT + COMM_SLOTSIZE * m, want, sizeof want) != 0;
                }
                taken[side]++;
                if (slow)
                    break;
            }
            if (side == 0)
                ahead = std::max(ahead, taken[0] - taken[1]);
            if (COMM_command(COMM_ERRORS, nullptr, 0))
                break;
            waitstep();
        }
    });
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(on(i, COMM_ERRORS), 0);
        EXPECT_EQ(taken[i].load(), FRAMES);
        EXPECT_EQ(bad[i], 0);
    }
    EXPECT_LT(ahead, 128) << "the faster machine waits for the slower";
}

// The guest's combined input is changed after delivery: its next inputs
// carry a digest the host's does not match.
TEST_F(SessionTest, AnInputFlippedAfterDeliveryIsADesync)
{
    int linked[2];
    connect(0x10005, 0x20003, linked);
    ASSERT_EQ(linked[0] & linked[1], 1);
    constexpr int FLIPAT = 10, FRAMES = 60;
    both([&](int side) {
        COMM_command(COMM_STARTPLAY, nullptr, 1);
        const int me = COMM_machine();
        int sent = 0, taken = 0;
        bool flipped = side == 0;
        for (int guard = 0; taken < FRAMES && !(COMM_command(COMM_ERRORS, nullptr, 0) & COMM_ERR_DESYNC) &&
                            guard < 20000;
             guard++) {
            if (sent < FRAMES && !COMM_command(COMM_INPUTWAIT, nullptr, 0)) {
                uint8_t r[COMM_INPUTRECORD];
                inputof(me, sent++, r);
                COMM_command(COMM_SENDINPUT, r, 0);
            }
            if (!flipped && taken == FLIPAT) {
                CommLock l(s[1]);
                if (auto* e = reinterpret_cast<PCKTELEM*>(s[1]->combined.head)) {
                    e->packet[COMM_SLOTAT + 3] ^= 0x10;
                    flipped = true;
                }
            }
            uint8_t packet[COMM_COMBINEDSIZE];
            while ((flipped || taken < FLIPAT) && COMM_command(COMM_TAKEINPUT, packet, 0) == 3)
                taken++;
            waitstep();
        }
    });
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        for (int guard = 0; !(on(i, COMM_ERRORS) & COMM_ERR_DESYNC) && guard < 2000; guard++)
            waitstep();
        EXPECT_EQ(on(i, COMM_ERRORS) & COMM_ERR_DESYNC, (int)COMM_ERR_DESYNC);
        COMM_use(s[i]);
        EXPECT_EQ(COMM_isaborted(), 1) << "linked play ends";
        COMM_use(nullptr);
    }
    EXPECT_GE(logcount("Game states differ (input digests): linked play ends\n"), 1) << "said, not silent";
}

// The poll runs on the timer thread while a sync point's barrier begins on
// the game thread.  An input or relay value still waiting for the session
// lock when the barrier has begun is refused: taken after the barrier's
// reset on one machine alone it would stand first in that machine's queue
// and pair every later input with the other machine's next one.
TEST_F(SessionTest, AnInputWaitingOnTheLockAsABarrierBeginsIsRefused)
{
    stopticker();
    struct Case {
        const char* name;
        int command;
    };
    for (const Case c : {Case{"input", COMM_SENDINPUT}, Case{"relay value", COMM_SENDRELAY}}) {
        SCOPED_TRACE(c.name);
        std::atomic<int> sent{-1};
        std::thread poll;
        {
            CommLock l(s[0]);
            poll = std::thread([&] {
                COMM_use(s[0]);
                uint8_t r[COMM_INPUTRECORD];
                inputof(0, 1, r);
                sent = COMM_command(c.command, r, 7);
                COMM_use(nullptr);
            });
            // Time for the poll to come to the lock; a poll slower than
            // this meets the barrier begun and proves nothing either way.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            s[0]->syncing = 1;
        }
        poll.join();
        EXPECT_EQ(sent.load(), 0);
        EXPECT_EQ(qlength(&s[0]->outgoing), 0) << "nothing queued to go out";
        EXPECT_EQ(s[0]->inflight, 0);
        s[0]->syncing = 0;
    }
}

TEST_F(SessionTest, ADataBlockOfTwoHundredFiftyBytesOnTheCable)
{
    int linked[2];
    connect(0x10005, 0x20003, linked);
    ASSERT_EQ(linked[0] & linked[1], 1);
    Bytes data(250);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (uint8_t)(i * 7 + 3);
    Bytes got(300);
    int n = 0;
    {
        std::lock_guard<std::mutex> l(g_spylock);
        g_spy[0].clear();
    }
    both([&](int side) {
        if (side == 0) {
            EXPECT_EQ(COMM_command(COMM_SENDDATA, data.data(), 250), 1);
        } else {
            n = COMM_command(COMM_WAITDATA, got.data(), (int)got.size());
        }
    });
    ASSERT_EQ(n, 250);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
    std::vector<Bytes> sent;
    for (const Bytes& p : payloads(0, COMM_SERIALPACKET))
        if (packetkind(p.data()) == KIND_DATA)
            sent.push_back(p);
    ASSERT_EQ(sent.size(), 12u) << "a first packet and 11 data packets";
    // The first: sender 0, position 0, the CRC at 4 and the length at 8.
    const Bytes& first = sent[0];
    EXPECT_EQ(first[0], packethead(POS_FIRST, KIND_DATA, 0));
    EXPECT_EQ(getle(first.data() + 8, 2), crc16(data.data(), 250));
    EXPECT_EQ(getle(first.data() + 12, 4), 250u);
    for (int i = 1; i <= 11; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(packetposition(sent[i].data()), i == 11 ? POS_LAST : POS_MIDDLE);
        const int k = std::min(24, 250 - 24 * (i - 1));
        EXPECT_TRUE(std::equal(sent[i].begin() + 4, sent[i].begin() + 4 + k, data.begin() + 24 * (i - 1)));
    }
    Bytes tail(sent[11].begin() + 14, sent[11].end());
    EXPECT_EQ(tail, Bytes(14, 0)) << "the last packet's 10 bytes, then 14 zeros";
}

TEST_F(SessionTest, AMessageOfTheGuestComesBackThroughTheHost)
{
    int linked[2];
    connect(0x10005, 0x20003, linked);
    ASSERT_EQ(linked[0] & linked[1], 1);
    const char text[] = "hello from the guest, long enough for three packets";
    char got[2][128] = {};
    int n[2] = {};
    both([&](int side) {
        if (side == 1) {
            EXPECT_EQ(COMM_command(COMM_SENDMESSAGE, const_cast<char*>(text), sizeof text), 1);
        }
        for (int guard = 0; !n[side] && guard < 2000; guard++) {
            n[side] = COMM_command(COMM_TAKEMESSAGE, got[side], sizeof got[side]);
            waitstep();
        }
    });
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(n[i], (int)sizeof text);
        EXPECT_STREQ(got[i], text);
    }
}

TEST_F(SessionTest, APeerLostInAMatchCallsTheLeaveHook)
{
    int linked[2];
    connect(0x10005, 0x20003, linked);
    ASSERT_EQ(linked[0] & linked[1], 1);
    static std::atomic<int> left{-1};
    COMM_use(s[0]);
    COMM_setleavehook([](int machine) {
        left = machine;
        return 1;
    });
    COMM_use(nullptr);
    testlink_cut(g_link, 1);
    for (int guard = 0; on(0, COMM_LINKED) && guard < 30000; guard++)
        waitstep();
    EXPECT_EQ(on(0, COMM_LINKED), 0);
    EXPECT_EQ(left.load(), 1);
    EXPECT_EQ(on(0, COMM_ERRORS), (int)COMM_ERR_LOST);
    testlink_cut(g_link, 0);
}

// ---- Bad packets ----

// A 28-byte cable packet: head byte, frame stamp (or length), payload.
Bytes packet(int position, int kind, int sender, uint16_t stamp, std::vector<std::pair<int, uint32_t>> words = {})
{
    Bytes p(COMM_SERIALPACKET, 0);
    p[0] = packethead(position, kind, sender);
    putle(p.data() + 2, stamp, 2);
    for (auto [at, v] : words)
        putle(p.data() + 4 + at, v, 4);
    return p;
}

// Each packet arrives on the guest from the host's connection; none may
// leave a trace: no block, no relay value, no new number or sync value.
TEST_F(SessionTest, MalformedPacketsAreDropped)
{
    int linked[2];
    connect(0x10005, 0x20003, linked);
    ASSERT_EQ(linked[0] & linked[1], 1);
    CommSession* guest = s[1];
    MACHINE* host = reinterpret_cast<MACHINE*>(guest->connected.head);
    ASSERT_NE(host, nullptr);
    const int sync = host->syncvalue;
    const struct {
        const char* what;
        Bytes p;
        int32_t length;
    } cases[] = {
        {"a whole block of length 0", packet(POS_WHOLE, KIND_MESSAGE, 0, 0), 28},
        {"a whole block longer than the payload", packet(POS_WHOLE, KIND_DATA, 0, 25), 28},
        {"a first packet over 64 KiB", packet(POS_FIRST, KIND_DATA, 0, 0, {{8, 65537}}), 28},
        {"a middle packet without a first", packet(POS_MIDDLE, KIND_MESSAGE, 0, 0), 28},
        {"a sender past machine 3", packet(POS_WHOLE, KIND_MESSAGE, 5, 4, {{0, 0x41414141}}), 28},
        {"a relay value cut short", packet(0, KIND_RELAY, 0, 0, {{0, 7}}), 27},
        {"control 1 with number 0", packet(0, KIND_CONTROL, 0, 0, {{0, CTL_NUMBER}, {4, 0}}), 28},
        {"control 1 with number 9", packet(0, KIND_CONTROL, 0, 0, {{0, CTL_NUMBER}, {4, 9}}), 28},
        {"sync 0", packet(0, KIND_CONTROL, 0, 0, {{0, CTL_SYNC}, {4, 0}}), 28},
        {"sync 32", packet(0, KIND_CONTROL, 0, 0, {{0, CTL_SYNC}, {4, 32}}), 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t refused = netstats().by[NETDROP_SESSION];
        commreceive(&host->conn, c.p.data(), c.length);
        EXPECT_EQ(netstats().by[NETDROP_SESSION] - refused, 1u) << "counted once";
        uint8_t buffer[256];
        EXPECT_EQ(on(1, COMM_TAKEMESSAGE, buffer, sizeof buffer), 0);
        EXPECT_EQ(on(1, COMM_TAKEDATA, buffer, sizeof buffer), 0);
        EXPECT_EQ(on(1, COMM_RELAYCOUNT), 0);
        EXPECT_EQ(on(1, COMM_MACHINENUMBER), 1);
        EXPECT_EQ(host->syncvalue, sync);
        EXPECT_EQ(on(1, COMM_ERRORS), 0);
    }
    // The same way in, a sound block is filed; one too big for the
    // caller's buffer is dropped.
    Bytes ok = packet(POS_WHOLE, KIND_MESSAGE, 0, 4, {{0, 0x44434241}});
    commreceive(&host->conn, ok.data(), 28);
    commreceive(&host->conn, ok.data(), 28);
    uint8_t small[2], buffer[8] = {};
    EXPECT_EQ(on(1, COMM_TAKEMESSAGE, small, sizeof small), 0);
    EXPECT_EQ(on(1, COMM_TAKEMESSAGE, buffer, sizeof buffer), 4);
    EXPECT_EQ(memcmp(buffer, "ABCD", 4), 0);
}

// ---- The match start exchange ----

// Each side's match settings, option bytes and team ids.
MatchSettings g_settings[2];
OptionBytes g_bytes[2];
int g_team[2][2];
template <int side>
const CommStartTarget* targetof()
{
    static const CommStartTarget t{
        &g_settings[side],
        [](OptionBytes* out) { *out = g_bytes[side]; },
        [](const OptionBytes& in) { g_bytes[side] = in; },
        [](int which) { return g_team[side][which]; },
        [](int which, int id) { g_team[side][which] = id; },
        [](int id) { return (int)(id >= 1 && id <= 500); },
    };
    return &t;
}

struct ExchangeTest : SessionFixture {
    void SetUp() override
    {
        SessionFixture::SetUp();
        MatchSettings& h = g_settings[0];
        h = MatchSettings{};
        h.halflength = 7;
        h.weather = 2;
        h.gamespeed = 2;
        h.difficulty = 1;
        h.optionbits = 0xA95 | 0x2000;
        h.refstrictness = 40;
        h.stadiumindex = 5;
        g_settings[1] = MatchSettings{};
        g_settings[1].optionbits = 0x40001000;   // bits 12 and 30: the guest's own
        g_bytes[0] = OptionBytes{4, 5, 0x22, -3, 9, 12, 5, 7, 11};   // byte 37 agrees with bit 10
        g_bytes[1] = OptionBytes{};
        g_team[0][0] = 17;
        g_team[0][1] = 230;
        g_team[1][0] = g_team[1][1] = 0;
    }
};

TEST_F(ExchangeTest, TheGuestTakesTheHostsSeedOptionsAndTeams)
{
    int linked[2];
    connect(0x10005, 0x20003, linked);
    ASSERT_EQ(linked[0] & linked[1], 1);
    uint32_t seed[2] = {};
    both([&](int side) {
        COMM_settarget(side ? targetof<1>() : targetof<0>());
        COMM_exchangestart();
        seed[side] = COMM_seed();
        COMM_settarget(nullptr);
    });
    EXPECT_EQ(seed[0], seed[1]);
    EXPECT_EQ(logcount("Game Options Sent\n"), 1);
    EXPECT_EQ(logcount("Game Options received\n"), 1);
    const MatchSettings &h = g_settings[0], &g = g_settings[1];
    EXPECT_EQ(g.halflength, 7);
    EXPECT_EQ(g.gamespeed, 2);
    EXPECT_EQ(g.difficulty, 1);
    EXPECT_EQ(g.refstrictness, 40);
    EXPECT_EQ(g.weather, 2);
    EXPECT_EQ(g.optionbits & 0xFFF, h.optionbits & 0xFFF);
    EXPECT_EQ(g.optionbits & ~0xFFFu, 0x40001000u) << "bits 12 and up kept, 13-21 cleared";
    EXPECT_EQ(h.optionbits & 0x3FE000u, 0u) << "the host clears bits 13-21 too";
    EXPECT_EQ(g_bytes[1].live33, 5);
    EXPECT_EQ(g_bytes[1].kept45, -3);
    EXPECT_EQ(g_team[1][0], 17);
    EXPECT_EQ(g_team[1][1], 230);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(on(i, COMM_LINKED), 1);
        EXPECT_EQ(on(i, COMM_ERRORS), 0);
    }
}

// A team id the guest's database does not hold ends linked play.
TEST_F(ExchangeTest, AnUnknownTeamEndsLinkedPlay)
{
    int linked[2];
    connect(0x10005, 0x20003, linked);
    ASSERT_EQ(linked[0] & linked[1], 1);
    g_team[0][1] = 999;
    both([&](int side) {
        COMM_settarget(side ? targetof<1>() : targetof<0>());
        COMM_exchangestart();
        COMM_settarget(nullptr);
    });
    EXPECT_EQ(on(1, COMM_LINKED), 0);
    EXPECT_EQ(g_team[1][0], 17);
    EXPECT_EQ(g_team[1][1], 0) << "not taken";
}

// ---- Unlinked: the local machine combines for itself ----

// Own input is filed by one tick's send step and combined by the next.
void ticks(CommSession* s)
{
    for (int i = 0; i < 3; i++)
        COMM_tick(s);
}

TEST_F(SessionTest, UnlinkedLockstepOffCombinesEveryOwnInput)
{
    COMM_use(s[0]);
    COMM_command(COMM_STARTPLAY, nullptr, 0);
    uint8_t r[COMM_INPUTRECORD];
    inputof(0, 3, r);
    ASSERT_TRUE(COMM_command(COMM_SENDINPUT, r, 0));
    ticks(s[0]);
    uint8_t packet[COMM_COMBINEDSIZE];
    ASSERT_EQ(COMM_command(COMM_TAKEINPUT, packet, 0), 3);
    EXPECT_EQ(memcmp(packet + COMM_SLOTAT, r, sizeof r), 0);
    EXPECT_EQ(Bytes(packet + COMM_SLOTAT + COMM_SLOTSIZE, packet + COMM_COMBINEDSIZE),
              Bytes(COMM_COMBINEDSIZE - COMM_SLOTAT - COMM_SLOTSIZE, 0))
        << "silent slots are zero";
    EXPECT_EQ(COMM_command(COMM_TAKEINPUT, packet, 0), 0);
    COMM_use(nullptr);
}

TEST_F(SessionTest, UnlinkedLockstepOnHoldsInputPastFourWaiting)
{
    COMM_use(s[0]);
    COMM_command(COMM_STARTPLAY, nullptr, 1);
    uint8_t r[COMM_INPUTRECORD] = {};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(COMM_command(COMM_INPUTWAIT, nullptr, 0), 0) << i;
        COMM_command(COMM_SENDINPUT, r, 0);
        ticks(s[0]);
    }
    EXPECT_NE(COMM_command(COMM_INPUTWAIT, nullptr, 0), 0);
    uint8_t packet[COMM_COMBINEDSIZE];
    COMM_command(COMM_TAKEINPUT, packet, 0);
    EXPECT_EQ(COMM_command(COMM_INPUTWAIT, nullptr, 0), 0);
    COMM_use(nullptr);
}

// ---- The network path ----

// The network service stand-ins: the service is there at once and each
// player's connection is this side's end of the in-memory link, carrying
// datagrams.
int32_t opennet(PKTCONN* conn, int32_t payload, int32_t windowbits)
{
    testlink_attach(conn, testlink_end(g_link, t_side));
    return openlinkconnection(conn, &g_ops, LINK_NETWORK, payload, windowbits);
}

// A guest joins the host through the pending machines, asks its number,
// and its message comes back to it through the host; the message's packets
// travel two to a datagram.
TEST_F(SessionTest, AGuestOnTheNetworkJoinsAndItsMessageReturnsThroughTheHost)
{
    {
        std::lock_guard<std::mutex> l(g_steplock);
        testlink_destroy(g_link);
        g_link = testlink_create(true);
        g_ops = *testlink_ops(g_link);
        g_ops.write = spywrite;
    }
    commlinks.startservice = [] { return 1; };
    commlinks.opennet = opennet;
    int connected[2] = {};
    both([&](int side) {
        COMM_command(COMM_SETLINK, nullptr, COMM_LINK_NETWORK);
        COMM_sethost(side == 0);        // the lobby's part: hosting or joining
        ASSERT_EQ(COMM_command(COMM_OPEN, nullptr, 0), 1);
        NetPlayerEntry other{};
        snprintf(other.name, sizeof other.name, "%s", side ? "host" : "guest");
        ASSERT_EQ(COMM_addpending(&other), 1);
        connected[side] = COMM_connectpending();
    });
    ASSERT_EQ(connected[0], 1);
    ASSERT_EQ(connected[1], 1);
    EXPECT_EQ(on(0, COMM_MACHINENUMBER), 0);
    EXPECT_EQ(on(1, COMM_MACHINENUMBER), 1) << "the number the host gave";
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(on(i, COMM_LINKED), 1);
    const std::string text(150, 'g');
    char got[2][256] = {};
    int n[2] = {};
    both([&](int side) {
        if (side == 1) {
            EXPECT_EQ(COMM_command(COMM_SENDMESSAGE, const_cast<char*>(text.data()), 150), 1);
        }
        for (int guard = 0; !n[side] && guard < 5000; guard++) {
            n[side] = COMM_command(COMM_TAKEMESSAGE, got[side], sizeof got[side]);
            waitstep();
        }
    });
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(n[i], 150);
        EXPECT_EQ(std::string(got[i], 150), text);
    }
    int joined = 0;
    for (const Bytes& p : payloads(1, 2 * COMM_NETPACKET))
        joined += packetkind(p.data()) == KIND_MESSAGE && packetkind(p.data() + COMM_NETPACKET) == KIND_MESSAGE;
    EXPECT_GE(joined, 1) << "two message packets in one datagram";
    both([](int) { COMM_command(COMM_CLOSE, nullptr, 0); });
}

// ---- One machine's view, its peers on the stand-in layer ----

using netstandin::link;
using netstandin::machine;

// An input packet from machine m on the network: head, record, the ignored
// words zero.
Bytes netinput(int m, int frame)
{
    Bytes p(COMM_NETPACKET, 0);
    p[0] = packethead(0, KIND_INPUT, m);
    inputof(m, frame, p.data() + 4);
    return p;
}

TEST_F(SessionTest, MachinesZeroAndTwoFillSlotsZeroAndTwo)
{
    link(s[0], COMM_LINK_NETWORK, 0, 0x4, 1);     // lockstep on
    uint8_t r[COMM_INPUTRECORD];
    inputof(0, 0, r);
    ASSERT_TRUE(COMM_command(COMM_SENDINPUT, r, 0));
    const Bytes in = netinput(2, 0);
    commreceive(&machine(s[0], 2)->conn, in.data(), COMM_NETPACKET);
    uint8_t packet[COMM_COMBINEDSIZE] = {};
    for (int guard = 0; !COMM_command(COMM_TAKEINPUT, packet, 0) && guard < 2000; guard++)
        waitstep();
    uint8_t want[COMM_INPUTRECORD];
    for (int m = 0; m < COMM_MACHINES; m++) {
        SCOPED_TRACE(m);
        const uint8_t* slot = packet + COMM_SLOTAT + COMM_SLOTSIZE * m;
        if (m == 0 || m == 2) {
            inputof(m, 0, want);
            EXPECT_EQ(memcmp(slot, want, sizeof want), 0);
        } else {
            EXPECT_EQ(Bytes(slot, slot + COMM_SLOTSIZE), Bytes(COMM_SLOTSIZE, 0)) << "a silent slot";
        }
        EXPECT_EQ(COMM_command(COMM_PRESENT, nullptr, m), (int)(m == 0 || m == 2));
    }
    EXPECT_EQ(COMM_command(COMM_COUNT, nullptr, 0), 2);
    COMM_command(COMM_CLOSE, nullptr, 0);
    COMM_use(nullptr);
}

// Linked over the network the front end runs with lockstep off, and its
// inputs still queue: a guest's at the host until the host's own comes, a
// combined one until the game takes it.  A guest more than four inputs
// ahead of the combined ones coming back, or a host whose game leaves more
// than two combined waiting, skips its input frames until they come, so a
// busy machine never lets the other's pile up, nor its own lag.
TEST_F(SessionTest, LockstepOffOnTheNetworkAMachineAheadWaitsForTheOther)
{
    uint8_t r[COMM_INPUTRECORD] = {};
    link(s[0], COMM_LINK_NETWORK, 1, 0x1, 0);     // the guest, lockstep off
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(COMM_command(COMM_INPUTWAIT, nullptr, 0), 0) << i;
        ASSERT_TRUE(COMM_command(COMM_SENDINPUT, r, 0));
        COMM_tick(s[0]);
    }
    EXPECT_NE(COMM_command(COMM_INPUTWAIT, nullptr, 0), 0) << "five in flight";
    Bytes combined(COMM_NETPACKET, 0);
    combined[0] = packethead(0, KIND_COMBINED, 0);
    commreceive(&machine(s[0], 0)->conn, combined.data(), COMM_NETPACKET);
    EXPECT_EQ(COMM_command(COMM_INPUTWAIT, nullptr, 0), 0) << "one came back";
    COMM_command(COMM_CLOSE, nullptr, 0);
    COMM_use(nullptr);

    link(s[1], COMM_LINK_NETWORK, 0, 0x2, 0);     // the host, its game slow
    int sent = 0;
    for (; sent < 200 && !COMM_command(COMM_INPUTWAIT, nullptr, 0); sent++) {
        ASSERT_TRUE(COMM_command(COMM_SENDINPUT, r, 0));
        for (int t = 0; t < 2; t++)
            COMM_tick(s[1]);
    }
    EXPECT_EQ(sent, COMM_BACKLOG + 1) << "held past the backlog";
    EXPECT_EQ(qlength(&s[1]->combined), (uint32_t)COMM_BACKLOG + 1);
    uint8_t packet[COMM_COMBINEDSIZE];
    ASSERT_NE(COMM_command(COMM_TAKEINPUT, packet, 0), 0);
    EXPECT_EQ(COMM_command(COMM_INPUTWAIT, nullptr, 0), 0) << "the game took one";
    COMM_command(COMM_CLOSE, nullptr, 0);
    COMM_use(nullptr);
}

// The host passes every guest's message on.  With too few free elements
// for it (a busy link holding them) the message is neither lost nor sent in
// part: it stays first in line, and a later take passes it on whole.
TEST_F(SessionTest, AMessageTheHostCannotPassOnYetWaitsForTheNextTake)
{
    stopticker();           // what is queued stays to be counted
    link(s[0], COMM_LINK_NETWORK, 0, 0x2, 1);
    const std::string text(300, 'm');           // a first and three data packets
    auto packets = [&] {
        std::vector<Bytes> out;
        Bytes first(COMM_NETPACKET, 0);
        first[0] = packethead(POS_FIRST, KIND_MESSAGE, 1);
        putle(first.data() + 8, crc16(text.data(), (int32_t)text.size()), 2);
        putle(first.data() + 12, (uint32_t)text.size(), 4);
        out.push_back(first);
        for (size_t at = 0; at < text.size(); at += COMM_NETPAYLOAD) {
            Bytes p(COMM_NETPACKET, 0);
            const size_t n = std::min(text.size() - at, (size_t)COMM_NETPAYLOAD);
            p[0] = packethead(at + n >= text.size() ? POS_LAST : POS_MIDDLE, KIND_MESSAGE, 1);
            memcpy(p.data() + 4, text.data() + at, n);
            out.push_back(p);
        }
        return out;
    };
    for (const Bytes& p : packets())
        commreceive(&machine(s[0], 1)->conn, p.data(), COMM_NETPACKET);
    // All but two free elements taken, as by inputs piled up.
    std::vector<PCKTELEM*> held;
    {
        CommLock l(s[0]);
        while (qlength(&s[0]->freeelems) > 2)
            held.push_back(static_cast<PCKTELEM*>(qpop(&s[0]->freeelems)));
    }
    char got[512] = {};
    EXPECT_EQ(COMM_command(COMM_TAKEMESSAGE, got, sizeof got), 0) << "not yet";
    EXPECT_EQ(qlength(&s[0]->outgoing), 0u) << "no part of it queued";
    EXPECT_EQ(COMM_command(COMM_ERRORS, nullptr, 0), 0);
    {
        CommLock l(s[0]);
        for (PCKTELEM* e : held)
            qbottom(&s[0]->freeelems, e);
    }
    EXPECT_EQ(COMM_command(COMM_TAKEMESSAGE, got, sizeof got), 300);
    EXPECT_EQ(std::string(got, 300), text);
    EXPECT_EQ(qlength(&s[0]->outgoing), 4u) << "passed on whole";
    COMM_command(COMM_CLOSE, nullptr, 0);
    COMM_use(nullptr);
}

// A silent machine's time-out answers 0 and loses it once; later time-outs
// of its connection find it gone.
TEST_F(SessionTest, TheTimeOutHookLosesAConnectedMachineOnce)
{
    link(s[0], COMM_LINK_SERIAL, 0, 0x2, 1);
    static std::atomic<int> calls{0};
    calls = 0;
    COMM_setleavehook([](int machine) {
        EXPECT_EQ(machine, 1);
        calls++;
        return 1;
    });
    PKTCONN* conn = &machine(s[0], 1)->conn;
    EXPECT_EQ(commtimeouthook(conn), 0);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(COMM_command(COMM_ERRORS, nullptr, 0), (int)COMM_ERR_LOST);
    EXPECT_EQ(COMM_command(COMM_LINKED, nullptr, 0), 0);
    s[0]->errors = 0;
    EXPECT_EQ(commtimeouthook(conn), 0);
    EXPECT_EQ(calls.load(), 1) << "not lost again";
    EXPECT_EQ(COMM_command(COMM_ERRORS, nullptr, 0), 0);
    COMM_setleavehook(nullptr);
    COMM_command(COMM_CLOSE, nullptr, 0);
    COMM_use(nullptr);
}

// A peer that floods blocks the game does not take: whole ones and long
// ones (a first packet reserves the block's length) stop being kept at
// 64 blocks or 256 KiB, the rest are dropped and counted; once the game
// took them, blocks are kept again.
TEST_F(SessionTest, AFloodOfBlocksIsBoundedAndCounted)
{
    link(s[0], COMM_LINK_NETWORK, 0, 0x2, 1);
    PKTCONN* peer = &machine(s[0], 1)->conn;
    auto whole = [](int kind, uint8_t fill) {
        Bytes p(COMM_NETPACKET, 0);
        p[0] = packethead(POS_WHOLE, kind, 1);
        putle(p.data() + 2, 10, 2);
        memset(p.data() + 4, fill, 10);
        return p;
    };
    // A long block: its first packet, then its data packets.
    auto longblock = [&](uint32_t length) {
        Bytes first(COMM_NETPACKET, 0);
        first[0] = packethead(POS_FIRST, KIND_DATA, 1);
        putle(first.data() + 12, length, 4);
        commreceive(peer, first.data(), COMM_NETPACKET);
        for (uint32_t at = 0; at < length; at += COMM_NETPAYLOAD) {
            Bytes d(COMM_NETPACKET, 0);
            d[0] = packethead(at + COMM_NETPAYLOAD >= length ? POS_LAST : POS_MIDDLE, KIND_DATA, 1);
            commreceive(peer, d.data(), COMM_NETPACKET);
        }
    };
    auto messages = [&] {
        for (int i = 0; i < 1000; i++) {
            Bytes p = whole(KIND_MESSAGE, (uint8_t)i);
            commreceive(peer, p.data(), COMM_NETPACKET);
        }
    };
    auto longblocks = [&] {
        for (int i = 0; i < 10; i++)
            longblock((uint32_t)COMM_BLOCKMAX);
    };
    struct Case {
        const char* what;
        std::function<void()> send;
        uint32_t kept;          // blocks the queue holds at the end
    } cases[] = {
        {"1000 whole messages", messages, COMM_BLOCKSKEPT},
        {"ten blocks of 64 KiB", longblocks, COMM_BLOCKBYTES / (uint32_t)COMM_BLOCKMAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        netstats_reset();
        c.send();
        {
            CommLock l(s[0]);
            EXPECT_EQ(qlength(&s[0]->blocks), c.kept);
            EXPECT_LE(s[0]->blockbytes, COMM_BLOCKBYTES);
        }
        EXPECT_GT(netstats().by[NETDROP_SESSION], 0u) << "the dropped are counted";
        // The game takes them all; then a block is kept again.
        std::vector<uint8_t> got(COMM_BLOCKMAX);
        uint32_t taken = 0;
        while (COMM_command(COMM_TAKEMESSAGE, got.data(), (int)got.size()) > 0 ||
               COMM_command(COMM_TAKEDATA, got.data(), (int)got.size()) > 0)
            taken++;
        EXPECT_EQ(taken, c.kept);
        EXPECT_EQ(s[0]->blockcount, 0u);
        EXPECT_EQ(s[0]->blockbytes, 0u);
        Bytes p = whole(KIND_DATA, 7);
        commreceive(peer, p.data(), COMM_NETPACKET);
        EXPECT_EQ(COMM_command(COMM_TAKEDATA, got.data(), (int)got.size()), 10);
        EXPECT_EQ(got[9], 7);
    }
    COMM_command(COMM_CLOSE, nullptr, 0);
    COMM_use(nullptr);
}

// On the network only the host combines: a combined input from any other
// machine is refused, on a guest and on the host alike.
TEST_F(SessionTest, OnTheNetworkOnlyTheHostsCombinedInputIsTaken)
{
    const struct {
        const char* what;
        int me;
        uint32_t others;
        int from;
        bool taken;
    } cases[] = {
        {"a guest, from the host", 1, 0x5, 0, true},
        {"a guest, from another guest", 1, 0x5, 2, false},
        {"the host, from a guest", 0, 0x6, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link(s[0], COMM_LINK_NETWORK, c.me, c.others, 1);
        Bytes p(COMM_NETPACKET, 0);
        p[0] = packethead(0, KIND_COMBINED, c.from);
        inputof(c.from, 0, p.data() + COMM_SLOTAT + COMM_SLOTSIZE * c.from);
        const uint32_t refused = netstats().by[NETDROP_SESSION];
        commreceive(&machine(s[0], c.from)->conn, p.data(), COMM_NETPACKET);
        EXPECT_EQ(netstats().by[NETDROP_SESSION] - refused, c.taken ? 0u : 1u);
        uint8_t got[COMM_COMBINEDSIZE] = {};
        EXPECT_EQ(COMM_command(COMM_TAKEINPUT, got, 0), c.taken ? KIND_COMBINED : 0);
        COMM_command(COMM_CLOSE, nullptr, 0);
    }
    COMM_use(nullptr);
}

// A link that refuses sends in a row loses its machine at the 900th: one
// that refuses 899 and then takes one keeps it, and that send counts the
// refusals from 0 again.
TEST_F(SessionTest, AMachineIsLostAtTheNineHundredthFailedSendInARow)
{
    stopticker();
    const struct {
        const char* what;
        std::vector<int> refusals;      // a relay value sent after each run
        bool lost;
    } cases[] = {
        {"899 refused, then taken", {899}, false},
        {"899 refused, one taken, 899 refused", {899, 899}, false},
        {"900 refused", {900}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link(s[0], COMM_LINK_SERIAL, 0, 0x2, 1);
        for (int n : c.refusals) {
            netstandin::g_refusenext = n;
            ASSERT_TRUE(COMM_command(COMM_SENDRELAY, nullptr, 7));
            for (int t = 0; t <= n; t++)
                COMM_tick(s[0]);
        }
        EXPECT_EQ(machine(s[0], 1) == nullptr, c.lost);
        EXPECT_EQ(COMM_command(COMM_ERRORS, nullptr, 0), c.lost ? (int)COMM_ERR_LOST : 0);
        netstandin::g_refusenext = 0;
        COMM_command(COMM_CLOSE, nullptr, 0);
    }
    COMM_use(nullptr);
}

// A block is taken only into a buffer it fits: one byte longer than the
// buffer is dropped whole, nothing written.
TEST_F(SessionTest, ABlockOneByteLongerThanTheTakersBufferIsDropped)
{
    link(s[0], COMM_LINK_SERIAL, 1, 0x1, 1);
    const struct {
        int length, capacity, taken;
    } cases[] = {{5, 6, 5}, {6, 6, 6}, {7, 6, 0}, {24, 24, 24}, {24, 23, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes into " + std::to_string(c.capacity));
        Bytes p = packet(POS_WHOLE, KIND_MESSAGE, 0, (uint16_t)c.length);
        for (int i = 0; i < c.length; i++)
            p[4 + i] = (uint8_t)('A' + i);
        commreceive(&machine(s[0], 0)->conn, p.data(), COMM_SERIALPACKET);
        Bytes buffer((size_t)c.capacity + 1, 0xEE);
        EXPECT_EQ(COMM_command(COMM_TAKEMESSAGE, buffer.data(), c.capacity), c.taken);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + c.taken), Bytes(p.begin() + 4, p.begin() + 4 + c.taken));
        for (int i = c.taken; i <= c.capacity; i++)
            EXPECT_EQ(buffer[(size_t)i], 0xEE) << "byte " << i << " untouched";
        uint8_t big[64];
        EXPECT_EQ(COMM_command(COMM_TAKEMESSAGE, big, sizeof big), 0) << "taken or dropped, not kept";
    }
    COMM_command(COMM_CLOSE, nullptr, 0);
    COMM_use(nullptr);
}

// The input lag runs from an own input sent to the game taking the
// combined input that holds it, matched by count: inputs that wait to be
// taken together each count from their own send.  A barrier starts the
// count again; its figures are in frames of 1/30 s.
TEST_F(SessionTest, TheInputLagRunsFromAnOwnInputSentToItsCombinedInputTaken)
{
    stopticker();
    plat::ManualClock clock(100000);
    plat::setgameclock(&clock);
    link(s[0], COMM_LINK_SERIAL, 0, 0x2, 1);
    COMM_inputlagreset();
    uint8_t r[COMM_INPUTRECORD] = {}, got[COMM_COMBINEDSIZE];
    const Bytes peer = packet(0, KIND_INPUT, 1, 0);
    // Frames 100 ms apart; every other frame the game takes what waits.
    for (int frame = 0; frame < 100; frame++) {
        ASSERT_TRUE(COMM_command(COMM_SENDINPUT, r, 0));
        commreceive(&machine(s[0], 1)->conn, peer.data(), COMM_SERIALPACKET);
        COMM_tick(s[0]);
        COMM_tick(s[0]);
        clock.advance(100);
        if (frame % 2)
            while (COMM_command(COMM_TAKEINPUT, got, 0)) {
            }
    }
    COMMLAG l = COMM_inputlag();
    EXPECT_EQ(l.samples, 100u);
    EXPECT_NEAR(l.average, 150 / (1000 / 30.0), 1e-9) << "100 and 200 ms";
    EXPECT_NEAR(l.p99, 200 / (1000 / 30.0), 1e-9);
    // One sent a second before the barrier of a close and never combined:
    // after it the counts start again.
    ASSERT_TRUE(COMM_command(COMM_SENDINPUT, r, 0));
    clock.advance(1000);
    COMM_command(COMM_CLOSE, nullptr, 0);
    link(s[0], COMM_LINK_SERIAL, 0, 0x2, 1);
    COMM_inputlagreset();
    ASSERT_TRUE(COMM_command(COMM_SENDINPUT, r, 0));
    commreceive(&machine(s[0], 1)->conn, peer.data(), COMM_SERIALPACKET);
    COMM_tick(s[0]);
    COMM_tick(s[0]);
    clock.advance(50);
    ASSERT_EQ(COMM_command(COMM_TAKEINPUT, got, 0), KIND_COMBINED);
    l = COMM_inputlag();
    EXPECT_EQ(l.samples, 1u);
    EXPECT_NEAR(l.average, 1.5, 1e-9);
    COMM_command(COMM_CLOSE, nullptr, 0);
    plat::setgameclock(nullptr);
    COMM_use(nullptr);
}

// A data block that the peer's connection will not take: the send holds
// the session lock only while it tries, so the tick client and the other
// commands go on; it gives up when the machine leaves or the abort check
// answers, or when the machine took nothing for the link's time-out (it
// is lost then).
TEST_F(SessionTest, ADataBlockSendLocksPerAttemptAndGivesUp)
{
    enum How { LOSE, ABORT, SILENT };
    struct Case {
        const char* what;
        How how;
    } cases[] = {{"the machine leaves", LOSE},
                 {"the abort check answers", ABORT},
                 {"the machine takes nothing for the link's time-out", SILENT}};
    const int32_t timeout = packetlayertimeout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test's steps may outrun the sender's attempts: no time-out
        // ends them unless that is the case.
        packetlayer_timeout(c.how == SILENT ? timeout : 1000000);
        link(s[0], COMM_LINK_SERIAL, 0, 0x2, 1);
        const uint32_t start = getticks();
        netstandin::g_refuse = 2;
        static std::atomic<int> abort{0};
        abort = 0;
        s[0]->abortcheck = [](CommSession*) { return abort.load(); };
        std::atomic<int> result{-1};
        const Bytes data(100, 0x5A);
        std::thread sender([&] {
            COMM_use(s[0]);
            result = COMM_command(COMM_SENDDATA, const_cast<uint8_t*>(data.data()), 100);
            COMM_use(nullptr);
        });
        if (c.how == SILENT) {
            sender.join();
            EXPECT_EQ(result.load(), 0);
            EXPECT_GE(getticks() - start, (uint32_t)timeout);
            EXPECT_EQ(machine(s[0], 1), nullptr) << "lost";
            EXPECT_EQ(COMM_command(COMM_ERRORS, nullptr, 0), (int)COMM_ERR_LOST);
            netstandin::g_refuse = 0;
            COMM_command(COMM_CLOSE, nullptr, 0);
            continue;
        }
        const int tries = netstandin::g_sends;
        for (int guard = 0; netstandin::g_sends < tries + 20 && guard < 20000; guard++)
            waitstep();
        // The lock is free between attempts.
        for (int i = 0; i < 20; i++) {
            CommLock l(s[0]);
            EXPECT_EQ(result.load(), -1);
        }
        EXPECT_EQ(COMM_command(COMM_RELAYCOUNT, nullptr, 0), 0);
        if (c.how == LOSE)
            commlosthook(&machine(s[0], 1)->conn);
        else
            abort = 1;
        sender.join();
        EXPECT_EQ(result.load(), 0);
        netstandin::g_refuse = 0;
        COMM_command(COMM_CLOSE, nullptr, 0);
    }
    packetlayer_timeout(timeout);
    COMM_use(nullptr);
}

} // namespace
