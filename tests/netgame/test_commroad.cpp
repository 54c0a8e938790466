// The command file's road to a linked game over the in-memory cable: the
// election, the names, join-now, and the match start exchange right after;
// a link that cannot be made says why within its wait.
#include "netfixture.h"

#include "cmn/memcopy.h"
#include "netgame/commops.h"
#include "netgame/commroad.h"

namespace nettest {
namespace {

struct RoadTest : SessionFixture {
    CommStartTarget saved = commstart;
    void SetUp() override
    {
        SessionFixture::SetUp();
        commstart.teamid = [](int side) { return side ? 230 : 17; };
        commstart.setteamid = [](int, int) {};
        commstart.teamexists = [](int id) { return (int)(id == 17 || id == 230); };
    }
    void TearDown() override
    {
        SessionFixture::TearDown();
        commstart = saved;
    }
    // Both sides take the road; the results, names and reasons.
    void road(uint32_t waitticks)
    {
        COMM_setelectiontick(s[0], [] { return 0x10005u; });
        COMM_setelectiontick(s[1], [] { return 0x20003u; });
        both([&](int i) {
            got[i] = COMM_openroad(CommRoad{COMM_ROAD_SERIAL, 0, waitticks}, names[i], (int)sizeof names[i], why[i],
                                   (int)sizeof why[i]);
        });
    }
    int got[2] = {};
    char names[2][128] = {};
    char why[2][128] = {};
};

// The larger election tick hosts: side 0 is machine 0.  Both learn the
// names, the guest passes join-now, and nothing of the road is left where
// the match start exchange looks: the guest takes the host's seed.
TEST_F(RoadTest, ACableRoadElectsExchangesNamesAndPassesJoinNow)
{
    road(3000);
    ASSERT_EQ(got[0], 1) << why[0];
    ASSERT_EQ(got[1], 1) << why[1];
    EXPECT_EQ(on(0, COMM_ISHOST), 1);
    EXPECT_EQ(on(1, COMM_ISHOST), 0);
    EXPECT_STREQ(names[0], "HOST,machine 1");
    EXPECT_STREQ(names[1], "HOST,machine 1");
    for (int i = 0; i < 2; i++) {
        COMM_use(s[i]);
        EXPECT_EQ(COMM_machinecount(), 2);
        EXPECT_EQ(COMM_command(COMM_RELAYCOUNT, nullptr, 0), 0) << i << ": join-now was taken";
        EXPECT_EQ(COMM_machine(), i);
        COMM_use(nullptr);
    }
    uint32_t seed[2] = {};
    setenv("KESTO_SEED", "4711", 1);
    both([&](int i) {
        COMM_exchangestart();
        seed[i] = COMM_seed();
    });
    unsetenv("KESTO_SEED");
    EXPECT_EQ(seed[0], 4711u);
    EXPECT_EQ(seed[1], 4711u);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(on(i, COMM_LINKED), 1) << i;
        EXPECT_EQ(on(i, COMM_ERRORS), 0) << i;
    }
}

// No one at the cable's other end: the road gives up with the reason and
// the link closed, within the connection's time-out.
TEST_F(RoadTest, NoOneAtTheOtherEndEndsTheRoadWithItsReason)
{
    char names[64], why[128];
    int got = -1;
    const auto start = std::chrono::steady_clock::now();
    std::thread t([&] {
        t_side = 0;
        COMM_use(s[0]);
        got = COMM_openroad(CommRoad{COMM_ROAD_SERIAL, 1, 300}, names, (int)sizeof names, why, (int)sizeof why);
        COMM_use(nullptr);
    });
    t.join();
    EXPECT_EQ(got, 0);
    EXPECT_NE(std::string(why).find("did not answer on the serial cable"), std::string::npos) << why;
    EXPECT_EQ(on(0, COMM_LINKED), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// A modem road without a line, or a host with nothing to dial, and a
// network without its service: each ends at once with its reason.
TEST_F(RoadTest, AMissingLineNumberOrServiceEndsTheRoadAtOnce)
{
    struct Case {
        int link, host;
        const char* reason;
    } cases[] = {
        {COMM_ROAD_MODEM, 0, "no modem line"},
        {COMM_ROAD_NETWORK, 0, "network service does not start"},
        {COMM_ROAD_NETWORK, 1, "network service does not start"},
    };
    COMM_use(s[0]);
    for (const Case& c : cases) {
        char names[64], why[128];
        EXPECT_EQ(COMM_openroad(CommRoad{c.link, c.host, 100}, names, (int)sizeof names, why, (int)sizeof why), 0);
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
        EXPECT_EQ(COMM_command(COMM_LINKED, nullptr, 0), 0);
    }
    COMM_use(nullptr);
}

} // namespace
} // namespace nettest
