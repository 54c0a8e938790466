// Network services on loopback for the service layer's and the lobby's
// tests.  Each test process takes its own 127.x.y.* addresses from its
// process id, so tests run side by side never meet; "machine" n of a test
// is 127.x.y.n, and broadcasts go to machines 1 to 4 of the test only.
//
// Ticks are stepped: every system-task pass is one tick (the in-memory
// link's stepper) and also gives the receive threads a real millisecond,
// so datagrams on loopback arrive while the ticks go on.  Tests count
// ticks, never wall time; each loop is bounded.
#pragma once
#include "cmn/lobby.h"
#include "cmn/memstd.h"
#include "cmn/net.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "loopback.h"
#include "testlink.h"
#include "win/abort.h"
#include "win/ipx.h"
#include "win/threads.h"
#include "cmn/memcopy.h"
#include "platform/udp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <cstring>

namespace nettest {

inline std::string machine(int n)
{
    return loopbackmachine(n);
}

inline int breathe(int32_t, int32_t)
{
    threadsleep(1);
    return 0;
}

inline const uint8_t kGameId[16] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0,
                                    1,    2,    3,    4,    5,    6,    7,    8};

inline int acceptall(NETSERVICE*, const NETADDR*)
{
    return 1;
}

// A raw peer on a UDP socket of its own: sends tagged datagrams and reads
// what arrives, by tag.
struct RawPeer {
    plat::UdpSocket* udp = nullptr;
    NETADDR addr{};
    explicit RawPeer(int n)
    {
        plat::Ip4 ip;
        setenv("KESTO_IPX_ADDR", machine(n).c_str(), 1);
        plat::udp_localaddr(&ip);
        udp = plat::udp_open(ip, 0);
        ipxaddrfromip(&addr, ip.b, plat::udp_port(udp));
    }
    ~RawPeer() { plat::udp_close(udp); }
    void send(const NETADDR& to, const char* tag, const std::vector<uint8_t>& payload = {})
    {
        std::vector<uint8_t> d(4);
        putbe(d.data(), nettag(tag), 4);
        d.insert(d.end(), payload.begin(), payload.end());
        plat::Ip4 ip;
        memcpy(ip.b, to.node, 4);
        plat::udp_sendto(udp, ip, ipxsocketof(&to), d.data(), d.size());
    }
    // The tags of what arrives until nothing came for 'ms' of real time.
    std::vector<std::string> tags(int ms = 200)
    {
        std::vector<std::string> out;
        for (std::vector<uint8_t> d; !(d = next(ms)).empty();)
            out.emplace_back(reinterpret_cast<char*>(d.data()) + 1, 3);
        return out;
    }
    // The next datagram (empty after 'ms' without one).
    std::vector<uint8_t> next(int ms = 2000)
    {
        uint8_t b[400];
        long n = plat::udp_recvfrom(udp, b, sizeof b, nullptr, nullptr, ms);
        return n > 0 ? std::vector<uint8_t>(b, b + n) : std::vector<uint8_t>{};
    }
};

struct NetFixture : ::testing::Test {
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        abortreset();
        if (!memclasses[0].load())
            initmemdefault();
        setenv("KESTO_IPX_BROADCAST", (machine(1) + "-4").c_str(), 1);
        setenv("KESTO_IPX_ADDR", machine(1).c_str(), 1);
        ASSERT_NE(ipxregister(), nullptr);
        testlink_stepper(1);
        addsystemtask(breathe, 0, 0);
    }
    void TearDown() override
    {
        removesystemtask(breathe);
        testlink_stepper(0);
        abortreset();
    }
    // Starts a lobby service as machine n.
    bool start(NETSERVICE* svc, int n, const char* name, NETGATEFN gate = acceptall)
    {
        setenv("KESTO_IPX_ADDR", machine(n).c_str(), 1);
        return NET_initservice(svc, gate, kGameId, ipxprotocol.id, 0, name, "id") == 250;
    }
    // Steps ticks until 'done' (at most 'limit'); whether it came true.
    bool until(const std::function<bool()>& done, int limit = 3000)
    {
        for (int t = 0; t < limit; t++) {
            if (done())
                return true;
            runsystemtasks(0);
        }
        return done();
    }
};

} // namespace nettest
