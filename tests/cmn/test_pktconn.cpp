/*
 * Checks the connection calls that sit above any packet layer: open, close, the filter chain
 * between caller and layer, the processing done each tick, and the closing of everything at once.
 * Where only the routing matters, two stub layers stand in; their open lists the connection, and
 * their send leaves what reached the bottom in globals the test then compares. Tests of processing
 * and timing run the reliable layer over a test link instead. The globals are not reset between
 * tests, so each is read after the call that sets it.
 */
#include "cmn/pktconn.h"

#include "cmn/pktrel.h"
#include "cmn/pktunrel.h"
#include "pktfixture.h"
#include "win/threads.h"
#include "win/wintimer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace pkttest;

namespace {

// A layer that records what reaches its send.
std::string g_sent, g_sentblock, g_hookblock;
// The stubs never read it; it only gives an open connection a non-null work pointer.
char g_work[8];

// A null connection is a size query: it answers 64 and lists nothing.
int32_t fakeopen(PKTCONN* c, const LinkOps*, int32_t, int32_t)
{
    if (!c)
        return 64;
    c->work = g_work;
    qbottom(activeconnections(), c);
    return 1;
}
// The odd result 7 lets a test see that the layer's own answer travels back through the filters to
// the caller of sendconnection.
int fakesend(PKTCONN*, const void* data, int32_t n)
{
    g_sent.assign(static_cast<const char*>(data), (size_t)n);
    // memblockname can answer null, which must not be assigned to a std::string.
    g_sentblock = memblockname(data) ? memblockname(data) : "";
    return 7;
}
int fakeclose(PKTCONN* c)
{
    qremove(activeconnections(), c);
    c->work = nullptr;
    return 1;
}
// A close that forgets to take its connection out of the lists.
int32_t stuckopen(PKTCONN* c, const LinkOps*, int32_t, int32_t)
{
    c->work = g_work;
    qbottom(closedconnections(), c);
    return 1;
}
// Reports success with the connection still listed, which is the case restorepacketlayer must stop
// on.
int stuckclose(PKTCONN*)
{
    return 1;
}
// The null member is the processing, so opening this layer leaves connectionprocessing at 0.
const PacketLayer fakelayer = {99, fakeopen, fakesend, nullptr, fakeclose};
const PacketLayer stucklayer = {98, stuckopen, fakesend, nullptr, stuckclose};

// Joins block name and bytes, as in "LAYER:xyz", so one comparison checks both.
int hookblock(PKTCONN*, const void* data, int32_t n)
{
    g_hookblock = std::string(memblockname(data) ? memblockname(data) : "") + ":" +
                  std::string(static_cast<const char*>(data), (size_t)n);
    return 1;
}

// Filters that tag what goes down with their name and take it off coming up.
int tagsend(PKTCONN* c, PKTFILTER* self, const PKTPART* parts, int count)
{
    // Room for the tag and seven parts, so count must not exceed 7. Only the part descriptors are
    // copied, not the bytes they point to.
    PKTPART more[8] = {{1, self->context}};
    memcpy(more + 1, parts, sizeof(PKTPART) * (size_t)count);
    return passdown(c, self, more, count + 1);
}
int tagreceive(PKTCONN* c, PKTFILTER* self, const PKTPART* parts, int count)
{
    // The length is checked before the first byte is read. A 0 here ends the trip up and becomes
    // the result of connectionreceive.
    if (count != 1 || parts[0].length < 1 || *(const char*)parts[0].data != *(const char*)self->context)
        return 0;
    // Skips the tag by pointing one byte further in; the descriptor is a local, valid only during
    // the call up.
    PKTPART rest{parts[0].length - 1, (const char*)parts[0].data + 1};
    return passup(c, self, &rest, 1);
}

using ConnectionTest = LinkFixture;

TEST_F(ConnectionTest, ProcessingIsRegisteredOnceAndGoesWithTheLastConnection)
{
    makelink(false);
    ASSERT_EQ(connectionprocessing(), 0);
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    EXPECT_EQ(connectionprocessing(), 2);
    EXPECT_EQ(wintimerrunning(), 1);
    EXPECT_EQ(closeconnection(&a.conn), 1);
    // One connection still needs processing, so the timer has to stay on until the second close.
    EXPECT_EQ(connectionprocessing(), 1);
    EXPECT_EQ(wintimerrunning(), 1);
    EXPECT_EQ(closeconnection(&b.conn), 1);
    EXPECT_EQ(connectionprocessing(), 0);
    EXPECT_EQ(wintimerrunning(), 0);
    // A layer without processing never registers it.
    EXPECT_EQ(openconnection(&a.conn, &fakelayer, ops(), 10, 6), 1);
    EXPECT_EQ(connectionprocessing(), 0);
    EXPECT_EQ(closeconnection(&a.conn), 1);
}

// The session registers its tick client before any connection opens; the
// connections' processing still runs first in a tick, so what arrived is
// filed when the client runs, not a tick later (a frame of input lag on
// every hop of a cable).
std::atomic<Peer*> g_watched{nullptr};
// Starts at -1 to tell a client that never ran from one that ran before the payload was filed,
// which would store 0.
std::atomic<int> g_seenbyclient{-1};
void tickclient()
{
    if (Peer* p = g_watched.load())
        g_seenbyclient = (int)p->count();
}

TEST_F(ConnectionTest, ProcessingRunsAheadOfTheCallbacksRegisteredBeforeIt)
{
    makelink(false);
    // Registered before the pair opens, so plain registration order would run the client first and
    // fail the test.
    addwintimer(tickclient);
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    ASSERT_EQ(sendconnection(&b.conn, "one", 3), 1);
    g_watched = &a;
    wintimerwake();
    // Bounded, so a timer that never settles fails the assertion below instead of hanging.
    for (int i = 0; i < 5000 && !wintimersettled(); i++)
        threadsleep(1);
    // Unhooked before the assertion, because a failed ASSERT returns at once and would leave the
    // client registered.
    g_watched = nullptr;
    removewintimer(tickclient);
    ASSERT_TRUE(wintimersettled());
    EXPECT_EQ(g_seenbyclient.load(), 1) << "the payload reached the hook before the client ran";
}

// The active list is in opening order: a connection at a lower address
// opened after one at a higher address is still processed once a tick
// (the processing used to go round it for ever).
TEST_F(ConnectionTest, ProcessingCopesWithAnyOrderOfAddresses)
{
    makelink(true);
    // The case depends on this layout: b opens first, then a at the lower address.
    ASSERT_LT(&a.conn, &b.conn);
    ASSERT_TRUE(testlink_openpair(&b.conn, &a.conn, &reliablepacketlayer, 250, 6));
    EXPECT_EQ(sendconnection(&b.conn, "one", 3), 1);
    ticks(3);
    EXPECT_EQ(a.payloads(), (std::vector<std::string>{"one"}));
}

TEST_F(ConnectionTest, WithoutFiltersDataIsStillGatheredIntoOneBlock)
{
    makelink(false);
    // The stub's 64 comes back unchanged, and no connection is needed to ask.
    EXPECT_EQ(openconnection(nullptr, &fakelayer, ops(), 10, 6), 64);
    ASSERT_EQ(openconnection(&a.conn, &fakelayer, ops(), 10, 6), 1);
    EXPECT_EQ(a.conn.layer, &fakelayer);
    ASSERT_NE(a.conn.filters, nullptr);
    EXPECT_STREQ(memblockname(a.conn.filters), "LAYER");
    EXPECT_EQ(sendconnection(&a.conn, "abc", 3), 7);
    EXPECT_EQ(g_sent, "abc");
    EXPECT_EQ(g_sentblock, "FILTER");
    a.conn.receivehook = hookblock;
    EXPECT_EQ(connectionreceive(&a.conn, "xyz", 3), 1);
    EXPECT_EQ(g_hookblock, "LAYER:xyz");
    EXPECT_EQ(closeconnection(&a.conn), 1);
    EXPECT_EQ(a.conn.filters, nullptr);
}

TEST_F(ConnectionTest, FiltersPassDownFromTheTopAndUpFromTheBottom)
{
    makelink(false);
    ASSERT_EQ(openconnection(&a.conn, &fakelayer, ops(), 10, 6), 1);
    PKTFILTER one{{nullptr}, tagsend, tagreceive, (void*)"1"};
    PKTFILTER two{{nullptr}, tagsend, tagreceive, (void*)"2"};
    pushfilter(&a.conn, &one);
    // The last filter pushed is the top one. Going down, "abc" becomes "2abc" in two and then
    // "12abc" in one; coming up, one takes off the "1" first and two the "2".
    pushfilter(&a.conn, &two);
    EXPECT_EQ(sendconnection(&a.conn, "abc", 3), 7);
    EXPECT_EQ(g_sent, "12abc");
    a.conn.receivehook = hookblock;
    EXPECT_EQ(connectionreceive(&a.conn, "12xyz", 5), 1);
    EXPECT_EQ(g_hookblock, "LAYER:xyz");
    EXPECT_EQ(connectionreceive(&a.conn, "21xyz", 5), 0);   // the bottom filter refuses it
    EXPECT_EQ(closeconnection(&a.conn), 1);
}

TEST_F(ConnectionTest, OpenersReloadsFromTheTimerRate)
{
    // Reloads count ticks, so a slower timer needs fewer: the serial keep-alive is 6 ticks at 100
    // a second (60 ms) and 3 at 60 (50 ms).
    const struct {
        int32_t rate;
        uint16_t kind, keepalive, nak, resend;
    } cases[] = {
        {100, LINK_SERIAL, 6, 10, 10}, {100, LINK_HAYES, 6, 25, 25}, {100, LINK_TAPI, 6, 25, 25},
        {100, LINK_NETWORK, 3, 6, 6},  {60, LINK_SERIAL, 3, 6, 6},   {60, LINK_NETWORK, 2, 4, 4},
        {0, LINK_HAYES, 6, 25, 25},    // the timer stopped: as at 100
    };
    // The rate is global, so it is put back at the end; the loop uses EXPECT, not ASSERT, so a
    // mismatch cannot skip that.
    int32_t old = timerrate.load();
    for (const auto& c : cases) {
        timerrate = c.rate;
        PKTCONN conn{};
        setlinkreloads(&conn, c.kind);
        EXPECT_EQ(conn.linkkind, c.kind);
        EXPECT_EQ(conn.keepalive, c.keepalive) << c.rate << " " << c.kind;
        EXPECT_EQ(conn.nakreload, c.nak) << c.rate << " " << c.kind;
        EXPECT_EQ(conn.resend, c.resend) << c.rate << " " << c.kind;
    }
    timerrate = old;
}

TEST_F(ConnectionTest, WindowBitsMinusOneTakeTheUnreliableLayer)
{
    makelink(false);
    // With a null connection both calls only report a size, so equal sizes show which layer was
    // picked without opening anything.
    EXPECT_EQ(openlinkconnection(nullptr, ops(), LINK_SERIAL, 250, -1),
              openunreliableconnection(nullptr, ops(), 250, -1));
    EXPECT_EQ(openlinkconnection(nullptr, ops(), LINK_SERIAL, 250, 6), openpacketconnection(nullptr, ops(), 250, 6));
    // Zero reloads take 2, 4 and 6 at open.
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    EXPECT_EQ(a.conn.keepalive, 2);
    EXPECT_EQ(a.conn.nakreload, 4);
    EXPECT_EQ(a.conn.resend, 6);
    EXPECT_EQ(a.conn.countdown, 400);
}

TEST_F(ConnectionTest, RestoreClosesEverythingAndStopsOnAConnectionLeftListed)
{
    makelink(false);
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    restorepacketlayer();
    EXPECT_EQ(a.conn.work, nullptr);
    EXPECT_EQ(b.conn.work, nullptr);
    EXPECT_EQ(qlength(activeconnections()), 0);
    EXPECT_EQ(qlength(closedconnections()), 0);
    EXPECT_EQ(testlink_counts(end(0)).closes, 1);
    EXPECT_EQ(connectionprocessing(), 0);
    ASSERT_EQ(openconnection(&a.conn, &stucklayer, ops(), 10, 6), 1);
    // The exit happens in the death test's child process, so in this process the connection
    // remains listed afterwards.
    EXPECT_EXIT(restorepacketlayer(), testing::ExitedWithCode(3),
                "restorepacketlayer -- CONNECTION [0-9a-f]{8} NOT REMOVED FROM LIST BY CLOSE.\n");
    // Taken off by hand, since stuckclose never does it and the list would otherwise keep pointing
    // at a connection that goes away with the fixture.
    qremove(closedconnections(), &a.conn);
    a.conn.work = nullptr;
    closeconnection(&a.conn);
}

} // namespace
