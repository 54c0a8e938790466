// The command file's road to a linked game (commroad.h).
#include "netgame/commroad.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cmn/memcopy.h"
#include "cmn/ticks.h"
#include "netgame/comm.h"
#include "netgame/commnetw.h"
#include "netgame/commops.h"
#include "netgame/commstart.h"
#include "netgame/commstate.h"

namespace {

constexpr uint32_t JOINNOW = 0x4A4E6F77;
// The game a network host offers, and the names the lobby shows.
const char* const GAMENAME = "Kesto";
const char* const HOSTNAME = "HOST";
const char* const GUESTNAME = "CLIENT";

struct Road {
    const CommRoad& r;
    uint32_t deadline;
    char* why;
    int whysize;
};

bool late(const Road& road)
{
    return (int32_t)(getticks() - road.deadline) >= 0;
}

// The wait for the other machine starts again (each phase has its own).
void rearm(Road& road)
{
    road.deadline = getticks() + road.r.waitticks;
}

int fail(Road& road, const char* format, ...) __attribute__((format(printf, 2, 3)));
int fail(Road& road, const char* format, ...)
{
    va_list a;
    va_start(a, format);
    vsnprintf(road.why, (size_t)road.whysize, format, a);
    va_end(a);
    COMM_endsession();
    return 0;
}

// The serial cable and the modem: the packet connection (the election
// picks the serial host; the modem's dialler hosts).
int cable(Road& road)
{
    const bool serial = road.r.link == COMM_ROAD_SERIAL;
    const int started = COMM_startlink(serial ? COMM_START_SERIAL : COMM_START_MODEM);
    if (started == COMM_NO_MODEM)
        return fail(road, "no modem line is set up (KESTO_MODEMS)");
    if (started != COMM_LINK_READY)
        return fail(road, "the %s link cannot be started", serial ? "serial" : "modem");
    CommSession* s = commsession();
    if (!serial && road.r.host && !s->dialstring[0])
        return fail(road, "the modem's host has no number to dial (MODEMTODIAL:)");
    // The connect gives up once the road's wait is over, not after the
    // half hour a player at the screen may take.
    s->connectwait = road.r.waitticks;
    const int r = serial ? COMM_connecthost() : road.r.host ? COMM_connectdial() : COMM_connectanswer();
    s->connectwait = 0;
    if (r != COMM_CONNECTED)
        return fail(road, "the other machine did not answer on the %s",
                    serial ? "serial cable" : road.r.host ? "dialled modem line" : "modem line");
    // The host's next name exchange sends its record (a cable carries no
    // guest's name).
    COMM_setplayername(commishost(s) ? HOSTNAME : GUESTNAME);
    if (commishost(s))
        commnetof(s)->listchanged = 1;
    return 1;
}

// The network: the host offers a lobby game, the guest lists games until
// one shows and joins the first.
int network(Road& road)
{
    COMM_setplayername(road.r.host ? HOSTNAME : GUESTNAME);
    if (COMM_startlink(COMM_START_NETWORK) != COMM_LINK_READY)
        return fail(road, "the network service does not start");
    if (road.r.host) {
        COMM_setgamename(GAMENAME);
        if (!COMM_hostlobbygame())
            return fail(road, "the network game cannot be hosted");
        return 1;
    }
    int listed = 0;
    while (!listed && !late(road)) {
        CommGameEntry games[COMM_LISTED];
        listed = COMM_listgames(games);
        if (!listed)
            commwaitticks(20);
    }
    if (!listed)
        return fail(road, "no network game showed within %u seconds", road.r.waitticks / 100);
    if (COMM_joinlobbygame(0) != 1)
        return fail(road, "the network game cannot be joined");
    return 1;
}

// Until every machine's name came (the host: until one player joined, then
// the game is closed to others); then the machines meet, and a guest takes
// what the host sent meanwhile, so no name record waits where the match
// start looks for its seed.
int names(Road& road, char* out, int size)
{
    CommSession* s = commsession();
    const bool host = commishost(s) != 0;
    CommNameEntry table[4] = {};
    int count = 0;
    rearm(road);
    while (count < 2 && !late(road)) {
        if (!COMM_exchangenames(table, &count))
            commwaitticks(1);
    }
    if (count < 2)
        return fail(road, "the other machine's name did not come");
    if (host && s->linktype == COMM_LINK_NETWORK && !COMM_closegame())
        return fail(road, "the network game cannot be closed to other players");
    COMM_syncpoint();
    while (!host && COMM_exchangenames(table, &count)) {
    }
    COMM_setmachinecount(count);
    out[0] = 0;
    for (int i = 0, at = 0; i < count && at < size; i++) {
        if (table[i].name[0])
            at += snprintf(out + at, (size_t)(size - at), "%s%s", i ? "," : "", table[i].name);
        else
            at += snprintf(out + at, (size_t)(size - at), "%smachine %d", i ? "," : "", i);
    }
    return 1;
}

// The host says join now, to every machine and itself; each takes it.
int joinnow(Road& road)
{
    CommSession* s = commsession();
    if (commishost(s) && !COMM_sendjoinnow())
        return fail(road, "join-now cannot be sent");
    rearm(road);
    while (!late(road) && COMM_isnetgame() && !COMM_command(COMM_ERRORS, nullptr, 0)) {
        uint8_t v[4];
        if (!COMM_command(COMM_TAKERELAY, v, 0)) {
            commwaitticks(1);
            continue;
        }
        if (getle(v, 4) == JOINNOW)
            return 1;
    }
    return fail(road, "the host's join-now did not come");
}

} // namespace

int COMM_openroad(const CommRoad& r, char* out, int outsize, char* why, int whysize)
{
    Road road{r, 0, why, whysize};
    rearm(road);
    why[0] = 0;
    const int linked = r.link == COMM_ROAD_NETWORK ? network(road) : cable(road);
    if (!linked || !names(road, out, outsize) || !joinnow(road))
        return 0;
    // The command file's match takes its options from the match settings,
    // not from the front end's option records: the exchange's own bytes
    // carry the stadium and the automatic replays' bit.
    CommSession* s = commsession();
    s->roadtarget = commstart;
    s->roadtarget.getbytes = nullptr;
    s->roadtarget.putbytes = nullptr;
    COMM_settarget(&s->roadtarget);
    return 1;
}
