// Message and data blocks of any length up to 64 KiB: split into session
// packets on the way out, put together per machine on the way in, filed
// when whole and taken by kind.
//
// Blocks live on the system heap, not in the game arena: a block may wait
// in its queue across the arena release that ends a front-end run or a
// match.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cmn/crc16.h"
#include "cmn/memcopy.h"
#include "cmn/netstats.h"
#include "netgame/commstate.h"
#include "system/ctrl.h"

namespace {

uint32_t bit(int machine)
{
    return 1u << (machine & 15);
}

INFO* newblock(int sender, int kind, uint32_t length)
{
    auto* b = static_cast<INFO*>(malloc(sizeof(INFO) + length));
    if (!b)
        return nullptr;
    *b = INFO{};
    b->sender = sender;
    b->kind = kind == KIND_DATA ? 1 : 0;
    b->length = length;
    b->base = reinterpret_cast<uint8_t*>(b + 1);
    b->read = b->base;
    b->write = b->base;
    return b;
}

uint32_t received(const INFO* b)
{
    return (uint32_t)(b->write - b->base);
}

// The packets of a block, one at a time into 'p' (packet size bytes): a
// whole block when it fits the payload, else a first packet (CRC and
// length) and data packets, the last one's tail zero.
struct BlockPackets {
    CommSession* s;
    int kind;
    const uint8_t* data;
    int32_t length;
    int32_t at = -1;        // -1: the first packet comes next

    bool next(uint8_t* p)
    {
        const int32_t size = s->packetsize, room = s->payloadsize;
        memset(p, 0, (size_t)size);
        if (at >= length)
            return false;
        const int sender = commnumber(s);
        if (length <= room) {
            p[0] = packethead(POS_WHOLE, kind, sender);
            putle(p + 2, (uint32_t)length, 2);
            memcpy(p + 4, data, (size_t)length);
            at = length;
            return true;
        }
        if (at < 0) {
            p[0] = packethead(POS_FIRST, kind, sender);
            putle(p + 2, s->framestamp, 2);
            putle(p + 8, crc16(data, length), 2);
            putle(p + 12, (uint32_t)length, 4);
            at = 0;
            return true;
        }
        const int32_t n = std::min(room, length - at);
        p[0] = packethead(at + n >= length ? POS_LAST : POS_MIDDLE, kind, sender);
        putle(p + 2, s->framestamp, 2);
        memcpy(p + 4, data + at, (size_t)n);
        at += n;
        return true;
    }
};

// Files a whole block in the received queue, within its bounds (else it
// is dropped and counted); under the session lock.
void fileblock(CommSession* s, INFO* b)
{
    if (s->blockcount >= COMM_BLOCKSKEPT || s->blockbytes + b->length > COMM_BLOCKBYTES) {
        commfreeblock(b);
        netstats_drop(NETDROP_SESSION);
        return;
    }
    s->blockcount++;
    s->blockbytes += b->length;
    qbottom(&s->blocks, b);
}

// The packets a block takes: one whole, or a first and its data packets.
int32_t packetsof(CommSession* s, int32_t length)
{
    const int32_t room = s->payloadsize;
    return length <= room ? 1 : 1 + (length + room - 1) / room;
}

// A message goes through the outgoing queue to every connected machine,
// whole or not at all: a part queued would reach the others as a block
// that never ends.  0 when the free elements are too few for it now.
int queuemessage(CommSession* s, const void* data, int32_t length)
{
    CommLock l(s);
    if ((int32_t)qlength(&s->freeelems) < packetsof(s, length))
        return 0;
    BlockPackets packets{s, KIND_MESSAGE, static_cast<const uint8_t*>(data), length};
    for (;;) {
        uint8_t p[COMM_NETPACKET];
        if (!packets.next(p))
            return 1;
        PCKTELEM* e = commtakeelement(s);
        if (!e)
            return 0;
        memcpy(e->packet, p, (size_t)s->packetsize);
        e->sendmask = (uint16_t)s->connectedmask;
        qbottom(&s->outgoing, e);
    }
}

// A copy filed as received from this machine.
void fileown(CommSession* s, const void* data, int32_t length)
{
    INFO* b = newblock(commnumber(s), KIND_MESSAGE, (uint32_t)length);
    if (!b)
        return;
    memcpy(b->base, data, (size_t)length);
    b->write = b->base + length;
    b->crc = crc16(data, length);
    b->lastposition = POS_WHOLE;
    CommLock l(s);
    fileblock(s, b);
}

// One packet to every machine of 'pending' that is still connected; the
// bits of those that took it are cleared (under the lock, per attempt).
void sendround(CommSession* s, const uint8_t* p, uint32_t* pending)
{
    CommLock l(s);
    *pending &= s->connectedmask;
    for (QLINK* q = s->connected.head; q; q = q->next) {
        auto* m = reinterpret_cast<MACHINE*>(q);
        const uint32_t b = bit(m->number);
        if ((*pending & b) && sendconnection(&m->conn, p, s->packetsize))
            *pending &= ~b;
    }
}

// A data block goes out at once, packet by packet, until every machine
// took each one; it stops when the abort check answers.
int senddata(CommSession* s, const void* data, int32_t length)
{
    commenter(s);
    BlockPackets packets{s, KIND_DATA, static_cast<const uint8_t*>(data), length};
    int sent = 1;
    uint8_t p[COMM_NETPACKET];
    while (sent && packets.next(p)) {
        uint32_t pending = s->connectedmask;
        const CommPeerWait w = commpeerwait();
        for (;;) {
            sendround(s, p, &pending);
            if (!pending)
                break;
            if (commabort(s)) {
                sent = 0;
                break;
            }
            // A machine whose link takes nothing for so long is lost (and
            // out of the next round).
            if (!commgiveup(s, w, [pending](MACHINE* m) { return !(pending & bit(m->number)); }))
                commstep();
        }
    }
    commleave(s);
    return sent && s->connectedmask ? 1 : 0;
}

int iskind(void* element, void* kind)
{
    return static_cast<INFO*>(element)->kind == *static_cast<int*>(kind);
}

} // namespace

void commfreeblock(INFO* block)
{
    free(block);
}

int commsendblock(CommSession* s, int kind, const void* data, int32_t length)
{
    if (!s->linked || s->syncing || !data || length <= 0 || length > COMM_BLOCKMAX)
        return 0;
    commstep();
    if (kind == KIND_DATA)
        return senddata(s, data, length);
    const int host = commishost(s);
    if (!commnetwork(s) || host)
        fileown(s, data, length);
    return host ? 1 : queuemessage(s, data, length);
}

int commtakeblock(CommSession* s, int kind, void* buffer, int32_t capacity, int wait, int playing)
{
    if (!s->linked || !buffer || capacity <= 0)
        return 0;
    int want = kind == KIND_DATA ? 1 : 0;
    CommPeerWait w = commpeerwait();
    uint32_t taken = s->taken;
    for (;;) {
        commstep();
        INFO* b;
        {
            CommLock l(s);
            b = static_cast<INFO*>(qfetch(&s->blocks, iskind, &want));
            if (b) {
                s->blockcount--;
                s->blockbytes -= b->length;
            }
        }
        if (b) {
            const int32_t n = (int32_t)b->length;
            if (n > capacity) {
                commlog("COMM_command - A BLOCK OF %d BYTES DOES NOT FIT IN %d; DROPPED\n", n, capacity);
                commfreeblock(b);
                return 0;
            }
            // The host passes every message on, so each machine sees it;
            // one it cannot queue yet stays first in line for the next take.
            if (!want && commishost(s) && (commnetwork(s) || b->sender == commnumber(s)) &&
                !queuemessage(s, b->base, n)) {
                CommLock l(s);
                s->blockcount++;
                s->blockbytes += b->length;
                qpush(&s->blocks, b);
                return 0;
            }
            memcpy(buffer, b->base, (size_t)n);
            commfreeblock(b);
            return n;
        }
        if (!wait || !s->linked || !s->connectedmask || commabort(s))
            return 0;
        if (playing)
            CTRL_receiveinput();
        // Combined input still coming: the machines play on, only the
        // block is not sent yet.
        if (s->taken != taken) {
            taken = s->taken;
            commrearm(&w);
        }
        commgiveup(s, w, [](MACHINE*) { return false; });
    }
}

void commblockpacket(CommSession* s, MACHINE* m, const uint8_t* p)
{
    const int kind = packetkind(p);
    const int32_t room = s->payloadsize;
    INFO*& current = m->block[kind == KIND_DATA ? 1 : 0];
    switch (packetposition(p)) {
    case POS_WHOLE: {
        const uint32_t n = getle(p + 2, 2);
        if (n == 0 || n > (uint32_t)room) {
            netstats_drop(NETDROP_SESSION);
            return;
        }
        INFO* b = newblock(m->number, kind, n);
        if (!b)
            return;
        memcpy(b->base, p + 4, n);
        b->write = b->base + n;
        b->crc = crc16(b->base, (int32_t)n);
        b->lastposition = POS_WHOLE;
        fileblock(s, b);
        return;
    }
    case POS_FIRST: {
        // A new first packet ends an unfinished block.
        commfreeblock(current);
        current = nullptr;
        const uint32_t n = getle(p + 12, 4);
        if (n == 0 || n > (uint32_t)COMM_BLOCKMAX) {
            commlog("COMM_command - A BLOCK OF %u BYTES REFUSED\n", n);
            netstats_drop(NETDROP_SESSION);
            return;
        }
        // No room for it once whole: not even reserved.
        if (s->blockbytes + n > COMM_BLOCKBYTES) {
            netstats_drop(NETDROP_SESSION);
            return;
        }
        current = newblock(m->number, kind, n);
        if (current) {
            current->crc = getle(p + 8, 2);
            current->lastposition = POS_FIRST;
        }
        return;
    }
    default: {
        if (!current) {
            commlog("ie is NULL\n");
            netstats_drop(NETDROP_SESSION);
            return;
        }
        const uint32_t n = std::min((uint32_t)room, current->length - received(current));
        memcpy(current->write, p + 4, n);
        current->write += n;
        current->lastposition = packetposition(p);
        if (current->lastposition == POS_LAST) {
            if (received(current) == current->length)
                fileblock(s, current);
            else
                commfreeblock(current);
            current = nullptr;
        }
        return;
    }
    }
}
