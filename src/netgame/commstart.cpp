// The seed, the options record and the team ids at match start.
#include "netgame/commstart.h"

#include <atomic>

#include "cmn/memcopy.h"
#include "netgame/commstate.h"
#include "system/pace.h"
#include "system/session.h"

// Hands the match start from host to guests: after a sync the host sends the seed, the options
// record, the home team id and the away team id, and a guest takes them in that order. The blocks
// carry no label here, so both sides have to keep the same order. Each exchange returns 1 to go
// on, or 0 after a refusal, which ends the session. Settings, option bytes and team ids go through
// the session's target, or through commstart when it has none.
CommStartTarget commstart;

namespace {

// The bytes the stand-in keeps between matches (the third record's
// first-run values: 14 is 1, 45 is 0, 48 is 1).
std::atomic<int8_t> g_kept14{1}, g_live14{1}, g_kept45{0}, g_live45{0}, g_kept48{1}, g_live48{1};
std::atomic<int8_t> g_kept37rest{0};

const CommStartTarget& target(CommSession* s)
{
    return s->target ? *s->target : commstart;
}

MatchSettings* settingsof(const CommStartTarget& t)
{
    return t.settings ? t.settings : &matchsettings;
}

OptionBytes getbytes(const CommStartTarget& t)
{
    OptionBytes b{};
    if (t.getbytes)
        t.getbytes(&b);
    else
        COMM_standinbytes(*settingsof(t), &b);
    return b;
}

void putbytes(const CommStartTarget& t, const OptionBytes& b)
{
    if (t.putbytes)
        t.putbytes(b);
    else
        COMM_keepstandinbytes(settingsof(t), b);
}

// The guest takes nothing more: linked play ends and the match goes on
// with its own settings.
int refuse(const char* what)
{
    commlog("The host's %s could not be taken: linked play ends\n", what);
    COMM_endsession();
    return 0;
}

int sendblock(const void* data, int length)
{
    return COMM_command(COMM_SENDDATA, const_cast<void*>(data), length);
}

// A guest's wait for the next data block into 'buffer'; its length.
int takeblock(void* buffer, int capacity)
{
    return COMM_command(COMM_WAITDATA, buffer, capacity);
}

int exchangeseed(CommSession* s)
{
    uint8_t b[4];
    if (commishost(s)) {
        const uint32_t seed = PACE_seed();
        putle(b, seed, 4);
        sendblock(b, 4);
        s->seed = seed;
        return 1;
    }
    if (takeblock(b, 4) != 4)
        return refuse("seed");
    s->seed = getle(b, 4);
    return 1;
}

int exchangeteam(CommSession* s, int side)
{
    const CommStartTarget& t = target(s);
    uint8_t b[2];
    if (commishost(s)) {
        putle(b, (uint32_t)(t.teamid ? t.teamid(side) : 0), 2);
        sendblock(b, 2);
        return 1;
    }
    const int n = takeblock(b, 2);
    const int id = (int)getle(b, 2);
    // Without a teamexists test in the target no id can be checked, so each one is refused.
    if (n != 2 || !t.teamexists || !t.teamexists(id))
        return refuse(side ? "away team" : "home team");
    if (t.setteamid)
        t.setteamid(side, id);
    return 1;
}

} // namespace

void COMM_settarget(const CommStartTarget* t)
{
    commsession()->target = t;
}

void COMM_standinbytes(const MatchSettings& m, OptionBytes* out)
{
    out->kept14 = g_kept14;
    out->live14 = g_live14;
    out->kept33 = out->live33 = (int8_t)m.stadiumindex;
    // The low bit comes from the settings and the others from the kept byte: a kept 6 with
    // automatic replays on goes out as 7.
    out->kept37 = (int8_t)((g_kept37rest & ~1) | ((m.optionbits & MOPT_AUTOREPLAYS) ? 1 : 0));
    out->kept45 = g_kept45;
    out->live45 = g_live45;
    out->kept48 = g_kept48;
    out->live48 = g_live48;
}

void COMM_keepstandinbytes(MatchSettings* m, const OptionBytes& in)
{
    g_kept14 = in.kept14;
    g_live14 = in.live14;
    m->stadiumindex = in.live33;
    // The low bit is dropped, since COMM_standinbytes takes it from the option bits: an incoming 7
    // is kept as 6.
    g_kept37rest = (int8_t)(in.kept37 & ~1);
    g_kept45 = in.kept45;
    g_live45 = in.live45;
    g_kept48 = in.kept48;
    g_live48 = in.live48;
}

int COMM_exchangeoptions()
{
    CommSession* s = commsession();
    const CommStartTarget& t = target(s);
    MatchSettings* m = settingsof(t);
    GameOptions o{};
    uint8_t wire[sizeof(GameOptions)];
    if (commishost(s)) {
        COMM_filloptions(&o, m, getbytes(t));
        COMM_packoptions(o, wire);
        sendblock(wire, (int)sizeof wire);
        commlog("Game Options Sent\n");
        return 1;
    }
    const int n = takeblock(wire, (int)sizeof wire);
    int bad = -1;
    if (!COMM_checkoptions(wire, n, &o, &bad)) {
        // Both machines clear these bits, whatever came.
        COMM_clearexchangebits(m);
        // A block of the wrong length has no word to name, so only the refusal is logged.
        if (n == (int)sizeof wire)
            commlog("Game options word %d is out of range\n", bad);
        return refuse("game options");
    }
    // COMM_takeoptions works on a copy of the guest's present bytes, and this is reached only once
    // the record has passed its check.
    OptionBytes b = getbytes(t);
    COMM_takeoptions(o, m, &b);
    putbytes(t, b);
    commlog("Game Options received\n");
    return 1;
}

int COMM_exchangestart()
{
    CommSession* s = commsession();
    COMM_command(COMM_SYNC, nullptr, 0);
    if (COMM_command(COMM_LINKED, nullptr, 0)) {
        // The chain stops at the first 0, so after a refused seed the guest waits for no options
        // or teams.
        if (exchangeseed(s) && COMM_exchangeoptions() && exchangeteam(s, 0) && exchangeteam(s, 1))
            COMM_command(COMM_SYNC, nullptr, 0);
    }
    // Reached with or without a link, and after a refusal too, so play is started in each case.
    COMM_command(COMM_STARTPLAY, nullptr, 1);
    COMM_command(COMM_SYNC, nullptr, 0);
    return 1;
}
