// The session's dispatcher, its start and shutdown, the queries, and the
// table of live sessions that the tick client and the connection hooks
// walk.
#include "netgame/comm.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "cmn/memstd.h"
#include "cmn/pktlayer.h"
#include "netgame/commlink.h"
#include "netgame/commnetw.h"
#include "netgame/commstate.h"
#include "system/arena.h"
#include "win/abort.h"
#include "win/wintimer.h"

void (*commloghook)(const char* text);

namespace {

CommSession g_main{};
// The session this thread works on; null stands for g_main, so a thread that never chooses one
// uses the main session.
thread_local CommSession* t_session;

// Live sessions (started by command 0): the tick client ticks them and the
// connection hooks find their machines here.
constexpr int MAXSESSIONS = 8;
std::mutex g_livelock;
CommSession* g_live[MAXSESSIONS];

int commloglevel = 1;

constexpr int32_t SESSIONPAYLOAD = 250;
constexpr int32_t SESSIONWINDOW = 6;

uint32_t machinekey(void* e, intptr_t)
{
    return (uint32_t)static_cast<MACHINE*>(e)->number.load();
}

// A serial cable or a modem line: two machines, lockstep always.
int cableormodem(CommSession* s)
{
    return s->linktype == COMM_LINK_SERIAL || s->linktype == COMM_LINK_MODEM;
}

int inputtag()
{
    return 0;
}

void addlive(CommSession* s)
{
    std::lock_guard<std::mutex> l(g_livelock);
    for (CommSession*& slot : g_live)
        if (!slot) {
            slot = s;
            return;
        }
}

// 1 when other sessions are still live.
int droplive(CommSession* s)
{
    // Looks at every slot even after finding s, because the result decides whether shutdown may
    // remove the shared tick timer.
    std::lock_guard<std::mutex> l(g_livelock);
    int others = 0;
    for (CommSession*& slot : g_live) {
        if (slot == s)
            slot = nullptr;
        else if (slot)
            others = 1;
    }
    return others;
}

// One machine's work area: the larger of what a serial and a Hayes modem
// connection take for a 250-byte payload, in whole kilobytes plus one.
int32_t workareasize()
{
    LinkOps stream{};
    int32_t serial = openlinkconnection(nullptr, &stream, LINK_SERIAL, SESSIONPAYLOAD, SESSIONWINDOW);
    int32_t modem = openlinkconnection(nullptr, &stream, LINK_HAYES, SESSIONPAYLOAD, SESSIONWINDOW);
    // A larger need of 5000 bytes gives (4 + 1) * 1024 = 5120, and an exact 4096 also gives 5120,
    // so some room is always left over.
    return (std::max(serial, modem) / 1024 + 1) * 1024;
}

void freeblocks(CommSession* s)
{
    ARENA_free(s->libpkt);
    ARENA_free(s->machines);
    ARENA_free(s->elements);
    s->libpkt = nullptr;
    s->machines = nullptr;
    s->elements = nullptr;
}

int start(CommSession* s)
{
    // A second start changes nothing and reports the session as running.
    if (s->initialised)
        return s->initialised;
    s->areasize = workareasize();
    s->libpkt = (uint8_t*)ARENA_reservememadrz("LIBPKT", s->areasize * COMM_MACHINES, 0);
    s->machines = (MACHINE*)ARENA_reservememadrz("MACHINE", (int32_t)sizeof(MACHINE) * COMM_MACHINES, 0);
    s->elements = (PCKTELEM*)ARENA_reservememadrz("PCKTELEM", (int32_t)sizeof(PCKTELEM) * COMM_ELEMENTS, 0);
    // One failed reservation gives up the whole start. freeblocks also clears the three pointers,
    // so a later start begins from nothing.
    if (!s->libpkt || !s->machines || !s->elements) {
        commlog("COMM_command - NOT ENOUGH MEMORY FOR THE SESSION\n");
        freeblocks(s);
        return 0;
    }
    s->lock = createlock();
    activeconnections();
    packetlayer_timeout(1000);
    for (QUEUE* q : {&s->freeelems, &s->outgoing, &s->combined, &s->relay, &s->blocks})
        qinit(q, nullptr, 0);
    s->blockcount = 0;
    s->blockbytes = 0;
    for (QUEUE* q : {&s->freemachines, &s->pending, &s->connected, &s->closed})
        qinit(q, machinekey, 0);
    for (int i = 0; i < COMM_MACHINES; i++) {
        // The arena hands out raw memory, so each MACHINE is constructed in place here and
        // destroyed by hand in shutdown.
        MACHINE* m = new (&s->machines[i]) MACHINE{};
        m->number = i;
        m->session = s;
        qinit(&m->input, nullptr, 0);
        qinsert(&s->freemachines, m);
    }
    // The local machine leaves the free queue for as long as the session runs, so it cannot be
    // handed out to a remote player.
    s->local = static_cast<MACHINE*>(qpop(&s->freemachines));
    for (int i = 0; i < COMM_ELEMENTS; i++)
        qbottom(&s->freeelems, &s->elements[i]);
    s->inputtag = inputtag;
    commreset(s);
    commemptyqueues(s);
    // Set only once the lock, queues and machines exist. addlive comes after it, since from then
    // on the tick client can reach the session.
    s->initialised = 1;
    addlive(s);
    addwintimer(COMM_tickclient);
    if (commlinks.netstartup)
        commlinks.netstartup();
    return 1;
}

// Empties a queue and then releases the queue itself. Entries of the blocks queue are freed one by
// one; the others are only unlinked here.
void freequeued(CommSession* s, QUEUE* q)
{
    while (void* e = qpop(q))
        if (q == &s->blocks)
            commfreeblock(static_cast<INFO*>(e));
    qfree(q);
}

int shutdown(CommSession* s)
{
    if (!s->initialised)
        return 1;
    // Closing comes first, while the lock, queues and machines it may work with are all still
    // there.
    commclose(s);
    // The session leaves the live list before its memory goes, so neither the tick client nor
    // commmachineof can find it from here on. The timer stays while another session needs it.
    if (!droplive(s))
        removewintimer(COMM_tickclient);
    restorepacketlayer();
    if (commlinks.netshutdown)
        commlinks.netshutdown();
    for (int i = 0; i < COMM_MACHINES; i++) {
        MACHINE* m = &s->machines[i];
        freequeued(s, &m->input);
        for (INFO*& b : m->block) {
            commfreeblock(b);
            b = nullptr;
        }
    }
    // The machine queues link through the machine records themselves, so every queue must be
    // emptied before freeblocks returns that memory.
    for (QUEUE* q : {&s->freeelems, &s->outgoing, &s->combined, &s->relay, &s->blocks, &s->freemachines,
                     &s->pending, &s->connected, &s->closed})
        freequeued(s, q);
    for (int i = 0; i < COMM_MACHINES; i++)
        s->machines[i].~MACHINE();
    freeblocks(s);
    removelock(s->lock);
    s->lock = nullptr;
    s->local = nullptr;
    s->initialised = 0;
    return 1;
}

// Unlinked, only machine 0 is there; on a cable or modem link machines 0 and 1 are. On a network
// each bit of hostmask is one machine, so a mask of 0x5 means machines 0 and 2.
int present(CommSession* s, int machine)
{
    if (machine < 0 || machine >= COMM_MACHINES)
        return 0;
    if (!s->linked)
        return machine == 0;
    if (!commnetwork(s))
        return machine <= 1;
    return (int)((s->hostmask.load() >> machine) & 1);
}

int machinecount(CommSession* s)
{
    if (!s->linked)
        return 1;
    if (!commnetwork(s))
        return 2;
    // Counts the low 16 mask bits: 0x5 gives 2 machines.
    return std::popcount(s->hostmask.load() & 0xFFFFu);
}

int inputwait(CommSession* s)
{
    if (!s->initialised)
        return 0;
    CommLock l(s);
    // Linked over the network the front end plays with lockstep off, yet
    // every input still waits in a queue: a guest's at the host until the
    // host's own comes, a combined one until the game takes it.  Unheld, a
    // machine whose timer outruns the other's (or its own game) piled them
    // up until the free elements ran out, and with them every wait, sync
    // point, relay and message of the session.
    if (s->linked && (s->lockstep || commnetwork(s)))
        return s->inflight > 4 || qlength(&s->combined) > COMM_BACKLOG;
    // A cable or modem link without lockstep never waits. What remains below is unlinked play in
    // lockstep, which waits from the fifth combined input on.
    if (!s->lockstep)
        return 0;
    return qlength(&s->combined) > 4;
}

// Reads the local machine's input queue; both callers already hold the session lock.
int localqueue(CommSession* s)
{
    return s->local ? qlength(&s->local->input) : 0;
}

int inputahead(CommSession* s)
{
    if (!s->initialised)
        return 0;
    CommLock l(s);
    if (!s->linked)
        return qlength(&s->combined) > 4;
    // A network host is ahead as soon as one local input is queued, a guest only with four or more
    // in flight.
    if (commnetwork(s))
        return commishost(s) ? localqueue(s) : s->inflight > 3;
    return localqueue(s) > 3;
}

int inputqueued(CommSession* s)
{
    if (!s->initialised)
        return 0;
    CommLock l(s);
    // Linked play returns the number queued, unlinked play just 0 or 1.
    if (s->linked)
        return localqueue(s);
    return s->inflight > 3;
}

int nextsync(CommSession* s)
{
    if (!s->initialised)
        return 0;
    CommLock l(s);
    // Sync values run from 1 to 31 and wrap: 0 gives 1, 5 gives 6 and 31 gives 1 again.
    int next = s->local->syncvalue % 31 + 1;
    // The cast relies on the queue link standing at the very start of MACHINE. With no connected
    // machines the loop finds no mismatch and the answer is 1.
    for (QLINK* e = s->connected.head; e; e = e->next)
        if (reinterpret_cast<MACHINE*>(e)->syncvalue != next)
            return 0;
    return 1;
}

void setmodem(CommSession* s, void* text, int line)
{
    s->modemline = line;
    if (text) {
        // Copies at most 60 characters and ends the string itself, since strncpy adds no end to a
        // longer text. A null text changes the line and keeps the old string.
        strncpy(s->dialstring, static_cast<const char*>(text), 60);
        s->dialstring[60] = 0;
    }
}

// The line's name into the caller's buffer (128 bytes: a TAPI line name
// and its end).
int modemname(void* buffer, int line)
{
    // Without a modemlinename hook no line has a name and the result is 0. A null buffer only asks
    // whether the line has one.
    const char* name = commlinks.modemlinename ? commlinks.modemlinename(line) : nullptr;
    if (!name)
        return 0;
    if (buffer)
        snprintf(static_cast<char*>(buffer), 128, "%s", name);
    return 1;
}

} // namespace

CommSession* commsession()
{
    return t_session ? t_session : &g_main;
}

// Returns the thread's raw setting, null included, so that passing it back later restores exactly
// what was there before.
CommSession* commswap(CommSession* s)
{
    CommSession* before = t_session;
    t_session = s;
    return before;
}

// The lock exists only from start to shutdown, so callers check initialised first, as the queries
// above do.
void commlock(CommSession* s)
{
    enterlock(s->lock);
}

void communlock(CommSession* s)
{
    leavelock(s->lock);
}

int commishost(CommSession* s)
{
    return s->local && s->local->number.load() == 0;
}

int commnetwork(CommSession* s)
{
    return s->linktype == COMM_LINK_NETWORK;
}

int commnumber(CommSession* s)
{
    return s->local ? s->local->number.load() : 0;
}

// Finds the machine by the address of the connection embedded in it, searching live sessions only.
// The list lock covers just the search; the pointer holds good until that session shuts down.
MACHINE* commmachineof(PKTCONN* conn)
{
    std::lock_guard<std::mutex> l(g_livelock);
    for (CommSession* s : g_live) {
        if (!s || !s->machines)
            continue;
        for (int i = 0; i < COMM_MACHINES; i++)
            if (&s->machines[i].conn == conn)
                return &s->machines[i];
    }
    return nullptr;
}

void commlog(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // An installed hook takes the place of the log. Text beyond 255 characters is cut, and the
    // "%s" keeps percent signs in the finished text from being read as formats.
    if (commloghook)
        commloghook(text);
    else
        logprintf(&commloglevel, 1, "%s", text);
}

// Acts on the calling thread's session. Start, shutdown and the link settings work at any time;
// every other command returns 0 until the session has started.
int COMM_command(int command, void* p, int value)
{
    CommSession* s = commsession();
    if (command == COMM_INIT)
        return start(s);
    if (command == COMM_SHUTDOWN)
        return shutdown(s);
    // The settings may come before the start (the command file's port and
    // number); the rest needs the session's queues and lock.
    switch (command) {
    case COMM_SETLINK: s->linktype = value; return 1;
    case COMM_GETLINK: return s->linktype;
    case COMM_SETMODEM: setmodem(s, p, value); return 1;
    case COMM_SETPORT: s->serialport = value; return 1;
    default: break;
    }
    if (!s->initialised)
        return 0;
    switch (command) {
    case COMM_OPEN: return commopen(s);
    case COMM_CLOSE: commclose(s); return 1;
    case COMM_CONNECTHOST: return commconnect(s, 1);
    case COMM_CONNECTGUEST: return commconnect(s, 0);
    case COMM_HOSTNUMBER: return 0;
    case COMM_MACHINENUMBER: return commnumber(s);
    case COMM_ISHOST: return commishost(s);
    case COMM_ERRORS: return (int)s->errors.load();
    case COMM_LINKED: return s->linked;
    case COMM_PRESENT: return present(s, value);
    case COMM_COUNT: return machinecount(s);
    case COMM_INPUTWAIT: return inputwait(s);
    case COMM_INPUTAHEAD: return inputahead(s);
    case COMM_INPUTQUEUED: return inputqueued(s);
    case COMM_SYNC: return commsyncpoint(s);
    case COMM_NEXTSYNC: return nextsync(s);
    case COMM_STARTPLAY:
        // The change goes through commbarrier rather than being set here. On a serial or modem
        // link the value is ignored and lockstep is always 1.
        commbarrier(s, [](CommSession* s, int v) { s->lockstep = cableormodem(s) ? 1 : v; }, value);
        return 1;
    case COMM_FRAMESTAMP: return commframestamp(s, value);
    case COMM_SENDINPUT: return p ? commsendinput(s, p) : 0;
    case COMM_TAKEINPUT: return p ? commtakeinput(s, p) : 0;
    case COMM_SENDRELAY: return commsendrelay(s, (uint32_t)value);
    case COMM_TAKERELAY: return p ? commtakerelay(s, p) : 0;
    case COMM_RELAYCOUNT: return commrelaycount(s);
    case COMM_SENDMESSAGE: return commsendblock(s, KIND_MESSAGE, p, value);
    case COMM_TAKEMESSAGE: return commtakeblock(s, KIND_MESSAGE, p, value, 0, 0);
    case COMM_SENDDATA: return commsendblock(s, KIND_DATA, p, value);
    case COMM_TAKEDATA: return commtakeblock(s, KIND_DATA, p, value, 0, 0);
    case COMM_WAITDATA: return commtakeblock(s, KIND_DATA, p, value, 1, 0);
    case COMM_MODEMNAME: return modemname(p, value);
    case COMM_WAITDATAPLAYING: return commtakeblock(s, KIND_DATA, p, value, 1, 1);
    default: return 0;
    }
}

NETSTATS COMM_getnetstats()
{
    return netstats();
}

int COMM_isnetgame()
{
    return COMM_command(COMM_LINKED, nullptr, 0);
}

int COMM_machine()
{
    return COMM_command(COMM_MACHINENUMBER, nullptr, 0);
}

int COMM_inflight()
{
    CommSession* s = commsession();
    if (!s->initialised)
        return 0;
    CommLock l(s);
    return (int)s->inflight;
}

COMMLAG COMM_inputlag()
{
    CommSession* s = commsession();
    // Before the start the answer is an empty COMMLAG.
    return s->initialised ? commlagof(s) : COMMLAG{};
}

void COMM_inputlagreset()
{
    CommSession* s = commsession();
    if (s->initialised)
        commlagreset(s);
}

uint32_t COMM_seed()
{
    return commsession()->seed;
}

void COMM_tickclient()
{
    // Holding the list lock for the whole round makes a shutdown on another thread wait in
    // droplive, so no session loses its memory in the middle of a tick.
    std::lock_guard<std::mutex> l(g_livelock);
    for (CommSession* s : g_live)
        if (s)
            COMM_tick(s);
}

CommSession* COMM_newsession()
{
    return new CommSession{};
}

void COMM_deletesession(CommSession* s)
{
    // Null and the main session, which is static, are left alone. Nothing here takes a session off
    // the live list, so the caller shuts a started one down first and moves threads that use it
    // elsewhere.
    if (s && s != &g_main) {
        commnetfree(s);
        delete s;
    }
}

void COMM_use(CommSession* s)
{
    // Null puts the thread back on the main session.
    t_session = s;
}

CommSession* COMM_mainsession()
{
    return &g_main;
}

void COMM_setelectiontick(CommSession* s, uint32_t (*tick)())
{
    s->electiontick = tick;
}
