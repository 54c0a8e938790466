// The unreliable packet layer.  Work area: the state, then the receive
// area.  A payload goes up as soon as it is parsed; the receive area is
// the receive notify's own (one notify runs at a time).
#include "cmn/pktunrel.h"

#include "cmn/netstats.h"
#include "cmn/pktlayer.h"
#include "win/abort.h"

#include <cstring>
#include <new>

namespace {

struct UNRSTATE : PKTLAYERSTATE {
};

constexpr int32_t HEADER = 4;
// Rounded up to a multiple of 8, so a state of 61 bytes would take 64. The work-area size and the
// start of the receive area both use it and must agree.
constexpr size_t STATEBYTES = (sizeof(UNRSTATE) + 7) & ~(size_t)7;

// Pre-incremented at each open, so the first connection gets 1 and the value wraps to 0 after
// 65535.
std::atomic<uint16_t> g_numbers{0};

// Null for a connection without state or on another layer; the layer test is what makes the
// downcast valid.
UNRSTATE* unrstate(PKTCONN* conn)
{
    PKTLAYERSTATE* s = pktstate(conn);
    return s && conn->layer == &unreliablepacketlayer ? static_cast<UNRSTATE*>(s) : nullptr;
}

bool isactive(UNRSTATE* s)
{
    enterlock(s->lock);
    bool active = s->active && !s->closing;
    leavelock(s->lock);
    return active;
}

// Builds and writes one packet when the link has room for it.  Under the lock.
bool writepacket(UNRSTATE* s, uint8_t length, const void* data, int32_t n)
{
    // n may be at most 250, the payload room here. The length byte is passed separately because a
    // close carries 0xFF there with no payload.
    uint8_t p[HEADER + 250];
    p[0] = 0xFE;
    p[1] = length;
    if (n > 0)
        memcpy(p + HEADER, data, (size_t)n);
    pktseal(p, HEADER + n, 2);
    // All or nothing: 10 payload bytes need room for 14, and with less the packet is dropped, as
    // nothing here queues it.
    if (s->ops->txspace(s->conn) < HEADER + n)
        return false;
    bool written = s->ops->write(s->conn, p, HEADER + n) == HEADER + n;
    pkttrace(s, 3, written ? "sent" : "write failure", p, HEADER + n);
    return written;
}

int sendclose(PKTLAYERSTATE* base)
{
    auto* s = static_cast<UNRSTATE*>(base);
    enterlock(s->lock);
    bool sent = writepacket(s, UNRELIABLE_CLOSE, nullptr, 0);
    leavelock(s->lock);
    return sent;
}

// A good packet: a close, a keep-alive, or a payload that goes up at once
// (a refusal loses it).
int packetreceived(PKTLAYERSTATE* base, const uint8_t* pkt, int32_t length)
{
    auto* s = static_cast<UNRSTATE*>(base);
    if (pkt[1] == UNRELIABLE_CLOSE) {
        // This also makes isactive false, which ends the read loop in unrnotify.
        s->closing = 1;     // shut down on the next tick
    } else if (length) {
        pkttrace(s, 3, "recv", pkt, HEADER + length);
        if (connectionreceive(s->conn, pkt + HEADER, length)) {
            s->delivered++;
        } else {
            pkttrace(s, 3, "deny", pkt, HEADER + length);
            netstats_drop(NETDROP_RELIABLE);
        }
    }
    return 0;
}

void unrnotify(PKTCONN* conn)
{
    UNRSTATE* s = unrstate(conn);
    if (!s)
        return;
    enterlock(s->notifylock);
    s->garbage = 0;
    pkttrace(s, 5, "notify");
    // The cap keeps a busy link from holding notifylock without end. isactive takes the state lock
    // inside notifylock, so code holding the state lock must not wait for notifylock.
    for (int reads = 0; reads < PKT_READSPERNOTIFY && isactive(s); reads++)
        if (pktreadonce(s, HEADER, UNRELIABLE_CLOSE, 2, packetreceived) < 0)
            break;
    if (s->garbage.load())
        pkttrace(s, 4, "grbg");
    s->garbagetotal += s->garbage.load();
    leavelock(s->notifylock);
}

void unrrelease(PKTLAYERSTATE*)
{
}

} // namespace

const PacketLayer unreliablepacketlayer = {PKTLAYER_UNRELIABLE, openunreliableconnection, sendunreliablepacket,
                                           processunreliableconn, closeunreliableconnection};

int32_t openunreliableconnection(PKTCONN* conn, const LinkOps* ops, int32_t payload, int32_t windowbits)
{
    if (!pktopencheck(conn, ops, &payload, &windowbits, HEADER))
        return 0;
    int32_t size = (int32_t)(PKT_WORKSLACK + STATEBYTES + (size_t)pktrecvsize(ops, HEADER));
    if (!conn)
        return size;
    uint8_t own;
    void* area = pktworkarea(conn, size, &own);
    if (!area)
        return 0;
    auto* s = new (area) UNRSTATE{};
    // The state is filled before pktopenwait gets the notify that works on it.
    pktinitstate(s, conn, &unreliablepacketlayer, ops, payload, ++g_numbers, static_cast<uint8_t*>(area) + STATEBYTES,
                 HEADER, own);
    return pktopenwait(s, unrnotify, unrrelease);
}

int sendunreliablepacket(PKTCONN* conn, const void* data, int32_t length)
{
    UNRSTATE* s = unrstate(conn);
    if (!s || !pktsendcheck(s, length))
        return 0;
    enterlock(s->lock);
    bool active = s->active;
    // The length byte relies on the check above: 0 would read as a keep-alive and 255 as a close.
    if (active)
        writepacket(s, (uint8_t)length, data, length);
    leavelock(s->lock);
    return active;
}

int processunreliableconn(PKTCONN* conn)
{
    UNRSTATE* s = unrstate(conn);
    if (!s)
        return 1;
    pkttrace(s, 5, "process");
    if (!pktactivity(s))
        return 1;
    enterlock(s->lock);
    // A count of 1 drops to 0 and sends a keep-alive on the same tick; the count is not taken
    // below 0.
    if (s->keepalive > 0)
        s->keepalive--;
    if (s->keepalive <= 0)
        writepacket(s, 0, nullptr, 0);
    leavelock(s->lock);
    return 1;
}

int closeunreliableconnection(PKTCONN* conn)
{
    UNRSTATE* s = unrstate(conn);
    if (!s)
        return 0;
    return pktclose(s, sendclose, unrrelease);
}
