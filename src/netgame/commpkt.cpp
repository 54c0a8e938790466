// Session packets: elements, own input and relay values, the tick client
// (desync checks, combining, sending) and the receive routine that files
// what arrives.
#include <cstring>

#include "cmn/memcopy.h"
#include "cmn/netstats.h"
#include "netgame/commstate.h"

namespace {

uint32_t bit(int machine)
{
    return 1u << (machine & 15);
}

uint8_t* payload(uint8_t* p)
{
    return p + 4;
}

// Byte 0, the zero byte and the frame stamp; on the network the announced
// mask too (input, combined input and relay values).
void head(CommSession* s, uint8_t* p, int position, int kind)
{
    p[0] = packethead(position, kind, commnumber(s));
    p[1] = 0;
    putle(p + 2, s->framestamp, 2);
}

void announce(CommSession* s, uint8_t* p)
{
    if (commnetwork(s))
        putle(p + COMM_MASKAT, s->announcedmask, 4);
}

// A free element with its head written (under the session lock).
PCKTELEM* headed(CommSession* s, int position, int kind)
{
    PCKTELEM* e = commtakeelement(s);
    if (e)
        head(s, e->packet, position, kind);
    return e;
}

// Out to every connected machine, with the announced mask.
void queueall(CommSession* s, PCKTELEM* e)
{
    announce(s, e->packet);
    e->sendmask = (uint16_t)s->connectedmask;
    qbottom(&s->outgoing, e);
}

int combines(CommSession* s)
{
    return !s->linked || !commnetwork(s) || commishost(s);
}

// ---- The desync check on the words behind each input record ----
//
// Every input a machine sends carries, after its 20-byte record, the count
// of combined inputs it has taken since the last barrier (low byte) and a
// 24-bit digest of their records.  A combining machine compares the words
// it receives with its own digests at the same count; a difference means
// the machines play different matches.

constexpr uint32_t FNVPRIME = 16777619u;
constexpr uint32_t FNVSTART = 2166136261u;
constexpr uint32_t CHECKWINDOW = 64;    // counts behind ours that can still be told

uint32_t digestof(uint32_t h, const uint8_t* packet)
{
    if (!h)
        h = FNVSTART;
    for (int m = 0; m < COMM_MACHINES; m++) {
        const uint8_t* r = packet + COMM_SLOTAT + COMM_SLOTSIZE * m;
        for (int i = 0; i < COMM_INPUTRECORD; i++)
            h = (h ^ r[i]) * FNVPRIME;
    }
    return h;
}

uint32_t fold(uint32_t h)
{
    return (h ^ h >> 24) & 0xFFFFFF;
}

uint32_t desyncword(CommSession* s)
{
    if (!s->taken)
        return 0;
    return (s->taken & 0xFF) | s->digests[s->taken & 0xFF] << 8;
}

void desync(CommSession* s, const char* how)
{
    if (s->errors & COMM_ERR_DESYNC)
        return;
    s->errors |= COMM_ERR_DESYNC;
    commsendcontrol(s, CTL_ERRORS, COMM_ERR_DESYNC, s->connectedmask);
    s->abortrequested = 1;
    commlog("Game states differ (%s): linked play ends\n", how);
}

void checkword(CommSession* s, uint32_t word)
{
    if (!word || !s->lockstep)
        return;
    const uint32_t count = word & 0xFF, digest = word >> 8;
    const uint32_t behind = (s->taken - count) & 0xFF;
    // A sender ahead of us, or too far back, cannot be told yet.
    if (behind > CHECKWINDOW || behind >= s->taken)
        return;
    if (s->digests[count] != digest)
        desync(s, "input digests");
}

// The frame stamps of the heads of two input queues: same frame number
// (low byte, not 0), different frame kind (high byte).
void checkstamps(CommSession* s)
{
    auto* own = reinterpret_cast<PCKTELEM*>(s->local->input.head);
    if (!own)
        return;
    const uint32_t a = getle(own->packet + 2, 2);
    for (QLINK* q = s->connected.head; q; q = q->next) {
        auto* e = reinterpret_cast<PCKTELEM*>(reinterpret_cast<MACHINE*>(q)->input.head);
        if (!e)
            continue;
        const uint32_t b = getle(e->packet + 2, 2);
        if ((a & 0xFF) == (b & 0xFF) && (a & 0xFF) && (a >> 8) != (b >> 8))
            desync(s, "frame stamps");
    }
}

// ---- The tick client ----

void combine(CommSession* s)
{
    MACHINE* local = s->local;
    if (!local->input.head)
        return;
    if (s->linked && s->lockstep)
        for (QLINK* q = s->connected.head; q; q = q->next)
            if (!reinterpret_cast<MACHINE*>(q)->input.head)
                return;
    PCKTELEM* e = commtakeelement(s);
    if (!e)
        return;
    uint8_t* p = e->packet;
    auto slot = [&](MACHINE* m) {
        auto* in = static_cast<PCKTELEM*>(qpop(&m->input));
        if (!in)
            return;
        memcpy(p + COMM_SLOTAT + COMM_SLOTSIZE * (m->number & 3), payload(in->packet), COMM_SLOTSIZE);
        commfreeelement(s, in);
    };
    slot(local);
    for (QLINK* q = s->connected.head; q; q = q->next)
        slot(reinterpret_cast<MACHINE*>(q));
    head(s, p, s->inputtag() & 3, KIND_COMBINED);
    queueall(s, e);
}

// The next outgoing element on the network joins this one when it is a
// message-block packet for the same machines: one datagram of two packets.
void join(CommSession* s, PCKTELEM* e)
{
    auto* next = static_cast<PCKTELEM*>(qpop(&s->outgoing));
    if (!next)
        return;
    if (next->count == 1 && packetkind(next->packet) == KIND_MESSAGE && next->sendmask == e->sendmask) {
        memcpy(e->packet + COMM_NETPACKET, next->packet, COMM_NETPACKET);
        e->count = 2;
        commfreeelement(s, next);
    } else {
        qpush(&s->outgoing, next);
    }
}

// One outgoing element: sent where it goes, then filed or freed.  0 when
// nothing was handled (none waits, or a connection did not take it).
int sendstep(CommSession* s)
{
    auto* e = static_cast<PCKTELEM*>(qpop(&s->outgoing));
    if (!e)
        return 0;
    const int network = commnetwork(s), host = commishost(s);
    QUEUE* keep = nullptr;
    bool send = true;
    switch (packetkind(e->packet)) {
    case KIND_INPUT:
        if (host || !network)
            keep = &s->local->input;
        send = !(network && host);
        break;
    case KIND_RELAY:
        if (host || !network)
            keep = &s->relay;
        break;
    case KIND_COMBINED:
        keep = &s->combined;
        send = network && host;
        break;
    case KIND_CONTROL:
    case KIND_MESSAGE:
    case KIND_DATA: break;
    default: send = false; break;
    }
    if (s->linked && send) {
        if (network && e->count == 1)
            join(s, e);
        const int32_t bytes = e->count * s->packetsize;
        for (QLINK* q = s->connected.head; q; q = q->next) {
            auto* m = reinterpret_cast<MACHINE*>(q);
            const uint32_t b = bit(m->number);
            if (!(e->sendmask & b))
                continue;
            if (!sendconnection(&m->conn, e->packet, bytes)) {
                qpush(&s->outgoing, e);
                if (++s->sendfailures >= 900) {
                    s->sendfailures = 0;
                    commlost(s, m);
                }
                return 0;
            }
            e->sendmask &= (uint16_t)~b;
            s->sendfailures = 0;
        }
    }
    if (keep) {
        if (keep == &s->combined)
            s->inflight--;
        qbottom(keep, e);
    } else {
        commfreeelement(s, e);
    }
    return 1;
}

// ---- Receiving ----

// A packet the session will not file: a forged or stale one.
void refuse()
{
    netstats_drop(NETDROP_SESSION);
}

void control(CommSession* s, MACHINE* m, const uint8_t* p)
{
    const int code = p[4];
    const uint32_t value = getle(p + 8, 4);
    switch (code) {
    case CTL_NUMBER:
        if (commishost(s)) {
            commsendcontrol(s, CTL_NUMBER, (uint32_t)m->number, bit(m->number));
        } else if (value >= 1 && value <= 3) {
            // The guest's number from the host; the free record that held
            // it takes the old one.
            auto* other = static_cast<MACHINE*>(qfetchpriority(&s->freemachines, value));
            if (other) {
                other->number = s->local->number.load();
                qinsert(&s->freemachines, other);
            }
            s->local->number = (int32_t)value;
            s->gotnumber = 1;
        } else {
            refuse();
        }
        break;
    case CTL_READY: m->ready++; break;
    case CTL_SYNC:
        if (value < 1 || value > 31) {
            refuse();
            break;
        }
        if (packetsender(p) == commnumber(s))
            s->errors |= COMM_ERR_ABORT;
        else
            m->syncvalue = (int32_t)value;
        break;
    case CTL_VALUE:
        s->peertick = value;
        s->gotpeertick = 1;
        break;
    case CTL_ERRORS:
        s->errors = value;
        if (value & COMM_ERR_DESYNC) {
            s->abortrequested = 1;
            commlog("Game states differ (machine %d): linked play ends\n", m->number.load());
        }
        break;
    default: refuse(); break;
    }
}

// One whole packet from the machine (under the session lock).
void filepacket(CommSession* s, MACHINE* m, const uint8_t* p)
{
    if (packetsender(p) >= COMM_MACHINES) {
        refuse();
        return;
    }
    const int network = commnetwork(s), host = commishost(s);
    switch (packetkind(p)) {
    case KIND_INPUT: {
        // Only a combining machine keeps the others' input.
        if (packetposition(p) != (s->inputtag() & 3) || !combines(s)) {
            refuse();
            return;
        }
        checkword(s, getle(p + 4 + COMM_INPUTRECORD, 4));
        PCKTELEM* e = commtakeelement(s);
        if (!e)
            return;
        memcpy(e->packet, p, COMM_NETPACKET);
        e->sendmask = (uint16_t)s->connectedmask;
        qbottom(&m->input, e);
        break;
    }
    case KIND_RELAY: {
        PCKTELEM* e = commtakeelement(s);
        if (!e)
            return;
        memcpy(e->packet, p, COMM_NETPACKET);
        if (network && host) {
            // Every guest gets it back from the host, the sender too.
            head(s, e->packet, 0, KIND_RELAY);
            queueall(s, e);
        } else {
            qbottom(&s->relay, e);
        }
        break;
    }
    case KIND_COMBINED: {
        // On the network only the host's combined input counts.
        if (network && (host || m->number != 0)) {
            refuse();
            return;
        }
        PCKTELEM* e = commtakeelement(s);
        if (!e)
            return;
        memcpy(e->packet, p, COMM_NETPACKET);
        qbottom(&s->combined, e);
        if (network)
            s->inflight--;
        break;
    }
    case KIND_CONTROL: control(s, m, p); break;
    case KIND_MESSAGE:
    case KIND_DATA: commblockpacket(s, m, p); break;
    default: refuse(); break;
    }
}

} // namespace

PCKTELEM* commtakeelement(CommSession* s)
{
    auto* e = static_cast<PCKTELEM*>(qpop(&s->freeelems));
    if (!e) {
        s->errors |= COMM_ERR_NOELEMENT;
        return nullptr;
    }
    memset(e->packet, 0, sizeof e->packet);
    e->spare = 0;
    e->count = 1;
    e->sendmask = 0;
    return e;
}

void commfreeelement(CommSession* s, PCKTELEM* e)
{
    qbottom(&s->freeelems, e);
}

int commsendcontrol(CommSession* s, int code, uint32_t value, uint32_t mask)
{
    CommLock l(s);
    PCKTELEM* e = headed(s, 0, KIND_CONTROL);
    if (!e)
        return 0;
    e->packet[4] = (uint8_t)code;
    putle(e->packet + 8, value, 4);
    e->sendmask = (uint16_t)(mask & s->connectedmask);
    qbottom(&s->outgoing, e);
    return 1;
}

// The flag is read under the lock: an input the timer thread brings as a
// barrier begins is either queued before the barrier's first ready (and
// emptied on every machine) or refused, never filed after the reset on one
// machine alone.
int commsendinput(CommSession* s, const void* record)
{
    CommLock l(s);
    if (s->syncing)
        return 0;
    PCKTELEM* e = headed(s, s->inputtag() & 3, KIND_INPUT);
    if (!e)
        return 0;
    uint8_t* p = e->packet;
    memcpy(payload(p), record, COMM_INPUTRECORD);
    putle(payload(p) + COMM_INPUTRECORD, desyncword(s), 4);
    queueall(s, e);
    s->inflight++;
    commlagsent(s);
    return 1;
}

int commtakeinput(CommSession* s, void* buffer)
{
    CommLock l(s);
    auto* e = static_cast<PCKTELEM*>(qpop(&s->combined));
    if (!e)
        return 0;
    const uint8_t* p = e->packet;
    memcpy(buffer, p, COMM_COMBINEDSIZE);
    if (commnetwork(s) && packetsender(p) == 0)
        s->hostmask = getle(p + COMM_MASKAT, 2);
    s->digest = digestof(s->digest, p);
    commlagtaken(s);
    s->taken++;
    s->digests[s->taken & 0xFF] = fold(s->digest);
    const int kind = packetkind(p);
    commfreeelement(s, e);
    return kind;
}

int commsendrelay(CommSession* s, uint32_t value)
{
    CommLock l(s);
    if (s->syncing)
        return 0;
    PCKTELEM* e = headed(s, 0, KIND_RELAY);
    if (!e)
        return 0;
    putle(payload(e->packet), value, 4);
    queueall(s, e);
    return 1;
}

int commtakerelay(CommSession* s, void* out)
{
    CommLock l(s);
    auto* e = static_cast<PCKTELEM*>(qpop(&s->relay));
    if (!e)
        return 0;
    memcpy(out, payload(e->packet), 4);
    commfreeelement(s, e);
    return 1;
}

int commrelaycount(CommSession* s)
{
    return qlength(&s->relay);
}

int commframestamp(CommSession* s, int value)
{
    CommLock l(s);
    if ((s->framecounter & 0xFF) % 10 == 0)
        s->framestamp = s->framecounter;
    s->framecounter = (uint16_t)(((s->framecounter + 1) & 0xFF) | (value & 0xFF) << 8);
    return 1;
}

int commreceive(PKTCONN* conn, const void* data, int32_t length)
{
    MACHINE* m = commmachineof(conn);
    if (!m)
        return 1;
    CommSession* s = m->session;
    if (!s->linked && s->connecting.load() != m)
        return 1;
    CommLock l(s);
    // A datagram holds one packet, or two on the network; only whole ones
    // are filed.
    const int32_t size = s->packetsize;
    const auto* bytes = static_cast<const uint8_t*>(data);
    int32_t end = 0;
    for (int32_t at = 0; at + size <= length; at += COMM_NETPACKET) {
        uint8_t p[COMM_NETPACKET] = {};
        memcpy(p, bytes + at, (size_t)size);
        filepacket(s, m, p);
        end = at + size;
    }
    if (end != length)
        refuse();   // empty, short or with bytes left over
    return 1;
}

void COMM_tick(CommSession* s)
{
    if (!s->initialised)
        return;
    CommLock l(s);
    if (s->linked && !(s->errors & COMM_ERR_DESYNC))
        checkstamps(s);
    if (combines(s))
        combine(s);
    while (sendstep(s)) {
    }
}
