// The game network session over the in-memory cable: the host election,
// sync points and closing, lockstep input, blocks, the match start
// exchange, lost machines, and what the session makes of bad packets.
#include "netfixture.h"

#include "cmn/crc16.h"
#include "cmn/memcopy.h"
#include "system/gameoptions.h"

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

TEST_F(SessionTest, SyncWithNoMachineAnswersAtOnce)
{
    const int before = g_steps;
    EXPECT_EQ(on(0, COMM_SYNC), 0);
    EXPECT_EQ(g_steps - before, 0);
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
        if (side == 0)
            EXPECT_EQ(COMM_command(COMM_SENDDATA, data.data(), 250), 1);
        else
            n = COMM_command(COMM_WAITDATA, got.data(), (int)got.size());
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
        if (side == 1)
            EXPECT_EQ(COMM_command(COMM_SENDMESSAGE, const_cast<char*>(text), sizeof text), 1);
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

} // namespace
