// The reliable packet layer.
//
// Work area: the state, the receive area, then 2 (N - 1) packet buffers.
// Send buffers wait in 'freesend' and, once given a sequence, in 'sent'
// (ascending); receive buffers wait in 'freerecv' keyed by the sequence
// each is reserved for, and in 'received' once filled.  The four queues
// share one lock and are touched only under the state's lock.
#include "cmn/pktrel.h"

#include "cmn/netstats.h"
#include "cmn/pktlayer.h"
#include "win/abort.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

struct RELBUF {
    QLINK link;
    uint32_t seq;           // sequence, or the key a receive buffer is reserved for
    int32_t timer;          // ticks; negative: never sent
    uint8_t packet[6];      // header and payload (the buffer runs on)
};

// The headers of the packets this side wrote last: a line that echoes
// what it is sent (a modem in command mode) brings them back, and an echo
// is no packet of the peer's.
constexpr int WRITTEN = 32;

struct RELSTATE : PKTLAYERSTATE {
    uint8_t gapreported;
    uint8_t control[6];     // the control packet being sent
    uint8_t echoing;        // a data packet of ours came back: the line echoes
    uint8_t writtennext;
    uint8_t written[WRITTEN][6];
    uint32_t nextsend;
    uint32_t lastack;
    QUEUE freesend;
    QUEUE sent;
    uint32_t nextrecv;      // the next sequence to deliver
    uint32_t nextkey;       // the key a delivered buffer takes next
    QUEUE freerecv;
    QUEUE received;
};

constexpr size_t align8(size_t n)
{
    return (n + 7) & ~(size_t)7;
}

std::atomic<uint8_t> g_numbers{0};

uint32_t bufkey(void* e, intptr_t)
{
    return static_cast<RELBUF*>(e)->seq;
}

RELBUF* head(QUEUE* q)
{
    return reinterpret_cast<RELBUF*>(q->head);
}

RELBUF* next(RELBUF* b)
{
    return reinterpret_cast<RELBUF*>(b->link.next);
}

int32_t window(int32_t windowbits)
{
    return (1 << (windowbits - 1)) - 1;
}

size_t stride(int32_t payload)
{
    return align8(offsetof(RELBUF, packet) + 6 + (size_t)payload);
}

int32_t worksize(const LinkOps* ops, int32_t payload, int32_t windowbits)
{
    size_t n = PKT_WORKSLACK + align8(sizeof(RELSTATE)) + align8((size_t)pktrecvsize(ops, 6)) +
               2 * (size_t)window(windowbits) * stride(payload);
    return (int32_t)n;
}

RELSTATE* relstate(PKTCONN* conn)
{
    PKTLAYERSTATE* s = pktstate(conn);
    return s && conn->layer == &reliablepacketlayer ? static_cast<RELSTATE*>(s) : nullptr;
}

void trace(RELSTATE* s, int level, const char* text, const uint8_t* packet = nullptr, const uint32_t* seq = nullptr)
{
    pkttrace(s, level, text, packet, packet ? packet[1] + 6 : 0, seq);
}

void wrote(RELSTATE* s, const uint8_t* p)
{
    memcpy(s->written[s->writtennext], p, 6);
    s->writtennext = (uint8_t)((s->writtennext + 1) % WRITTEN);
}

// A received packet that is one of ours come back (a modem in command mode
// echoes what it is sent).  The header carries the check of the whole
// packet, so a header the same as one we wrote is that packet; whether the
// peer could have sent the same data only the owner can tell (the
// session's payloads name their sender), and one that is ours shows the
// line echoes.  While it does, a control packet the same as one of ours is
// an echo too (a peer's keep-alive can match ours byte for byte); any other
// packet shows the peer is there again.
bool echoed(RELSTATE* s, const uint8_t* p, int32_t length)
{
    bool same = false;
    for (const auto& w : s->written)
        same = same || memcmp(w, p, 6) == 0;
    if (length > 0 && p[2] < 0x80) {
        PKTRECEIVEHOOK ours = s->conn->echohook;
        s->echoing = same && ours && ours(s->conn, p + 6, length);
        return s->echoing;
    }
    if (!same)
        s->echoing = 0;
    return s->echoing && same;
}

// The acknowledgement byte: the oldest sequence not yet received, minus
// one.  Every packet carries it, so building one defers the keep-alive.
uint8_t ackvalue(RELSTATE* s)
{
    uint32_t lowest = s->freerecv.head ? head(&s->freerecv)->seq : s->nextkey;
    s->keepalive = s->conn->keepalive;
    trace(s, 3, "ACKt");
    return (uint8_t)((lowest - 1) & 0x7F);
}

// Writes a buffer's packet; false when it could not go out now.
bool transmit(RELSTATE* s, RELBUF* b)
{
    uint8_t* p = b->packet;
    int32_t n = p[1] + 6;
    bool first = b->timer < 0;
    if (s->ops->txspace(s->conn) < n) {
        trace(s, 3, first ? "busy" : "hold", p, &b->seq);
        b->timer = 1;
        return false;
    }
    p[3] = ackvalue(s);
    pktseal(p, n, 4);
    if (s->ops->write(s->conn, p, n) == n) {
        wrote(s, p);
        trace(s, 3, first ? "sent" : "rsnd", p, &b->seq);
        if (!first)
            netstats_resent();
        b->timer = s->conn->resend;
        return true;
    }
    trace(s, 2, "write failure", p, &b->seq);
    b->timer = 1;
    return false;
}

bool sendcontrol(RELSTATE* s, uint8_t code)
{
    if (s->ops->txspace(s->conn) <= 5)
        return false;
    uint8_t* p = s->control;
    p[0] = 0xFE;
    p[1] = 0;
    p[2] = code;
    p[3] = ackvalue(s);
    pktseal(p, 6, 4);
    if (s->ops->write(s->conn, p, 6) != 6)
        return false;
    wrote(s, p);
    return true;
}

int sendclose(PKTLAYERSTATE* base)
{
    auto* s = static_cast<RELSTATE*>(base);
    enterlock(s->lock);
    bool sent = sendcontrol(s, PKTCTL_CLOSE);
    leavelock(s->lock);
    return sent;
}

void ackreceived(RELSTATE* s, uint8_t a)
{
    uint32_t w = widen(s->lastack, a);
    if (w > s->lastack && w < s->nextsend) {
        s->lastack = w;
        trace(s, 3, "ackr", nullptr, &w);
    } else {
        trace(s, 3, "ack?", nullptr, &w);
    }
    while (RELBUF* b = head(&s->sent)) {
        if (b->seq > s->lastack)
            break;
        qpop(&s->sent);
        qbottom(&s->freesend, b);
    }
}

void controlreceived(RELSTATE* s, const uint8_t* p)
{
    uint8_t code = p[2];
    if (code < 0x80) {
        uint32_t seq = widen(s->lastack + 1, code);
        for (RELBUF* b = head(&s->sent); b; b = next(b)) {
            if (b->seq == seq) {
                b->timer = 0;
                trace(s, 3, "nakr", p, &seq);
            }
        }
    } else if (code == PKTCTL_CLOSE) {
        // The shut-down (lost hook and all) waits for the next tick.
        s->closing = 1;
    } else if (code != PKTCTL_KEEPALIVE) {
        netstats_drop(NETDROP_RELIABLE);
    }
}

void datareceived(RELSTATE* s, const uint8_t* p, int32_t n, int* queued)
{
    uint32_t seq = widen(s->nextrecv, p[2]);
    s->gapreported = 0;
    auto* b = static_cast<RELBUF*>(qfetchpriority(&s->freerecv, seq));
    if (!b) {
        netstats_drop(NETDROP_RELIABLE);    // a duplicate, or outside the window
        return;
    }
    memcpy(b->packet, p, (size_t)n);
    qinsert(&s->received, b);
    (*queued)++;
    trace(s, 3, "qdat", p, &seq);
}

// A good packet; 1 when it queued a data packet, -1 for an echo of our
// own (dropped: it would take our sequence numbers and acknowledgements
// for the peer's).  Under the lock.
int packetreceived(PKTLAYERSTATE* base, const uint8_t* pkt, int32_t length)
{
    auto* s = static_cast<RELSTATE*>(base);
    if (echoed(s, pkt, length)) {
        trace(s, 3, "echo", pkt);
        netstats_drop(NETDROP_RELIABLE);
        return -1;
    }
    int queued = 0;
    if (pkt[3] < 0x80)
        ackreceived(s, pkt[3]);
    if (length == 0 || pkt[2] >= 0x80)
        controlreceived(s, pkt);
    else
        datareceived(s, pkt, 6 + length, &queued);
    return queued;
}

// Hands the buffers that are next in order up; false when one was refused.
bool deliver(RELSTATE* s)
{
    for (;;) {
        enterlock(s->lock);
        RELBUF* b = head(&s->received);
        if (!s->active || !b || b->seq != s->nextrecv) {
            leavelock(s->lock);
            return true;
        }
        qpop(&s->received);
        leavelock(s->lock);
        trace(s, 3, "recv", b->packet, &b->seq);
        int accepted = connectionreceive(s->conn, b->packet + 6, b->packet[1]);
        enterlock(s->lock);
        if (!accepted) {
            trace(s, 3, "deny", b->packet, &b->seq);
            qinsert(&s->received, b);
            leavelock(s->lock);
            return false;
        }
        b->seq = s->nextkey++;
        b->timer = 0;
        s->nextrecv++;
        qbottom(&s->freerecv, b);
        s->delivered++;
        leavelock(s->lock);
    }
}

// After the packets are in: a gap (looked for once after each data packet)
// or garbage asks for the oldest missing packet again, at most once in
// NAK-reload checks.
void askformissing(RELSTATE* s)
{
    bool gap = false;
    if (!s->gapreported) {
        s->gapreported = 1;
        gap = s->received.head && head(&s->received)->seq != s->nextrecv;
    }
    bool garbage = s->garbage.load() != 0;
    if (!gap && !garbage)
        return;
    trace(s, 4, garbage ? "grbg" : "bad#");
    RELBUF* b = head(&s->freerecv);
    if (!b)
        return;
    if (b->timer-- > 0)
        return;
    if (sendcontrol(s, (uint8_t)(b->seq & 0x7F))) {
        trace(s, 3, "NAKt", s->control, &b->seq);
        b->timer = s->conn->nakreload;
    }
}

void relnotify(PKTCONN* conn)
{
    RELSTATE* s = relstate(conn);
    if (!s)
        return;
    enterlock(s->notifylock);
    s->garbage = 0;
    trace(s, 5, "notify");
    bool offering = true;
    for (int reads = 0; reads < PKT_READSPERNOTIFY; reads++) {
        enterlock(s->lock);
        int queued = s->active && !s->closing ? pktreadonce(s, 6, -1, 3, packetreceived) : -1;
        leavelock(s->lock);
        if (queued < 0)
            break;
        if (queued && offering)
            offering = deliver(s);
    }
    if (offering)
        deliver(s);     // a refused payload is offered again
    enterlock(s->lock);
    if (s->active && !s->closing)
        askformissing(s);
    leavelock(s->lock);
    s->garbagetotal += s->garbage.load();
    leavelock(s->notifylock);
}

void relrelease(PKTLAYERSTATE* base)
{
    auto* s = static_cast<RELSTATE*>(base);
    qfree(&s->received);
    qfree(&s->freerecv);
    qfree(&s->sent);
    qfree(&s->freesend);
}

} // namespace

const PacketLayer reliablepacketlayer = {PKTLAYER_RELIABLE, openpacketconnection, sendpacket, processconn,
                                         closepacketconnection};

uint32_t widen(uint32_t reference, uint32_t value)
{
    uint32_t w = (reference & ~0x7Fu) | (value & 0x7F);
    return w < reference ? w + 128 : w;
}

int32_t openpacketconnection(PKTCONN* conn, const LinkOps* ops, int32_t payload, int32_t windowbits)
{
    if (!pktopencheck(conn, ops, &payload, &windowbits, 6))
        return 0;
    int32_t size = worksize(ops, payload, windowbits);
    if (!conn)
        return size;
    uint8_t own;
    void* area = pktworkarea(conn, size, &own);
    if (!area)
        return 0;
    auto* s = new (area) RELSTATE{};
    auto* base = static_cast<uint8_t*>(area);
    uint8_t* recvarea = base + align8(sizeof(RELSTATE));
    uint8_t* buffers = recvarea + align8((size_t)pktrecvsize(ops, 6));
    pktinitstate(s, conn, &reliablepacketlayer, ops, payload, (uint8_t)++g_numbers, recvarea, 6, own);
    s->nextsend = 1;
    s->lastack = 0;
    s->nextrecv = 1;
    int32_t n = window(windowbits);
    s->nextkey = (uint32_t)n + 1;
    qinit(&s->freesend, bufkey, 0);
    qinitpeer(&s->sent, bufkey, 0, &s->freesend);
    qinitpeer(&s->freerecv, bufkey, 0, &s->freesend);
    qinitpeer(&s->received, bufkey, 0, &s->freesend);
    for (int32_t i = 0; i < 2 * n; i++) {
        auto* b = reinterpret_cast<RELBUF*>(buffers + (size_t)i * stride(payload));
        b->link.next = nullptr;
        b->timer = 0;
        if (i < n) {
            b->seq = 0;
            qbottom(&s->freesend, b);
        } else {
            b->seq = (uint32_t)(i - n + 1);
            qbottom(&s->freerecv, b);
        }
    }
    return pktopenwait(s, relnotify, relrelease);
}

int sendpacket(PKTCONN* conn, const void* data, int32_t length)
{
    RELSTATE* s = relstate(conn);
    if (!s || !pktsendcheck(s, length))
        return 0;
    enterlock(s->lock);
    if (!s->active) {
        leavelock(s->lock);
        return 0;
    }
    auto* b = static_cast<RELBUF*>(qpop(&s->freesend));
    if (!b) {
        trace(s, 3, "nobuffers");
        leavelock(s->lock);
        return 0;
    }
    b->seq = s->nextsend++;
    if (s->nextsend == 0) {
        leavelock(s->lock);
        ABORTPOS();
        fatalabort("sendpacket - SORRY, TOO MANY PACKETS HAVE BEEN SENT DURING THIS CONNECTION. (WOW)\n");
        return 0;
    }
    b->timer = -1;
    uint8_t* p = b->packet;
    p[0] = PKT_SYNC;
    p[1] = (uint8_t)length;
    p[2] = (uint8_t)(b->seq & 0x7F);
    memcpy(p + 6, data, (size_t)length);
    transmit(s, b);
    qbottom(&s->sent, b);
    leavelock(s->lock);
    return 1;
}

int processconn(PKTCONN* conn)
{
    RELSTATE* s = relstate(conn);
    if (!s)
        return 1;
    trace(s, 5, "process");
    if (!pktactivity(s))
        return 1;
    enterlock(s->lock);
    for (RELBUF* b = head(&s->sent); b; b = next(b)) {
        if (b->timer > 0)
            b->timer--;
        if (b->timer > 0)
            break;
    }
    for (RELBUF* b = head(&s->sent); b; b = next(b))
        if (b->timer <= 0 && !transmit(s, b))
            break;
    if (s->keepalive-- <= 0)
        sendcontrol(s, PKTCTL_KEEPALIVE);
    leavelock(s->lock);
    return 1;
}

int closepacketconnection(PKTCONN* conn)
{
    RELSTATE* s = relstate(conn);
    if (!s)
        return 0;
    return pktclose(s, sendclose, relrelease);
}

int32_t packetsinflight(PKTCONN* conn)
{
    RELSTATE* s = relstate(conn);
    if (!s)
        return 0;
    enterlock(s->lock);
    int32_t n = qlength(&s->sent);
    leavelock(s->lock);
    return n;
}

void dumppacketconnection(PKTCONN* conn, char* text, size_t size)
{
    RELSTATE* s = relstate(conn);
    if (!s || !text || !size)
        return;
    enterlock(s->lock);
    size_t at = strnlen(text, size);
    const struct {
        const char* format;
        uint32_t value;
    } lines[] = {
        {"nextsend %08x\n", s->nextsend},
        {"lastack  %08x\n", s->lastack},
        {"numfree  %08x\n", (uint32_t)qlength(&s->freesend)},
        {"numsent  %08x\n", (uint32_t)qlength(&s->sent)},
        {"nextrecv %08x\n", s->nextrecv},
        {"nextwait %08x\n", s->nextkey},
        {"numwait  %08x\n", (uint32_t)qlength(&s->freerecv)},
        {"numokay  %08x\n", (uint32_t)qlength(&s->received)},
    };
    for (const auto& l : lines) {
        if (at + 1 >= size)
            break;
        int n = snprintf(text + at, size - at, l.format, l.value);
        at = std::min(at + (size_t)n, size - 1);
    }
    leavelock(s->lock);
}
