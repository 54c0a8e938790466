// Packet connections.  The two lists are locked queues; the processing
// walks the active list under its lock, so a close (which takes the
// connection out under that lock) never meets a tick in progress.
#include "cmn/pktconn.h"

#include "cmn/memstd.h"
#include "cmn/pktrel.h"
#include "cmn/pktunrel.h"
#include "win/abort.h"
#include "win/exitfunc.h"
#include "win/threads.h"
#include "win/wintimer.h"

#include <cstring>
#include <mutex>

namespace {

QUEUE g_active;
QUEUE g_closed;
std::once_flag g_listsmade;

// Connections whose layer has a process routine; the callback is on the
// secondary timer while this is above 0.
std::mutex g_reglock;
// Read and changed only under g_reglock, so the count and the timer callback change together.
int g_registered;

void makelists()
{
    // One once_flag covers both lists and the exit function, so every entry point may call this
    // and the exit function is still added once.
    std::call_once(g_listsmade, [] {
        qinit(&g_active, nullptr, 0);
        qinit(&g_closed, nullptr, 0);
        addexitfunc(restorepacketlayer);
    });
}

void addprocessing()
{
    std::lock_guard<std::mutex> l(g_reglock);
    // First: what arrives is filed before the other callbacks (the
    // session's tick client) run in the same tick, not a tick later.
    if (g_registered++ == 0)
        addwintimerfirst(processconnections);
}

void dropprocessing()
{
    std::lock_guard<std::mutex> l(g_reglock);
    if (g_registered > 0 && --g_registered == 0)
        removewintimer(processconnections);
}

// The parts in one named block; null when there is no room.
uint8_t* gather(const char* name, const PKTPART* parts, int count, int32_t* length)
{
    // Summed in 64 bits, so that many large parts cannot wrap before the limit check. A part with
    // zero or negative length adds nothing here and is skipped in the copy below.
    int64_t total = 0;
    for (int i = 0; i < count; i++)
        total += parts[i].length > 0 ? parts[i].length : 0;
    if (total > INT32_MAX - 16)
        return nullptr;
    ABORTPOS();
    // An empty payload still reserves one byte, so a null block means failure and never "nothing
    // to send"; the length handed back is then 0.
    auto* block = static_cast<uint8_t*>(reservememadr(name, (int32_t)total ? (int32_t)total : 1,
                                                      (uint32_t)defaultmemclass.load()));
    if (!block)
        return nullptr;
    int32_t at = 0;
    for (int i = 0; i < count; i++) {
        if (parts[i].length > 0) {
            memcpy(block + at, parts[i].data, (size_t)parts[i].length);
            at += parts[i].length;
        }
    }
    *length = at;
    return block;
}

// The filter above 'from' (null: the bottom one); null above the top.
PKTFILTER* above(PKTCONN* conn, PKTFILTER* from)
{
    QUEUE* q = conn->filters;
    // The list head is the top of the stack, so prev trails one step above f. With A on top of B:
    // null runs off the end and gives B, B gives A, and A gives null. The lock is released before
    // the caller runs the filter.
    qlock(q);
    auto* f = reinterpret_cast<PKTFILTER*>(q->head);
    PKTFILTER* prev = nullptr;
    while (f && f != from) {
        prev = f;
        f = reinterpret_cast<PKTFILTER*>(f->link.next);
    }
    qunlock(q);
    return prev;
}

PKTFILTER* below(PKTCONN* conn, PKTFILTER* from)
{
    QUEUE* q = conn->filters;
    qlock(q);
    auto* f = reinterpret_cast<PKTFILTER*>(from ? from->link.next : q->head);
    qunlock(q);
    return f;
}

} // namespace

QUEUE* activeconnections()
{
    makelists();
    return &g_active;
}

QUEUE* closedconnections()
{
    makelists();
    return &g_closed;
}

int32_t openconnection(PKTCONN* conn, const PacketLayer* layer, const LinkOps* ops, int32_t payload,
                       int32_t windowbits)
{
    // A size query: no list, filter stack or timer registration is touched.
    if (!conn)
        return layer->open(nullptr, ops, payload, windowbits);
    makelists();
    conn->layer = layer;
    ABORTPOS();
    auto* stack = static_cast<QUEUE*>(reservememadr("LAYER", sizeof(QUEUE), (uint32_t)defaultmemclass.load()));
    if (!stack)
        return 0;
    qinit(stack, nullptr, 0);
    conn->filters = stack;
    // Registered before the layer opens; a failed open takes the registration back below, so the
    // count stays balanced.
    if (layer->process)
        addprocessing();
    int32_t result = layer->open(conn, ops, payload, windowbits);
    if (!result) {
        if (layer->process)
            dropprocessing();
        qfree(stack);
        purgememadr(stack);
        // Left set, this pointer would make a later closeconnection free the stack a second time.
        conn->filters = nullptr;
    }
    return result;
}

void setlinkreloads(PKTCONN* conn, uint16_t linkkind)
{
    int32_t r = timerrate.load();
    if (r <= 0)
        r = 100;
    // Integer division: at rate 100 a serial link gets 6, 10, 10, a modem link 6, 25, 25 and a
    // network link 3, 6, 6. A rate below 30 gives a network keepalive of 0, which the open
    // replaces with its default.
    int32_t keepalive = r / 16, nak = r / 10, resend = r / 10;
    if (linkkind == LINK_HAYES || linkkind == LINK_TAPI) {
        nak = r / 4;
        resend = r / 4;
    } else if (linkkind == LINK_NETWORK) {
        keepalive = r / 30;
        nak = r / 15;
        resend = r / 15;
    }
    conn->linkkind = linkkind;
    conn->keepalive = (uint16_t)keepalive;
    conn->nakreload = (uint16_t)nak;
    conn->resend = (uint16_t)resend;
}

int32_t openlinkconnection(PKTCONN* conn, const LinkOps* ops, uint16_t linkkind, int32_t payload,
                           int32_t windowbits)
{
    const PacketLayer* layer = windowbits == -1 ? &unreliablepacketlayer : &reliablepacketlayer;
    if (conn)
        setlinkreloads(conn, linkkind);
    return openconnection(conn, layer, ops, payload, windowbits);
}

int sendconnection(PKTCONN* conn, const void* data, int32_t length)
{
    PKTPART part{length, data};
    return passdown(conn, nullptr, &part, 1);
}

int closeconnection(PKTCONN* conn)
{
    int result = 0;
    // Without a work area there is no layer state to close. The registration is given back only
    // when the layer's close answers nonzero, while the filter stack goes in either case.
    if (conn->work && conn->layer) {
        result = conn->layer->close(conn);
        if (result && conn->layer->process)
            dropprocessing();
    }
    if (QUEUE* stack = conn->filters) {
        conn->filters = nullptr;
        qfree(stack);
        purgememadr(stack);
    }
    return result;
}

void restorepacketlayer()
{
    makelists();
    for (QUEUE* list : {&g_active, &g_closed}) {
        // Index 0 is taken each time because a close must remove its connection. One that stayed
        // would be found again forever, hence the abort.
        while (auto* conn = static_cast<PKTCONN*>(qfindindex(list, 0))) {
            closeconnection(conn);
            if (qposition(list, conn) >= 0) {
                ABORTPOS();
                fatalabort("restorepacketlayer -- CONNECTION %08x NOT REMOVED FROM LIST BY CLOSE.\n",
                           (uint32_t)(uintptr_t)conn);
                return;
            }
        }
    }
}

void processconnections()
{
    makelists();
    qlock(&g_active);
    for (int i = 0;; i++) {
        auto* conn = static_cast<PKTCONN*>(qfindindex(&g_active, i));
        if (!conn)
            break;
        if (conn->layer && conn->layer->process)
            conn->layer->process(conn);
        // One that shut down left the list: the next took its place.
        if (qposition(&g_active, conn) < 0)
            i--;
    }
    qunlock(&g_active);
}

int connectionprocessing()
{
    std::lock_guard<std::mutex> l(g_reglock);
    return g_registered;
}

void pushfilter(PKTCONN* conn, PKTFILTER* filter)
{
    // The stack exists only from openconnection to the close; a filter pushed outside that span is
    // dropped without notice.
    if (conn->filters)
        qpush(conn->filters, filter);
}

int passdown(PKTCONN* conn, PKTFILTER* from, const PKTPART* parts, int count)
{
    if (!conn->layer)
        return 0;
    // Each filter passes itself as 'from' when it hands on, which is how the walk advances one
    // filter per call.
    if (PKTFILTER* f = conn->filters ? below(conn, from) : nullptr)
        return f->send(conn, f, parts, count);
    int32_t length = 0;
    uint8_t* block = gather("FILTER", parts, count, &length);
    if (!block)
        return 0;
    int result = conn->layer->send(conn, block, length);
    // The block is gone once the send returns, so a layer has to copy whatever it keeps for
    // sending again.
    purgememadr(block);
    return result;
}

int passup(PKTCONN* conn, PKTFILTER* from, const PKTPART* parts, int count)
{
    PKTFILTER* next = conn->filters ? above(conn, from) : nullptr;
    if (next)
        return next->receive(conn, next, parts, count);
    // A missing hook and a failed gather both answer 0, which the layer takes as a refused
    // payload. The hook's data is likewise valid only during its call.
    if (!conn->receivehook)
        return 0;
    int32_t length = 0;
    uint8_t* block = gather("LAYER", parts, count, &length);
    if (!block)
        return 0;
    int result = conn->receivehook(conn, block, length);
    purgememadr(block);
    return result;
}

int connectionreceive(PKTCONN* conn, const void* data, int32_t length)
{
    PKTPART part{length, data};
    return passup(conn, nullptr, &part, 1);
}
