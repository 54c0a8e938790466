/*
 * Sends real datagrams between sockets on loopback addresses and checks the settings that choose
 * local and broadcast addresses. The helpers turn text into an Ip4 and back, so expectations can
 * be written as dotted text. Sockets are opened on port 0 and their real ports read back with
 * udp_port, which avoids fixed numbers. The last test turns on simulated loss and duplication
 * through KESTO_NETFAULTS and compares the counters with what arrives.
 */
#include "platform/udp.h"

#include "loopback.h"
#include "testutil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

using testutil::ScopedEnv;

namespace {

std::string machine(int n)
{
    return loopbackmachine(n);
}

// Parses by way of udp_localaddr, with the setting in place just for this call, so a bad address
// fails the test here.
plat::Ip4 ip(const std::string& text)
{
    ScopedEnv e{"KESTO_IPX_ADDR", text.c_str()};
    plat::Ip4 out;
    EXPECT_TRUE(plat::udp_localaddr(&out));
    return out;
}

std::string text(plat::Ip4 a)
{
    return std::to_string(a.b[0]) + "." + std::to_string(a.b[1]) + "." + std::to_string(a.b[2]) + "." +
           std::to_string(a.b[3]);
}

TEST(Udp, AddressSettings)
{
    {
        ScopedEnv e{"KESTO_IPX_ADDR", nullptr};
        plat::Ip4 a;
        EXPECT_TRUE(plat::udp_localaddr(&a));
        EXPECT_EQ(text(a), "127.0.0.1");
    }
    {
        ScopedEnv e{"KESTO_IPX_ADDR", "not an address"};
        plat::Ip4 a;
        EXPECT_FALSE(plat::udp_localaddr(&a));
        // Even when the setting is rejected, the output holds the loopback default and not an
        // unset value.
        EXPECT_EQ(text(a), "127.0.0.1");
    }
    struct Case {
        const char* setting;
        std::vector<std::string> list;
    };
    for (const Case& c : {Case{nullptr, {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5",
                                         "127.0.0.6", "127.0.0.7", "127.0.0.8"}},
                          Case{"127.255.255.255", {"127.255.255.255"}},
                          Case{"127.0.0.2,127.0.0.9-10,junk", {"127.0.0.2", "127.0.0.9", "127.0.0.10"}}}) {
        ScopedEnv e{"KESTO_IPX_BROADCAST", c.setting};
        std::vector<std::string> got;
        for (plat::Ip4 a : plat::udp_broadcastlist())
            got.push_back(text(a));
        EXPECT_EQ(got, c.list) << (c.setting ? c.setting : "(unset)");
    }
}

TEST(Udp, DatagramsTravelWholeAndLongOnesAreDropped)
{
    plat::UdpSocket* a = plat::udp_open(ip(machine(1)), 0);
    plat::UdpSocket* b = plat::udp_open(ip(machine(2)), 0);
    ASSERT_TRUE(a && b);
    char error[200];
    // Asks for the address and port b already holds; the open must fail and its message must name
    // both.
    EXPECT_EQ(plat::udp_open(ip(machine(2)), plat::udp_port(b), error, sizeof error), nullptr);
    EXPECT_NE(std::string(error).find(machine(2) + " port " + std::to_string(plat::udp_port(b))),
              std::string::npos)
        << error;
    ASSERT_TRUE(plat::udp_sendto(a, plat::udp_addr(b), plat::udp_port(b), "too long", 8));
    ASSERT_TRUE(plat::udp_sendto(a, plat::udp_addr(b), plat::udp_port(b), "fits", 4));
    char buf[4];
    plat::Ip4 from;
    uint16_t port;
    // Eight bytes do not fit in four, so the datagram is discarded whole. The next receive gives
    // "fits", not the remaining bytes of the long one.
    EXPECT_EQ(plat::udp_recvfrom(b, buf, sizeof buf, &from, &port, 2000), plat::UDP_TOOLONG);
    EXPECT_EQ(plat::udp_recvfrom(b, buf, sizeof buf, &from, &port, 2000), 4);
    EXPECT_EQ(std::string(buf, 4), "fits");
    EXPECT_EQ(port, plat::udp_port(a));
    EXPECT_EQ(text(from), machine(1));
    EXPECT_EQ(plat::udp_recvfrom(b, buf, sizeof buf, nullptr, nullptr, 10), plat::UDP_TIMEOUT);
    plat::udp_shutdown(b);
    // Shutdown ends receiving but leaves the handle valid, so udp_close is still needed
    // afterwards.
    EXPECT_EQ(plat::udp_recvfrom(b, buf, sizeof buf, nullptr, nullptr, -1), plat::UDP_CLOSED);
    plat::udp_close(a);
    plat::udp_close(b);
}

// Counts only: the fault switch's choices come from its seed alone.
TEST(Udp, TheFaultSwitchDropsAndDuplicatesBySeed)
{
    plat::UdpSocket* a = plat::udp_open(ip(machine(3)), 0);
    plat::UdpSocket* b = plat::udp_open(ip(machine(4)), 0);
    ASSERT_TRUE(a && b);
    // Sends 100 and reads what arrives: dropped, duplicated, arrived.
    auto run = [&] {
        // Rereads the setting and restarts the seeded choices; without it the second run would
        // continue the sequence and need not equal the first.
        plat::udp_reloadfaults();
        // The counters keep running from one run to the next, so a run's own figures are
        // differences.
        plat::UdpFaultCounts before = plat::udp_faultcounts();
        for (int i = 0; i < 100; i++)
            plat::udp_sendto(a, plat::udp_addr(b), plat::udp_port(b), "x", 1);
        plat::UdpFaultCounts after = plat::udp_faultcounts();
        long arrived = 0;
        char buf[8];
        // Reads until nothing more comes within the wait, which also leaves the queue empty for
        // the next run.
        while (plat::udp_recvfrom(b, buf, sizeof buf, nullptr, nullptr, 200) == 1)
            arrived++;
        return std::vector<long>{after.dropped - before.dropped, after.duplicated - before.duplicated, arrived};
    };
    std::vector<long> first, second;
    {
        ScopedEnv e{"KESTO_NETFAULTS", "drop=20,dup=10,seed=7"};
        first = run();
        second = run();
    }
    EXPECT_EQ(first, second);
    // The bounds are loose because the exact counts depend on the seed; 20 percent of 100 sends is
    // about 20 drops.
    EXPECT_GT(first[0], 5);
    EXPECT_LT(first[0], 40);
    EXPECT_GT(first[1], 2);
    // A drop takes one arrival away and a duplicate adds one: 20 dropped and 10 duplicated would
    // leave 90.
    EXPECT_EQ(first[2], 100 - first[0] + first[1]);
    // The setting went out of scope above, so the reload at the start of this run turns the faults
    // off.
    EXPECT_EQ(run(), (std::vector<long>{0, 0, 100}));
    plat::udp_close(a);
    plat::udp_close(b);
}

} // namespace
