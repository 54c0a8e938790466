// serialpeer: one end of a linked run over a serial port, for the process
// tests (real pace).  Opens a reliable serial-cable (or Hayes modem)
// connection on port 0 (KESTO_COM1), sends COUNT payloads and takes the
// other end's COUNT, checking each whole and in order, waits until its
// own were acknowledged, then closes (a modem's close hangs up: that
// runs from the library's waits, which it then runs).
//
//   serialpeer cable|hayes|tapi COUNT [DIAL]   (hayes, tapi: DIAL dials, else answers)
//
// tapi: the first line of KESTO_MODEMS through the telephony layer; prints
// "tapi state N" after the open.
//
// SERIALPEER_READY=FILE: the file is made once the open waits (an answering
// modem listens for the call); the time limit then starts afresh, as how
// long the caller takes to come is not this end's to answer for.
//
// SERIALPEER_CLOCK=FILE: the library timer runs on modemsim's line clock
// in the file (lineclock.h), so the modem's answers are waited for in time
// the modem had to give them.
//
// Prints the open's trace lines, "open N ms" and "received N"; exit 0 on
// success, 2 when the open failed, 3 on a wrong payload, 4 when the time
// ran out (60 s, or SERIALPEER_SECONDS), 5 when a modem's hang-up did not
// finish.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "cmn/capture.h"
#include "cmn/hayes.h"
#include "cmn/memstd.h"
#include "cmn/pktlayer.h"
#include "cmn/pktrel.h"
#include "cmn/serlink.h"
#include "cmn/systask.h"
#include "lineclock.h"
#include "win/serial.h"
#include "win/tapi.h"
#include "win/timer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Payload i: 1..100 bytes that depend on i.
std::string payload(int i)
{
    std::string p((size_t)(1 + (i * 37) % 100), '\0');
    for (size_t k = 0; k < p.size(); ++k)
        p[k] = (char)(i * 131 + (int)k * 7);
    return p;
}

// The last payload each end sends once its own are acknowledged and the
// other's all came: longer than any of them.
const std::string BYE(128, 'B');

std::mutex g_lock;
int g_received;
std::atomic<int> g_bad{0};
std::atomic<int> g_peerbye{0};
std::atomic<int> g_peerclosed{0};
Clock::time_point g_deadline;
Clock::duration g_limit;

int receive(PKTCONN*, const void* data, int32_t n)
{
    std::lock_guard<std::mutex> l(g_lock);
    if ((size_t)n == BYE.size() && std::memcmp(data, BYE.data(), BYE.size()) == 0) {
        g_peerbye = 1;
        return 1;
    }
    std::string want = payload(g_received);
    if ((size_t)n != want.size() || std::memcmp(data, want.data(), want.size()) != 0)
        g_bad = 1;
    ++g_received;
    return 1;
}

int received()
{
    std::lock_guard<std::mutex> l(g_lock);
    return g_received;
}

// SERIALPEER_READY names a file made at the open's first wait: an
// answering modem then listens for the call, so the caller may dial.
const char* g_ready;

int closed(PKTCONN*)
{
    g_peerclosed = 1;
    return 0;
}

int giveup(PKTCONN*)
{
    if (g_ready) {
        if (FILE* f = std::fopen(g_ready, "w"))
            std::fclose(f);
        g_ready = nullptr;
        g_deadline = Clock::now() + g_limit;
    }
    return Clock::now() > g_deadline;
}

void printtrace()
{
    for (int i = 0; i < capturecount(); ++i) {
        CAPTUREENTRY e;
        char line[160];
        if (captureentry(i, &e) && captureline(&e, line, sizeof line))
            std::fputs(line, stdout);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 1;
    std::string kind = argv[1];
    int count = std::atoi(argv[2]);
    initmemdefault();
    const char* clockfile = std::getenv("SERIALPEER_CLOCK");
    static linktest::LineClock* lineclock = clockfile ? new linktest::LineClock(clockfile) : nullptr;
    if (lineclock && !lineclock->ok()) {
        std::printf("no line clock in %s\n", clockfile);
        return 1;
    }
    settimerclock(lineclock);
    inittimer(100);
    // The game's session time-out: a busy machine may hold a process, or
    // the cable between two, for seconds.
    packetlayer_timeout(1000);
    pkttracelevel = 1;
    modemloglevel = std::getenv("SERIALPEER_MODEMLOG") ? 1 : 0;
    createcapture(64, 0);
    g_ready = std::getenv("SERIALPEER_READY");
    const char* limit = std::getenv("SERIALPEER_SECONDS");
    g_limit = std::chrono::seconds(limit ? std::atoi(limit) : 60);
    Clock::time_point start = Clock::now();
    g_deadline = start + g_limit;

    PKTCONN conn{};
    conn.serial.port = 0;
    conn.serial.speed = 13;
    conn.serial.databits = 3;
    conn.serial.tonedial = 1;
    conn.serial.dialnumber = argc > 3 ? argv[3] : "";
    conn.receivehook = receive;
    conn.waithook = giveup;
    conn.losthook = closed;
    int32_t open = kind == "hayes"  ? openhayesconnection(&conn, 250, 6)
                   : kind == "tapi" ? opentapiconnection(&conn, 250, 6)
                                    : openserialconnection(&conn, 250, 6);
    printtrace();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::printf("open %d ms\n", (int)took.count());
    if (kind == "tapi")
        std::printf("tapi state %d\n", (int)TAPI_state());
    std::fflush(stdout);
    // A failed call hangs up on the telephony thread: let it finish.
    for (int i = 0; kind == "tapi" && !open && TAPI_threadrunning() && i < 1500; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!open)
        return 2;

    int sent = 0;
    while (Clock::now() < g_deadline && (sent < count || received() < count || packetsinflight(&conn) > 0)) {
        if (sent < count && sendpacket(&conn, payload(sent).data(), (int32_t)payload(sent).size()))
            ++sent;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The far end may still wait for our acknowledgements: both say bye,
    // and this end closes once the other's bye came and its own was
    // acknowledged (or the other end, having had it, closed first).
    bool bye = false;
    while (Clock::now() < g_deadline && !g_peerclosed &&
           (!bye || !g_peerbye || packetsinflight(&conn) > 0)) {
        if (!bye && received() == count && packetsinflight(&conn) == 0)
            bye = sendpacket(&conn, BYE.data(), (int32_t)BYE.size()) != 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int got = received();
    std::printf("received %d\n", got);
    closeconnection(&conn);
    // A modem close hangs up from the library's waits: give it ten seconds.
    for (int i = 0; kind == "tapi" && TAPI_threadrunning() && i < 1500; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bool hungup = kind == "tapi" ? !TAPI_threadrunning() : kind != "hayes";
    for (int i = 0; i < 1000 && !hungup; ++i) {
        waitsystemtasks(1);
        hungup = true;
        for (int slot = 0; slot < SYSTASK_SLOTS; ++slot)
            hungup = hungup && getsystemtask(slot).func != hayeshanguptask;
    }
    printtrace();
    if (!hungup)
        return 5;
    if (g_bad)
        return 3;
    return got == count && sent == count ? 0 : 4;
}
