// bench_link's serial leg: two reliable serial-cable connections in this
// process, ports 0 and 1, over ptycable paced at 57600 bit/s (ten bits a
// byte: 5760 bytes a second), timed by the wall clock:
//   - 250-byte payloads one way, offered whenever the port can take one
//     at once: the delivered payload bytes as a share of the line rate
//     (target 80 %); then offered blindly, as fast as the layer takes
//     them (a payload the port cannot take at once waits in the layer
//     until the older packets' resend timers ran out), for comparison;
//   - 30 session packets (24-byte payloads) a second each way: the bytes
//     on the line as a share of the line rate (target under a fifth);
//   - the latency of one 250-byte payload on an idle line.
#include "bench_link_serial.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "cmn/capture.h"
#include "cmn/memstd.h"
#include "cmn/pktrel.h"
#include "cmn/serlink.h"
#include "platform/process.h"
#include "win/serial.h"
#include "win/timer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double LINEBYTES = 5760.0;

std::atomic<int64_t> g_delivered[2];
std::atomic<int64_t> g_written;

int deliverA(PKTCONN*, const void*, int32_t n)
{
    g_delivered[0] += n;
    return 1;
}

int deliverB(PKTCONN*, const void*, int32_t n)
{
    g_delivered[1] += n;
    return 1;
}

int32_t countedwrite(PKTCONN* c, const void* buffer, int32_t n)
{
    int32_t put = seriallinkwrite(c, buffer, n);
    g_written += put;
    return put;
}

LinkOps countedops()
{
    LinkOps ops = seriallinkops;
    ops.write = countedwrite;
    return ops;
}

void sleepms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Sends until the layer takes it (bounded: two seconds).
bool send(PKTCONN* c, const std::string& p)
{
    for (int i = 0; i < 2000; ++i) {
        if (sendpacket(c, p.data(), (int32_t)p.size()))
            return true;
        sleepms(1);
    }
    return false;
}

// 250-byte payloads one way for six seconds after one to settle: the
// delivered share of the line rate and the bytes written (both ways) a
// payload byte.  'ready': offered only when the port can take one at once.
double payloadshare(PKTCONN* c, bool ready, double* overhead)
{
    std::string big(250, 'x');
    std::atomic<bool> stop{false};
    std::thread pump([&] {
        while (!stop)
            if ((ready && seriallinktxspace(c) < 256) || !sendpacket(c, big.data(), 250))
                sleepms(1);
    });
    sleepms(1000);
    int64_t from = g_delivered[1], wfrom = g_written;
    Clock::time_point t0 = Clock::now();
    sleepms(6000);
    *overhead = (double)(g_written - wfrom) / (double)std::max<int64_t>(1, g_delivered[1] - from);
    double share = (double)(g_delivered[1] - from) / std::chrono::duration<double>(Clock::now() - t0).count() / LINEBYTES;
    stop = true;
    pump.join();
    while (packetsinflight(c) > 0)
        sleepms(10);
    sleepms(500);
    return share;
}

} // namespace

bool benchserialleg(const char* argv0, bool check)
{
    std::string dir = argv0;
    dir = dir.find('/') == std::string::npos ? "." : dir.substr(0, dir.rfind('/'));
    std::string tmp = "/tmp/kesto-bench-serial-" + std::to_string(Clock::now().time_since_epoch().count());
    std::string a = tmp + "-a", b = tmp + "-b";
    int cable = -1;
    if (!plat::process_start(dir + "/ptycable", {"ptycable", "--rate", "57600", "--time", "120", "--link", a, b},
                             &cable)) {
        std::printf("serial leg: ptycable not found beside bench_link\n");
        return !check;
    }
    sleepms(500);
    plat::setenvironment("KESTO_COM1", a.c_str());
    plat::setenvironment("KESTO_COM2", b.c_str());
    // Run alone (no benchmark chosen), nothing has started the memory.
    if (!memclasses[0].load())
        initmemdefault();
    inittimer(100);
    pkttracelevel = 2;
    createcapture(256, 0);

    static const LinkOps ops = countedops();
    PKTCONN ca{}, cb{};
    for (PKTCONN* c : {&ca, &cb}) {
        c->serial.port = c == &ca ? 0 : 1;
        c->serial.speed = 13;
        c->serial.databits = 3;
        c->receivehook = c == &ca ? deliverA : deliverB;
    }
    int32_t opena = 0;
    std::thread other([&] { opena = openlinkconnection(&ca, &ops, LINK_SERIAL, 250, 6); });
    int32_t openb = openlinkconnection(&cb, &ops, LINK_SERIAL, 250, 6);
    other.join();
    bool ok = opena && openb;
    double share = 0, usage = 0, latency = 0, overhead = 0, blind = 0, blindoverhead = 0;
    if (ok) {
        std::string big(250, 'x');
        share = payloadshare(&ca, true, &overhead);
        blind = payloadshare(&ca, false, &blindoverhead);
        Clock::time_point t0;

        // Session packets: 30 a second each way for five seconds.
        std::string small(24, 's');
        int64_t w0 = g_written;
        t0 = Clock::now();
        for (int i = 0; i < 150; ++i) {
            send(&ca, small);
            send(&cb, small);
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(33333 * (i + 1)));
        }
        usage = (double)(g_written - w0) / 2 / std::chrono::duration<double>(Clock::now() - t0).count() / LINEBYTES;
        sleepms(500);

        // One payload on an idle line.
        for (int i = 0; i < 5; ++i) {
            int64_t before = g_delivered[1];
            t0 = Clock::now();
            send(&ca, big);
            while (g_delivered[1] == before && Clock::now() - t0 < std::chrono::seconds(2))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            latency += std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / 5;
            sleepms(200);
        }
    }
    closeconnection(&ca);
    closeconnection(&cb);
    serialclose(0);
    serialclose(1);
    if (!plat::process_wait(cable, 0))
        kill(cable, SIGTERM);
    plat::process_wait(cable, 5000);
    if (!ok) {
        std::printf("serial leg: the connections did not open (%d %d)\n", opena, openb);
        for (int i = 0; i < capturecount(); ++i) {
            CAPTUREENTRY e;
            char line[160];
            if (captureentry(i, &e) && captureline(&e, line, sizeof line))
                std::fputs(line, stdout);
        }
        return false;
    }
    std::printf("serial cable over ptycable at 57600 bit/s: 250-byte payloads at %.0f %% of the line rate "
                "(target 80; %.2f bytes written, both ways, a payload byte; offered blindly %.0f %%, %.2f bytes); "
                "30 session packets a second each way use %.1f %% of it (target under 20); "
                "one payload's latency %.0f ms\n",
                share * 100, overhead, blind * 100, blindoverhead, usage * 100, latency);
    return !check || (share >= 0.8 && usage < 0.2);
}
