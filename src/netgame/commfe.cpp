// The front end's flags and hooks on the session, the controller slots'
// reset, the command file's port and number, and the network players'
// machine records.
#include "netgame/commfe.h"

#include <cstring>

#include "cmn/memstd.h"
#include "cmn/ticks.h"
#include "netgame/commlink.h"
#include "netgame/commnetw.h"
#include "netgame/commstate.h"
#include "system/ctrl.h"
#include "system/inputsvc.h"
#include "win/keys.h"

CommFrontEnd commfrontend;

namespace {

constexpr uint32_t PENDINGTICKS = 500;
constexpr uint32_t NUMBERTICKS = 20;
constexpr int32_t NETPAYLOAD = 250;
constexpr int32_t WINDOWBITS = 6;
constexpr int SCAN_ESCAPE = 1;

// The deadline of the pending machine being connected (each session's game
// thread its own).
thread_local uint32_t g_pendingdeadline;

int escapeorlate()
{
    return keydowntable[SCAN_ESCAPE].load() || (int32_t)(getticks() - g_pendingdeadline) >= 0;
}

int pendingwait(PKTCONN*)
{
    commstep();
    return escapeorlate();
}

uint32_t bit(int machine)
{
    return 1u << (machine & 15);
}

// A guest asks the host (machine record m) for its number until it comes.
int asknumber(CommSession* s, MACHINE* m)
{
    while (!s->gotnumber) {
        commsendcontrol(s, CTL_NUMBER, (uint32_t)m->number, bit(m->number));
        const uint32_t until = getticks() + NUMBERTICKS;
        while (!s->gotnumber && (int32_t)(getticks() - until) < 0) {
            if (escapeorlate())
                return 0;
            commstep();
        }
    }
    return 1;
}

} // namespace

int COMM_leavehook(int machine)
{
    CommSession* s = commsession();
    if (svc_inmatch()) {
        s->abortrequested = 1;
    } else if (machine == 0) {
        if (commfrontend.FE_setNetDropped)
            commfrontend.FE_setNetDropped();
        s->abortrequested = 1;
    }
    return 1;
}

void COMM_setleavehook(int (*hook)(int machine))
{
    commsession()->leavehook = hook;
}

int COMM_machinecount()
{
    return commsession()->machinecount;
}

void COMM_setmachinecount(int count)
{
    commsession()->machinecount = count;
}

void COMM_sethost(int host)
{
    commsession()->hostrole = host ? 1 : 0;
}

int COMM_isaborted()
{
    return commsession()->abortrequested;
}

void COMM_clearabort()
{
    commsession()->abortrequested = 0;
}

int COMM_iscancelled()
{
    return commsession()->cancel;
}

void COMM_clearcancel()
{
    commsession()->cancel = 0;
}

void COMM_endsession()
{
    CommSession* s = commsession();
    COMM_command(COMM_CLOSE, nullptr, 0);
    s->machinecount = 0;
    s->wasconnected = 0;
    if (s->net)
        s->net->playerjoined = 0;
}

void COMM_resetpadslots()
{
    for (int slot = 0; slot < CTRL_SLOTS; slot++) {
        CTRL_setteam(slot, TEAM_NONE);
        CTRL_setpadicon(slot, slot % CTRL_PADS);
    }
}

// The command file sets both before the session starts.  A number with a
// control character never reaches the modem: it would end or change the
// command line the number is dialled in.
void COMM_setdialstring(const char* number)
{
    if (!number)
        return;
    for (const char* c = number; *c; c++)
        if ((uint8_t)*c < 32) {
            commlog("COMM_setdialstring - A CONTROL CHARACTER IN THE NUMBER: REFUSED\n");
            return;
        }
    COMM_command(COMM_SETMODEM, const_cast<char*>(number), commsession()->modemline);
}

void COMM_setport(int port)
{
    if (port >= 0 && port <= 3)
        COMM_command(COMM_SETPORT, nullptr, port);
}

int COMM_addpending(const NetPlayerEntry* player)
{
    return commaddpending(commsession(), player);
}

int commaddpending(CommSession* s, const NetPlayerEntry* player)
{
    if (!s->initialised || !player)
        return 0;
    CommLock l(s);
    if (!s->hostrole)
        commtakenumber(s, 1);
    auto* m = static_cast<MACHINE*>(qpop(&s->freemachines));
    if (!m)
        return 0;
    PKTCONN& c = m->conn;
    c = PKTCONN{};
    c.work = commworkarea(s, m);
    c.losthook = commlosthook;
    c.receivehook = commreceive;
    memcpy(c.net.peer, &player->address, sizeof c.net.peer);
    m->player = *player;
    m->syncvalue = 0;
    qinsert(&s->pending, m);
    return 1;
}

int COMM_connectpending()
{
    CommSession* s = commsession();
    if (!s->initialised)
        return 0;
    COMMNETW_takeaccepted(s);
    int connected = 0, tried = 0;
    for (;;) {
        MACHINE* m;
        {
            CommLock l(s);
            m = static_cast<MACHINE*>(qpop(&s->pending));
        }
        if (!m)
            break;
        tried++;
        g_pendingdeadline = getticks() + PENDINGTICKS;
        m->conn.waithook = pendingwait;
        const int keep = defaultmemclass.exchange(1);
        commenter(s);
        s->connecting = m;
        int32_t r = commlinks.opennet ? commlinks.opennet(&m->conn, NETPAYLOAD, WINDOWBITS) : 0;
        commleave(s);
        defaultmemclass = keep;
        if (!r) {
            s->connecting = nullptr;
            if (!commlinks.opennet)
                commlog("COMM_command - THE NETWORK LINK IS NOT BUILT IN\n");
            commfreemachine(s, m);
            continue;
        }
        {
            CommLock l(s);
            // The first machine of a new link: a host that lost its last
            // guest kept the lost bit and its sync count, which would fail
            // or stall every wait with the new one.
            if (!s->linked) {
                s->errors = 0;
                s->inflight = 0;
                s->local->syncvalue = 0;
            }
            qinsert(&s->connected, m);
            s->connectedmask |= bit(m->number);
            s->linked = 1;
            s->connecting = nullptr;
        }
        if (!commishost(s) && !asknumber(s, m)) {
            CommLock l(s);
            qremove(&s->connected, m);
            s->connectedmask &= ~bit(m->number);
            qinsert(&s->closed, m);
            s->linked = 0;
            continue;
        }
        connected++;
    }
    CommLock l(s);
    if (commishost(s))
        s->announcedmask = s->connectedmask | bit(commnumber(s));
    if (tried && s->net)
        s->net->listchanged = 1;
    return connected;
}

int COMM_playerwaiting()
{
    CommSession* s = commsession();
    if (!s->initialised)
        return 0;
    int waiting;
    {
        CommLock l(s);
        waiting = qlength(&s->pending);
    }
    if (CommNet* n = s->net) {
        std::lock_guard<std::mutex> l(n->acceptlock);
        waiting += n->acceptedcount;
    }
    return waiting > 0;
}

int COMM_connectedplayers(NetPlayerEntry* out, int max)
{
    CommSession* s = commsession();
    if (!s->initialised)
        return 0;
    CommLock l(s);
    int n = 0;
    for (QLINK* q = s->connected.head; q && n < max; q = q->next)
        out[n++] = reinterpret_cast<MACHINE*>(q)->player;
    return n;
}
