// The IPX transport over UDP: sockets with their receive threads and
// queues, the receive rule, and the protocol descriptor.  Advertising and
// discovery are in ipxsap.cpp.
#include "win/ipx.h"

#include "cmn/capture.h"
#include "cmn/lobby.h"
#include "cmn/memcopy.h"
#include "cmn/memstd.h"
#include "cmn/netstats.h"
#include "cmn/queue.h"
#include "cmn/ticks.h"
#include "platform/udp.h"
#include "win/abort.h"
#include "win/threads.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// Moves tagged datagrams between UDP and the callers. For each socket a receive thread takes a
// buffer from the free queue, reads into it and passes a copy to ipxdeliver, which hands SAP
// responses to discovery or queues the datagram in a free buffer and runs the callback. WINIPXRecv
// and WINIPXFlush return buffers and set the event that a receive thread short of buffers waits
// on. Sends go out directly on the caller's thread. Closing clears running, wakes the thread and
// waits for it to end before the memory is released.
struct IPXBUF {
    QLINK link;
    uint32_t stamp;         // raw tick at receipt
    int32_t length;         // the whole datagram, tag included
    NETADDR sender;
    uint32_t tag;
    uint8_t data[IPX_DATAGRAM];
};

} // namespace

// One block holds the socket and its buffers, so receiving a datagram allocates nothing. When the
// buffers run out, datagrams are dropped or left with the UDP socket.
struct NETSOCKET {
    NETRECVFN callback;
    void* arg;
    // Set when a reader returns buffers and when the socket closes; freebuffer waits on it.
    EVENT event;
    std::atomic<int> running;
    uint16_t number;
    char discover[48];      // empty when not discovering
    // Guards discover, which callers change while the receive thread reads it.
    LOCK discoverlock;
    plat::UdpSocket* udp;
    NETADDR own;
    QUEUE freebufs;
    QUEUE received;
    THREAD thread;
    // 0 until the receive thread has started. Opening waits for it to leave 0, closing waits while
    // it is 1.
    std::atomic<int> threadstate;   // 1 running, 2 ended
    std::atomic<uint32_t> counts[7];
    IPXBUF buffers[IPX_BUFFERS];
};

namespace {

// Indexes into NETSOCKET::counts, whose size has to match the number of names here.
enum { C_RECEIVED, C_DROPPED, C_TOOLONG, C_SAPQUERIES, C_SAPANSWERS, C_SAPBAD, C_BROADCASTS };

void count(NETSOCKET* s, int which)
{
    // Relaxed order is enough, since no other data is published through these counters.
    s->counts[which].fetch_add(1, std::memory_order_relaxed);
    if (which == C_DROPPED || which == C_TOOLONG || which == C_SAPBAD)
        netstats_drop(NETDROP_TRANSPORT);
}

void ipxtrace(int level, const char* text, const NETADDR* from = nullptr)
{
    nettrace(level, text, nullptr, 0, from);
}

// Takes a free buffer, waiting for the readers to give one back.
IPXBUF* freebuffer(NETSOCKET* s)
{
    for (;;) {
        if (auto* b = static_cast<IPXBUF*>(qpop(&s->freebufs)))
            return b;
        // Tested after the pop and again after each wait, so a closing socket gets out of here
        // even when no buffer comes back.
        if (!s->running.load())
            return nullptr;
        waiteventticks(s->event, 1);
    }
}

void receivethread(void* arg)
{
    auto* s = static_cast<NETSOCKET*>(arg);
    s->threadstate = 1;
    while (s->running.load()) {
        IPXBUF* b = freebuffer(s);
        if (!b)
            break;
        plat::Ip4 ip{};
        uint16_t port = 0;
        long n = plat::udp_recvfrom(s->udp, b->data, sizeof b->data, &ip, &port, -1);
        // Both cases return to the loop test, where running decides whether the thread ends. The
        // sleep after an error keeps a lasting failure from spinning.
        if (n == plat::UDP_CLOSED || n == plat::UDP_ERROR) {
            qpush(&s->freebufs, b);
            if (n == plat::UDP_ERROR)
                threadsleep(1);
            continue;
        }
        if (n == plat::UDP_TIMEOUT || n == plat::UDP_TOOLONG) {
            if (n == plat::UDP_TOOLONG)
                count(s, C_TOOLONG);
            qpush(&s->freebufs, b);
            continue;
        }
        NETADDR from;
        ipxaddrfromip(&from, ip.b, port);
        qpush(&s->freebufs, b);
        // Copied out so a handler may take buffers while this one is free.
        uint8_t copy[IPX_DATAGRAM];
        memcpy(copy, b->data, (size_t)n);
        ipxdeliver(s, copy, (int32_t)n, &from);
    }
    // Must stay the last use of s: once ipxclosesocket sees 2 it frees the block.
    s->threadstate = 2;
}

// The free queue and the received queue share one lock.
void initqueues(NETSOCKET* s)
{
    qinit(&s->freebufs, nullptr, 0);
    qinitpeer(&s->received, nullptr, 0, &s->freebufs);
    for (IPXBUF& b : s->buffers)
        qbottom(&s->freebufs, &b);
}

// Also cleans up after a failed open, so handles are tested first. The receive thread must have
// ended or never started.
void freesocket(NETSOCKET* s)
{
    if (s->udp)
        plat::udp_close(s->udp);
    if (s->event)
        removeevent(s->event);
    if (s->discoverlock)
        removelock(s->discoverlock);
    // Set up as a peer of freebufs and sharing its lock, so it is freed first.
    qfree(&s->received);
    qfree(&s->freebufs);
    // The object was built by placement new in reserved memory, so the destructor is called by
    // hand and the block goes back through purgememadr.
    s->~NETSOCKET();
    purgememadr(s);
}

// The search key handed to the queue callbacks below; a null from accepts every sender.
struct Match {
    const NETADDR* from;
    uint32_t tag;
};

// The receive rule.
int matches(void* element, void* arg)
{
    auto* b = static_cast<IPXBUF*>(element);
    auto* m = static_cast<Match*>(arg);
    // A wanted tag restricts the sender, other tags pass. Looking for tag A from X, a queued A
    // from Y is skipped, but a B from Y is taken.
    return b->tag != m->tag || !m->from || netaddrsame(&b->sender, m->from);
}

// Stricter than matches: other tags do not qualify, so a flush leaves them queued.
int sametagandsender(void* element, void* arg)
{
    auto* b = static_cast<IPXBUF*>(element);
    auto* m = static_cast<Match*>(arg);
    return b->tag == m->tag && (!m->from || netaddrsame(&b->sender, m->from));
}

int32_t ipxstartup()
{
    // ipxregister takes any nonzero value as success.
    return 8192;
}

void ipxcleanup() {}

uint16_t ipxnumber(NETSOCKET* s)
{
    return s->number;
}

void ipxownaddress(NETSOCKET* s, NETADDR* out)
{
    *out = s->own;
}

int ipxready(NETSOCKET*)
{
    return 1;
}

} // namespace

void ipxaddrfromip(NETADDR* out, const uint8_t ip[4], uint16_t port)
{
    memset(out, 0, sizeof *out);
    memcpy(out->node, ip, 4);
    // The port is stored high byte first: 1106 becomes the bytes 04 52.
    putbe(out->socket, port, 2);
}

uint16_t ipxsocketof(const NETADDR* a)
{
    return (uint16_t)getbe(a->socket, 2);
}

void ipxdeliver(NETSOCKET* s, const uint8_t* data, int32_t length, const NETADDR* from)
{
    // A SAP response on the game socket while discovering.
    if (ipxsocketof(from) == IPX_SAPSOCKET && length >= 2 && getbe(data, 2) == 2) {
        // The flag is copied and the lock released before ipxsapresponse, which takes the same
        // lock itself.
        enterlock(s->discoverlock);
        bool discovering = s->discover[0] != 0;
        leavelock(s->discoverlock);
        if (discovering) {
            ipxsapresponse(s, data, length);
            return;
        }
    }
    // Tag 0 is refused because WINIPXRecv reports an empty queue with it. Fewer than 4 bytes
    // cannot hold a tag, so they are not read.
    uint32_t tag = length >= 4 ? getbe(data, 4) : 0;
    if (length < 4 || tag == 0 || length > IPX_DATAGRAM) {
        count(s, C_DROPPED);
        return;
    }
    // With no free buffer the datagram is dropped; waiting here would hold up the thread that
    // delivers.
    auto* b = static_cast<IPXBUF*>(qpop(&s->freebufs));
    if (!b) {
        count(s, C_DROPPED);
        return;
    }
    b->stamp = getsystemticks();
    b->length = length;
    b->sender = *from;
    b->tag = tag;
    memcpy(b->data, data, (size_t)length);
    qbottom(&s->received, b);
    count(s, C_RECEIVED);
    tracecapture(nettracelevel, 5, "recvfrom", b->data, nullptr, 0, 0, 0);
    // Runs after queueing, so the handler can already read the datagram. It normally runs on the
    // receive thread and must not close the socket there: ipxclosesocket would wait for its own
    // thread.
    if (s->callback)
        s->callback(s->arg, from);
}

NETSOCKET* ipxopensocket(uint16_t port, void* arg, NETRECVFN callback)
{
    ABORTPOS();
    void* block = reservememadr("socket", (int32_t)sizeof(NETSOCKET), (uint32_t)defaultmemclass.load());
    if (!block)
        return nullptr;
    memset(block, 0, sizeof(NETSOCKET));
    auto* s = new (block) NETSOCKET;
    initqueues(s);
    s->callback = callback;
    s->arg = arg;
    // Set before the thread is created, or its loop would end at once.
    s->running = 1;
    s->discoverlock = createlock();
    s->event = createevent();
    ipxtrace(3, "ipxopensocket");
    plat::Ip4 ip;
    plat::udp_localaddr(&ip);
    char why[160] = "";
    s->udp = plat::udp_open(ip, port, why, sizeof why);
    if (!s->udp) {
        ipxtrace(2, "openfailed");
        freesocket(s);
        ABORTPOS();
        fatalabort("ipxopensocket - %s\n", why);
        return nullptr;
    }
    // Read back from the socket, since a requested port of 0 leaves the choice to the system.
    s->number = plat::udp_port(s->udp);
    ipxaddrfromip(&s->own, ip.b, s->number);
    if (!createparamthread(receivethread, s, 0, 0, &s->thread)) {
        ipxtrace(2, "openfailed");
        freesocket(s);
        return nullptr;
    }
    // ipxclosesocket waits only while threadstate is 1, so the thread gets up to 5000 short sleeps
    // to report that it runs.
    for (int i = 0; i < 5000 && s->threadstate.load() == 0; i++)
        threadsleep(1);
    return s;
}

void ipxclosesocket(NETSOCKET* s)
{
    if (!s)
        return;
    ipxtrace(3, "ipxclosesocket");
    // Cleared before the wake-ups, so the thread finds 0 when it tests again. The event ends a
    // wait for a buffer, the shutdown a wait for a datagram.
    s->running = 0;
    setevent(s->event);
    plat::udp_shutdown(s->udp);
    while (s->threadstate.load() == 1) {
        setevent(s->event);
        threadsleep(1);
    }
    freesocket(s);
}

int WINIPXSend(NETSOCKET* s, const NETADDR* to, uint32_t tag, const void* data, int32_t length)
{
    if (!s || length < 0 || length > IPX_MAXDATA) {
        ipxtrace(2, "ipxfailsend", to);
        return 0;
    }
    // Tag and payload go out as one datagram: 10 bytes of data make 14 on the wire, the limit of
    // 280 makes 284.
    uint8_t datagram[IPX_DATAGRAM];
    putbe(datagram, tag, 4);
    if (length)
        memcpy(datagram + 4, data, (size_t)length);
    bool ok;
    if (!to) {
        ok = plat::udp_broadcast(s->udp, s->number, datagram, (size_t)length + 4);
    } else {
        plat::Ip4 ip;
        // The first four node bytes are the IPv4 address; the network number and the rest of the
        // node play no part in sending.
        memcpy(ip.b, to->node, 4);
        ok = plat::udp_sendto(s->udp, ip, ipxsocketof(to), datagram, (size_t)length + 4);
    }
    // A join request carries the password: its payload is never recorded.
    int32_t shown = tag == nettag("add") ? 0 : std::min<int32_t>(length, 16);
    tracecapture(nettracelevel, ok ? 4 : 2, ok ? "WINIPXSend" : "ipxfailsend", datagram, datagram + 4, shown, !ok,
                 0);
    return ok ? 1 : 0;
}

int32_t WINIPXRecv(NETSOCKET* s, const NETADDR* from, uint32_t* tag, void* buffer, int32_t size, NETADDR* sender)
{
    // Takes the wanted tag now, because *tag is overwritten with the result.
    Match m{from, *tag};
    for (;;) {
        auto* b = static_cast<IPXBUF*>(qfetch(&s->received, matches, &m));
        if (!b) {
            *tag = 0;
            // A datagram with an empty payload also returns 0; *tag tells them apart, as queued
            // tags are nonzero.
            return 0;
        }
        int32_t payload = std::max(b->length - 4, 0);
        if (payload > size) {
            // Dropped whole rather than cut.
            count(s, C_TOOLONG);
            qpush(&s->freebufs, b);
            setevent(s->event);
            // Goes on to the next match, so one oversized datagram does not hide those behind it.
            continue;
        }
        *tag = b->tag;
        if (sender)
            *sender = b->sender;
        if (payload)
            memcpy(buffer, b->data + 4, (size_t)payload);
        tracecapture(nettracelevel, 5, "WINIPXRecv", b->data, nullptr, 0, 0, 0);
        qpush(&s->freebufs, b);
        // Wakes a receive thread that found no free buffer.
        setevent(s->event);
        return payload;
    }
}

void WINIPXFlush(NETSOCKET* s, const NETADDR* from, uint32_t tag)
{
    Match m{from, tag};
    while (auto* b = static_cast<IPXBUF*>(qfetch(&s->received, sametagandsender, &m))) {
        tracecapture(nettracelevel, 4, "WINIPXFlush", b->data, nullptr, 0, 0, 0);
        qpush(&s->freebufs, b);
    }
    setevent(s->event);
}

// Nonzero means something is waiting, not how long a payload is: the number of queued datagrams
// or, with none queued, what udp_pending reports. A failure is traced and returned as 0.
int32_t ipxdatawaiting(NETSOCKET* s)
{
    int32_t n = qlength(&s->received);
    if (n)
        return n;
    long pending = plat::udp_pending(s->udp);
    if (pending < 0)
        ipxtrace(2, "ipxfailready");
    return pending > 0 ? (int32_t)pending : 0;
}

IPXCOUNTS ipxcounts(NETSOCKET* s)
{
    return {s->counts[C_RECEIVED].load(), s->counts[C_DROPPED].load(),    s->counts[C_TOOLONG].load(),
            s->counts[C_SAPQUERIES].load(), s->counts[C_SAPANSWERS].load(), s->counts[C_SAPBAD].load(),
            s->counts[C_BROADCASTS].load()};
}

// Works on a copy of the name, so the lock is not held while sending.
int ipxsapresponse(NETSOCKET* s, const uint8_t* data, int32_t length)
{
    char name[48];
    enterlock(s->discoverlock);
    memcpy(name, s->discover, sizeof name);
    leavelock(s->discoverlock);
    if (!name[0] || length < 2 || getbe(data, 2) != 2) {
        count(s, C_SAPBAD);
        return 0;
    }
    int sent = 0;
    // Entries only within what arrived.
    for (int32_t at = 2; at + (int32_t)sizeof(SAPENTRY) <= length; at += (int32_t)sizeof(SAPENTRY)) {
        SAPENTRY e;
        memcpy(&e, data + at, sizeof e);
        // The terminator is looked for first, so strcmp stays inside the 48-byte name.
        if (getbe(e.servertype, 2) != IPX_SERVERTYPE || !memchr(e.name, 0, sizeof e.name) ||
            strcmp(e.name, name) != 0)
            continue;
        NETADDR to{};
        // The query goes to the address in the entry, which need not be the sender of the
        // response.
        memcpy(to.network, e.network, 4);
        memcpy(to.node, e.node, 6);
        memcpy(to.socket, e.socket, 2);
        sent += WINIPXSend(s, &to, nettag("srv"), name, sizeof name);
    }
    count(s, C_SAPANSWERS);
    return sent;
}

int ipxdiscoverystart(NETSOCKET* s, const char* name)
{
    enterlock(s->discoverlock);
    // Clearing first and copying at most 47 characters keeps the name terminated. It is set before
    // the broadcast, so a quick answer already finds discovery on.
    memset(s->discover, 0, sizeof s->discover);
    strncpy(s->discover, name, sizeof s->discover - 1);
    leavelock(s->discoverlock);
    SAPQUERY q;
    putbe(q.type, 1, 2);
    putbe(q.servertype, IPX_SERVERTYPE, 2);
    count(s, C_BROADCASTS);
    return plat::udp_broadcast(s->udp, IPX_SAPSOCKET, &q, sizeof q) ? 1 : 0;
}

void ipxdiscoverystop(NETSOCKET* s)
{
    enterlock(s->discoverlock);
    // An empty name means not discovering, so ipxdeliver stops passing responses to
    // ipxsapresponse.
    memset(s->discover, 0, sizeof s->discover);
    leavelock(s->discoverlock);
}

// "DOS IPX compatible", and our identifier for it.
const NETPROTOCOL ipxprotocol = {
    "DOS IPX compatible",
    {0x4B, 0x45, 0x53, 0x54, 0x49, 0x50, 0x58, 0x01, 0x9E, 0x21, 0x5C, 0x07, 0xA3, 0x44, 0x10, 0x83},
    {ipxstartup, ipxcleanup, ipxopensocket, ipxclosesocket, ipxnumber, ipxadvertisestart, ipxadvertisestop,
     ipxdiscoverystart, ipxdiscoverystop, nullptr, nullptr, netaddrsame, ipxownaddress, nullptr, ipxready,
     ipxdatawaiting, WINIPXSend, WINIPXRecv, WINIPXFlush},
};

const uint8_t* ipxregister()
{
    static std::once_flag once;
    static const uint8_t* result = nullptr;
    // A failure is remembered too: later calls return null without another try.
    std::call_once(once, [] {
        if (!syslock.load())
            initthreads();
        if (!ipxstartup())
            return;
        plat::Ip4 ip;
        plat::udp_localaddr(&ip);
        // Port 0 lets the system choose, so the trial does not collide with a port in use.
        plat::UdpSocket* test = plat::udp_open(ip, 0);
        if (!test)
            return;
        plat::udp_close(test);
        if (NET_addprotocol(&ipxprotocol, &lobbyserviceops))
            result = ipxprotocol.id;
        ipxcleanup();
    });
    return result;
}
