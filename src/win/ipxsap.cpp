// Service advertising: one advertisement at a time, broadcast on the SAP
// socket 4 ms after start and every 60000 ms, general queries for our
// server type answered, and a last broadcast with hop count 16 when it
// stops.  Its times run on the library's raw tick count, so tests that
// step the ticks by hand step it too.
#include "cmn/capture.h"
#include "cmn/memcopy.h"
#include "cmn/netstats.h"
#include "cmn/ticks.h"
#include "platform/udp.h"
#include "win/abort.h"
#include "win/ipx.h"
#include "win/threads.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

struct Advert {
    std::mutex lock;        // start and stop
    plat::UdpSocket* sap = nullptr;
    SAPRESPONSE response{};
    THREAD thread{};
    std::atomic<int> running{0};
    std::atomic<int> state{0};      // 1 running, 2 ended
    std::atomic<uint32_t> queries{0}, answers{0}, bad{0}, broadcasts{0};
};

Advert& advert()
{
    static Advert a;
    return a;
}

// Milliseconds on the raw tick count.
uint64_t tickms()
{
    int32_t rate = timerrate.load();
    return (uint64_t)getsystemticks() * 1000 / (uint64_t)(rate > 0 ? rate : 100);
}

void broadcast(Advert& a)
{
    plat::udp_broadcast(a.sap, IPX_SAPSOCKET, &a.response, sizeof a.response);
    a.broadcasts++;
    tracecapture(nettracelevel, 4, "SAPbroadcast", nullptr, &a.response.entry.hops, 2, 0, 0);
}

void advertthread(void*)
{
    Advert& a = advert();
    a.state = 1;
    uint64_t next = tickms() + IPX_FIRSTADVERTISEMS;
    bool sent = false;
    while (a.running.load()) {
        if (tickms() >= next) {
            broadcast(a);
            sent = true;
            next += IPX_ADVERTISEMS;
        }
        // Waits for queries in short steps, so stepped ticks are seen.
        uint8_t q[IPX_DATAGRAM];
        plat::Ip4 ip{};
        uint16_t port = 0;
        long n = plat::udp_recvfrom(a.sap, q, sizeof q, &ip, &port, 5);
        if (n >= 0) {
            NETADDR from;
            ipxaddrfromip(&from, ip.b, port);
            ipxsapquery(q, (int32_t)n, &from);
        }
    }
    if (sent) {
        putbe(a.response.entry.hops, 16, 2);
        broadcast(a);
    }
    plat::udp_close(a.sap);
    a.sap = nullptr;
    a.state = 2;
}

} // namespace

int ipxsapquery(const uint8_t* data, int32_t length, const NETADDR* from)
{
    Advert& a = advert();
    a.queries++;
    if (length < (int32_t)sizeof(SAPQUERY) || !a.sap) {
        a.bad++;
        netstats_drop(NETDROP_TRANSPORT);
        return 0;
    }
    uint32_t type = getbe(data, 2), server = getbe(data + 2, 2);
    if (type != 1 || (server != IPX_SERVERTYPE && server != 0xFFFF))
        return 0;
    plat::Ip4 ip;
    memcpy(ip.b, from->node, 4);
    plat::udp_sendto(a.sap, ip, ipxsocketof(from), &a.response, sizeof a.response);
    a.answers++;
    return 1;
}

int ipxadvertisestart(NETSOCKET* s, const char* name)
{
    Advert& a = advert();
    std::lock_guard<std::mutex> l(a.lock);
    if (a.running.load())
        return 0;
    plat::Ip4 ip;
    plat::udp_localaddr(&ip);
    char why[160] = "";
    a.sap = plat::udp_open(ip, IPX_SAPSOCKET, why, sizeof why);
    if (!a.sap) {
        ABORTPOS();
        fatalabort("ipxadvertise - %s\n", why);
        return 0;
    }
    memset(&a.response, 0, sizeof a.response);
    putbe(a.response.type, 2, 2);
    putbe(a.response.entry.servertype, IPX_SERVERTYPE, 2);
    strncpy(a.response.entry.name, name, sizeof a.response.entry.name - 1);
    NETADDR own;
    ipxprotocol.ops.ownaddress(s, &own);
    memcpy(a.response.entry.network, own.network, 4);
    memcpy(a.response.entry.node, own.node, 6);
    memcpy(a.response.entry.socket, own.socket, 2);
    putbe(a.response.entry.hops, 1, 2);
    a.queries = a.answers = a.bad = a.broadcasts = 0;
    a.running = 1;
    a.state = 0;
    if (!createparamthread(advertthread, nullptr, 0, 1, &a.thread)) {
        a.running = 0;
        plat::udp_close(a.sap);
        a.sap = nullptr;
        return 0;
    }
    for (int i = 0; i < 5000 && a.state.load() == 0; i++)
        threadsleep(1);
    return 1;
}

void ipxadvertisestop(NETSOCKET*)
{
    Advert& a = advert();
    std::lock_guard<std::mutex> l(a.lock);
    if (!a.running.load())
        return;
    a.running = 0;
    while (a.state.load() == 1)
        threadsleep(1);
}

IPXCOUNTS ipxadvertcounts()
{
    Advert& a = advert();
    return {0, 0, 0, a.queries.load(), a.answers.load(), a.bad.load(), a.broadcasts.load()};
}
