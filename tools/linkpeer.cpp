// linkpeer: one machine of a linked game, run by the real session over a
// real link, without the match.  It connects, runs the match start
// exchange, then plays input frames at 30 a second: each frame it sends
// the record f(machine, frame) unless the input flow test (command 15)
// answers, takes every combined input (command 23), checks each present
// machine's slot against f and folds the slots into a digest.  Two peers
// that played the same frames print the same digest, seed and options.
//
//   linkpeer --link serial --port N
//   linkpeer --link modem --line N [--dial NUM] [--modem tapi|hayes]
//   linkpeer --link network --host GAME | --join [--game GAME]
//            [--name PLAYER] [--players N]
//            [--frames F] [--kill-at F] [--flip-at F] [--seconds S] [--blocks B]
//
// serial: the cable on port N (KESTO_COM<N+1>); the election picks the
// host.  modem: line N; with --dial this machine dials and hosts, else it
// answers.  tapi (the session's own modem link): line N of KESTO_MODEMS
// through the telephony layer; hayes: a Hayes modem on serial port N.
// network: the front end's operations over the lobby (KESTO_IPX_ADDR,
// KESTO_IPX_BROADCAST): --host GAME hosts it and waits for N machines
// (4), closes it and exchanges names; --join lists the games and joins
// GAME (or the first), then takes the names.  It prints "names" (every
// machine's, in number order) and, when the session asked for an abort,
// "aborted 1"; a network host plays on alone after it lost a machine.
// --kill-at F: the process ends abruptly after sending frame F (a crashed
// machine).  --flip-at F: combined input F is changed after it reached
// this machine and before it is taken (the game states then differ).
// --blocks B: before the frames, the host sends B data blocks of 128 bytes
// with a sync point after each, as the front end's custom team transfer
// does, and the guest takes them; both print "blocks B in MS ms".
//
// Prints "linked", "seed", "options", "frames" (with the pace and how far
// the combined input ran behind own input), "lag" (the input lag: from an
// own input sent to the combined input holding it taken), "digest" and
// "errors" lines,
// then "net dropped N garbage G resent R" and the refusals by layer; on the
// network, "socket IP:PORT" (its game socket) when the service is up and
// again when the game is joined.
// Exit 0 when every frame was taken and matched with no error bits; 2 when
// the connect failed; 3 when a slot did not match; 4 when the time ran
// out; 5 when error bits were set.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "cmn/capture.h"
#include "cmn/hayes.h"
#include "cmn/memstd.h"
#include "cmn/serlink.h"
#include "cmn/systask.h"
#include "netgame/comm.h"
#include "netgame/commlink.h"
#include "netgame/commstart.h"
#include "netgame/commnetw.h"
#include "netgame/commops.h"
#include "netgame/commstate.h"
#include "system/arena.h"
#include "system/gameoptions.h"
#include "system/inputsvc.h"
#include "win/tapi.h"
#include "win/timer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string link;
    int port = 0;           // serial port, or modem line
    std::string dial;
    std::string modem = "tapi";
    int frames = 300;
    int killat = -1;
    int flipat = -1;
    int seconds = 120;
    std::string host;       // network: the game this machine hosts
    bool join = false;
    std::string game;       // network: the game to join (empty: the first)
    std::string name;       // network: the player's name
    int players = 4;
    int blocks = 0;
};

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: linkpeer --link serial --port N | --link modem --line N [--dial NUM] [--modem tapi|hayes]\n"
                         "                | --link network --host GAME | --join [--game GAME] [--name P] [--players N]\n"
                         "                [--frames F] [--kill-at F] [--flip-at F] [--seconds S] [--blocks B]\n");
    std::exit(1);
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (a == "--link")
            o.link = value();
        else if (a == "--port" || a == "--line")
            o.port = std::atoi(value());
        else if (a == "--dial")
            o.dial = value();
        else if (a == "--modem")
            o.modem = value();
        else if (a == "--frames")
            o.frames = std::atoi(value());
        else if (a == "--kill-at")
            o.killat = std::atoi(value());
        else if (a == "--flip-at")
            o.flipat = std::atoi(value());
        else if (a == "--seconds")
            o.seconds = std::atoi(value());
        else if (a == "--host")
            o.host = value();
        else if (a == "--join")
            o.join = true;
        else if (a == "--game")
            o.game = value();
        else if (a == "--name")
            o.name = value();
        else if (a == "--players")
            o.players = std::atoi(value());
        else if (a == "--blocks")
            o.blocks = std::atoi(value());
        else
            usage();
    }
    return o;
}

// ---- The links: a row a kind, so a new kind is one more row ----

// A Hayes modem on the serial port the session's line names.
int32_t openhayesline(PKTCONN* conn, int32_t payload, int32_t windowbits)
{
    conn->serial.port = conn->serial.tapiline;
    conn->serial.tonedial = 1;
    return openhayesconnection(conn, payload, windowbits);
}

// Fills the session's link seam and settings; the connect command (host
// or guest), 0 when the options do not fit the link.
int prepareserial(const Options& o)
{
    commlinks.openserial = openserialconnection;
    COMM_command(COMM_SETLINK, nullptr, COMM_LINK_SERIAL);
    COMM_command(COMM_SETPORT, nullptr, o.port);
    // The election decides who hosts.
    return COMM_CONNECTHOST;
}

int preparemodem(const Options& o)
{
    if (o.modem == "tapi") {
        commlinks.openmodem = opentapiconnection;
    } else if (o.modem == "hayes") {
        commlinks.openmodem = openhayesline;
    } else {
        std::fprintf(stderr, "linkpeer: no modem kind '%s' (tapi, hayes)\n", o.modem.c_str());
        return 0;
    }
    COMM_command(COMM_SETLINK, nullptr, COMM_LINK_MODEM);
    COMM_command(COMM_SETMODEM, o.dial.empty() ? nullptr : const_cast<char*>(o.dial.c_str()), o.port);
    // The side that dials hosts.
    return o.dial.empty() ? COMM_CONNECTGUEST : COMM_CONNECTHOST;
}

// The network: no connect command, the lobby's road instead (below).
int preparenetwork(const Options& o)
{
    if (o.host.empty() == !o.join) {
        std::fprintf(stderr, "linkpeer: the network needs --host GAME or --join\n");
        return 0;
    }
    // The session is started: its network start-up runs now.
    COMMNETW_bind();
    COMMNETW_startup();
    return -1;
}

int connectnetwork(const Options& o, Clock::time_point deadline);

struct LinkChoice {
    const char* name;
    int (*prepare)(const Options&);
    int (*connect)(const Options&, Clock::time_point deadline);     // null: the command prepare gave
};
const LinkChoice LINKS[] = {
    {"serial", prepareserial, nullptr},
    {"modem", preparemodem, nullptr},
    {"network", preparenetwork, connectnetwork},
};

// The names as the exchange left them: "names A,B,...".
void printnames(const CommNameEntry* names, int count)
{
    std::string line;
    for (int i = 0; i < count; ++i)
        line += (i ? "," : "") + std::string(names[i].name);
    std::printf("names %s\n", line.c_str());
    std::fflush(stdout);
}

// Where the network service's socket listens (it is opened again on the
// way to a game), for a sender of forged datagrams.
void printsocket()
{
    NETSERVICE* svc = &commnet()->service;
    if (NETSOCKET* sock = svc->socket.load()) {
        NETADDR own{};
        char text[32];
        svc->protocol->ops.ownaddress(sock, &own);
        std::printf("socket %s\n", netaddrtext(&own, text, sizeof text));
        std::fflush(stdout);
    }
}

// The host hosts GAME and waits for the players, then closes the game; a
// guest finds GAME (or the first game) and joins.  Both take the names
// until every machine's came, meet, and a guest then takes what the host
// sent meanwhile (every record came before the host's sync message), so
// no name record waits where the match start looks for its seed.
int connectnetwork(const Options& o, Clock::time_point deadline)
{
    const bool host = !o.host.empty();
    COMM_setplayername(o.name.empty() ? (host ? "host" : "guest") : o.name.c_str());
    if (COMM_startlink(COMM_START_NETWORK) != COMM_LINK_READY) {
        std::fprintf(stderr, "linkpeer: the network did not start\n");
        return 0;
    }
    printsocket();
    CommNameEntry names[4] = {};
    int count = 0;
    if (host) {
        COMM_setgamename(o.host.c_str());
        if (!COMM_hostlobbygame())
            return 0;
        std::printf("hosting %s\n", o.host.c_str());
        std::fflush(stdout);
        while (count < o.players && Clock::now() < deadline) {
            COMM_exchangenames(names, &count);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (count < o.players || !COMM_closegame())
            return 0;
    } else {
        int index = -1;
        while (index < 0 && Clock::now() < deadline) {
            CommGameEntry games[COMM_LISTED];
            const int listed = std::min(COMM_listgames(games), COMM_LISTED);
            for (int i = 0; i < listed && index < 0; ++i)
                if (o.game.empty() || o.game == games[i].name)
                    index = i;
            if (index < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        const int joined = index < 0 ? 0 : COMM_joinlobbygame(index);
        std::printf("joined %d\n", joined);
        if (joined != 1)
            return 0;
        while (count < o.players && Clock::now() < deadline)
            if (!COMM_exchangenames(names, &count))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (count < o.players)
            return 0;
    }
    COMM_syncpoint();
    while (!host && COMM_exchangenames(names, &count)) {
    }
    printnames(names, count);
    printsocket();
    COMM_setmachinecount(count);
    return COMM_isnetgame();
}

// ---- What the match start exchange reads and writes ----

MatchSettings g_settings;
OptionBytes g_bytes;
int g_team[2];

const CommStartTarget TARGET{
    &g_settings,
    [](OptionBytes* out) { *out = g_bytes; },
    [](const OptionBytes& in) { g_bytes = in; },
    [](int side) { return g_team[side & 1]; },
    [](int side, int id) { g_team[side & 1] = id; },
    [](int id) { return (int)(id >= 1 && id <= 500); },
};

// Every machine starts from its own settings; the host's are not the
// defaults, so a guest that took nothing shows.
void ownsettings()
{
    g_settings = MatchSettings{};
    g_bytes = OptionBytes{};
    g_team[0] = g_team[1] = 0;
    if (!COMM_command(COMM_ISHOST, nullptr, 0))
        return;
    g_settings.halflength = 7;
    g_settings.weather = 2;
    g_settings.gamespeed = 2;
    g_settings.difficulty = 1;
    g_settings.optionbits = 0xA95;
    g_settings.refstrictness = 40;
    g_settings.stadiumindex = 5;
    g_bytes = OptionBytes{4, 5, 0x22, -3, 9, 12, 5, 7, 11};
    g_team[0] = 17;
    g_team[1] = 230;
}

uint32_t fnv(uint32_t h, const uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

// The options as this machine holds them now: the record a host would send.
uint32_t optionsdigest()
{
    MatchSettings copy = g_settings;
    GameOptions record;
    COMM_filloptions(&record, &copy, g_bytes);
    // Of byte 37 only the low bit travels (word 1).
    record.word[1] &= 1;
    uint8_t packed[sizeof(GameOptions)];
    COMM_packoptions(record, packed);
    uint32_t h = fnv(2166136261u, packed, sizeof packed);
    const uint8_t teams[4] = {(uint8_t)g_team[0], (uint8_t)(g_team[0] >> 8), (uint8_t)g_team[1],
                              (uint8_t)(g_team[1] >> 8)};
    return fnv(h, teams, sizeof teams);
}

// ---- The frames ----

// What machine m sends at input frame k.
void recordof(int machine, int frame, uint8_t* record)
{
    uint32_t x = (uint32_t)(machine + 1) * 2654435761u ^ (uint32_t)frame * 40503u;
    for (int i = 0; i < COMM_INPUTRECORD; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        record[i] = (uint8_t)x;
    }
}

// Changes the next combined input waiting (one bit of machine 0's slot).
bool flipnext()
{
    CommSession* s = COMM_mainsession();
    CommLock l(s);
    auto* e = reinterpret_cast<PCKTELEM*>(s->combined.head);
    if (!e)
        return false;
    e->packet[COMM_SLOTAT + 3] ^= 0x10;
    return true;
}

struct Play {
    int sent = 0, taken = 0, mismatches = 0;
    uint32_t digest = 2166136261u;
    double behind = 0;      // own frames sent and not yet back, summed over frames
    int samples = 0;
    double seconds = 0;
};

void takeall(const Options& o, Play& p)
{
    uint8_t packet[COMM_COMBINEDSIZE];
    for (;;) {
        if (p.taken == o.flipat && !flipnext())
            return;
        if (COMM_command(COMM_TAKEINPUT, packet, 0) != 3)
            return;
        for (int m = 0; m < COMM_MACHINES; ++m) {
            if (!COMM_command(COMM_PRESENT, nullptr, m))
                continue;
            const uint8_t* slot = packet + COMM_SLOTAT + COMM_SLOTSIZE * m;
            uint8_t want[COMM_INPUTRECORD];
            recordof(m, p.taken, want);
            p.mismatches += std::memcmp(slot, want, sizeof want) != 0;
            const uint8_t mb = (uint8_t)m;
            p.digest = fnv(fnv(p.digest, &mb, 1), slot, COMM_INPUTRECORD);
        }
        ++p.taken;
    }
}

// In a match while it plays (the session's lost machines read it).
std::atomic<int> g_playing{0};

// Input frames at 30 a second until every frame came back, linked play
// ended or the time ran out.  A network host that lost a machine plays on
// alone.
Play play(const Options& o, Clock::time_point deadline)
{
    Play p;
    const int me = COMM_machine();
    const bool playon = o.link == "network" && COMM_command(COMM_ISHOST, nullptr, 0);
    const Clock::time_point start = Clock::now();
    g_playing = 1;
    for (int frame = 0; p.taken < o.frames && Clock::now() < deadline; ++frame) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(33333LL * frame));
        if (!playon && (!COMM_command(COMM_LINKED, nullptr, 0) || COMM_command(COMM_ERRORS, nullptr, 0)))
            break;
        if (p.sent < o.frames && !COMM_command(COMM_INPUTWAIT, nullptr, 0)) {
            uint8_t r[COMM_INPUTRECORD];
            recordof(me, p.sent, r);
            if (COMM_command(COMM_SENDINPUT, r, 0))
                ++p.sent;
            if (p.sent - 1 == o.killat) {
                std::printf("killed after frame %d\n", o.killat);
                std::fflush(stdout);
                _exit(9);
            }
        }
        takeall(o, p);
        p.behind += p.sent - p.taken;
        ++p.samples;
    }
    g_playing = 0;
    p.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return p;
}

// The host's blocks of 128 bytes, each followed by a sync point; the
// guest checks what it took.  False when a block did not come whole.
bool blocks(const Options& o)
{
    const bool host = COMM_command(COMM_ISHOST, nullptr, 0);
    const Clock::time_point start = Clock::now();
    bool whole = true;
    for (int b = 0; b < o.blocks; ++b) {
        uint8_t block[128];
        recordof(b, b, block);
        if (host) {
            COMM_sendblock(block, (int)sizeof block);
        } else {
            uint8_t got[128] = {};
            whole = whole && COMM_receiveblock(got, (int)sizeof got) == (int)sizeof got &&
                    !std::memcmp(got, block, sizeof got);
        }
        COMM_syncpoint();
    }
    const long ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    std::printf("blocks %d in %ld ms%s\n", o.blocks, ms, whole ? "" : " (damaged)");
    std::fflush(stdout);
    return whole;
}

// What the links refused, in total and by the layer that refused it.
void printnetstats()
{
    const NETSTATS n = COMM_getnetstats();
    std::printf("net dropped %u garbage %u resent %u\n", n.dropped, n.garbage, n.resent);
    std::printf("net refused frame %u reliable %u transport %u lobby %u session %u tables %u\n", n.by[NETDROP_FRAME],
                n.by[NETDROP_RELIABLE], n.by[NETDROP_TRANSPORT], n.by[NETDROP_LOBBY], n.by[NETDROP_SESSION],
                n.by[NETDROP_TABLES]);
}

void printlog(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// A modem's close hangs up from the library's waits, or on the telephony
// thread (bounded: fifteen seconds).
void finishhangup()
{
    for (int i = 0; i < 1500 && TAPI_threadrunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int i = 0; i < 1000; ++i) {
        bool pending = false;
        for (int slot = 0; slot < SYSTASK_SLOTS; ++slot)
            pending = pending || getsystemtask(slot).func == hayeshanguptask;
        if (!pending)
            return;
        waitsystemtasks(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);
    const LinkChoice* choice = nullptr;
    for (const LinkChoice& c : LINKS)
        if (o.link == c.name)
            choice = &c;
    if (!choice)
        usage();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(o.seconds);

    initmemdefault();
    if (!ARENA_reserve(4 << 20)) {
        std::fprintf(stderr, "linkpeer: no memory for the session\n");
        return 1;
    }
    inittimer(100);
    commloghook = printlog;
    // The modems' and the telephony layer's log lines go to the output too.
    modemloglevel = 1;
    inputservices.inmatch = [] { return g_playing.load(); };
    if (COMM_command(COMM_INIT, nullptr, 0) != 1)
        return 1;
    const int connect = choice->prepare(o);
    if (!connect)
        return 1;
    const int linked = choice->connect ? choice->connect(o, deadline) : COMM_command(connect, nullptr, 0);
    std::printf("linked %d machine %d host %d\n", linked, COMM_machine(), COMM_command(COMM_ISHOST, nullptr, 0));
    if (!linked) {
        if (o.link == "modem" && o.modem == "tapi")
            std::printf("tapi state %d\n", (int)TAPI_state());
        COMM_command(COMM_SHUTDOWN, nullptr, 0);
        finishhangup();
        return 2;
    }

    ownsettings();
    COMM_settarget(&TARGET);
    COMM_exchangestart();
    std::printf("seed %u\noptions %08x teams %d %d\n", COMM_seed(), optionsdigest(), g_team[0], g_team[1]);
    std::fflush(stdout);

    const bool whole = o.blocks <= 0 || blocks(o);
    COMM_inputlagreset();
    Play p = play(o, deadline);
    const uint32_t errors = (uint32_t)COMM_command(COMM_ERRORS, nullptr, 0);
    std::printf("frames %d sent %d taken %d mismatches %d: %.1f a second, combined input %.2f frames behind own "
                "on average\n",
                o.frames, p.sent, p.taken, p.mismatches, p.seconds > 0 ? p.taken / p.seconds : 0.0,
                p.samples ? p.behind / p.samples : 0.0);
    const COMMLAG lag = COMM_inputlag();
    std::printf("lag average %.2f p99 %.1f frames over %u, from an own input sent to its combined input taken\n",
                lag.average, lag.p99, lag.samples);
    std::printf("digest %08x\nerrors %u\n", p.digest, errors);
    printnetstats();
    if (COMM_isaborted())
        std::printf("aborted 1\n");
    std::fflush(stdout);
    // Meet the other machine before closing, so its last inputs are not cut off.
    if (COMM_command(COMM_LINKED, nullptr, 0) && !errors)
        COMM_command(COMM_SYNC, nullptr, 0);
    COMM_command(COMM_SHUTDOWN, nullptr, 0);
    finishhangup();
    COMM_settarget(nullptr);
    if (errors)
        return 5;
    if (p.mismatches || !whole)
        return 3;
    return p.taken == o.frames ? 0 : 4;
}
