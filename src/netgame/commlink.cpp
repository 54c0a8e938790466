// Opening, connecting and closing the link; the serial host election;
// lost machines; the abort checks; the network-call bracket.
#include "netgame/commlink.h"

#include <cstring>

#include "cmn/memstd.h"
#include "cmn/ticks.h"
#include "netgame/commstate.h"
#include "system/inputsvc.h"
#include "win/keys.h"

// Brings a session's link up and takes it down, reaching the serial, modem and network layers
// through the pointers held here. Machine records move between the free, pending, connected and
// closed queues under the session lock, and connectedmask is updated together with the connected
// queue. A lost machine is only moved to the closed queue; commreleaseclosed shuts its connection
// later, outside the lock. The abort check in force changes with the phase: keys and deadline
// while connecting, Alt+F10 once connected, none after a close.
CommLinks commlinks;

namespace {

constexpr int32_t WINDOWBITS = 6;
// The serial line: speed code 13 (57600 bits a second), no parity, one
// stop bit, 8 data bits (code + 5).
constexpr int32_t SPEED57600 = 13;
constexpr int32_t DATABITS8 = 3;
constexpr int SCAN_ESCAPE = 1, SCAN_ALT = 0x38, SCAN_F10 = 0x44;

uint32_t bit(int machine)
{
    return 1u << (machine & 15);
}

// The machine's connection as the cable and modem links open it.
void cableconn(CommSession* s, MACHINE* m, int modem)
{
    PKTCONN& c = m->conn;
    // The whole connection is wiped first, so nothing of an earlier link survives and every hook
    // must be set again after it.
    c = PKTCONN{};
    c.work = commworkarea(s, m);
    c.waithook = commwaithook;
    c.losthook = commlosthook;
    c.timeouthook = commtimeouthook;
    c.receivehook = commreceive;
    c.echohook = commechoed;
    c.serial.port = s->serialport;
    c.serial.speed = SPEED57600;
    c.serial.databits = DATABITS8;
    if (modem) {
        c.serial.tapiline = s->modemline;
        // Read from hostrole here, so the role must be settled before the open; commconnect stores
        // it ahead of commopen.
        c.serial.dialnumber = s->hostrole ? s->dialstring : "";
    }
}

} // namespace

// The slice goes by the record's place in the machines array, not by its number, so swapping
// numbers never moves a buffer. The record must be an element of that array.
uint8_t* commworkarea(CommSession* s, MACHINE* m)
{
    return s->libpkt + (m - s->machines) * s->areasize;
}

// Swaps numbers with the free record that holds n, so numbers stay unique. A guest at 0 asking for
// 1 leaves the other record numbered 0, and the next pop of the free queue gives that one to the
// host. Without a free record n nothing changes. Callers hold the session lock.
void commtakenumber(CommSession* s, int n)
{
    if (s->local->number == n)
        return;
    auto* other = static_cast<MACHINE*>(qfetchpriority(&s->freemachines, (uint32_t)n));
    if (!other)
        return;
    other->number = s->local->number.load();
    s->local->number = n;
    qinsert(&s->freemachines, other);
}

// The record must already be out of its queue. Its queued input elements go back to the pool and
// its unfinished blocks are freed, so the next machine to use the record inherits neither.
void commfreemachine(CommSession* s, MACHINE* m)
{
    CommLock l(s);
    while (auto* e = static_cast<PCKTELEM*>(qpop(&m->input)))
        commfreeelement(s, e);
    for (INFO*& b : m->block) {
        commfreeblock(b);
        b = nullptr;
    }
    m->ready = 0;
    m->syncvalue = 0;
    m->player = NetPlayerEntry{};
    qinsert(&s->freemachines, m);
}

namespace {

int opencable(CommSession* s)
{
    const int modem = s->linktype == COMM_LINK_MODEM;
    auto opener = modem ? commlinks.openmodem : commlinks.openserial;
    if (!opener) {
        commlog(modem ? "COMM_command - THE MODEM LINK IS NOT BUILT IN\n"
                      : "COMM_command - THE SERIAL LINK IS NOT BUILT IN\n");
        return 0;
    }
    MACHINE* other;
    {
        CommLock l(s);
        // The guest is always machine 1.
        if (!s->hostrole)
            commtakenumber(s, 1);
        other = static_cast<MACHINE*>(qpop(&s->freemachines));
        if (!other)
            return 0;
        other->syncvalue = 0;
        cableconn(s, other, modem);
        // The peer's open may end first and its election value come
        // before this one returns (a starved game thread): it counts, or
        // the election fails.
        s->connecting = other;
    }
    // Runs without the lock: the opener may wait, and the hooks it was given can reach commlost,
    // which takes the lock itself.
    int32_t r = opener(&other->conn, COMM_SERIALPACKET, WINDOWBITS);
    CommLock l(s);
    s->connecting = nullptr;
    if (r) {
        s->connectedmask |= bit(other->number);
        qinsert(&s->connected, other);
        s->linked = 1;
    } else {
        qinsert(&s->freemachines, other);
    }
    return r;
}

int opennetwork(CommSession* s)
{
    // Replaces what commopen and commreset have just set: the key and deadline check and the
    // serial packet sizes. These lines must therefore run after both.
    s->abortcheck = commnetcheck;
    s->packetsize = COMM_NETPACKET;
    s->payloadsize = COMM_NETPAYLOAD;
    if (!commlinks.startservice) {
        commlog("COMM_command - THE NETWORK LINK IS NOT BUILT IN\n");
        return 0;
    }
    return commlinks.startservice();
}

// Machines left over from an earlier link (an open without a close).
int leftover(CommSession* s)
{
    CommLock l(s);
    return qlength(&s->connected) + qlength(&s->pending) + qlength(&s->closed);
}

// Numbers all records afresh from 0 and makes the first one local, which may be another record
// than before: free 1, 2, 3 and local 0 become 0, 1, 2 and 3, with the former 1 now local. Every
// record except the local one must be in the free queue.
void renumber(CommSession* s)
{
    CommLock l(s);
    MACHINE* order[COMM_MACHINES];
    int n = 0;
    while (auto* m = static_cast<MACHINE*>(qpop(&s->freemachines)))
        order[n++] = m;
    order[n++] = s->local;
    for (int i = 0; i < n; i++)
        order[i]->number = i;
    s->local = order[0];
    for (int i = 1; i < n; i++)
        qinsert(&s->freemachines, order[i]);
}

} // namespace

void commreset(CommSession* s)
{
    CommLock l(s);
    s->linked = 0;
    s->gotnumber = 0;
    s->hostmask = 0;
    s->announcedmask = 0;
    s->connectedmask = 0;
    s->errors = 0;
    s->inflight = 0;
    if (s->local)
        s->local->syncvalue = 0;
    const uint32_t wait = s->connectwait;
    // The deadline counts from this reset, so every open and reopen gets the full time again.
    s->deadline = getticks() + (wait ? wait : COMM_DEADLINE);
    s->packetsize = COMM_SERIALPACKET;
    s->payloadsize = COMM_SERIALPAYLOAD;
}

int commopen(CommSession* s)
{
    if (s->linked)
        return s->linked;
    if (leftover(s))
        commclose(s);
    commenter(s);
    commreset(s);
    s->abortcheck = commkeycheck;
    commemptyqueues(s);
    const int keep = defaultmemclass.exchange(1);
    int32_t r = 0;
    switch (s->linktype) {
    case COMM_LINK_SERIAL:
    case COMM_LINK_MODEM: r = opencable(s); break;
    case COMM_LINK_NETWORK: r = opennetwork(s); break;
    default: commlog("COMM_command - NO LINK TYPE SET (%d)\n", s->linktype.load()); break;
    }
    defaultmemclass = keep;
    commleave(s);
    return r;
}

int commconnect(CommSession* s, int host)
{
    if (s->linked)
        return s->linked;
    s->hostrole = host;
    // Cleared before the open, not after it, since the peer's value may arrive while the opener is
    // still running.
    s->owntick = 0;
    s->peertick = 0;
    s->gotpeertick = 0;
    int r = commopen(s);
    if (r) {
        commwaitticks(50);
        if (s->linktype == COMM_LINK_SERIAL) {
            // The election: the larger low 16 bits of the two ticks hosts.
            s->owntick = s->electiontick ? s->electiontick() : getticks();
            commsendcontrol(s, CTL_VALUE, s->owntick & 0xFFFF, s->connectedmask);
            const CommPeerWait w = commpeerwait();
            while (!s->gotpeertick && !commabort(s) && s->connectedmask &&
                   !commgiveup(s, w, [](MACHINE*) { return false; }))
                commstep();
            // Once the value came the peer closes to reopen: finding the
            // link closed by then (a machine slow to see the value) is part
            // of the election, not a failure; giving up here left the peer
            // waiting in its reopen for ever.
            if (s->gotpeertick) {
                commwaitticks(50);
                commclose(s);
                // Only the low 16 bits count: own tick 0x10005 against a peer value of 0xFFFF
                // compares 5 with 65535, so the peer hosts. The close leaves both ticks alone, and
                // the reopen then numbers the machines by the new role.
                s->hostrole = (s->owntick & 0xFFFF) > s->peertick ? 1 : 0;
                r = commopen(s);
                if (r)
                    commwaitticks(50);
            }
        }
    }
    if (r && s->linked && commsyncpoint(s)) {
        // From here the deadline set at the open no longer applies; otherwise it would end a long
        // match.
        s->abortcheck = commnetcheck;
        commlog("Connected successfully\n");
    } else {
        commlog("Connection Failed\n");
        commclose(s);
    }
    // Outlives commclose and is cleared by COMM_endsession. On a cable or modem link commlost
    // calls the leave hook only when this is set.
    if (s->linked)
        s->wasconnected = 1;
    return s->linked;
}

void commreleaseclosed(CommSession* s)
{
    for (;;) {
        MACHINE* m;
        {
            CommLock l(s);
            m = static_cast<MACHINE*>(qpop(&s->closed));
        }
        if (!m)
            return;
        commenter(s);
        // The record is in no queue now, so a lost hook fired during the close finds it
        // unconnected and commlost returns at once.
        closeconnection(&m->conn);
        commleave(s);
        m->conn = PKTCONN{};
        commfreemachine(s, m);
    }
}

void commclose(CommSession* s)
{
    commwaitticks(10);
    {
        CommLock l(s);
        for (QUEUE* q : {&s->pending, &s->connected})
            while (void* m = qpop(q))
                qinsert(&s->closed, m);
        s->connectedmask = 0;
    }
    commreleaseclosed(s);
    if (commnetwork(s) && commlinks.closeservice) {
        commenter(s);
        commlinks.closeservice();
        commleave(s);
    }
    s->abortcheck = nullptr;
    commreset(s);
    commbarrier(s, nullptr, 0);
    while (leftover(s))
        commreleaseclosed(s);
    // Last, because renumbering needs every other record back in the free queue.
    renumber(s);
}

void commlost(CommSession* s, MACHINE* m)
{
    int number, none;
    {
        CommLock l(s);
        // A loss can be reported by both the lost hook and the timeout hook; only the first report
        // finds the machine connected.
        if (qposition(&s->connected, m) < 0)
            return;
        qremove(&s->connected, m);
        number = m->number;
        s->connectedmask &= ~bit(number);
        qinsert(&s->closed, m);
        if (commishost(s))
            s->announcedmask = s->connectedmask | bit(commnumber(s));
        none = s->connectedmask == 0;
    }
    const int network = commnetwork(s), host = commishost(s);
    int answer = 0;
    if ((none || svc_inmatch()) && (network || s->wasconnected)) {
        // The hook reads and sets this session's flags.
        if (auto hook = s->leavehook.load()) {
            CommSession* before = commswap(s);
            answer = hook(number);
            commswap(before);
        }
    }
    // Only a network host stays linked, and only if the hook was not called or answered 0. A host
    // losing one of three guests outside a match calls no hook and plays on with two; a guest's
    // link ends with any loss.
    if (!(network && host && answer == 0)) {
        s->linked = 0;
        s->errors = COMM_ERR_LOST;
    }
    if (network && host && commlinks.reopengame) {
        CommSession* before = commswap(s);
        commlinks.reopengame();
        commswap(before);
    }
}

// Looks each machine up again by number and releases the lock before commlost, which runs the
// leave hook. A machine gone in between is skipped.
void commlosemask(CommSession* s, uint32_t mask)
{
    for (int n = 0; n < COMM_MACHINES; n++) {
        if (!(mask & bit(n)))
            continue;
        MACHINE* m = nullptr;
        {
            CommLock l(s);
            for (QLINK* e = s->connected.head; e && !m; e = e->next)
                if (reinterpret_cast<MACHINE*>(e)->number == n)
                    m = reinterpret_cast<MACHINE*>(e);
        }
        if (m) {
            commlog("COMM_command - MACHINE %d DID NOT ANSWER IN TIME\n", n);
            commlost(s, m);
        }
    }
}

// Brackets nest, and only the outermost one saves the window. Each call needs its commleave, or
// the window is never restored.
void commenter(CommSession* s)
{
    // The drawing window belongs to the game thread.
    if (s->nesting++ == 0 && isthreadcurrent(nullptr)) {
        savewindow(&s->savedwindow);
        unsetwindow();
        s->windowsaved = 1;
    }
}

void commleave(CommSession* s)
{
    if (--s->nesting == 0 && s->windowsaved) {
        s->windowsaved = 0;
        restorewindow(&s->savedwindow);
    }
}

int commabort(CommSession* s)
{
    auto check = s->abortcheck.load();
    return check ? check(s) : 0;
}

int commkeycheck(CommSession* s)
{
    const int escape = keydowntable[SCAN_ESCAPE].load();
    // The signed difference survives the tick counter's wrap: deadline 0xFFFFFFF0 and tick 0x10
    // give 32, which is late.
    const int late = (int32_t)(getticks() - s->deadline.load()) >= 0;
    if (escape || late)
        s->errors |= COMM_ERR_ABORT;
    // Kept apart from the error bits because commreset clears those; the front end can still read
    // the cancel after a failed connect.
    if (escape)
        s->cancel = 1;
    if (late)
        commlog("TIME_OUT!!!\n");
    const uint32_t errors = s->errors;
    if (errors & COMM_ERR_ABORT)
        commlog("COMM_ABORT!!!\n");
    // All the bits gathered so far are the answer, so an earlier lost or desync bit ends a wait
    // too.
    return (int)errors;
}

int commnetcheck(CommSession* s)
{
    if (keydowntable[SCAN_ALT].load() && keydowntable[SCAN_F10].load())
        s->errors |= COMM_ERR_NETABORT;
    return (int)s->errors.load();
}

// Gives a waiting link one pass of the session's wait step, then the abort check's answer; a
// connection without a machine gets 0.
int commwaithook(PKTCONN* conn)
{
    commstep();
    MACHINE* m = commmachineof(conn);
    return m ? commabort(m->session) : 0;
}

int commlosthook(PKTCONN* conn)
{
    if (MACHINE* m = commmachineof(conn))
        commlost(m->session, m);
    return 0;
}

int32_t commtimeouthook(PKTCONN* conn)
{
    // A silent machine is lost once; the connection then shuts down.
    if (MACHINE* m = commmachineof(conn))
        commlost(m->session, m);
    return 0;
}
